#pragma once

#include "engine/internals/logger/logger.h"
#include "engine/internals/math/vector3.h"
#include "engine/internals/particle/particle_function.h"
#include "engine/internals/particle/particle_generator.h"
#include "engine/internals/particle/particle_iterator.h"
#include "engine/internals/particle/particle_modifier.h"
#include "engine/internals/particle/particle_parameter.h"
#include "engine/internals/particle/particle_terminator.h"

#include <cstdint>
#include <memory>
#include <vector>

// The live particles of one particle system. A particle is a slot index into
// the parameters' arrays; two chains run through the link array, the live
// chain (newest first) and the free chain. Particles never move, birth and
// death are link operations, and capacity only grows.
class ParticleEmitter
{
public:
    static constexpr unsigned kInitialCapacity = 100;
    // Live particles one emitter may hold; a spawn past it is refused, so bad
    // data cannot make the arrays grow without bound.
    static constexpr unsigned kMaxParticles = 1u << 16;

    ParticleEmitter();
    ParticleEmitter(const ParticleEmitter&) = delete;
    ParticleEmitter& operator=(const ParticleEmitter&) = delete;
    virtual ~ParticleEmitter();

    // Births count particles in front of the live chain and initialises them.
    void spawn(unsigned count);
    // Removes the particle at it; the result stands at the particle that
    // followed, with the same previous slot. At its end: logged, nothing changes.
    ParticleIterator eraseParticle(const ParticleIterator& it);
    // Erases every particle, then resets the generator.
    void clear();
    // Terminator, generator (when active), then the modifiers in order.
    void update(float dt);

    // A pass over every live particle, newest first.
    ParticleIterator begin() { return ParticleIterator(*this, liveHead_, -1, -1); }

    unsigned liveCount() const { return liveCount_; }
    unsigned capacity() const { return unsigned(links_.size()); }
    // One past the highest slot a particle was ever born in: every live
    // particle's slot is below it.
    unsigned usedSlotEnd() const { return usedSlotEnd_; }
    int liveHead() const { return liveHead_; }
    int freeHead() const { return freeHead_; }
    // The slot after this one in its chain, -1 at a chain's end.
    int link(int slot) const { return links_[slot]; }

    // Added in export order; each is resized to the current capacity at once.
    void addParameter(std::unique_ptr<ParticleParameter> parameter);
    void addModifier(std::unique_ptr<ParticleModifier> modifier);
    // Kept only so that they live as long as the emitter.
    void addFunction(std::unique_ptr<ParticleFunction> function);
    // Replace (and delete) the current ones.
    void setGenerator(std::unique_ptr<ParticleGenerator> generator);
    void setTerminator(std::unique_ptr<ParticleTerminator> terminator);

    const std::vector<std::unique_ptr<ParticleParameter>>& parameters() const { return parameters_; }
    const std::vector<std::unique_ptr<ParticleModifier>>& modifiers() const { return modifiers_; }
    const std::vector<std::unique_ptr<ParticleFunction>>& functions() const { return functions_; }
    ParticleGenerator* generator() const { return generator_.get(); }
    ParticleTerminator* terminator() const { return terminator_.get(); }

    bool isWorldEmitting() const { return worldEmitting_; }
    void setWorldEmitting(bool worldEmitting) { worldEmitting_ = worldEmitting; }

    // The world position of the carrying node, written every frame.
    const Vector3& spawnPosition() const { return spawnPosition_; }
    void setSpawnPosition(const Vector3& position) { spawnPosition_ = position; }

private:
    void grow(unsigned count);

    // Declared so that destruction runs terminator, functions, modifiers,
    // generator, parameters: each may still point into the ones after it.
    std::vector<std::unique_ptr<ParticleParameter>> parameters_;
    std::unique_ptr<ParticleGenerator> generator_;
    std::vector<std::unique_ptr<ParticleModifier>> modifiers_;
    std::vector<std::unique_ptr<ParticleFunction>> functions_;
    std::unique_ptr<ParticleTerminator> terminator_;

    std::vector<std::int32_t> links_;
    int liveHead_ = -1;
    int freeHead_ = 0;
    unsigned liveCount_ = 0;
    unsigned usedSlotEnd_ = 0;
    bool worldEmitting_ = true;
    bool refusalLogged_ = false;
    Vector3 spawnPosition_;
};

ParticleIterator& ParticleIterator::operator++()
{
    if (!*this) [[unlikely]]
    {
        ORB_CHECK(*this);
        return *this;
    }
    // Reading the link of the previous slot (not the current one's) keeps the
    // walk right when the current particle was erased.
    previous_ = previous_ == -1 ? current_ : emitter_->link(previous_);
    current_ = emitter_->link(current_);
    return *this;
}
