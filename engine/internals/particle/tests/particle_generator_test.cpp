/*
 * Checks when a simple particle generator draws from its distributions and how many particles it
 * births for given time steps. A rig plugs fixed distributions into one generator and hands that
 * to an emitter, which the tests step while they read live counts. The distributions share one
 * journal of names, so the order and number of draws can be checked too. Building the rig already
 * draws, so tests that count later draws clear the journal first.
 */
#include "engine/internals/distribution/distribution_fixed.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/particle/particle_emitter.h"
#include "engine/internals/particle/particle_generator_simple.h"
#include "engine/internals/particle/tests/scripted_random.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A fixed value that writes its name into a shared journal at every draw.
template <class T>
class Journaled : public Distribution<T>
{
public:
    Journaled(std::vector<std::string>& journal, std::string name, T value)
        : journal_(journal), name_(std::move(name)), value_(value)
    {
    }
    T generate() override
    {
        journal_.push_back(name_);
        return value_;
    }
    void setValue(T value) { value_ = value; }

private:
    std::vector<std::string>& journal_;
    std::string name_;
    T value_;
};

// An emitter driven only by one generator with fixed distributions.
struct GeneratorRig
{
    GeneratorRig(float phase, float time, unsigned burst, float active, float inactive)
        : phaseDraw(new Journaled<float>(journal, "phase", phase)),
          timeDraw(new Journaled<float>(journal, "time", time)),
          burstDraw(new Journaled<unsigned>(journal, "burst", burst)),
          activeDraw(new Journaled<float>(journal, "active", active)),
          inactiveDraw(new Journaled<float>(journal, "inactive", inactive))
    {
        // The rig keeps its own reference to the draws it passes on, so a test can still change a
        // value while the generator uses it.
        auto made = std::make_unique<ParticleGeneratorSimple>(phaseDraw, timeDraw, burstDraw, activeDraw, inactiveDraw);
        generator = made.get();
        emitter.setGenerator(std::move(made));
    }

    // Live count after each of count updates of dt.
    std::vector<unsigned> run(int count, float dt)
    {
        std::vector<unsigned> counts;
        for (int i = 0; i < count; ++i)
        {
            emitter.update(dt);
            counts.push_back(emitter.liveCount());
        }
        return counts;
    }

    // Stays the first member, because the draws below bind to it while they are being constructed.
    std::vector<std::string> journal;
    boost::intrusive_ptr<Journaled<float>> phaseDraw;
    boost::intrusive_ptr<Journaled<float>> timeDraw;
    boost::intrusive_ptr<Journaled<unsigned>> burstDraw;
    boost::intrusive_ptr<Journaled<float>> activeDraw;
    boost::intrusive_ptr<Journaled<float>> inactiveDraw;
    ParticleEmitter emitter;
    ParticleGeneratorSimple* generator;
};

TEST(ParticleGeneratorSimple, ConstructionAndRestartDrawInTheirOrder)
{
    GeneratorRig rig(0, 0.1f, 1, 1, 0);
    // Construction draws the active period twice: once on its own, then again as the last of the
    // four draws that a restart makes.
    EXPECT_EQ(rig.journal, (std::vector<std::string>{"active", "time", "burst", "phase", "active"}));
    rig.journal.clear();
    rig.generator->setActive(true); // already active: no restart
    EXPECT_TRUE(rig.journal.empty());
    rig.generator->setActive(false);
    EXPECT_TRUE(rig.journal.empty());
    rig.generator->setActive(true);
    EXPECT_EQ(rig.journal, (std::vector<std::string>{"time", "burst", "phase", "active"}));
}

TEST(ParticleGeneratorSimple, DefaultEmitsOneParticleATenthOfASecond)
{
    ParticleEmitter emitter;
    emitter.setGenerator(std::make_unique<ParticleGeneratorSimple>());
    for (int i = 0; i < 20; ++i)
        emitter.update(0.05f);
    EXPECT_EQ(emitter.liveCount(), 10u);
}

// The phase is the share of an interval already elapsed at the start. With phase 0.5 and an
// interval of 0.1 the accumulator starts at 0.05, so the first step of 0.05 s reaches 0.1 and
// fires, the second leaves 0.05 and the third fires again: 1, 1, 2, 2.
TEST(ParticleGeneratorSimple, PhaseSetsTheFirstBurst)
{
    struct Case
    {
        float phase;
        std::vector<unsigned> counts; // after each update of 0.05 s
    };
    for (const Case& c : {Case{0, {0, 1, 1, 2}}, Case{1, {1, 2, 2, 3}}, Case{0.5f, {1, 1, 2, 2}}})
    {
        GeneratorRig rig(c.phase, 0.1f, 1, 1, 0);
        EXPECT_EQ(rig.run(4, 0.05f), c.counts) << "phase " << c.phase;
    }
}

TEST(ParticleGeneratorSimple, OneLongUpdateFiresEveryBurstThatFits)
{
    // The active period of 10 s keeps this one-second update clear of a period switch.
    GeneratorRig rig(0, 0.1f, 3, 10, 0);
    rig.emitter.update(1.0f);
    // Single-precision subtraction leaves just under one interval after nine bursts.
    EXPECT_EQ(rig.emitter.liveCount(), 27u);
    EXPECT_LT(rig.generator->accumulator(), 0.1f);
    EXPECT_GT(rig.generator->accumulator(), 0.0999f);
}

TEST(ParticleGeneratorSimple, TooShortAnIntervalStopsEverything)
{
    GeneratorRig rig(1, 0.0f, 1, 1, 0);
    const float timer = rig.generator->periodTimer();
    rig.run(10, 0.5f);
    EXPECT_EQ(rig.emitter.liveCount(), 0u);
    EXPECT_EQ(rig.generator->periodTimer(), timer);

    // An interval drawn too short after a burst stops the loop too.
    GeneratorRig dying(1, 0.1f, 1, 100, 0);
    // The first interval of 0.1 s is already drawn, so the phase-1 burst still fires. The new
    // value is drawn after it and ends the loop, for this update and the next.
    dying.timeDraw->setValue(0.00005f);
    dying.emitter.update(1.0f);
    EXPECT_EQ(dying.emitter.liveCount(), 1u);
    dying.emitter.update(1.0f);
    EXPECT_EQ(dying.emitter.liveCount(), 1u);
}

TEST(ParticleGeneratorSimple, EmitsOnlyInActivePeriods)
{
    GeneratorRig rig(0, 0.1f, 1, 0.5f, 0.5f);
    const std::vector<unsigned> counts = rig.run(40, 0.05f);
    // Births inside each half second, away from the switches at its ends:
    // the active halves emit, the inactive ones do not.
    std::vector<unsigned> perHalf;
    // Steps of 0.05 s put ten counts in a half second. In the first half, index 1 is the count
    // after 0.1 s and index 8 the count after 0.45 s; the starts 1, 11, 21 and 31 give the four
    // values asserted below.
    for (std::size_t start = 1; start < counts.size(); start += 10)
        perHalf.push_back(counts[start + 7] - counts[start]);
    ASSERT_EQ(perHalf.size(), 4u);
    EXPECT_GT(perHalf[0], 0u);
    EXPECT_EQ(perHalf[1], 0u);
    EXPECT_GT(perHalf[2], 0u);
    EXPECT_EQ(perHalf[3], 0u);
}

TEST(ParticleGeneratorSimple, ZeroLengthPeriodsToggleAHundredTimesAtMost)
{
    GeneratorRig rig(1, 0.1f, 1, 0, 0);
    rig.journal.clear();
    rig.emitter.update(0.05f);
    // A hundred toggles end where they started: active, so the phase-1 burst fires.
    EXPECT_TRUE(rig.generator->inActivePeriod());
    EXPECT_EQ(rig.emitter.liveCount(), 1u);
    std::size_t periodDraws = 0;
    for (const std::string& name : rig.journal)
        periodDraws += name == "active" || name == "inactive";
    EXPECT_EQ(periodDraws, 100u);
}

TEST(ParticleGeneratorSimple, InactiveGeneratorIsNotUpdated)
{
    GeneratorRig rig(1, 0.1f, 1, 1, 0);
    rig.generator->setActive(false);
    rig.run(5, 0.1f);
    EXPECT_EQ(rig.emitter.liveCount(), 0u);
    // Switching back on draws the phase again, so the accumulator restarts at a full interval and
    // a step of 0.01 s is enough for a burst.
    rig.generator->setActive(true);
    rig.run(1, 0.01f);
    EXPECT_EQ(rig.emitter.liveCount(), 1u);
}

TEST(ParticleGeneratorSimple, HugeBurstsAreRefusedWithoutStallingTheFrame)
{
    LogCapture log;
    GeneratorRig rig(1, 0.1f, 4000000000u, 1, 0);
    rig.emitter.update(0.05f);
    EXPECT_EQ(rig.emitter.liveCount(), 0u);
    EXPECT_TRUE(log.contains("refusing a burst"));
}

TEST(ParticleGeneratorSimple, AnAccumulatorBeyondSubtractionStillReturns)
{
    // A phase of 1e30 intervals: subtracting one interval no longer changes the
    // accumulator, so only the per-update bound ends the loop.
    GeneratorRig rig(1e30f, 0.1f, 0, 1e30f, 0);
    // The burst size is 0, so the loop can run to its bound without births. Bursts are counted by
    // the interval drawn after each, and clearing drops the one drawn at construction.
    rig.journal.clear();
    rig.emitter.update(0.05f);
    std::size_t bursts = 0;
    for (const std::string& name : rig.journal)
        bursts += name == "time";
    EXPECT_EQ(bursts, ParticleGeneratorSimple::kMaxBurstsPerUpdate);
}
}
