#pragma once

#include "engine/internals/distribution/distribution.h"
#include "engine/internals/particle/particle_mesh_types.h"

#include <cstdint>

namespace ParticleMesh
{
// A random cell of a columns x rows texture sheet, never the same cell twice
// in a row unless the sheet has only one.
class DistributionRandomTexLayoutPos : public Distribution<TextureLayoutPos>
{
public:
    // A count of 0 is refused by the layout reader; here it is logged and taken as 1.
    DistributionRandomTexLayoutPos(std::uint8_t columns, std::uint8_t rows);

    TextureLayoutPos generate() override;

    std::uint8_t columns() const { return columns_; }
    std::uint8_t rows() const { return rows_; }

private:
    std::uint8_t columns_;
    std::uint8_t rows_;
    TextureLayoutPos last_;
};
}
