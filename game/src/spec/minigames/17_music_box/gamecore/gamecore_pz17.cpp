/*
 * Registers the music box's model under its name and keeps its solved flag in the record.
 */
#include "game/src/spec/minigames/17_music_box/gamecore/gamecore_pz17.h"

#include "game/src/gamecore/puzzle_desc.h"
#include "engine/internals/serialize/serialize_archive.h"

namespace Gamecore::Puzzles::MusicBox
{
namespace
{
// Registered before main; the state's registration reaches it from another file.
[[maybe_unused]] const PuzzleDescBase& registered = registration();
}

const PuzzleDescBase& registration()
{
    // Built on the first call, so initialisers in other files can use it in whatever order they
    // run.
    static const PuzzleDesc<Model> desc("music_box");
    return desc;
}

Model::Model(Gamecore::Model& owner, const std::optional<std::string>& configPath)
    : PuzzleModel(owner), config_(*this, configPath)
{
    reset();
}

void Model::serializeImpl(SerializeArchive& arc)
{
    // Notes played back so far are not stored, only the outcome.
    arc % tuneSolved_;
}
}
