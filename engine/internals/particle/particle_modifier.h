#pragma once

class ParticleEmitter;

// Changes per-particle values every frame. Its inputs and outputs belong to
// the emitter's parameters and functions; it owns none of them.
class ParticleModifier
{
public:
    ParticleModifier() = default;
    ParticleModifier(const ParticleModifier&) = delete;
    ParticleModifier& operator=(const ParticleModifier&) = delete;
    virtual ~ParticleModifier() = default;

    void modifyParticles(ParticleEmitter& emitter, float dt)
    {
        if (enabled_)
            modifyParticlesImpl(emitter, dt);
    }

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

protected:
    virtual void modifyParticlesImpl(ParticleEmitter& emitter, float dt) = 0;

private:
    bool enabled_ = true;
};
