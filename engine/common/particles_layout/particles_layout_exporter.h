#pragma once

#include "engine/common/blox/input.h"
#include "engine/common/blox/output.h"
#include "engine/internals/logger/logger.h"
#include "engine/common/particles_layout/block_editable.h"
#include "engine/internals/math/vector3.h"
#include "engine/internals/particle/particle_emitter.h"
#include "engine/internals/particle/particle_function_output.h"
#include "engine/internals/particle/particle_storage_typed.h"

#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

class ParticlesLayout;

// Thrown when a layout cannot be exported: a block's source is missing or of
// another type, or blocks feed each other in a circle. Validation refuses
// such layouts first; this keeps an unvalidated one from misbehaving.
class ParticlesLayoutExportError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Turns a validated layout into a live emitter. The generator, the modifiers
// and the terminator are exported in layout order; parameters and functions
// are exported when a block being exported first asks for them, and enter
// the emitter in that order. Used once, then destroyed.
class ParticlesLayoutExporter
{
public:
    explicit ParticlesLayoutExporter(const ParticlesLayout& layout);
    ParticlesLayoutExporter(const ParticlesLayoutExporter&) = delete;
    ParticlesLayoutExporter& operator=(const ParticlesLayoutExporter&) = delete;
    virtual ~ParticlesLayoutExporter();

    // Exports one block and files its runtime object by the block's kind.
    void initiate(BlockEditable& block);

    // The emitter with every exported parameter, modifier and function; the
    // exporter keeps nothing. Null (logged) when it was already taken.
    std::unique_ptr<ParticleEmitter> retrieveEmitter();

    // The producer of the values an input receives, exporting the block
    // behind its one connection first when needed.
    template <class T>
    ParticleFunctionOutput<T>& getOutput(const Blox::Input& input);
    // The parameter storage a modifier's output writes, exporting the
    // parameter block first when needed.
    template <class T>
    ParticleStorageTyped<T>& getStorage(const Blox::Output& output);
    // Each output and each parameter input is recorded once.
    template <class T>
    void setOutput(const Blox::Output& output, ParticleFunctionOutput<T>& producer);
    template <class T>
    void setStorage(const Blox::Input& input, ParticleStorageTyped<T>& storage);

    // The emitter being filled (parameters that read its spawn position keep it).
    ParticleEmitter& emitter() { return *emitter_; }

protected:
    const ParticlesLayout& layout() const { return layout_; }

private:
    using OutputEntry = std::variant<ParticleFunctionOutput<float>*, ParticleFunctionOutput<Vector3>*>;
    using StorageEntry = std::variant<ParticleStorageTyped<float>*, ParticleStorageTyped<Vector3>*>;

    [[noreturn]] static void fail(const char* reason);

    const ParticlesLayout& layout_;
    std::unordered_map<const Blox::Output*, OutputEntry> outputs_;
    std::unordered_map<const Blox::Input*, StorageEntry> storages_;
    // Blocks whose export has begun: asking one of them again means a cycle.
    std::unordered_set<const BlockEditable*> started_;

    std::vector<std::unique_ptr<ParticleParameter>> parameters_;
    std::vector<std::unique_ptr<ParticleModifier>> modifiers_;
    std::vector<std::unique_ptr<ParticleFunction>> functions_;
    std::unique_ptr<ParticleGenerator> generator_;
    std::unique_ptr<ParticleTerminator> terminator_;
    std::unique_ptr<ParticleEmitter> emitter_;
};

template <class T>
ParticleFunctionOutput<T>& ParticlesLayoutExporter::getOutput(const Blox::Input& input)
{
    ORB_CHECK(input.getNumConnections() == 1);
    if (input.getNumConnections() == 0)
        fail("an input has no connection");
    const Blox::Output& output = input.getOutput(0);
    auto it = outputs_.find(&output);
    if (it == outputs_.end())
    {
        initiate(static_cast<BlockEditable&>(output.block()));
        it = outputs_.find(&output);
    }
    ORB_CHECK(it != outputs_.end());
    if (it == outputs_.end())
        fail("a connected output has no producer");
    ParticleFunctionOutput<T>* const* producer = std::get_if<ParticleFunctionOutput<T>*>(&it->second);
    if (!producer)
        fail("an input is connected to an output of another type");
    return **producer;
}

template <class T>
ParticleStorageTyped<T>& ParticlesLayoutExporter::getStorage(const Blox::Output& output)
{
    ORB_CHECK(output.getNumConnections() == 1);
    if (output.getNumConnections() == 0)
        fail("a modifier's output has no connection");
    const Blox::Input& input = output.getInput(0);
    auto it = storages_.find(&input);
    if (it == storages_.end())
    {
        initiate(static_cast<BlockEditable&>(input.block()));
        it = storages_.find(&input);
    }
    ORB_CHECK(it != storages_.end());
    if (it == storages_.end())
        fail("a modifier's output does not reach a parameter");
    ParticleStorageTyped<T>* const* storage = std::get_if<ParticleStorageTyped<T>*>(&it->second);
    if (!storage)
        fail("a modifier writes a parameter of another type");
    return **storage;
}

template <class T>
void ParticlesLayoutExporter::setOutput(const Blox::Output& output, ParticleFunctionOutput<T>& producer)
{
    const auto it = outputs_.find(&output);
    ORB_CHECK(it == outputs_.end());
    if (it == outputs_.end())
        outputs_.emplace(&output, OutputEntry(&producer));
}

template <class T>
void ParticlesLayoutExporter::setStorage(const Blox::Input& input, ParticleStorageTyped<T>& storage)
{
    const auto it = storages_.find(&input);
    ORB_CHECK(it == storages_.end());
    if (it == storages_.end())
        storages_.emplace(&input, StorageEntry(&storage));
}
