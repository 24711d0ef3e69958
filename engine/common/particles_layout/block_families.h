#pragma once

#include "engine/common/particles_layout/block_editable.h"

#include <memory>

class ParticlesLayoutExporter;
class ParticleParameter;
class ParticleModifier;
class ParticleGenerator;
class ParticleTerminator;
class ParticleFunction;

// The six kinds of layout blocks. Each kind exports its own kind of runtime
// object, which the exporter files with the emitter; connected blocks are
// reached through the exporter's getOutput and getStorage.

// A per-particle value; its name is its caption.
class BlockParameter : public BlockEditable
{
public:
    // Adds the child "name" after the position.
    void save(TiXmlElement& element) const override;
    void load(const TiXmlElement& element) override;

    virtual std::unique_ptr<ParticleParameter> exportTo(ParticlesLayoutExporter& exporter) = 0;
};

class BlockModifier : public BlockEditable
{
public:
    virtual std::unique_ptr<ParticleModifier> exportTo(ParticlesLayoutExporter& exporter) = 0;

protected:
    using BlockEditable::BlockEditable;
};

class BlockGenerator : public BlockEditable
{
public:
    virtual std::unique_ptr<ParticleGenerator> exportTo(ParticlesLayoutExporter& exporter) = 0;

protected:
    using BlockEditable::BlockEditable;
};

class BlockTerminator : public BlockEditable
{
public:
    virtual std::unique_ptr<ParticleTerminator> exportTo(ParticlesLayoutExporter& exporter) = 0;

protected:
    using BlockEditable::BlockEditable;
};

// The render side: read by the render exporter, it makes no runtime object.
class BlockConstructor : public BlockEditable
{
public:
    virtual void exportTo(ParticlesLayoutExporter& exporter) = 0;

protected:
    using BlockEditable::BlockEditable;
};

class BlockFunction : public BlockEditable
{
public:
    virtual std::unique_ptr<ParticleFunction> exportTo(ParticlesLayoutExporter& exporter) = 0;

protected:
    using BlockEditable::BlockEditable;
};
