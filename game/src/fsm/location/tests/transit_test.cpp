// Section transits in the running game on a copy of the sample yard that has
// a second inset and two full-screen views: every pair of section types
// driven by the location's own section changes, with the fade region and the
// render region answering; screen-effect switches held back during a
// transit; changes refused while one runs; and the entry scripts.
#include "game/src/fsm/fsm_transiter.h"
#include "game/src/fsm/game_base.h"
#include "game/src/fsm/location/empty.h"
#include "game/src/fsm/location/explore.h"
#include "game/src/fsm/location/render.h"
#include "game/src/fsm/location/screen_effect_none.h"
#include "game/src/fsm/location/screen_effect_switcher.h"
#include "game/src/fsm/location/tests/location_state_test_support.h"
#include "game/src/fsm/location/tests/transit_probe.h"
#include "game/src/fsm/location/transit_active.h"

#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/section.h"
#include "game/src/gamecore/variable_val.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace TransitTesting
{
using FsmStates::LocationStates::Explore;
using FsmStates::LocationStates::TransitStates::Active;
using LocationTesting::DataCopy;
using LocationTesting::LocationGame;

// Effect types of this test, drawn as no effect: only the model's record of
// the current type tells them apart.
constexpr int firstTestEffect = 7001;
constexpr int secondTestEffect = 7002;
// Runs before main, where no gtest check can be made, so the outcome is kept and asserted in
// SetUpTestSuite. The second registration is only tried when the first succeeded.
const bool testEffectsRegistered =
    FsmStates::LocationStates::ScreenEffectSwitcher::instance().registerEffect(
        firstTestEffect, std::make_unique<FsmTransiterTyped<FsmStates::LocationStates::ScreenEffectNone>>()) &&
    FsmStates::LocationStates::ScreenEffectSwitcher::instance().registerEffect(
        secondTestEffect, std::make_unique<FsmTransiterTyped<FsmStates::LocationStates::ScreenEffectNone>>());

// Leaves out GotoSection and GotoLocation, which the probe notes too, so the expected lists hold
// only what follows a request and not the request itself.
const std::set<std::string> transitEvents = {"Transit",         "ActivateSection",   "FadeOut",          "FadeIn",
                                             "FadeOutFinished", "FadeInFinished",    "InsetIn",          "InsetOut",
                                             "InsetInFinished", "InsetOutFinished",  "CreateInsetFrame", "ApplyTransit",
                                             "EventContinue",   "SwitchScreenEffect"};

// The yard with a bucket inset (its own rectangle, an entry script and a
// first-entry script that write into the game variable "trail") and two
// full-screen boards.
void addSections(const DataCopy& data)
{
    // One picture serves as the scene of all three added views; the tests tell them apart by name
    // and content mode, not by what they draw.
    const std::string back = "<scenes><scene><object2d name=\"back\"><texture src=\"/scenes/yard/yard_back.png\"/>"
                             "</object2d></scene></scenes>";
    // The well's line is found by its exact text and written back in front of the new sections, so
    // the well stays as it was. The bucket's x 262 and y 134 come back in the expected event
    // "CreateInsetFrame /scenes/yard/well_inset.gui 262,134".
    data.replace("scenes/yard.loc", "<explore name=\"well\" src=\"yard/well.xml\"/>",
                 "<explore name=\"well\" src=\"yard/well.xml\"/>\n"
                 "<explore name=\"bucket\" content_mode=\"inset\"><inset_rect x=\"262\" y=\"134\" width=\"500\" "
                 "height=\"500\"/><inset_gui_path src=\"/scenes/yard/well_inset.gui\"/>"
                 "<scripts><on_enter src=\"/scenes/yard/bucket_enter.lua\"/>"
                 "<on_first_enter src=\"/scenes/yard/bucket_first.lua\"/></scripts>" +
                     back +
                     "</explore>\n"
                     "<explore name=\"board\" content_mode=\"fullscreen\">" +
                     back +
                     "</explore>\n"
                     "<explore name=\"board_b\" content_mode=\"fullscreen\">" +
                     back + "</explore>\n");
    // Each script appends its own word, so the variable shows which scripts ran and in which
    // order. The "or" covers a variable that is not set yet, because nil cannot be concatenated.
    data.write("scenes/yard/bucket_enter.lua", "global.trail = (global.trail or \"\") .. \"enter;\"\n");
    data.write("scenes/yard/bucket_first.lua", "global.trail = (global.trail or \"\") .. \"first;\"\n");
}

LocationGame::Options optionsFor(const DataCopy& data)
{
    LocationGame::Options options;
    options.dataFolder = data.folder();
    return options;
}

// One game serves the whole suite, so a test finds whatever the one before it left behind. SetUp
// brings the game back to a known state, and the tests themselves return to the yard at their end.
class TransitTest : public testing::Test
{
protected:
    // The sections are added before the game is created, since it starts into the yard in its
    // constructor and has to find them in the data.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(testEffectsRegistered);
        data_ = std::make_unique<DataCopy>();
        addSections(*data_);
        game_ = std::make_unique<LocationGame>(optionsFor(*data_));
    }
    // The game goes first, because it runs on the data in the folder that the copy owns.
    static void TearDownTestSuite()
    {
        game_.reset();
        data_.reset();
    }

    void SetUp() override
    {
        ASSERT_NE(game_->location(), nullptr) << game_->errors();
        // The yard is asked for only when the game does not settle there by itself, for example
        // after a test that stopped halfway in another section.
        ASSERT_TRUE(game_->settleIn("yard") || goTo("yard")) << game_->errors();
        // With all four sections loaded, no change has to wait for resources first, which would
        // put other events and states between the request and its transit.
        for (const char* name : {"well", "bucket", "board", "board_b"})
            ASSERT_TRUE(game_->waitLoaded(name)) << name;
        // Comes last, since returning to the yard and loading leave lines of their own.
        TransitProbe::seen().clear();
        game_->harness().log().clear();
    }

    // Asks region 1 for the section, as a script's gotoSection does, and waits until it shows.
    static bool goTo(const std::string& section)
    {
        // Posting only queues the event; the steps taken in settleIn carry it out.
        game_->post(LocationEvents::GotoSection(section, false, false));
        return game_->settleIn(section);
    }

    // Null when no transit runs, which is how the tests ask whether one is under way.
    static Active* transit() { return Harness::active<Active>(game_->harness()); }
    static Gamecore::Model& model() { return game_->model(); }
    // A variable that was never set reads as an empty string.
    static std::string trail()
    {
        const std::optional<Gamecore::VariableVal> value = model().getVariable("trail");
        return value ? value->getString() : std::string();
    }
    // Which section region 1 shows: the explore state's section, or the main view.
    static std::string shown()
    {
        // The main view has no Explore state in this region but Empty, so it is told by that.
        // Anything else, such as a wait for resources, gives "(other)" and fails the comparison.
        const Explore* front = Harness::active<Explore>(game_->harness());
        if (front)
            return front->getSection()->getName();
        return game_->isActive<FsmStates::LocationStates::Empty>() ? "(main)" : "(other)";
    }

    static std::unique_ptr<DataCopy> data_;
    static std::unique_ptr<LocationGame> game_;
};

std::unique_ptr<DataCopy> TransitTest::data_;
std::unique_ptr<LocationGame> TransitTest::game_;

// The five pairs with a full-screen view on either side go through a fade, and the new section is
// activated only after FadeOutFinished, when the screen is dark. The other three use the inset's
// own movement or none at all. The order of the closing events differs by pair: from full screen
// to inset, EventContinue follows InsetInFinished while the fade-in is still running.
TEST_F(TransitTest, EveryPairOfSectionTypesIsAnsweredAndEndsInTheTargetsState)
{
    struct Step
    {
        const char* pair;
        const char* target;
        std::vector<std::string> events;
        const char* shows;
        Gamecore::Section::ContentMode mode;
    };
    // The numbers are the left and top of each inset's rectangle. Both insets use the same gui
    // file, so only the numbers tell which frame was created.
    const std::string wellFrame = "CreateInsetFrame /scenes/yard/well_inset.gui 312,184";
    const std::string bucketFrame = "CreateInsetFrame /scenes/yard/well_inset.gui 262,134";
    // One walk through the yard that crosses every pair once.
    const std::vector<Step> walk = {
        {"main view to inset",
         "well",
         {wellFrame, "Transit yard>well", "ActivateSection well", "InsetIn", "InsetInFinished", "EventContinue",
          "ApplyTransit"},
         "well",
         Gamecore::Section::CM_Inset},
        {"inset to inset",
         "bucket",
         {"Transit well>bucket", "InsetOut", "InsetOutFinished", "ActivateSection bucket", "InsetIn", bucketFrame,
          "InsetInFinished", "EventContinue", "ApplyTransit"},
         "bucket",
         Gamecore::Section::CM_Inset},
        {"inset to full screen",
         "board",
         {"Transit bucket>board", "FadeOut", "FadeOutFinished", "InsetOut", "ActivateSection board", "FadeIn",
          "ApplyTransit", "InsetOutFinished", "FadeInFinished", "EventContinue"},
         "board",
         Gamecore::Section::CM_FullScreen},
        {"full screen to full screen",
         "board_b",
         {"Transit board>board_b", "FadeOut", "FadeOutFinished", "ActivateSection board_b", "FadeIn", "ApplyTransit",
          "FadeInFinished", "EventContinue"},
         "board_b",
         Gamecore::Section::CM_FullScreen},
        {"full screen to inset",
         "well",
         {"Transit board_b>well", "FadeOut", "FadeOutFinished", wellFrame, "FadeIn", "ActivateSection well", "InsetIn",
          "ApplyTransit", "InsetInFinished", "EventContinue", "FadeInFinished"},
         "well",
         Gamecore::Section::CM_Inset},
        {"inset to main view",
         "yard",
         {"Transit well>yard", "InsetOut", "InsetOutFinished", "ActivateSection yard", "EventContinue", "ApplyTransit"},
         "(main)",
         Gamecore::Section::CM_Location},
        {"main view to full screen",
         "board",
         {"Transit yard>board", "FadeOut", "FadeOutFinished", "ActivateSection board", "FadeIn", "ApplyTransit",
          "FadeInFinished", "EventContinue"},
         "board",
         Gamecore::Section::CM_FullScreen},
        {"full screen to main view",
         "yard",
         {"Transit board>yard", "FadeOut", "FadeOutFinished", "ActivateSection yard", "FadeIn", "ApplyTransit",
          "FadeInFinished", "EventContinue"},
         "(main)",
         Gamecore::Section::CM_Location},
    };
    // Each step starts in the section where the previous one ended, so steps cannot be removed or
    // reordered on their own: "inset to full screen" needs the bucket that the step before it
    // opened.
    for (const Step& step : walk)
    {
        SCOPED_TRACE(step.pair);
        TransitProbe::seen().clear();
        // Stops the whole walk on failure, because the later steps would start from the wrong
        // section.
        ASSERT_TRUE(goTo(step.target)) << "the transit waits for an answer that never comes";
        EXPECT_EQ(TransitProbe::seenOf(transitEvents), step.events);
        EXPECT_EQ(shown(), step.shows);
        // The render region has to agree with the section region, so its mode is checked apart
        // from the section that is shown.
        EXPECT_EQ(Harness::active<FsmStates::LocationStates::Render>(game_->harness())->getContentMode(),
                  std::optional<int>(step.mode));
        EXPECT_EQ(game_->errors(), "");
    }
}

TEST_F(TransitTest, TheFirstSectionOfALocationIsEnteredAtOnce)
{
    // The new location has no section to leave, so the transit's source is null and is noted as
    // "-". No fade and no inset event is expected.
    game_->post(LocationEvents::GotoLocation("workshop", true, false));
    ASSERT_TRUE(game_->settleIn("workshop"));
    EXPECT_EQ(
        TransitProbe::seenOf(transitEvents),
        (std::vector<std::string>{"Transit ->workshop", "ActivateSection workshop", "EventContinue", "ApplyTransit"}));
    EXPECT_EQ(game_->errors(), "");
    // The other tests need the yard. This return comes after the checks, so its events do not
    // disturb them.
    game_->post(LocationEvents::GotoLocation("yard", true, false));
    ASSERT_TRUE(game_->settleIn("yard"));
}

TEST_F(TransitTest, TwoMainViewsOfOneLocationAreAFailedCheckAndStillComplete)
{
    Gamecore::Section& yard = game_->section("yard");
    // The Transit event is built by hand, with the yard on both sides, the transiter that leads to
    // Empty and region 1's active state as the one that asks.
    game_->post(LocationEvents::Transit(&yard, &yard, std::nullopt,
                                        std::make_shared<FsmTransiterTyped<FsmStates::LocationStates::Empty>>(),
                                        &game_->sectionState()));
    // A single step has to be enough: nothing is animated, so the transit must have begun and
    // ended within it.
    game_->step();
    EXPECT_EQ(TransitProbe::seenOf(transitEvents),
              (std::vector<std::string>{"Transit yard>yard", "ActivateSection yard", "EventContinue", "ApplyTransit"}));
    EXPECT_EQ(transit(), nullptr);
    // The failed check is expected here, so the log is searched for it and not compared with an
    // empty string. The next SetUp clears it.
    EXPECT_NE(game_->errors().find("debug check (noentry) failed"), std::string::npos) << game_->errors();
}

TEST_F(TransitTest, ScreenEffectSwitchesWaitForTheDarkScreenOrTheEndOfTheTransit)
{
    // Only posts the switch, so its effect on the model can be seen after the next step at the
    // earliest.
    const auto switchTo = [](int type) { game_->post(LocationEvents::SwitchScreenEffect(type)); };
    // Gives the position of the first equal line, or the largest possible value when there is
    // none, so a missing FadeOutFinished fails the order check below.
    const auto effectAt = [](const std::string& line) {
        std::size_t i = 0;
        for (const std::string& seen : TransitProbe::seenOf(transitEvents))
        {
            if (seen == line)
                return i;
            ++i;
        }
        return std::size_t(-1);
    };
    // The game is shared, so the starting effect is set here and not assumed.
    model().setScreenEffect(0);

    // Two switches while the screen darkens: only the second, when it is dark.
    game_->post(LocationEvents::GotoSection("board", false, false));
    // One step is enough to start the transit and its fade-out, and the screen is still far from
    // dark.
    game_->step();
    ASSERT_NE(transit(), nullptr);
    switchTo(firstTestEffect);
    switchTo(secondTestEffect);
    game_->step();
    EXPECT_EQ(model().getScreenEffect(), 0u) << "held back while the screen darkens";
    // The transit stops deferring once the fade-out is over; the null check keeps the condition
    // valid should the transit already be gone.
    ASSERT_TRUE(game_->stepUntil([] { return transit() && !transit()->isDeferringScreenEffects(); }));
    EXPECT_EQ(model().getScreenEffect(), std::uint32_t(secondTestEffect));
    const std::vector<std::string> seen = TransitProbe::seenOf(transitEvents);
    // Holding a switch back does not hide it from the probe. So 7002 is noted once when the test
    // posts it and once more when it is carried out.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "SwitchScreenEffect " + std::to_string(secondTestEffect)), 2)
        << "asked once and processed once at the dark screen";
    EXPECT_LT(effectAt("FadeOutFinished"), effectAt("ActivateSection board"));

    // After the fade-out a switch passes at once.
    switchTo(firstTestEffect);
    game_->step();
    EXPECT_EQ(model().getScreenEffect(), std::uint32_t(firstTestEffect)) << "nothing holds it back any more";
    ASSERT_TRUE(game_->settleIn("board"));

    // A transit without a fade applies its held switch when it ends, before the hand-back.
    ASSERT_TRUE(goTo("yard"));
    // Well to bucket is a change between two insets, the case that has no dark moment at which a
    // held switch could be applied.
    ASSERT_TRUE(goTo("well"));
    TransitProbe::seen().clear();
    // InsetOut comes early in this transit, so the switch arrives while it is surely running.
    // Counting steps would be less exact.
    TransitProbe::onSeen() = [&](const std::string& line) {
        if (line == "InsetOut")
            switchTo(secondTestEffect);
    };
    game_->post(LocationEvents::GotoSection("bucket", false, false));
    // The result is kept and asserted only after the hook is gone: a failed ASSERT returns at
    // once, and the static hook would go on referring to this test's locals.
    const bool settled = game_->settleIn("bucket");
    TransitProbe::onSeen() = nullptr;
    ASSERT_TRUE(settled);
    EXPECT_EQ(model().getScreenEffect(), std::uint32_t(secondTestEffect));
    const std::vector<std::string> held = TransitProbe::seenOf({"EventContinue", "SwitchScreenEffect", "ApplyTransit"});
    // The first 7002 is the switch as posted by the hook, the second is the same switch carried
    // out after EventContinue. It has to come before ApplyTransit, which hands the region over to
    // the bucket's state.
    EXPECT_EQ(held, (std::vector<std::string>{"SwitchScreenEffect 7002", "EventContinue", "SwitchScreenEffect 7002",
                                              "ApplyTransit"}));
    // Returns to effect 0 for the tests that follow; the switch is carried out during the steps of
    // the next change.
    switchTo(0);
    ASSERT_TRUE(goTo("yard"));
    EXPECT_EQ(game_->errors(), "");
}

TEST_F(TransitTest, WhileATransitRunsChangesAreRefusedAndInputIsSwallowed)
{
    game_->post(LocationEvents::GotoSection("board", false, false));
    game_->step();
    ASSERT_NE(transit(), nullptr);

    // These are processed and not posted, so they are handled now, while the transit is known to
    // run, and not in some later step.
    game_->process(LocationEvents::GotoSection("well", false, false));
    game_->process(LocationEvents::GotoLocation("workshop", true, true));
    // The cursor starts with a value, so that finding it empty afterwards shows that the transit
    // removed it.
    std::optional<CrcString> cursor = CrcString("goto");
    EXPECT_EQ(transit()->dispatch(FsmEvents::UpdateCursor(500, 300, &cursor)).kind, Fini::Result::Kind::Handled);
    EXPECT_FALSE(cursor.has_value()) << "no cursor during a transit";
    // The input goes straight to the transit state, so Handled is its own answer. That answer is
    // what keeps the event from the sections.
    EXPECT_EQ(transit()->dispatch(FsmEvents::MouseEvent(FsmEvents::MouseEvent::LeftPress, 400, 300)).kind,
              Fini::Result::Kind::Handled);
    EXPECT_EQ(transit()->dispatch(FsmEvents::KeyboardEvent(FsmEvents::KeyboardEvent::KeyDown, 'A')).kind,
              Fini::Result::Kind::Handled);

    // Letting the transit finish gives a queued change the chance to run. The single Transit line
    // and the unchanged location then show that nothing was queued.
    ASSERT_TRUE(game_->settleIn("board"));
    EXPECT_EQ(game_->location()->getLocation()->getName(), "yard");
    EXPECT_EQ(TransitProbe::seenOf({"Transit"}), (std::vector<std::string>{"Transit yard>board"}))
        << "the refused changes are not queued";
    // Has to match the state's message letter for letter.
    EXPECT_EQ(game_->harness().log().count(
                  "FsmStates::LocationStates::TransitStates::Active: GotoSection attampt blocked during transit!"),
              1u);
    EXPECT_EQ(game_->harness().log().count(
                  "FsmStates::LocationStates::TransitStates::Active: GotoLocation attempt blocked during transit!"),
              1u);
    ASSERT_TRUE(goTo("yard"));
}

TEST_F(TransitTest, EntryScriptsRunEnterBeforeFirstEnterAndSkippedScriptsLeaveOnlyTheFirstEntry)
{
    struct Case
    {
        const char* name;
        bool firstVisit;
        bool skipScripts;
        const char* trail;
    };
    // On a first visit both scripts run, so the trail grows from "" to "enter;" and then to
    // "enter;first;". Skipping scripts drops only the enter script, which leaves "first;" on a
    // first visit and nothing on a later one.
    const Case cases[] = {
        {"first visit", true, false, "enter;first;"},
        {"later visit", false, false, "enter;"},
        {"first visit without scripts", true, true, "first;"},
        {"later visit without scripts", false, true, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case enters the bucket from the well, so the cases differ only in their two flags.
        ASSERT_TRUE(goTo("well"));
        // Sets the visit state outright, so a case does not depend on the ones before it, each of
        // which leaves the entry marked as done.
        game_->section("bucket").setFirstEntryDone(!c.firstVisit);
        // The scripts append to the variable, so without this the words of the previous case would
        // still be in front.
        model().setVariable("trail", Gamecore::VariableVal(std::string()));
        // Calls the location's own function, because goTo always asks for the scripts to run. It
        // has to happen inside a dispatch, as it would from a reaction.
        game_->inDispatch(
            [&] { game_->location()->gotoSection("bucket", game_->sectionState(), c.skipScripts, false); });
        ASSERT_TRUE(game_->settleIn("bucket"));
        EXPECT_EQ(trail(), c.trail);
        // Holds in all four cases: a later visit starts with the mark set, and a first visit sets
        // it even when the scripts are skipped.
        EXPECT_TRUE(game_->section("bucket").isFirstEntryDone());
        ASSERT_TRUE(goTo("yard"));
        EXPECT_EQ(game_->errors(), "");
    }
}
}
