#include "game/src/gamecore/puzzle_desc_base.h"

namespace Gamecore
{
PuzzleDescBase::PuzzleDescBase(std::string name) : name_(std::move(name))
{
    registrations().push_front(*this);
}

const PuzzleDescBase* PuzzleDescBase::find(std::string_view name)
{
    for (const PuzzleDescBase& desc : registrations())
        if (desc.name_ == name)
            return &desc;
    return nullptr;
}

// Built on first use: registrations in other files may run first.
PuzzleDescBase::List& PuzzleDescBase::registrations()
{
    static List list;
    return list;
}
}
