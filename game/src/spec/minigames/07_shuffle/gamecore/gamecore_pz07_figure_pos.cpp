/*
 * Reads or writes a cell position, x first and then y.
 */
#include "game/src/spec/minigames/07_shuffle/gamecore/gamecore_pz07_figure_pos.h"

#include "engine/internals/serialize/serialize_archive.h"

namespace Gamecore::Puzzles::Shuffle
{
void FigurePos::serialize(SerializeArchive& arc)
{
    arc % x % y;
}
}
