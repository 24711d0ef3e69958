/*
 * Exports a layout by recursion: initiate calls a block's exportTo, which may ask getOutput or
 * getStorage for a neighbour, and those come back to initiate when that neighbour is not recorded
 * yet. The constructor starts from the generator, the modifiers and the terminator. Exported
 * parameters, modifiers and functions wait in lists until retrieveEmitter, so that a derived class
 * can export more blocks first.
 */
#include "engine/common/particles_layout/particles_layout_exporter.h"

#include "engine/common/particles_layout/block_families.h"
#include "engine/common/particles_layout/particles_layout.h"

ParticlesLayoutExporter::ParticlesLayoutExporter(const ParticlesLayout& layout)
    : layout_(layout), emitter_(std::make_unique<ParticleEmitter>())
{
    emitter_->setWorldEmitting(layout.isWorldEmitting());

    initiate(layout.generator());
    for (const auto& modifier : layout.modifiers())
        initiate(*modifier);
    initiate(layout.terminator());

    if (generator_)
        emitter_->setGenerator(std::move(generator_));
    if (terminator_)
        emitter_->setTerminator(std::move(terminator_));
}

ParticlesLayoutExporter::~ParticlesLayoutExporter() = default;

void ParticlesLayoutExporter::initiate(BlockEditable& block)
{
    // The mark is set before the export and stays, so a block reached again while its own export
    // still runs ends here instead of recursing without end.
    if (!started_.insert(&block).second)
        fail("blocks feed each other in a circle");

    // push_back runs after exportTo has returned, so blocks pulled in by that export are filed
    // ahead of this one.
    if (auto* parameter = dynamic_cast<BlockParameter*>(&block))
        parameters_.push_back(parameter->exportTo(*this));
    else if (auto* modifier = dynamic_cast<BlockModifier*>(&block))
        modifiers_.push_back(modifier->exportTo(*this));
    else if (auto* generator = dynamic_cast<BlockGenerator*>(&block))
    {
        ORB_CHECK(!generator_);
        generator_ = generator->exportTo(*this);
    }
    else if (auto* terminator = dynamic_cast<BlockTerminator*>(&block))
    {
        ORB_CHECK(!terminator_);
        terminator_ = terminator->exportTo(*this);
    }
    else if (auto* function = dynamic_cast<BlockFunction*>(&block))
        functions_.push_back(function->exportTo(*this));
    else if (auto* constructor = dynamic_cast<BlockConstructor*>(&block))
        constructor->exportTo(*this);
    else
        ORB_NOENTRY();
}

std::unique_ptr<ParticleEmitter> ParticlesLayoutExporter::retrieveEmitter()
{
    ORB_CHECK(emitter_.get());
    if (!emitter_)
        return nullptr;
    // Each is resized to the emitter's capacity as it is added.
    for (auto& parameter : parameters_)
        emitter_->addParameter(std::move(parameter));
    for (auto& modifier : modifiers_)
        emitter_->addModifier(std::move(modifier));
    for (auto& function : functions_)
        emitter_->addFunction(std::move(function));
    parameters_.clear();
    modifiers_.clear();
    functions_.clear();
    // emitter_ is null from here on, so emitter() must not be used and no more blocks exported
    // after this call.
    return std::move(emitter_);
}

void ParticlesLayoutExporter::fail(const char* reason)
{
    ORB_LOG_ERROR("Particle layout export failed: %s", reason);
    throw ParticlesLayoutExportError(reason);
}
