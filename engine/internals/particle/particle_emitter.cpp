/*
 * Keeps particles as slots threaded on two singly linked chains that share one link array, so each
 * slot is on either the live or the free chain. spawn moves slots from the free chain to the live
 * one and has the parameters initialise them; eraseParticle moves them back. grow lengthens the
 * links and every parameter array together, which keeps slot indices valid.
 */
#include "engine/internals/particle/particle_emitter.h"

#include "engine/internals/logger/logger.h"

#include <algorithm>

ParticleEmitter::ParticleEmitter() : links_(kInitialCapacity)
{
    for (unsigned slot = 0; slot + 1 < kInitialCapacity; ++slot)
        links_[slot] = std::int32_t(slot + 1);
    links_.back() = -1;
}

ParticleEmitter::~ParticleEmitter() = default;

void ParticleEmitter::spawn(unsigned count)
{
    // Subtracting avoids the unsigned overflow that adding a huge count could cause. With 65000
    // live, 536 more fit, so a burst of 600 is refused whole.
    if (count > kMaxParticles - liveCount_)
    {
        if (!refusalLogged_)
            ORB_LOG_ERROR("ParticleEmitter::spawn: refusing a burst of %u particles beside %u live ones "
                          "(at most %u)",
                          count, liveCount_, kMaxParticles);
        refusalLogged_ = true;
        return;
    }
    // Growing already at equality means the free chain is never used up, so freeHead_ stays a real
    // slot.
    if (liveCount_ + count >= capacity())
        grow(count);

    // The old head marks where the newborns end, so the parameters initialise only the new
    // particles.
    const int rangeEnd = liveHead_;
    for (unsigned i = 0; i < count; ++i)
    {
        const int slot = freeHead_;
        freeHead_ = links_[slot];
        links_[slot] = liveHead_;
        liveHead_ = slot;
        usedSlotEnd_ = std::max(usedSlotEnd_, unsigned(slot) + 1);
    }
    liveCount_ += count;

    const ParticleIterator range(*this, liveHead_, -1, rangeEnd);
    for (const auto& parameter : parameters_)
        parameter->initNewParticles(range);
}

// Adding 10 at capacity 100 gives 110 * 1.33 = 146.3, cut to 146, plus 1 = 147. The new slots go
// in front of the remaining free ones.
void ParticleEmitter::grow(unsigned count)
{
    const unsigned oldCapacity = capacity();
    // The growth factor is the single-precision 1.33 applied in double precision.
    const unsigned newCapacity = unsigned(double(count + oldCapacity) * double(1.33f)) + 1;
    links_.resize(newCapacity);
    for (unsigned slot = oldCapacity; slot + 1 < newCapacity; ++slot)
        links_[slot] = std::int32_t(slot + 1);
    links_.back() = freeHead_;
    freeHead_ = int(oldCapacity);
    for (const auto& parameter : parameters_)
        parameter->resize(newCapacity);
}

ParticleIterator ParticleEmitter::eraseParticle(const ParticleIterator& it)
{
    if (!it)
    {
        ORB_CHECK(it);
        return it;
    }
    --liveCount_;
    const int current = it.index();
    const int previous = it.previous();
    if (previous == -1)
    {
        liveHead_ = links_[current];
        links_[current] = freeHead_;
        freeHead_ = current;
        return ParticleIterator(*this, liveHead_, -1, it.end());
    }
    // The chain has no back links, so the iterator's previous slot is what lets the current one be
    // bypassed. The freed slot is the next to be reused.
    links_[previous] = links_[current];
    links_[current] = freeHead_;
    freeHead_ = current;
    return ParticleIterator(*this, links_[previous], previous, it.end());
}

void ParticleEmitter::clear()
{
    for (ParticleIterator it = begin(); it;)
        it = eraseParticle(it);
    if (generator_)
        generator_->reset();
}

// Terminating first spares newborns until the next step, while the modifiers already act on them
// in this one.
void ParticleEmitter::update(float dt)
{
    if (terminator_)
        terminator_->terminateParticles(*this, dt);
    if (generator_ && generator_->isActive())
        generator_->update(*this, dt);
    for (const auto& modifier : modifiers_)
        modifier->modifyParticles(*this, dt);
}

void ParticleEmitter::addParameter(std::unique_ptr<ParticleParameter> parameter)
{
    parameter->resize(capacity());
    parameters_.push_back(std::move(parameter));
}

void ParticleEmitter::addModifier(std::unique_ptr<ParticleModifier> modifier)
{
    modifiers_.push_back(std::move(modifier));
}

void ParticleEmitter::addFunction(std::unique_ptr<ParticleFunction> function)
{
    functions_.push_back(std::move(function));
}

void ParticleEmitter::setGenerator(std::unique_ptr<ParticleGenerator> generator)
{
    generator_ = std::move(generator);
}

void ParticleEmitter::setTerminator(std::unique_ptr<ParticleTerminator> terminator)
{
    terminator_ = std::move(terminator);
}
