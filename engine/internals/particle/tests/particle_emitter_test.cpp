/*
 * Checks how an emitter stores, creates, removes and updates its particles. Particles live in
 * numbered slots linked into two chains, one live and one free, with -1 as the end mark; the
 * helpers walk both chains and check that together they cover each slot once. Random draws are
 * scripted, so a particle's value tells when it was born and which draw it received. The later
 * tests run whole updates with a generator, terminator and modifier, and check a parameter that
 * records birth positions and the copying of parameters.
 */
#include "engine/internals/distribution/distribution_fixed.h"
#include "engine/internals/distribution/distribution_random_range.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/particle/particle_emitter.h"
#include "engine/internals/particle/particle_function_distribution_typed.h"
#include "engine/internals/particle/particle_generator_simple.h"
#include "engine/internals/particle/particle_modifier_linear_addition.h"
#include "engine/internals/particle/particle_parameter_spawn_global_position.h"
#include "engine/internals/particle/particle_parameter_typed_simple.h"
#include "engine/internals/particle/particle_terminator_less.h"
#include "engine/internals/particle/tests/scripted_random.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{
// Walks the chain through the public iterator, which turns false at the end, and so sees slots in
// the order that updates and terminators see them.
std::vector<int> liveChain(ParticleEmitter& emitter)
{
    std::vector<int> slots;
    for (ParticleIterator it = emitter.begin(); it; ++it)
        slots.push_back(it.index());
    return slots;
}

// Follows the raw links from the free head to -1. The size test stops a chain that loops: with 100
// slots at most 101 entries are collected, which the partition check then reports as a wrong total
// instead of hanging.
std::vector<int> freeChain(const ParticleEmitter& emitter)
{
    std::vector<int> slots;
    for (int slot = emitter.freeHead(); slot != -1 && slots.size() <= emitter.capacity(); slot = emitter.link(slot))
        slots.push_back(slot);
    return slots;
}

// Every slot is in exactly one chain, and the count matches the live chain.
void expectChainsPartitionTheSlots(ParticleEmitter& emitter)
{
    const std::vector<int> live = liveChain(emitter);
    const std::vector<int> free = freeChain(emitter);
    EXPECT_EQ(live.size(), emitter.liveCount());
    // Equal totals alone could hide a slot listed twice while another is lost; the set below rules
    // that out.
    EXPECT_EQ(live.size() + free.size(), emitter.capacity());
    std::set<int> all(live.begin(), live.end());
    all.insert(free.begin(), free.end());
    // As many distinct slots as the capacity, with lowest 0 and highest capacity - 1, can only be
    // the full range without gaps.
    EXPECT_EQ(all.size(), emitter.capacity());
    EXPECT_EQ(*all.begin(), 0);
    EXPECT_EQ(*all.rbegin(), int(emitter.capacity()) - 1);
}

// A float parameter numbering the particles in birth order (a range over
// every draw value), so tests can tell particles apart.
struct NumberedEmitter
{
    // The range runs from 0 to the largest draw, so draw n yields the value n and a scripted
    // number can be read back unchanged.
    NumberedEmitter()
    {
        auto parameter = std::make_unique<ParticleParameterTypedSimple<float>>(
            new DistributionRandomRange<float>(0.0f, float(Random15::kMax)));
        // Taken before the move, since the emitter owns the parameter afterwards; the pointer is
        // good as long as the emitter lives.
        number = parameter.get();
        emitter.addParameter(std::move(parameter));
    }

    // Scripts the draws, then spawns. For three particles on a new emitter the script is 2, 1, 0
    // and the next number becomes 3, so a following single birth gets 3. The script must be set
    // first because spawning consumes it.
    void spawnNumbered(unsigned count)
    {
        // The newest particle draws first: it gets the highest number.
        std::vector<int> script;
        for (unsigned i = 0; i < count; ++i)
            script.push_back(next + int(count - 1 - i));
        next += int(count);
        random.script(script);
        emitter.spawn(count);
    }

    std::vector<float> numbersInChainOrder()
    {
        std::vector<float> numbers;
        for (ParticleIterator it = emitter.begin(); it; ++it)
            numbers.push_back(number->getValue(it));
        return numbers;
    }

    // Declared before the emitter, so it is constructed first and destroyed last.
    ScriptedRandom random;
    ParticleEmitter emitter;
    ParticleParameterTypedSimple<float>* number;
    // Runs on across spawns, which keeps numbers unique within one emitter.
    int next = 0;
};

TEST(ParticleEmitter, NewEmitterHasOneFreeChainOfAHundredSlots)
{
    ParticleEmitter emitter;
    EXPECT_EQ(emitter.capacity(), 100u);
    EXPECT_EQ(emitter.liveHead(), -1);
    EXPECT_EQ(emitter.liveCount(), 0u);
    std::vector<int> expected(100);
    for (int i = 0; i < 100; ++i)
        expected[i] = i;
    // The free chain starts in slot order, so the first births take slots 0, 1, 2 and so on.
    EXPECT_EQ(freeChain(emitter), expected);
    EXPECT_FALSE(emitter.begin());
}

// Growth happens as soon as a request would use up the last free slot: 99 + 1 already grows, 99 +
// 0 does not. The expected sizes are four thirds of old capacity plus request, rounded to nearest:
// 101 gives 134.67, so 135; 160 gives 213.33, so 213; 200 gives 266.67, so 267.
TEST(ParticleEmitter, GrowsByAThirdPlusTheRequestOnlyWhenFull)
{
    struct Case
    {
        unsigned first;
        unsigned second;
        unsigned capacity;
    };
    for (const Case& c : {Case{99, 0, 100}, Case{99, 1, 135}, Case{100, 0, 267}, Case{0, 100, 267}, Case{50, 60, 213}})
    {
        NumberedEmitter numbered;
        numbered.spawnNumbered(c.first);
        numbered.spawnNumbered(c.second);
        EXPECT_EQ(numbered.emitter.capacity(), c.capacity) << c.first << " then " << c.second;
        // The parameter's storage has to grow with the emitter, because values are found by slot.
        EXPECT_EQ(numbered.number->values().size(), c.capacity);
        expectChainsPartitionTheSlots(numbered.emitter);
        // Growth keeps the values of living particles; the newest come first.
        const std::vector<float> numbers = numbered.numbersInChainOrder();
        for (std::size_t i = 0; i < numbers.size(); ++i)
            EXPECT_EQ(numbers[i], float(numbers.size() - 1 - i));
    }
}

TEST(ParticleEmitter, NewParticlesLeadTheLiveChain)
{
    NumberedEmitter numbered;
    numbered.spawnNumbered(3);
    // Slots are taken from the free head in the order 0, 1, 2 and each is put in front of the live
    // chain, hence the reversed order.
    EXPECT_EQ(liveChain(numbered.emitter), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(numbered.numbersInChainOrder(), (std::vector<float>{2, 1, 0}));
    EXPECT_EQ(numbered.emitter.freeHead(), 3);
}

TEST(ParticleEmitter, ErasingRelinksAndRecyclesTheSlot)
{
    struct Case
    {
        int erasedPosition; // in the live chain 2, 1, 0
        std::vector<int> liveAfter;
        int nextIndex; // where the returned iterator stands
        int nextPrevious;
    };
    // Erasing position 1 removes slot 1 from 2, 1, 0: the returned iterator stands on slot 0 with
    // slot 2 before it. At the head there is no previous slot (-1); at the tail the iterator is at
    // the end (-1) but still remembers slot 1.
    for (const Case& c : {Case{0, {1, 0}, 1, -1}, Case{1, {2, 0}, 0, 2}, Case{2, {2, 1}, -1, 1}})
    {
        NumberedEmitter numbered;
        numbered.spawnNumbered(3);
        ParticleIterator it = numbered.emitter.begin();
        for (int i = 0; i < c.erasedPosition; ++i)
            ++it;
        const int erased = it.index();
        const ParticleIterator next = numbered.emitter.eraseParticle(it);
        EXPECT_EQ(liveChain(numbered.emitter), c.liveAfter) << "erasing position " << c.erasedPosition;
        EXPECT_EQ(next.index(), c.nextIndex);
        EXPECT_EQ(next.previous(), c.nextPrevious);
        // A freed slot goes to the front of the free chain, which is why the next birth must land
        // in it.
        EXPECT_EQ(numbered.emitter.freeHead(), erased);
        expectChainsPartitionTheSlots(numbered.emitter);
        // The freed slot is reused by the next birth.
        numbered.spawnNumbered(1);
        EXPECT_EQ(numbered.emitter.liveHead(), erased);
        EXPECT_EQ(numbered.number->getValue(numbered.emitter.begin()), 3.0f);
    }
}

TEST(ParticleEmitter, ErasingAtTheEndIsLoggedAndChangesNothing)
{
    LogCapture log;
    NumberedEmitter numbered;
    numbered.spawnNumbered(2);
    ParticleIterator it = numbered.emitter.begin();
    // Two steps past two particles leave the iterator at the end.
    ++it;
    ++it;
    ASSERT_FALSE(it);
    numbered.emitter.eraseParticle(it);
    // The log is searched for the text of the failed condition, so renaming that variable in the
    // checked code breaks this test.
    EXPECT_TRUE(log.hasFailedCheck("it"));
    EXPECT_EQ(liveChain(numbered.emitter), (std::vector<int>{1, 0}));
    ++it;
    EXPECT_TRUE(log.hasFailedCheck("*this"));
}

TEST(ParticleEmitter, TerminatingEveryParticleFreesEverySlot)
{
    NumberedEmitter numbered;
    // More than the initial 100, so the chains have also been through a growth before they are
    // emptied.
    numbered.spawnNumbered(150);
    ParticleFunctionDistributionTyped<float> huge(new DistributionFixed<float>(1e9f));
    // Removes particles whose first input is below the second; the numbers 0 to 149 are all below
    // 1e9.
    ParticleTerminatorLess everything(numbered.number, &huge);
    everything.terminateParticles(numbered.emitter, 0.0f);
    EXPECT_EQ(numbered.emitter.liveHead(), -1);
    EXPECT_EQ(numbered.emitter.liveCount(), 0u);
    EXPECT_EQ(freeChain(numbered.emitter).size(), numbered.emitter.capacity());
    expectChainsPartitionTheSlots(numbered.emitter);
}

TEST(ParticleEmitter, SpawnInitialisesOnlyTheNewParticlesNewestFirst)
{
    NumberedEmitter numbered;
    numbered.spawnNumbered(2);
    // Added while two particles are alive. Only x has a range, and one draw yields a whole vector,
    // so two births need two draws.
    auto vector = std::make_unique<ParticleParameterTypedSimple<Vector3>>(
        new DistributionRandomRange<Vector3>({0, 0, 0}, {float(Random15::kMax), 0, 0}));
    ParticleParameterTypedSimple<Vector3>& added = *vector;
    numbered.emitter.addParameter(std::move(vector));
    EXPECT_EQ(added.values().size(), numbered.emitter.capacity());

    // Each parameter in list order draws for the whole range, newest particle first.
    numbered.random.script({7, 8, 70, 80});
    numbered.emitter.spawn(2);
    EXPECT_EQ(numbered.numbersInChainOrder(), (std::vector<float>{7, 8, 1, 0}));
    std::vector<float> xs;
    for (ParticleIterator it = numbered.emitter.begin(); it; ++it)
        xs.push_back(added.getValue(it).x);
    // The older particles hold zero, as they were born before this parameter existed and the spawn
    // must not draw for them.
    EXPECT_EQ(xs, (std::vector<float>{70, 80, 0, 0}));
}

TEST(ParticleEmitter, BurstCollectiveParameterDrawsOncePerSpawn)
{
    NumberedEmitter numbered;
    numbered.number->setBurstCollective(true);
    // A single scripted number serves three births; a draw per particle would need three.
    numbered.random.script({5});
    numbered.emitter.spawn(3);
    numbered.random.script({9});
    numbered.emitter.spawn(2);
    EXPECT_EQ(numbered.numbersInChainOrder(), (std::vector<float>{9, 9, 5, 5, 5}));
}

TEST(ParticleEmitter, RefusesABurstPastTheBound)
{
    LogCapture log;
    ParticleEmitter emitter;
    emitter.spawn(10);
    // Fits an unsigned count but not a signed 32-bit slot number, so it must be refused before any
    // size is computed from it.
    emitter.spawn(4000000000u);
    // With 10 alive this would make one particle more than the bound. A refused burst creates
    // nothing, not even the part that would fit; the later request for one fewer reaches the bound
    // exactly and is accepted.
    emitter.spawn(ParticleEmitter::kMaxParticles - 9);
    EXPECT_EQ(log.count("refusing a burst"), 1u); // once per emitter, not every frame
    EXPECT_EQ(emitter.liveCount(), 10u);
    EXPECT_EQ(emitter.capacity(), 100u);
    emitter.spawn(ParticleEmitter::kMaxParticles - 10);
    EXPECT_EQ(emitter.liveCount(), ParticleEmitter::kMaxParticles);
}

TEST(ParticleEmitter, UpdateTerminatesBeforeItSpawnsAndModifiesAfter)
{
    ScriptedRandom random;
    ParticleEmitter emitter;
    auto age = std::make_unique<ParticleParameterTypedSimple<float>>(new DistributionFixed<float>(0.0f));
    ParticleParameterTypedSimple<float>* ageOutput = age.get();
    emitter.addParameter(std::move(age));
    // Phase 1: one particle at the first update.
    emitter.setGenerator(std::make_unique<ParticleGeneratorSimple>(
        new DistributionFixed<float>(1.0f), new DistributionFixed<float>(0.1f), new DistributionFixed<unsigned>(1),
        new DistributionFixed<float>(1.0f), new DistributionFixed<float>(0.0f)));
    ParticleFunctionDistributionTyped<float> limit(new DistributionFixed<float>(1.0f));
    // Kills every particle whose age is below 1, so only those born after the terminator ran survive an update.
    emitter.setTerminator(std::make_unique<ParticleTerminatorLess>(ageOutput, &limit));
    emitter.addModifier(std::make_unique<ParticleModifierLinearAddition>(ageOutput, ageOutput, 1.0f));

    emitter.update(0.05f);
    ASSERT_EQ(emitter.liveCount(), 1u);
    EXPECT_FLOAT_EQ(ageOutput->getValue(emitter.begin()), 0.05f); // modified in its birth frame
    // The age of 0.05 is below 1, so the terminator removes the particle. The total time is 0.06,
    // short of the 0.1 interval, so no new birth hides the removal.
    emitter.update(0.01f);
    EXPECT_EQ(emitter.liveCount(), 0u);
}

TEST(ParticleEmitter, ClearRemovesEveryParticleAndRestartsTheGenerator)
{
    ScriptedRandom random;
    ParticleEmitter emitter;
    emitter.setGenerator(std::make_unique<ParticleGeneratorSimple>());
    // Five steps make 0.25 of time; at an interval of 0.1 that is two births, with 0.05 left over
    // for the clear to discard.
    for (int i = 0; i < 5; ++i)
        emitter.update(0.05f);
    ASSERT_EQ(emitter.liveCount(), 2u);
    emitter.clear();
    EXPECT_EQ(emitter.liveCount(), 0u);
    expectChainsPartitionTheSlots(emitter);
    auto& generator = static_cast<ParticleGeneratorSimple&>(*emitter.generator());
    EXPECT_EQ(generator.accumulator(), 0.0f);
    EXPECT_EQ(generator.interval(), 0.1f);
    // A fresh phase: the first particle comes one full interval later.
    emitter.update(0.05f);
    EXPECT_EQ(emitter.liveCount(), 0u);
    emitter.update(0.05f);
    EXPECT_EQ(emitter.liveCount(), 1u);
}

TEST(ParticleEmitter, SpawnPositionParameterKeepsThePositionOfBirth)
{
    LogCapture log;
    ParticleEmitter emitter;
    // Reads the birth position from the emitter it is given rather than from a distribution.
    auto spawnPosition = std::make_unique<ParticleParameterSpawnGlobalPosition>(emitter);
    ParticleParameterSpawnGlobalPosition& positions = *spawnPosition;
    emitter.addParameter(std::move(spawnPosition));
    emitter.setSpawnPosition({1, 2, 3});
    emitter.spawn(1);
    emitter.setSpawnPosition({4, 5, 6});
    emitter.spawn(1);
    ParticleIterator it = emitter.begin();
    EXPECT_EQ(positions.getValue(it), Vector3(4, 5, 6));
    // Writing is ignored without a log entry: the recorded position stays as it was at birth.
    positions.setValue(it, {9, 9, 9});
    EXPECT_TRUE(log.hasNoEntry());
    EXPECT_EQ(positions.getValue(it), Vector3(4, 5, 6));
    ++it;
    EXPECT_EQ(positions.getValue(it), Vector3(1, 2, 3));
}

TEST(ParticleParameterTypedSimple, CopyKeepsValuesAndFlagAndSharesTheDistribution)
{
    ParticleParameterTypedSimple<Quaternion> original(new DistributionFixed<Quaternion>(Quaternion(1, 0, 0, 0)));
    original.setBurstCollective(true);
    // Resizing fills with the identity rotation, not with the distribution's (1, 0, 0, 0), so
    // making room does not count as a birth.
    original.resize(3);
    EXPECT_EQ(original.values()[2], Quaternion(0, 0, 0, 1)); // filled with the identity
    ParticleEmitter emitter;
    // The iterator is built by hand for slot 1; nothing was spawned, since the values belong to
    // the parameter and only the slot number is needed.
    original.setValue(ParticleIterator(emitter, 1, -1, -1), Quaternion(0, 1, 0, 0));

    const ParticleParameterTypedSimple<Quaternion> copy(original);
    EXPECT_EQ(copy.values(), original.values());
    EXPECT_TRUE(copy.burstCollective());
    // Both point to the same distribution object, so a change made to it through one is seen by
    // the other.
    EXPECT_EQ(copy.distribution().get(), original.distribution().get());
}
}
