#include "game/src/fsm/location/puzzles/puzzle_desc_base.h"

namespace FsmStates::LocationStates
{
PuzzleDescBase::PuzzleDescBase(const Gamecore::PuzzleDescBase& modelDesc) : modelDesc_(modelDesc)
{
    registrations().push_front(*this);
}

const PuzzleDescBase* PuzzleDescBase::find(const Gamecore::PuzzleDescBase& modelDesc)
{
    for (const PuzzleDescBase& desc : registrations())
        if (&desc.modelDesc_ == &modelDesc)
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
