/*
 * Interface for removing particles from an emitter during a frame; instances cannot be copied.
 */
#pragma once

class ParticleEmitter;

// Decides which particles die.
class ParticleTerminator
{
public:
    ParticleTerminator() = default;
    ParticleTerminator(const ParticleTerminator&) = delete;
    ParticleTerminator& operator=(const ParticleTerminator&) = delete;
    virtual ~ParticleTerminator() = default;

    virtual void terminateParticles(ParticleEmitter& emitter, float dt) = 0;
};
