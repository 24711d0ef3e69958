#pragma once

class ParticleEmitter;

// A position in an emitter's live chain: the particle's slot, the slot
// before it (-1 at the live head) and the slot where the walk stops. A full
// pass ends at -1; a spawn range ends at the particle that was newest before
// the spawn.
class ParticleIterator
{
public:
    ParticleIterator(ParticleEmitter& emitter, int current, int previous, int end)
        : emitter_(&emitter), current_(current), previous_(previous), end_(end)
    {
    }

    // False once the walk reached its end.
    explicit operator bool() const { return current_ != end_; }

    // Also right after the previous particle was erased through eraseParticle.
    // Defined inline in particle_emitter.h: it sits in every per-particle loop.
    inline ParticleIterator& operator++();

    ParticleEmitter& emitter() const { return *emitter_; }
    // The particle's slot in the per-particle arrays.
    int index() const { return current_; }
    int previous() const { return previous_; }
    int end() const { return end_; }

private:
    ParticleEmitter* emitter_;
    int current_;
    int previous_;
    int end_;
};
