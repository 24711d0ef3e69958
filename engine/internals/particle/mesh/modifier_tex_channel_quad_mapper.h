/*
 * Declares a shared mapping step and two thin variants that differ only in the direction of v. The
 * base does all the work in modifyMesh, and the variants fix one constructor argument.
 */
#pragma once

#include "engine/internals/particle/mesh/particle_mesh_modifier.h"
#include "engine/internals/particle/particle_function_output.h"
#include "engine/internals/particle/particle_mesh_types.h"

#include <cstdint>

namespace ParticleMesh
{
// Maps each particle's quad onto its cell of a columns x rows texture sheet.
// The 3-D variant flips the rows: its quads are seen with v pointing up.
class ModifierTexChannelQuadMapper : public Modifier
{
public:
    void modifyMesh(ModifierContext& context) override;

protected:
    // Protected, so the row direction is chosen by picking a derived class.
    ModifierTexChannelQuadMapper(bool flipRows, std::uint32_t channel, std::uint8_t columns, std::uint8_t rows,
                                 ParticleFunctionOutput<IndexRange>& ranges,
                                 ParticleFunctionOutput<TextureLayoutPos>& cells)
        : flipRows_(flipRows), channel_(channel), columns_(columns), rows_(rows), ranges_(ranges), cells_(cells)
    {
    }

private:
    // Swaps the two v edges within the cell; the cell itself stays the same.
    bool flipRows_;
    // Zero-based, so channel 1 needs a mesh with at least two texture channels.
    std::uint32_t channel_;
    std::uint8_t columns_;
    std::uint8_t rows_;
    // Held by reference, like the cells: both must outlive the modifier.
    ParticleFunctionOutput<IndexRange>& ranges_;
    ParticleFunctionOutput<TextureLayoutPos>& cells_;
};

// The quad's first corner gets the cell's smaller v: for row 1 of 4 that is 0.25.
class ModifierTexChannelQuadMapper2D : public ModifierTexChannelQuadMapper
{
public:
    ModifierTexChannelQuadMapper2D(std::uint32_t channel, std::uint8_t columns, std::uint8_t rows,
                                   ParticleFunctionOutput<IndexRange>& ranges,
                                   ParticleFunctionOutput<TextureLayoutPos>& cells)
        : ModifierTexChannelQuadMapper(false, channel, columns, rows, ranges, cells)
    {
    }
};

// The first corner gets the larger v instead: 0.5 for the same row 1 of 4.
class ModifierTexChannelQuadMapper3D : public ModifierTexChannelQuadMapper
{
public:
    ModifierTexChannelQuadMapper3D(std::uint32_t channel, std::uint8_t columns, std::uint8_t rows,
                                   ParticleFunctionOutput<IndexRange>& ranges,
                                   ParticleFunctionOutput<TextureLayoutPos>& cells)
        : ModifierTexChannelQuadMapper(true, channel, columns, rows, ranges, cells)
    {
    }
};
}
