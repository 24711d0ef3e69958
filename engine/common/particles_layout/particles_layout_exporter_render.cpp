/*
 * Completes the base export for drawing: it fetches the producers behind the constructor block's
 * inputs, takes the filled emitter and moves it into a mesh component. It then adds parameters for
 * index ranges, texture cells and rotations, and hands these, with the producers, to the mesh
 * modifiers. References stay usable across these moves because the objects stay on the heap and
 * just their owner changes.
 */
#include "engine/common/particles_layout/particles_layout_exporter_render.h"

#include "engine/internals/distribution/distribution_fixed.h"
#include "engine/internals/engine/material.h"
#include "engine/internals/engine/material_inst.h"
#include "engine/internals/engine/material_man.h"
#include "engine/internals/engine/material_params.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/particle/distribution_random_tex_layout_pos.h"
#include "engine/internals/particle/mesh/modifier_color_applier.h"
#include "engine/internals/particle/mesh/modifier_compute_billboard_rotation.h"
#include "engine/internals/particle/mesh/modifier_quad_builder.h"
#include "engine/internals/particle/mesh/modifier_rotate_about_local_z.h"
#include "engine/internals/particle/mesh/modifier_tex_channel_quad_mapper.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"
#include "engine/internals/particle/particle_parameter_typed_simple.h"
#include "engine/common/particles_layout/block_constructor_generic.h"
#include "engine/common/particles_layout/particles_layout.h"

namespace
{
template <class T>
ParticleParameterTypedSimple<T>& addParameter(ParticleEmitter& emitter, const T& initial)
{
    auto parameter =
        std::make_unique<ParticleParameterTypedSimple<T>>(DistributionPtr<T>(new DistributionFixed<T>(initial)));
    // Taken before the move: afterwards the pointer is null, but the object keeps its address for
    // as long as the emitter holds it.
    auto& result = *parameter;
    emitter.addParameter(std::move(parameter));
    return result;
}

// Without a material manager the result is null; without a texture manager the material keeps the
// textures it was created with.
boost::intrusive_ptr<MaterialInst> loadMaterial(const BlockConstructorGeneric& constructor)
{
    MaterialMan* materials = MaterialMan::instance();
    TextureMan* textures = TextureMan::instance();
    if (!materials)
        return nullptr;
    boost::intrusive_ptr<MaterialInst> material =
        materials->loadResource(constructor.materialName().c_str())->createInst();
    if (textures)
        material->getParams().setTexture(MaterialParams::TextureDiffuse,
                                         textures->loadResource(constructor.textureName().c_str())->createInst().get());
    return material;
}
}

ParticlesLayoutExporterRender::ParticlesLayoutExporterRender(const ParticlesLayout& layout)
    : ParticlesLayoutExporter(layout)
{
    auto& constructor = dynamic_cast<BlockConstructorGeneric&>(layout.constructor());
    initiate(constructor);
    // These calls may still export functions and parameters, so they must come before
    // retrieveEmitter, which empties the lists and gives the emitter away.
    auto& position = getOutput<Vector3>(constructor.getInput(BlockConstructorGeneric::Position));
    auto& size = getOutput<Vector3>(constructor.getInput(BlockConstructorGeneric::Size));
    auto& rgb = getOutput<Vector3>(constructor.getInput(BlockConstructorGeneric::Rgb));
    auto& alpha = getOutput<float>(constructor.getInput(BlockConstructorGeneric::Alpha));
    auto& angle = getOutput<float>(constructor.getInput(BlockConstructorGeneric::Rotation));

    std::unique_ptr<ParticleEmitter> emitter = retrieveEmitter();
    // Kept because the unique_ptr moves into the component below, while parameters are still to be
    // added to the same emitter.
    ParticleEmitter& particles = *emitter;
    const boost::intrusive_ptr<MaterialInst> material = loadMaterial(constructor);
    component_ = std::make_unique<ParticleMesh::Component>(std::move(emitter), material.get());

    using namespace ParticleMesh;
    auto& ranges = addParameter(particles, IndexRange{});
    // The counts must fit in one byte: 255 passes unchanged, 256 would become 0.
    const auto columns = std::uint8_t(constructor.tileColumns());
    const auto rows = std::uint8_t(constructor.tileRows());
    // Built by hand because addParameter wraps one fixed start value, while this parameter draws
    // from a distribution made from the tile counts.
    auto cells = std::make_unique<ParticleParameterTypedSimple<TextureLayoutPos>>(
        DistributionPtr<TextureLayoutPos>(new DistributionRandomTexLayoutPos(columns, rows)));
    auto& cellSource = *cells;
    particles.addParameter(std::move(cells));
    auto& rotations = addParameter(particles, Quaternion());

    // The modifiers are linked through shared parameters: rotations goes to the billboard step,
    // the quad builder and the final rotation, ranges to the quad builder and the steps after it.
    // Giving one of them a separate parameter would cut it off from the others.
    component_->addModifier(new ModifierComputeBillboardRotation(position, rotations));
    component_->addModifier(new ModifierQuadBuilder(position, rotations, size, ranges));
    if (layout.is3D())
        component_->addModifier(new ModifierTexChannelQuadMapper3D(0, columns, rows, ranges, cellSource));
    else
        component_->addModifier(new ModifierTexChannelQuadMapper2D(0, columns, rows, ranges, cellSource));
    component_->addModifier(new ModifierColorApplier(ranges, rgb, alpha));
    component_->addModifier(new ModifierRotateAboutLocalZ(ranges, position, rotations, angle));
}

ParticlesLayoutExporterRender::~ParticlesLayoutExporterRender() = default;

std::unique_ptr<ParticleMesh::Component> ParticlesLayoutExporterRender::retrieveComponent()
{
    ORB_CHECK(component_.get());
    // Ownership of the component, with the emitter inside it, passes to the caller.
    return std::move(component_);
}
