// The ether's symbol hunt: the configuration's rules, and the hunt in the
// sample hall stepped with a fixed time step, its draws from Random15.
#include "game/src/spec/ether/gamecore/ether.h"
#include "game/src/spec/ether/gamecore/tests/ether_world.h"
#include "game/src/spec/ether/gamecore/tests/spread_progresses.h"

#include "engine/internals/engine/tests/renderable_opacity.h"
#include "engine/internals/engine/scene_node.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/helpers/tests/logged_errors.h"
#include "engine/internals/math/random15.h"
#include "engine/internals/particle/random_lightning.h"
#include "engine/internals/serialize/serialize_archive_bin_vec_loading.h"
#include "engine/internals/serialize/serialize_archive_bin_vec_saving.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <functional>
#include <string>
#include <vector>

namespace
{
using EtherTest::configText;
using EtherTest::HallWorld;
using Gamecore::Ether;
using Gamecore::EtherConfig;

// One broken configuration. The pairs in values replace attributes of the otherwise valid sample
// text that configText builds, and message need only be a part of some logged line.
struct RuleCase
{
    std::map<std::string, std::string> values;
    const char* message; // logged at the error level
};

class EtherConfigRules : public testing::TestWithParam<RuleCase>
{
};

// A broken rule must show in two ways: its own message and the line that announces the defaults.
// For active_time "soon" there is no separate rule message, so one logged line may satisfy both
// searches.
TEST_P(EtherConfigRules, AFailedRuleLogsItsMessageAndRestoresEveryDefault)
{
    // The log capture is one instance shared by the whole test program, so it is emptied first.
    // Otherwise an error left by an earlier test could satisfy the searches below.
    LogCapture& log = LogCapture::instance();
    log.clear();
    EtherConfig config;
    config.loadFromText(configText(GetParam().values), EtherConfig::configFilePath);
    const std::vector<std::string> errors = loggedErrors(log);
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [](const std::string& line) {
        return line.find(GetParam().message) != std::string::npos;
    })) << testing::PrintToString(errors);
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [](const std::string& line) {
        return line.find("failed to parse config, setting defaults") != std::string::npos;
    }));
    // The valid sample holds one location, four symbols, two threads and a speed of 0.1. All of
    // these differ from the defaults, so a value kept from the refused file would be noticed here.
    EXPECT_TRUE(config.symbolLocations_.empty());
    EXPECT_EQ(config.quantity_, 0u);
    EXPECT_EQ(config.numThreads_, 1u);
    EXPECT_EQ(config.progressSpeed_, 1.0f);
    EXPECT_EQ(config.hurryInterval_, 100.0f);
    EXPECT_EQ(config.symbolsPerThread(), 0u);
}

// Each case starts from the valid sample of 4 symbols on 2 threads. With 3 threads, 4 symbols
// leave one over. A quantity of 2 still divides evenly by 2 threads, so that case reaches the id
// rule: ids run up to 3, and 3 is not below 2.
INSTANTIATE_TEST_SUITE_P(
    Rules, EtherConfigRules,
    testing::Values(
        RuleCase{{{"symbol_id_min", "3"}, {"symbol_id_max", "2"}}, "symbol_id_min > symbol_id_max"},
        RuleCase{{{"num_symbol_hide_slots", "3"}}, "num_symbol_hide_slots: 3 is not enough for 4 symbols"},
        RuleCase{{{"animation_full_cycle_time", "0"}}, "Invalid animation_full_cycle_time: 0.0"},
        RuleCase{{{"min_distance_from_each_other", "-0.1"}}, "Invalid min_distance_from_each_other"},
        RuleCase{{{"max_deactivation_delay", "-1"}}, "Invalid max_deactivation_delay"},
        RuleCase{{{"start_center_progress", "1.5"}}, "Invalid start_center_progress"},
        RuleCase{{{"end_center_progress", "-0.5"}}, "Invalid end_center_progress"},
        RuleCase{{{"end_center_progress", "0.3"}}, "end_center_progress can't be less than start_center_progress"},
        RuleCase{{{"active_progress", "0.7"}},
                 "active_progress must be between start_center_progress and end_center_progress"},
        RuleCase{{{"center_fade_min_alpha", "1.5"}}, "Invalid center_fade_min_alpha"},
        RuleCase{{{"found_fade_out_speed", "0"}}, "Invalid found_fade_out_speed"},
        RuleCase{{{"num_threads", "3"}}, "Total symbols quantity must be divisible by path threads quantity!"},
        // Would divide by zero.
        RuleCase{{{"num_threads", "0"}}, "Path threads quantity must be positive!"},
        // The hall shows ids up to 3, but there would be only two symbols.
        RuleCase{{{"quantity", "2"}}, "symbol_id_max 3 is not below quantity 2"},
        // No symbol at all, so no thread would get one.
        RuleCase{{{"quantity", "0"}}, "symbol_id_max 3 is not below quantity 0"},
        RuleCase{{{"min_alpha", "1"}}, "Path thread min alpha must be less than 1.0"},
        RuleCase{{{"active_time", "soon"}}, "failed to parse config"}));

// The counterpart of the quantity cases above: zero symbols on two threads are accepted when no
// location shows a symbol. Zero divides evenly by two, and without a location there is no
// symbol_id_max to compare with the quantity.
TEST(EtherConfig, QuantityBelowTheThreadsIsRefusedOnlyWhenLocationsShowSymbols)
{
    LogCapture& log = LogCapture::instance();
    log.clear();
    EtherConfig config;
    // The values also sit on the edges of the rules. Start, active and end progress are all 0.5,
    // which shows that the bounds are inclusive, and zero is accepted for the distance and the
    // deactivation delay.
    config.loadFromText("<ether><symbol_locations/><symbols quantity=\"0\" animation_full_cycle_time=\"1\" "
                        "num_visible=\"0\" min_distance_from_each_other=\"0\" min_reappear_time=\"0\" "
                        "active_time=\"1\" max_deactivation_delay=\"0\" active_animset=\"\" "
                        "start_center_progress=\"0.5\" end_center_progress=\"0.5\" active_progress=\"0.5\" "
                        "center_fade_min_alpha=\"0\" found_fade_out_speed=\"1\"/><path num_threads=\"2\" "
                        "min_alpha=\"0\" strength_flash_speed=\"1\" strength_fade_back_speed=\"1\" "
                        "strength_flash_addition=\"0\"/><hurry interval=\"7\" delay_after_active_symbol=\"0\" "
                        "script=\"\"/><almost_solved symbols_threshold=\"1\" delay=\"0\" script=\"\"/>"
                        "<on_finish script=\"\" delay=\"0\"/></ether>",
                        EtherConfig::configFilePath);
    EXPECT_TRUE(loggedErrors(log).empty()) << testing::PrintToString(loggedErrors(log));
    // Two threads and an interval of 7 differ from the defaults of 1 and 100, so they prove that
    // the file was kept and not just that nothing was logged.
    EXPECT_EQ(config.numThreads_, 2u);
    EXPECT_EQ(config.hurryInterval_, 7.0f);
}

// Relative references must come out as full paths under /scenes/ether_world, with the "#now" part
// of a script reference left in place. The path_strength of "x" must neither log an error nor send
// the configuration back to its defaults.
TEST(EtherConfig, AValidFileResolvesItsReferencesAndKeepsTheSpeed)
{
    LogCapture& log = LogCapture::instance();
    log.clear();
    EtherConfig config;
    config.loadFromText(configText({{"hurry_script", "hurry.lua#now"}, {"path_strength", "x"}}),
                        EtherConfig::configFilePath);
    EXPECT_TRUE(loggedErrors(log).empty()) << testing::PrintToString(loggedErrors(log));
    ASSERT_EQ(config.symbolLocations_.size(), 1u);
    EXPECT_EQ(config.symbolLocations_[0].name, "/scenes/ether_world/hall.loc");
    EXPECT_EQ(config.hurryScript_, "/scenes/ether_world/hurry.lua#now");
    // The default speed is 1.0, so 0.1 can only come from the file. The next check is 4 symbols
    // shared by 2 threads, which gives 2 each.
    EXPECT_FLOAT_EQ(config.progressSpeed_, 0.1f);
    EXPECT_EQ(config.symbolsPerThread(), 2u);
}

// These two values are treated more mildly than the rules above. Each logs one error, hence two in
// total, and the rest of the file stays in force: the quantity is still 4, where a full fallback
// would have made it 0.
TEST(EtherConfig, AStrengthSpeedThatIsNotPositiveIsLoggedAndTheDefaultKept)
{
    LogCapture& log = LogCapture::instance();
    log.clear();
    EtherConfig config;
    config.loadFromText(configText({{"strength_flash_speed", "0"}, {"strength_flash_addition", "-1"}}),
                        EtherConfig::configFilePath);
    EXPECT_EQ(loggedErrors(log).size(), 2u) << testing::PrintToString(loggedErrors(log));
    EXPECT_EQ(config.strengthFlashSpeed_, 1.0f);
    EXPECT_EQ(config.quantity_, 4u);
}

// Hall tests -----------------------------------------------------------------

constexpr float step = 0.05f;

// Makes the random draws repeatable for as long as it lives. The source is global to the program,
// so the destructor takes it away again and later tests do not inherit it.
struct ScriptedDraws
{
    ScriptedDraws()
    {
        // Every draw from the source is 0, and the symmetric generator starts from a fixed state,
        // so a hunt runs the same way each time.
        Random15::setSource([] { return 0; });
        setRandSymmetricState(1);
    }
    ~ScriptedDraws() { Random15::setSource({}); }
};

// Reads the opacity from the scene itself, not from the ether's own numbers. Threads count from
// zero but the hall's objects from one, so thread 0 is "symbols_path_1".
float pathOpacity(const HallWorld& world, unsigned thread)
{
    Gamecore::Sections::ExploreObject& path = *world.hall().getObject("symbols_path_" + std::to_string(thread + 1));
    return firstRenderableOpacity(*path.getCurrentState()->getRoot());
}

// Adds up the credits of all threads, for checks that must hold whichever thread was drawn for the
// credit.
unsigned countFound(const std::vector<std::uint32_t>& counts)
{
    unsigned sum = 0;
    for (std::uint32_t count : counts)
        sum += count;
    return sum;
}

// Tests the condition before each step, so one that already holds costs no time. The condition is
// evaluated once more for the result, so a callback with side effects must bear an extra call. The
// default limit of 2000 steps is 100 seconds of game time, and it keeps a condition that never
// comes true from hanging the test.
bool stepUntil(HallWorld& world, const std::function<bool()>& done, int maxSteps = 2000)
{
    for (int i = 0; i < maxSteps && !done(); ++i)
        world.step(step);
    return done();
}

// Makes every hall test fail on an error logged while it ran, even if its own checks pass. A test
// that provokes an error on purpose has to clear the log before it ends.
class EtherHallTest : public testing::Test
{
protected:
    void SetUp() override { LogCapture::instance().clear(); }
    void TearDown() override
    {
        // The worlds are local to the test bodies, so they are already destroyed here, and errors
        // logged during their destruction count too.
        for (const std::string& error : loggedErrors(LogCapture::instance()))
            ADD_FAILURE() << error;
    }
    // As a member it is built before the test body creates its world and destroyed after that
    // world is gone, so the fixed draws cover the whole life of the hunt.
    ScriptedDraws draws_;
};

TEST_F(EtherHallTest, TheFirstUpdateSpreadsTheSymbolsAndTheirNodesFollowTheirPath)
{
    HallWorld world(configText({{"num_visible", "3"}, {"min_distance_from_each_other", "0.2"}}));
    Ether& ether = world.model.getEther();
    // The symbols do not exist until the first update, so the list is read only after this step.
    world.step(step);
    const std::vector<Gamecore::EtherSymbol>& symbols = ether.getSymbols();
    ASSERT_EQ(symbols.size(), 4u);
    const std::vector<float> progresses = EtherTest::spreadProgresses(symbols);
    // Three of the four symbols are on the path, as num_visible asks. Neighbours must be at least
    // 0.2 apart, with a small allowance for rounding in the subtraction.
    ASSERT_EQ(progresses.size(), 3u);
    for (std::size_t i = 1; i < progresses.size(); ++i)
        EXPECT_GE(progresses[i] - progresses[i - 1], 0.2f - 1e-5f);

    // The hall's scene runs first in the next frame: each symbol's own ride
    // stands where its progress says, and a symbol off the path is hidden.
    for (const Gamecore::EtherSymbol& symbol : symbols)
    {
        SceneNode* animated = world.hall()
                                  .getObject("smb_0" + std::to_string(symbol.id_ + 1))
                                  ->getCurrentState()
                                  ->getRoot()
                                  ->findNode(CrcString("animated"));
        ASSERT_TRUE(animated);
        // A symbol without a progress is off the path, and its node must then be disabled. Such a
        // symbol has no ride to compare, so the loop moves on.
        EXPECT_EQ(animated->isEnabled(), symbol.animProgress_.has_value()) << symbol.id_;
        if (!symbol.animProgress_)
            continue;
        const auto& slots = animated->getAnimationController().getSlots();
        // Slots may be empty, hence the test of the pointer before its use. The ride is recognised
        // by "thread_" in the name of its animation set, as other animations may occupy slots as
        // well.
        const auto ride = std::find_if(slots.begin(), slots.end(), [](const auto& slot) {
            return slot && slot->instance->getSet().getName().text.find("thread_") != std::string::npos;
        });
        ASSERT_NE(ride, slots.end());
        // Progress runs from 0 to 1 and maps to ten seconds of the ride, so a progress of 0.25
        // must stand at 2.5 seconds.
        EXPECT_NEAR((*ride)->instance->getTime(), *symbol.animProgress_ * 10.0f, 1e-3f) << symbol.id_;
    }
}

TEST_F(EtherHallTest, ASymbolStopsAtTheActivePointAndOnlyTheRightClickCreditsAThread)
{
    HallWorld world;
    Ether& ether = world.model.getEther();
    world.step(step);
    ether.onSymbolClick(0);
    EXPECT_TRUE(world.context.takeSounds().empty()) << "a click while nothing is active";

    ASSERT_TRUE(stepUntil(world, [&] { return ether.getActiveSymbolId().has_value(); }));
    const std::uint32_t active = *ether.getActiveSymbolId();
    // At a speed of 0.1 one step of 0.05 seconds moves a symbol by 0.005, so the tolerance of 0.01
    // leaves room for the step that crosses the active point.
    EXPECT_NEAR(*ether.getSymbols()[active].animProgress_, 0.5f, 0.01f);
    EXPECT_EQ(world.context.takeSounds(), std::vector<std::string>{"sound/sfx/ether/sfx_ether_symbol_stops"});
    // Every unfound symbol takes a slot; the active one in its own state.
    std::vector<std::string> slots;
    for (int slot = 1; slot <= 4; ++slot)
        slots.push_back(world.stateOf("smb_slot_0" + std::to_string(slot)));
    // Which symbol lands in which slot is not fixed, so both lists are sorted before they are
    // compared. With symbol 2 active the states are active_03, visible_01, visible_02 and
    // visible_04.
    std::sort(slots.begin(), slots.end());
    std::vector<std::string> expected;
    for (std::uint32_t id = 0; id < 4; ++id)
        expected.push_back((id == active ? "active_0" : "visible_0") + std::to_string(id + 1));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(slots, expected);
    EXPECT_EQ(world.stateOf("to_other_side"), "active_with_hint");

    const float before = ether.getActiveTime();
    // Adding one modulo 4 names another existing symbol: 3 wraps round to 0.
    ether.onSymbolClick((active + 1) % 4);
    EXPECT_EQ(world.context.takeSounds(), std::vector<std::string>{"sound/sfx/ether/sfx_ether_symbol_wrong"});
    world.step(step);
    EXPECT_EQ(ether.getActiveSymbolId(), active) << "a wrong click changes nothing";
    // Exactly one step has passed since the time was read, so the wrong click costs no active
    // time.
    EXPECT_FLOAT_EQ(ether.getActiveTime(), before - step);

    ether.onSymbolClick(active);
    EXPECT_EQ(world.context.takeSounds(), std::vector<std::string>{"sound/sfx/ether/sfx_ether_symbol_right"});
    EXPECT_TRUE(ether.getSymbols()[active].found_);
    // A right click takes effect at once: the symbol, the credit, the slots and the other object's
    // state are all checked without a step in between.
    EXPECT_EQ(countFound(ether.getThreadFoundCounts()), 1u);
    for (int slot = 1; slot <= 4; ++slot)
        EXPECT_EQ(world.stateOf("smb_slot_0" + std::to_string(slot)), "invisible");
    EXPECT_EQ(world.stateOf("to_other_side"), "active");

    // The credited thread flashes up to its new strength plus the addition, then falls back.
    const unsigned thread = ether.getThreadFoundCounts()[0] == 1 ? 0 : 1;
    // A path's strength rises from the minimum alpha of 0.2 to 1 with the share of its symbols
    // found. One of two gives 0.5 + 0.5 * 0.2 = 0.6, and the flash adds 0.2, for a peak of 0.8.
    const float base = 0.5f + 0.5f * 0.2f;
    EXPECT_FLOAT_EQ(ether.getThreadBaseAlpha(thread), base);
    float peak = 0.0f;
    ASSERT_TRUE(stepUntil(world, [&] {
        // The highest opacity is collected inside the condition because the flash rises and falls
        // between the start and the end of the wait. Taking the maximum makes the extra call by
        // stepUntil harmless.
        peak = std::max(peak, pathOpacity(world, thread));
        return !ether.isThreadFlashing(thread);
    }));
    EXPECT_NEAR(peak, base + 0.2f, 1e-4f);
    world.step(step);
    EXPECT_FLOAT_EQ(pathOpacity(world, thread), base);
    // With two threads, 1 - thread is the other one. It got no credit, so it stays at the minimum
    // alpha.
    EXPECT_FLOAT_EQ(pathOpacity(world, 1 - thread), 0.2f);

    // The found symbol fades out (two steps of 2 per second reach the end) and leaves the path.
    ASSERT_TRUE(stepUntil(
        world, [&] { return !ether.getActiveSymbolId(); }, 40));
    EXPECT_FALSE(ether.getSymbols()[active].animProgress_);
    EXPECT_EQ(ether.getSymbols()[active].foundFade_, 1.0f);
}

TEST_F(EtherHallTest, AnExpiredSymbolIsReleasedWithTheWrongSoundAndCannotStopAgainOnThatPass)
{
    HallWorld world;
    Ether& ether = world.model.getEther();
    ASSERT_TRUE(stepUntil(world, [&] { return ether.getActiveSymbolId().has_value(); }));
    const std::uint32_t active = *ether.getActiveSymbolId();
    // Discards the sound of the symbol stopping, so that the later check sees only what the
    // release plays.
    world.context.takeSounds();
    // Two seconds of active time, no delay: released on the first update at or below zero.
    int steps = 0;
    while (ether.getActiveSymbolId() && steps < 100)
    {
        world.step(step);
        ++steps;
    }
    // Two seconds at 0.05 per step are 40 steps. One step either way is allowed for rounding in
    // the countdown.
    EXPECT_NEAR(steps, 40, 1);
    EXPECT_EQ(world.context.takeSounds(), std::vector<std::string>{"sound/sfx/ether/sfx_ether_symbol_wrong"});
    // This cleared flag is what lets the symbol pass on. It still stands at the active point, and
    // without the flag it could be stopped there again.
    EXPECT_FALSE(ether.getSymbols()[active].canActivate_);
    EXPECT_EQ(world.stateOf("to_other_side"), "active");
    // It moves on through the centre without stopping again.
    ASSERT_TRUE(stepUntil(
        world, [&] { return *ether.getSymbols()[active].animProgress_ > 0.6f; }, 100));
    EXPECT_FALSE(ether.getActiveSymbolId());
}

// The long hurry interval keeps the hurry script out of the printed lines, so the final comparison
// can demand "finish" and nothing else.
TEST_F(EtherHallTest, TheLastRightClickSchedulesTheFinishWhichRunsOnce)
{
    HallWorld world(configText({{"hurry_interval", "1000"}}));
    Ether& ether = world.model.getEther();
    world.step(step);
    for (int found = 0; found < 4; ++found)
    {
        ASSERT_TRUE(stepUntil(
            world, [&] { return ether.getActiveSymbolId().has_value(); }, 4000))
            << found;
        ether.onSymbolClick(*ether.getActiveSymbolId());
        // A found symbol stays the active one while it fades. Without this wait the next round
        // would see an active symbol at once and click the one already found.
        ASSERT_TRUE(stepUntil(
            world, [&] { return !ether.getActiveSymbolId(); }, 40));
    }
    EXPECT_TRUE(ether.isSolved());
    EXPECT_EQ(ether.getThreadFoundCounts(), (std::vector<std::uint32_t>{2, 2}));
    std::vector<std::string> printed = world.takePrinted();
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "almost"), 1) << testing::PrintToString(printed);
    ASSERT_TRUE(ether.getOnFinishDelay());
    // The countdown may already have begun while the last symbol faded, so the remaining delay is
    // only bounded by one second. The 60 steps below are 3 seconds, long enough to reveal a second
    // finish.
    const float delay = *ether.getOnFinishDelay();
    EXPECT_LE(delay, 1.0f);
    for (int i = 0; i < 60; ++i)
        world.step(step);
    printed = world.takePrinted();
    EXPECT_EQ(printed, std::vector<std::string>{"finish"});
    EXPECT_FALSE(ether.getOnFinishDelay());
}

TEST_F(EtherHallTest, HurryRunsEveryIntervalAndWaitsForAnActiveSymbol)
{
    HallWorld world(configText({{"hurry_interval", "0.5"}, {"delay_after_active_symbol", "3"}}));
    Ether& ether = world.model.getEther();
    // Ten steps of 0.05 make up the interval of 0.5 seconds, so the script runs exactly once.
    for (int i = 0; i < 10; ++i)
        world.step(step);
    EXPECT_EQ(world.takePrinted(), std::vector<std::string>{"hurry"});
    ASSERT_TRUE(stepUntil(world, [&] { return ether.getActiveSymbolId().has_value(); }));
    // Empties the lines that hurry printed during the wait, so the last check covers only the time
    // with an active symbol.
    world.takePrinted();
    world.step(step);
    // The timer is raised to the delay of 3 and then counted down within the same update, which
    // leaves 2.95. The symbol is active for about two seconds, less than the delay, so hurry stays
    // silent until it is released.
    EXPECT_FLOAT_EQ(ether.getHurryTimer(), 3.0f - step) << "raised while a symbol is active";
    stepUntil(world, [&] { return !ether.getActiveSymbolId(); });
    EXPECT_TRUE(world.takePrinted().empty());
}

// No step comes before the skip, so the skip itself has to create the symbols and credit both
// threads. The 25 steps are 1.25 seconds, which outlasts the finish delay, and "almost" must not
// be printed on the way.
TEST_F(EtherHallTest, SkipBeforeTheFirstUpdateMakesTheSymbolsSoTheFinishStillRuns)
{
    HallWorld world;
    Ether& ether = world.model.getEther();
    ether.skip();
    EXPECT_TRUE(ether.isSolved());
    EXPECT_EQ(ether.getSymbols().size(), 4u);
    EXPECT_EQ(ether.getThreadFoundCounts(), (std::vector<std::uint32_t>{2, 2}));
    for (int i = 0; i < 25; ++i)
        world.step(step);
    EXPECT_EQ(world.takePrinted(), std::vector<std::string>{"finish"});
}

// With a threshold of 4 the hunt counts as almost solved from the start, so that script runs
// within the first second. After the reset the same condition holds again, yet the script must not
// run twice.
TEST_F(EtherHallTest, ResetStartsOverButAlmostSolvedStaysDone)
{
    HallWorld world(configText({{"symbols_threshold", "4"}}));
    Ether& ether = world.model.getEther();
    for (int i = 0; i < 20; ++i)
        world.step(step);
    EXPECT_EQ(world.takePrinted(), std::vector<std::string>{"almost"});
    ether.skip();
    ether.reset();
    // The reset leaves the list empty, and the next update makes the symbols anew. The finish that
    // the skip had scheduled is dropped as well, so nothing is printed in the second that follows.
    EXPECT_TRUE(ether.getSymbols().empty());
    EXPECT_FALSE(ether.getOnFinishDelay());
    EXPECT_EQ(ether.getThreadFoundCounts(), (std::vector<std::uint32_t>{0, 0}));
    for (int i = 0; i < 20; ++i)
        world.step(step);
    EXPECT_EQ(ether.getSymbols().size(), 4u);
    EXPECT_TRUE(world.takePrinted().empty());
}

// A saved hunt written field by field, as a damaged or old record may hold it.
struct SavedSymbol
{
    std::uint32_t id;
    // Empty for a symbol that is not on the path.
    std::optional<float> progress;
    bool found;
    float fade;
    // Comes last and has a default, so a record needs to name it only for a symbol that waits to
    // enter the path.
    std::optional<float> reappearDelay = std::nullopt;
};

// The hunt's timers as a record holds them.
struct SavedTimers
{
    float activeTime = 1.0f;
    float hurry = 30.0f;
    bool almostSolved = false;
    // Empty when no such script is pending; the same holds for the finish delay.
    std::optional<float> almostSolvedDelay;
    std::optional<float> finishDelay;
};

// Builds the bytes that Ether::serialize reads, so the order of the writes here must match the
// order there: symbols, active id, active time, thread counts, hurry timer, the almost solved flag
// and the two delays. A field added or moved in one place must be changed in the other too.
// Whatever SavedSymbol does not name keeps the value of a newly made EtherSymbol.
std::vector<std::uint8_t> writeRecord(const std::vector<SavedSymbol>& symbols, std::optional<std::uint32_t> active,
                                      std::vector<std::uint32_t> counts, SavedTimers timers = {})
{
    SerializeUtils::Bytes bytes;
    std::uint32_t position = 0;
    {
        SerializeArchiveBinVecSaving arc(bytes, 64, position);
        std::vector<Gamecore::EtherSymbol> saved;
        for (const SavedSymbol& symbol : symbols)
        {
            // The reference is good only until the next emplace_back, which may move the elements,
            // so it is fetched anew for each symbol.
            Gamecore::EtherSymbol& record = saved.emplace_back(symbol.id);
            record.animProgress_ = symbol.progress;
            record.found_ = symbol.found;
            record.foundFade_ = symbol.fade;
            record.reappearDelay_ = symbol.reappearDelay;
        }
        serializePlainContainer(arc, saved);
        serializeOptional(arc, active);
        arc % timers.activeTime;
        serializePlainContainer(arc, counts);
        arc % timers.hurry % timers.almostSolved;
        serializeOptional(arc, timers.almostSolvedDelay);
        serializeOptional(arc, timers.finishDelay);
    }
    // Position holds the number of bytes written. Only that many are copied, as the buffer may be
    // longer than the record.
    return std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + position);
}

// Saving and loading go through the same serialize method; the type of the archive decides the
// direction.
void load(Ether& ether, const std::vector<std::uint8_t>& record)
{
    SerializeArchiveBinVecLoading arc(record.data(), record.size());
    ether.serialize(arc);
}

TEST_F(EtherHallTest, ALoadedRecordIsFittedToTheConfiguration)
{
    HallWorld world;
    Ether& ether = world.model.getEther();
    // One count for two threads, an active id naming no symbol, ids out of
    // order, a progress past the end and a fade that is not a number.
    load(ether, writeRecord({{3, 7.0f, false, 0.0f}, {0, std::nullopt, true, std::nanf("")}, {1, -2.0f, false, 3.0f}},
                            9, {5}));
    // The single count of 5 is cut to the 2 symbols a thread can hold, and the missing second
    // thread starts at 0.
    EXPECT_EQ(ether.getThreadFoundCounts(), (std::vector<std::uint32_t>{2, 0}));
    EXPECT_FALSE(ether.getActiveSymbolId());
    const std::vector<Gamecore::EtherSymbol>& symbols = ether.getSymbols();
    ASSERT_EQ(symbols.size(), 3u);
    // Ids are assigned by position in the record, not by sorting. The entry saved as 3 becomes
    // symbol 0 with its progress of 7 limited to 1, the entry saved as 0 becomes symbol 1, and the
    // entry saved as 1 becomes symbol 2.
    for (std::uint32_t i = 0; i < symbols.size(); ++i)
        EXPECT_EQ(symbols[i].id_, i);
    EXPECT_EQ(symbols[0].animProgress_, 1.0f);
    EXPECT_EQ(symbols[1].foundFade_, 0.0f);
    EXPECT_EQ(symbols[2].animProgress_, 0.0f);
    EXPECT_EQ(symbols[2].foundFade_, 1.0f);
    for (int i = 0; i < 40; ++i)
        world.step(step);
    // The record held three symbols, and the updates after loading bring the list up to the
    // configured four.
    EXPECT_EQ(ether.getSymbols().size(), 4u);
}

TEST_F(EtherHallTest, ALoadedRecordKeepsNoFinishOrWaitItsSymbolsRuleOut)
{
    HallWorld world;
    Ether& ether = world.model.getEther();
    // A finish pending while every symbol is unfound, and a symbol on its
    // path that also waits to enter it.
    load(ether,
         writeRecord(
             {{0, 0.1f, false, 0.0f, 5.0f}, {1, 0.3f, false, 0.0f}, {2, 0.7f, false, 0.0f}, {3, 0.9f, false, 0.0f}},
             std::nullopt, {0, 0}, {.finishDelay = 0.5f}));
    EXPECT_FALSE(ether.getOnFinishDelay());
    EXPECT_FALSE(ether.getSymbols()[0].reappearDelay_);
    world.takePrinted();
    // Twenty steps are one second, twice the saved finish delay, so a finish that had survived the
    // load would have run by now.
    for (int i = 0; i < 20; ++i)
        world.step(step);
    const std::vector<std::string> printed = world.takePrinted();
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "finish"), 0) << "the unsolved hunt did not finish";
}

// Comparisons with a NaN are false, so a countdown that held one would never be seen to reach
// zero. The solved hunt must still print its finish, once, within these two seconds.
TEST_F(EtherHallTest, ASolvedHuntLoadedWithAFinishDelayThatIsNoNumberStillFinishes)
{
    HallWorld world;
    Ether& ether = world.model.getEther();
    load(ether, writeRecord({{0, std::nullopt, true, 1.0f},
                             {1, std::nullopt, true, 1.0f},
                             {2, std::nullopt, true, 1.0f},
                             {3, std::nullopt, true, 1.0f}},
                            std::nullopt, {2, 2}, {.finishDelay = std::nanf("")}));
    ASSERT_TRUE(ether.isSolved());
    world.takePrinted();
    for (int i = 0; i < 40; ++i)
        world.step(step);
    EXPECT_EQ(world.takePrinted(), std::vector<std::string>{"finish"});
}

TEST_F(EtherHallTest, LoadedTimersThatAreNoNumberStartOver)
{
    HallWorld world;
    Ether& ether = world.model.getEther();
    const float nan = std::nanf("");
    // The almost solved flag is set here because its timer is dropped without it, as the next test
    // shows. No step follows the load, so the getters return what loading put in place: 0 for the
    // active time, the full hurry interval of 30 and the full delay of 0.5.
    load(ether, writeRecord({{0, 0.1f, false, 0.0f}}, 0, {0, 0},
                            {.activeTime = nan, .hurry = nan, .almostSolved = true, .almostSolvedDelay = nan}));
    EXPECT_EQ(ether.getActiveTime(), 0.0f);
    EXPECT_EQ(ether.getHurryTimer(), 30.0f);
    EXPECT_EQ(ether.getAlmostSolvedTimer(), 0.5f);
}

TEST_F(EtherHallTest, AnAlmostSolvedTimerOfAHuntNotAlmostSolvedIsDropped)
{
    HallWorld world;
    Ether& ether = world.model.getEther();
    load(ether, writeRecord({{0, 0.1f, false, 0.0f}}, 0, {0, 0}, {.almostSolved = false, .almostSolvedDelay = 0.2f}));
    EXPECT_FALSE(ether.getAlmostSolvedTimer());
}

TEST_F(EtherHallTest, TheRecordRoundTripsInItsFieldOrder)
{
    HallWorld world;
    Ether& ether = world.model.getEther();
    // Saving while a symbol is active gives the optional id, the active time and the activation
    // flags something to carry.
    ASSERT_TRUE(stepUntil(world, [&] { return ether.getActiveSymbolId().has_value(); }));
    const std::uint32_t active = *ether.getActiveSymbolId();
    std::vector<SavedSymbol> expected;
    for (const Gamecore::EtherSymbol& symbol : ether.getSymbols())
        expected.push_back({symbol.id_, symbol.animProgress_, symbol.found_, symbol.foundFade_});

    SerializeUtils::Bytes bytes;
    std::uint32_t position = 0;
    {
        SerializeArchiveBinVecSaving arc(bytes, 64, position);
        ether.serialize(arc);
    }
    // A second world that has never been updated takes the record, so everything compared below
    // must come from the bytes.
    HallWorld other;
    load(other.model.getEther(), std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + position));
    const Ether& loaded = other.model.getEther();
    EXPECT_EQ(loaded.getActiveSymbolId(), active) << "resumes with the symbol active";
    EXPECT_EQ(loaded.getActiveTime(), ether.getActiveTime());
    ASSERT_EQ(loaded.getSymbols().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        // The floats are compared exactly, since a binary record has to return the same value and
        // not a near one.
        EXPECT_EQ(loaded.getSymbols()[i].animProgress_, expected[i].progress);
        EXPECT_EQ(loaded.getSymbols()[i].wasActive_, ether.getSymbols()[i].wasActive_);
        EXPECT_EQ(loaded.getSymbols()[i].canActivate_, ether.getSymbols()[i].canActivate_);
    }
    EXPECT_EQ(loaded.getHurryTimer(), ether.getHurryTimer());
}

// Every thread full while a symbol is unfound (a record of another
// configuration): the right click credits nothing instead of taking the
// first of an empty list.
TEST_F(EtherHallTest, ARightClickWithEveryThreadFinishedCreditsNoThread)
{
    HallWorld world;
    Ether& ether = world.model.getEther();
    // The first update makes the hunt's own symbols, which the record then replaces.
    world.step(step);
    load(ether, writeRecord({{0, 0.5f, false, 0.0f},
                             {1, std::nullopt, false, 0.0f},
                             {2, std::nullopt, false, 0.0f},
                             {3, std::nullopt, false, 0.0f}},
                            0, {2, 2}));
    ASSERT_EQ(ether.getActiveSymbolId(), 0u);
    ether.onSymbolClick(0);
    EXPECT_EQ(ether.getThreadFoundCounts(), (std::vector<std::uint32_t>{2, 2}));
    EXPECT_FALSE(ether.isThreadFlashing(0));
    EXPECT_FALSE(ether.isThreadFlashing(1));
    const std::vector<std::string> errors = loggedErrors(LogCapture::instance());
    ASSERT_EQ(errors.size(), 1u);
    // The refused draw is logged with the text of its condition, and that must be the only error.
    EXPECT_NE(errors[0].find("!unfinishedThreadIndexes_.empty()"), std::string::npos);
    // The error was expected, so it is removed before TearDown turns what is left in the log into
    // failures.
    LogCapture::instance().clear();
}
}
