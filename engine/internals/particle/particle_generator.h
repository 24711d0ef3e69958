#pragma once

class ParticleEmitter;

// Decides when and how many particles are born. An inactive generator is
// simply not updated by its emitter.
class ParticleGenerator
{
public:
    ParticleGenerator() = default;
    ParticleGenerator(const ParticleGenerator&) = delete;
    ParticleGenerator& operator=(const ParticleGenerator&) = delete;
    virtual ~ParticleGenerator() = default;

    virtual void update(ParticleEmitter& emitter, float dt) = 0;
    virtual void onActiveChanged(bool active) {}
    virtual void reset() = 0;

    bool isActive() const { return active_; }
    // Calls onActiveChanged only when the flag changes.
    void setActive(bool active);

private:
    bool active_ = true;
};
