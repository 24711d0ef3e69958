#include "spec/minigames/07_shuffle/gamecore/gamecore_pz07_figure_pos.h"

#include "serialize/serialize_archive.h"

namespace Gamecore::Puzzles::Shuffle
{
void FigurePos::serialize(SerializeArchive& arc)
{
    arc % x % y;
}
}
