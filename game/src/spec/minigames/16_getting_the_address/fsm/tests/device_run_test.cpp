// The device's run over a slot, its damage and the date's blink, stepped with
// fixed frame times over plain numbers.
#include "game/src/spec/minigames/16_getting_the_address/fsm/device_run.h"
#include "game/src/spec/minigames/16_getting_the_address/fsm/digit_blink.h"

#include "engine/internals/math/random15.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace GettingTheAddressRunTests
{
using namespace FsmStates::LocationStates::Puzzles::GettingTheAddress;
using Strings = std::vector<std::string>;
using Stage = DamageStages::Stage;

// Two fixed decimals let opacities be compared as strings, so 0.25 is noted as "0.25" and 1 as
// "1.00".
std::string text(float value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", double(value));
    return buffer;
}

const char* nameOf(SlotOutcome outcome)
{
    switch (outcome)
    {
    case SlotOutcome::Right:
        return "right";
    case SlotOutcome::Wrong:
        return "wrong";
    case SlotOutcome::Empty:
        return "empty";
    }
    // Reached only by a value outside the three enumerators.
    return "";
}

// Notes what the run shows, frame by frame; the tremble and the damage only
// when they change.
class Recorder : public DeviceRunView
{
public:
    explicit Recorder(std::size_t lamps) : lamps_(lamps) {}

    bool showPathLineStep(std::size_t step, bool on) override
    {
        // Steps below lamps_ are lamps. The first step past them is noted as the line's end and
        // answered with true. Each test gives the recorder the same lamp count as the run's
        // settings.
        if (step < lamps_)
            note(std::string(on ? "light " : "pass ") + std::to_string(step));
        else
            note("line over");
        return step >= lamps_;
    }
    void beginOutcome(SlotOutcome outcome) override { note(std::string("begin ") + nameOf(outcome)); }
    void showSymbol(float shown) override { note("symbol " + text(shown)); }
    void fadeWrongFoil(float alpha) override { note("foil " + text(alpha)); }
    void endOutcome(SlotOutcome outcome) override { note(std::string("end ") + nameOf(outcome)); }
    void showTremble(float alpha) override { tremble = alpha; }
    void showDamage(const DamageProcess& process) override
    {
        // One entry per call and no frame number, so the size of the list counts the frames in
        // which a single picture was shown.
        damage.push_back(std::to_string(int(process.picture)) + " " + text(process.alpha.current_.x) +
                         (process.emitting() ? " emitting" : ""));
    }
    void breakLamp(const std::string& name) override { note("break " + name); }

    // The frame number is part of the note, so the expected lists check timing as well as order.
    void note(const std::string& line) { seen.push_back("@" + std::to_string(frame) + " " + line); }

    int frame = 0;
    Strings seen;
    Strings damage;
    float tremble = 0.0f;

private:
    std::size_t lamps_;
};

// The times are multiples of the 0.125 s frame used by the run tests: a lamp lasts 2 frames and an
// outcome 4. These binary fractions add up without rounding, which lets the tests name exact
// frames.
DeviceRunSettings settings(SlotOutcome outcome, std::size_t lamps = 2)
{
    DeviceRunSettings run;
    run.stepTime = 0.25f;
    run.symbolShowingTime = 0.5f;
    run.emptySlotTime = 0.5f;
    run.wrongSlotTime = 0.5f;
    run.numSteps = lamps;
    run.outcome = outcome;
    return run;
}

// Frames of dt until the run is over; the frame count.
int runToEnd(DeviceRun& run, Recorder& view, float dt, int limit = 1000)
{
    while (view.frame < limit)
    {
        // Counted before the update, so notes made inside it carry the new number and those made
        // by start() stay at frame 0. The count lives in the recorder, so a second call goes on
        // from where the first stopped.
        ++view.frame;
        if (!run.update(dt, view))
            return view.frame;
    }
    // A run that has not ended by then reports the limit itself, so a hang shows up as a wrong
    // count instead of blocking the test.
    return limit;
}

TEST(GettingTheAddressRun, AnEmptySlotSparksAndTheTrembleFadesOut)
{
    Recorder view(2);
    DeviceRun run(settings(SlotOutcome::Empty), {});
    run.start(view);
    const int frames = runToEnd(run, view, 0.125f);
    // Two lamps of 2 frames put the end of the line in frame 4. The outcome's 0.5 s covers frames
    // 4, 5, 6 and 7, as frame 4 already counts.
    EXPECT_EQ(view.seen, (Strings{"@0 light 0", "@2 pass 0", "@2 light 1", "@4 pass 1", "@4 line over",
                                  "@4 begin empty", "@7 end empty"}));
    // The timer set in a frame already runs in it. The trembling went up at
    // 3 a second and comes down again from the outcome's end.
    EXPECT_EQ(view.tremble, 0.0f);
    // Falling from 1 at 3 a second takes a third of a second, or 2.67 frames of 0.125 s, hence
    // three.
    EXPECT_EQ(frames, 7 + 3) << "three frames of fading out, then the frame that ends";
    EXPECT_TRUE(view.damage.empty());
}

TEST(GettingTheAddressRun, OutcomesFadeTheirPicturesOverTheirTimes)
{
    // Each frame moves the picture by 0.125 / 0.5 = 0.25. The symbol rises to 1 and the wrong foil
    // sinks to 0, both reaching their end in the frame that ends the outcome.
    const struct
    {
        SlotOutcome outcome;
        Strings seen;
    } cases[] = {
        {SlotOutcome::Right,
         {"@0 light 0", "@2 pass 0", "@2 light 1", "@4 pass 1", "@4 line over", "@4 begin right", "@4 symbol 0.25",
          "@5 symbol 0.50", "@6 symbol 0.75", "@7 symbol 1.00", "@7 end right"}},
        {SlotOutcome::Wrong,
         {"@0 light 0", "@2 pass 0", "@2 light 1", "@4 pass 1", "@4 line over", "@4 begin wrong", "@4 foil 0.75",
          "@5 foil 0.50", "@6 foil 0.25", "@7 foil 0.00", "@7 end wrong"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(nameOf(c.outcome));
        Recorder view(2);
        DeviceRun run(settings(c.outcome), {});
        run.start(view);
        runToEnd(run, view, 0.125f);
        EXPECT_EQ(view.seen, c.seen);
    }
}

TEST(GettingTheAddressRun, StagesAreReachedAtTheirThresholdWithTheirPictures)
{
    // A stage is given as its count of locked slots, its delay and its duration. No case locks
    // more than 3, so a count of 10 keeps a stage out of play.
    const Stage never{10, 0.0f, 1.0f};
    const DamagePictures all{true, true, true, true, true};
    const struct
    {
        const char* name;
        DamageStages stages;
        std::size_t lockedAfter;
        DamagePictures present;
        Strings processes; // picture, from -> to, whole subtree
        bool melt;
        float maxDuration;
    } cases[] = {
        {"crack at two", {{2, 0.5f, 2.0f}, never, never, never}, 2, all, {"0 0->1"}, false, 2.0f},
        {"crack at two, one locked", {{2, 0.5f, 2.0f}, never, never, never}, 1, all, {}, false, 0.0f},
        {"crack without its picture", {{2, 0.5f, 2.0f}, never, never, never}, 2, {}, {}, false, 0.0f},
        {"hot glows over the subtree", {never, never, {2, 0.0f, 1.0f}, never}, 2, all, {"2 0->1 whole"}, false, 1.0f},
        {"melting ends the glow",
         {never, never, {2, 0.0f, 1.0f}, {3, 0.0f, 1.5f}},
         3,
         all,
         {"2 1->0 whole", "3 0->1", "4 0->1"},
         true,
         1.5f},
        {"melting without pictures", {never, never, never, {3, 0.0f, 1.5f}}, 3, {}, {}, true, 1.5f},
        {"two stages at once",
         {{1, 0.0f, 1.0f}, {1, 0.25f, 3.0f}, never, never},
         1,
         all,
         {"0 0->1", "1 0->1"},
         false,
         3.0f},
    };
    // In the melting case the glow's count of 2 is already behind at 3 locked slots, so the glow
    // is not started again but faded from 1 to 0. Melting also reports its flag and its 1.5 s when
    // no picture is present, whereas a crack without its picture adds no duration.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const DamagePlan plan = planDamage(c.stages, c.lockedAfter, c.present);
        Strings processes;
        for (const DamageProcess& p : plan.processes)
            processes.push_back(std::to_string(int(p.picture)) + " " + text(p.alpha.current_.x).substr(0, 1) + "->" +
                                text(p.alpha.target_.x).substr(0, 1) + (p.wholeSubtree ? " whole" : ""));
        EXPECT_EQ(processes, c.processes);
        EXPECT_EQ(plan.melt, c.melt);
        EXPECT_EQ(plan.maxDuration, c.maxDuration);
    }
}

// The longest fade ends a third of a second after the line, plus its own delay.
TEST(GettingTheAddressRun, DamageWaitsForTheLineThenFadesIn)
{
    const DamagePlan plan = planDamage({{1, 0.25f, 0.5f}, {10, 0.0f, 1.0f}, {10, 0.0f, 1.0f}, {10, 0.0f, 1.0f}}, 1,
                                       {true, false, false, false, false});
    DeviceRunSettings run = settings(SlotOutcome::Right, 4);
    DeviceRun device(run, plan);
    // Four lamps of 0.25 s plus a third of a second, less the 0.5 s fade, give 0.8333 s.
    EXPECT_FLOAT_EQ(device.getDamageDelay(), 4 * 0.25f + 1.0f / 3.0f - 0.5f);

    Recorder view(4);
    device.start(view);
    const float dt = 0.125f;
    int firstShown = 0;
    // Stepped by hand up to the first damage entry to catch its frame; the bound of 100 stops the
    // loop if none comes.
    while (view.damage.empty() && view.frame < 100)
    {
        ++view.frame;
        device.update(dt, view);
        firstShown = view.frame;
    }
    EXPECT_EQ(firstShown, 8) << "the wait of 0.8333 s is over in the 7th frame";
    EXPECT_EQ(view.damage.front(), "0 0.00 emitting") << "enabled at its start opacity while its delay runs";
    // The recorder's frame carries on, so this is the total since the start and not the frames of
    // this call.
    const int frames = runToEnd(device, view, dt);
    EXPECT_EQ(view.damage.back(), "0 1.00 emitting");
    EXPECT_EQ(view.damage.size(), 2u + 4u) << "the delay of 2 frames, then 4 frames of fading";
    EXPECT_GE(frames, firstShown + 6);
    EXPECT_TRUE(device.getProcesses().empty());

    // A fade of no time shows its end at once and is gone.
    DeviceRun instant(run, planDamage({{1, 0.0f, 0.0f}, {10, 0.0f, 1.0f}, {10, 0.0f, 1.0f}, {10, 0.0f, 1.0f}}, 1,
                                      {true, false, false, false, false}));
    Recorder seen(4);
    instant.start(seen);
    runToEnd(instant, seen, dt);
    EXPECT_EQ(seen.damage, (Strings{"0 1.00 emitting"}));
}

// On-path lamps burst a quarter second after the line passes them; then the
// others, in the shuffled order, 2.5 step times apart.
TEST(GettingTheAddressRun, TheFinalSequenceBurstsTheLampsInTheirOrder)
{
    // 0 for every draw: the shuffle moves each element to the front in turn.
    Random15::setSource([] { return 0; });
    // The zero source is already in place here, so draws made while the run is built are fixed
    // too. Swapping each name in turn with the front one makes 01, 03, 04 into 03, 01, 04 and then
    // 04, 01, 03, the order expected below.
    DeviceRunSettings run = settings(SlotOutcome::Right, 3);
    run.finalSequence = true;
    run.brokenLampsOnPath = {"lamp_broken_00", "", "lamp_broken_02"};
    run.otherBrokenLamps = {"lamp_broken_01", "lamp_broken_03", "lamp_broken_04"};
    DeviceRun device(run, {});
    Recorder view(3);
    device.start(view);
    const float dt = 0.125f;
    runToEnd(device, view, dt);
    // The source is shared beyond this test, so the fixed one is removed as soon as the run is
    // over.
    Random15::setSource({});
    Strings bursts;
    for (const std::string& line : view.seen)
        if (line.find("break") != std::string::npos || line.find("pass") != std::string::npos)
            bursts.push_back(line);
    // A lamp's wait runs from the frame it is queued in, and the next lamp's
    // from the frame the one before it burst.
    EXPECT_EQ(bursts,
              (Strings{"@2 pass 0", "@3 break lamp_broken_00", "@4 pass 1", "@6 pass 2", "@7 break lamp_broken_02",
                       "@11 break lamp_broken_04", "@15 break lamp_broken_01", "@19 break lamp_broken_03"}));
    EXPECT_TRUE(device.getLampsToBreak().empty());
}

// A name among the other lamps is not enough to start the bursts. The run must still finish, and
// well before the 1000 frames at which runToEnd gives up.
TEST(GettingTheAddressRun, AFinalLineWithoutBurstsBurstsNothing)
{
    DeviceRunSettings run = settings(SlotOutcome::Right, 2);
    run.finalSequence = true;
    run.brokenLampsOnPath = {"", ""};
    run.otherBrokenLamps = {"lamp_broken_01"};
    DeviceRun device(run, {});
    Recorder view(2);
    device.start(view);
    EXPECT_LT(runToEnd(device, view, 0.125f), 100);
    for (const std::string& line : view.seen)
        EXPECT_EQ(line.find("break"), std::string::npos) << line;
}

// Fixed draws such as this one are handed to DigitBlink as its source, so the pauses come out as
// known numbers.
float never()
{
    return 1.0f;
}
float soonest()
{
    return -1.0f;
}

TEST(GettingTheAddressBlink, WaitsFadesDownAndUpThenDrawsAgain)
{
    const BlinkSettings settings{2.0f, 0.5f, 1.5f, 0.0f};
    // -1 draws the longest pause (delay_max), 1 the shortest.
    DigitBlink blink(settings, &soonest);
    EXPECT_EQ(blink.getTimer(), 1.5f);
    std::vector<float> alphas;
    alphas.reserve(12);
    for (int frame = 0; frame < 12; ++frame)
        alphas.push_back(blink.update(0.25f, settings));
    // The 1.5 s pause fills six frames of 0.25 s. Two frames then lead down to 0 and two back up
    // to 1, in steps of 0.5.
    EXPECT_EQ(alphas, (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f, 1.0f, 1.0f}));
    // The new pause of 1.5 s is drawn in the tenth frame, and the last two frames take 0.5 s off
    // it.
    EXPECT_EQ(blink.getTimer(), 1.0f) << "drawn again once back up, and running";

    // A least opacity of 1 never shows a blink.
    const BlinkSettings flat{2.0f, 0.5f, 0.5f, 1.0f};
    DigitBlink still(flat, &never);
    for (int frame = 0; frame < 20; ++frame)
        EXPECT_EQ(still.update(0.2f, flat), 1.0f);
}
}
