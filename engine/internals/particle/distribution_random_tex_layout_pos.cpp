/*
 * Draws a random texture sheet cell and remembers it, so that the next draw can be moved on if it
 * comes out the same.
 */
#include "engine/internals/particle/distribution_random_tex_layout_pos.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/math/random15.h"

namespace ParticleMesh
{
namespace
{
std::uint8_t atLeastOne(std::uint8_t count)
{
    ORB_CHECK(count > 0);
    return count > 0 ? count : 1;
}
}

DistributionRandomTexLayoutPos::DistributionRandomTexLayoutPos(std::uint8_t columns, std::uint8_t rows)
    : columns_(atLeastOne(columns)), rows_(atLeastOne(rows))
{
}

TextureLayoutPos DistributionRandomTexLayoutPos::generate()
{
    TextureLayoutPos cell;
    cell.column = std::uint8_t(Random15::next() % columns_);
    cell.row = std::uint8_t(Random15::next() % rows_);
    // A repeat moves one step diagonally with wrap-around: on 4 columns by 2 rows, (3, 0) becomes
    // (0, 1).
    if (cell == last_)
    {
        cell.column = std::uint8_t((cell.column + 1) % columns_);
        cell.row = std::uint8_t((cell.row + 1) % rows_);
    }
    last_ = cell;
    return cell;
}
}
