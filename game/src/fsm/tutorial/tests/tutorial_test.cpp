// The tutorial pop-ups in the running game over the sample yard: which
// pop-up a step opens, where its arrow and frame go, what closes it and
// whether its close script runs, the HUD lock it takes, a layout without its
// widgets, and the object pop-up drawn and read back from the window.
#include "game/src/fsm/gameplay_events.h"
#include "game/src/fsm/hud/hud_base.h"
#include "game/src/fsm/hud/hud_events.h"
#include "game/src/fsm/location/tests/location_state_test_support.h"
#include "game/src/fsm/tutorial/tutorial_closed.h"
#include "game/src/fsm/tutorial/tutorial_closed_journal.h"
#include "game/src/fsm/tutorial/tutorial_opened_info.h"
#include "game/src/fsm/tutorial/tutorial_opened_journal_button.h"
#include "game/src/fsm/tutorial/tutorial_opened_journal_info.h"
#include "game/src/fsm/tutorial/tutorial_opened_object.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/journal_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/tutorial.h"
#include "game/src/localization/string_base.h"
#include "game/src/spec/gamecore/spec_model.h"
#include "game/src/spec/hud/hud.h"
#include "game/src/spec/hud/velto_speech.h"
#include "game/src/spec/journal/journal_closed.h"
#include "game/src/spec/journal/journal_open.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/image.h"
#include "engine/internals/engine/gui/label.h"
#include "engine/internals/engine/gui/widget.h"
#include "fini/fsm.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TutorialTesting
{
using FsmStates::TutorialClosed;
using FsmStates::TutorialClosedJournal;
using FsmStates::TutorialOpenedBase;
using FsmStates::TutorialOpenedInfo;
using FsmStates::TutorialOpenedJournalButton;
using FsmStates::TutorialOpenedJournalInfo;
using FsmStates::TutorialOpenedObject;
using LocationTesting::DataCopy;
using LocationTesting::LocationGame;
using LocationTesting::recorded;
using LocationTesting::recordedOf;
using Lines = std::vector<std::string>;

// The part before the hash is the script file and the part after it is the function to call. The
// file is the one SetUpTestSuite writes into the copied data folder, so the two paths must be
// changed together.
constexpr const char* closeScript = "/scenes/yard/tutorial_closed.lua#onClosed";
// The script raises this text as an error, so a run shows up as one line in the log at level 3,
// which closeScriptRuns counts.
constexpr const char* closeScriptMark = "the step's close script ran";
constexpr const char* gateText = "tutorial/gate";
constexpr const char* bottleText = "tutorial/hint_bottle";
const std::string gatePath = "yard.gate";

// The game and its data folder are static and shared by the whole suite, so whatever a test leaves
// behind reaches the next one. SetUp therefore demands closed pop-ups and empty logs, and TearDown
// puts back the parts of the state that tutorial steps touch.
class TutorialTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        data_ = std::make_unique<DataCopy>();
        // Written before the game starts on this folder. onClosed does nothing but fail with the
        // mark, while showGateStep opens a further object step on the gate, which lets a test see
        // what happens when a close script shows the next step.
        data_->write("scenes/yard/tutorial_closed.lua",
                     std::string("function onClosed()\n  error(\"") + closeScriptMark + "\")\nend\n" +
                         "function showGateStep()\n  showObjectTutorial(\"yard.gate\", 300, 200, \"" + gateText +
                         "\")\nend\n");
        game_ = std::make_unique<LocationGame>(LocationGame::Options{.dataFolder = data_->folder()});
        ASSERT_TRUE(game_->settleIn("yard"));
    }
    static void TearDownTestSuite()
    {
        // The game goes first because it was started on the folder that data_ holds.
        game_.reset();
        data_.reset();
    }

    void SetUp() override
    {
        ASSERT_NE(game_, nullptr);
        ASSERT_TRUE(closed());
        recorded().clear();
        game_->harness().log().clear();
    }

    // Runs after a failed assertion too, so it can't assume the test closed its own pop-up. The
    // lock count is checked last, once the close has had its chance to give the lock back.
    void TearDown() override
    {
        if (!closed())
        {
            game_->process(GameplayEvents::ForceCloseTutorial());
            game_->step();
        }
        // A step may be recorded without being shown. Left active, it would open at the next
        // test's first refresh, so both records are emptied whether or not a pop-up was open.
        tutorial().resetActive();
        journalTutorial().resetActive();
        model().setTutorialObject(nullptr);
        EXPECT_TRUE(closed());
        EXPECT_EQ(hud().getLockInput(), 0) << "every lock given back";
    }

    static LocationGame& game() { return *game_; }
    static const DataCopy& data() { return *data_; }
    static Gamecore::Model& model() { return game_->model(); }
    static Gamecore::Tutorial& tutorial() { return model().getTutorial(); }
    static Gamecore::Tutorial& journalTutorial() { return model().getJournal().getTutorial(); }
    static FsmStates::HudBase& hud() { return *Harness::active<FsmStates::Hud>(game_->harness()); }

    template <class S>
    static S* active()
    {
        return Harness::active<S>(game_->harness());
    }
    // Returns whichever pop-up is open, or null when none is. The main region's two states are
    // asked before the journal's, so if both regions were open the main one would be returned.
    static TutorialOpenedBase* popup()
    {
        if (auto* info = active<TutorialOpenedInfo>())
            return info;
        if (auto* object = active<TutorialOpenedObject>())
            return object;
        if (auto* journalInfo = active<TutorialOpenedJournalInfo>())
            return journalInfo;
        return active<TutorialOpenedJournalButton>();
    }
    // The main and the journal tutorial are separate regions, and both must be in their closed
    // state.
    static bool closed() { return active<TutorialClosed>() && active<TutorialClosedJournal>(); }

    // Asks the closed states to show what the records hold, as the scripts do.
    static void refresh()
    {
        // A posted event waits for a step, so the step belongs to the refresh. Activating a step
        // only fills the record, and this event is what makes a closed state look at it.
        game_->post(GameplayEvents::RefreshTutorial());
        game_->step();
    }
    // Counts since the log was last cleared. A test that loops over cases has to clear the log for
    // each one, or earlier runs are added in.
    static std::size_t closeScriptRuns()
    {
        std::size_t runs = 0;
        for (const std::string& line : game_->harness().log().messagesAtLevel(3))
            runs += line.find(closeScriptMark) != std::string::npos;
        return runs;
    }
    // The lock events since recorded() was last cleared, in order. A number after the name is a
    // lock being taken with its exempt buttons, and a dash is the lock being given back.
    static Lines locks() { return recordedOf({"HudEvents::LockInput"}); }
    static Gui::Widget& hudWidget(const char* id)
    {
        Gui::Widget* widget = hud().getGui().getRootWidget().findWidget(CrcString(id), false);
        EXPECT_NE(widget, nullptr) << id;
        return *widget;
    }

private:
    static inline std::unique_ptr<DataCopy> data_;
    static inline std::unique_ptr<LocationGame> game_;
};

// ---- which pop-up, and the HUD lock it takes ----

enum class Record
{
    // Chooses between the model's own tutorial record and the one kept by the journal. The same
    // kind of step opens a different pop-up depending on which record holds it.
    Main,
    Journal
};
enum class Step
{
    Object,
    Info,
    JournalInfo,
    HintInfo
};

// Gives each kind the same target and no anchor, so cases differ only in the call made. The object
// step takes no close script. The hint step alone uses the bottle text, which lets a test tell
// from the prompt which step is shown.
void activate(Gamecore::Tutorial& tutorial, Step step)
{
    switch (step)
    {
    case Step::Object:
        tutorial.activateObject(600, 300, CrcString(gateText), std::nullopt);
        break;
    case Step::Info:
        tutorial.activate(600, 300, CrcString(gateText), closeScript, std::nullopt, false);
        break;
    case Step::JournalInfo:
        tutorial.activateJournalInfo(600, 300, CrcString(gateText), closeScript, std::nullopt);
        break;
    case Step::HintInfo:
        tutorial.activateHintBottleInfo(600, 300, CrcString(bottleText), closeScript, std::nullopt);
        break;
    }
}

struct KindCase
{
    const char* name;
    Record record;
    Step step;
    // A function and not a value, because the table is built before any pop-up exists and the
    // state has to be looked up after the refresh.
    std::function<bool()> opened;
    // The events expected on opening only. The test itself adds the release that must follow when
    // this list isn't empty.
    Lines locks;
    // The HUD buttons besides the pause button that still take input while it shows.
    bool journalUsable;
    bool hintUsable;
};

// The number in the lock event names the buttons left usable: 0 for neither, 2 for the journal
// button, 4 for the hint button. A main object step takes no lock at all. In the journal record a
// hint step still locks with 0, so its exemption counts only in the main record.
TEST_F(TutorialTest, EachStepKindOpensItsPopupWhichLocksTheHudButForTheButtonsItAllows)
{
    const KindCase cases[] = {
        {"main object step",
         Record::Main,
         Step::Object,
         [] { return active<TutorialOpenedObject>() != nullptr; },
         {},
         true,
         true},
        {"main information step",
         Record::Main,
         Step::Info,
         [] { return active<TutorialOpenedInfo>() != nullptr; },
         {"HudEvents::LockInput 0"},
         false,
         false},
        {"main step leaving the journal button",
         Record::Main,
         Step::JournalInfo,
         [] { return active<TutorialOpenedInfo>() != nullptr; },
         {"HudEvents::LockInput 2"},
         true,
         false},
        {"main step leaving the hint button",
         Record::Main,
         Step::HintInfo,
         [] { return active<TutorialOpenedInfo>() != nullptr; },
         {"HudEvents::LockInput 4"},
         false,
         true},
        {"journal object step",
         Record::Journal,
         Step::Object,
         [] { return active<TutorialOpenedJournalButton>() != nullptr; },
         {"HudEvents::LockInput 0"},
         false,
         false},
        {"journal information step",
         Record::Journal,
         Step::HintInfo,
         [] { return active<TutorialOpenedJournalInfo>() != nullptr; },
         {"HudEvents::LockInput 0"},
         false,
         false},
    };
    for (const KindCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        recorded().clear();
        activate(c.record == Record::Main ? tutorial() : journalTutorial(), c.step);
        refresh();
        ASSERT_TRUE(c.opened());
        EXPECT_EQ(popup()->isJournal(), c.record == Record::Journal);
        // The two sides are equal exactly when the right region opened: a main step must leave
        // TutorialClosed, and a journal step must leave it active.
        EXPECT_EQ(active<TutorialClosed>() == nullptr, c.record == Record::Main) << "the other region stays closed";
        EXPECT_EQ(locks(), c.locks);
        EXPECT_TRUE(hud().getGui().isInputAllowed(hudWidget("pause_button")));
        EXPECT_EQ(hud().getGui().isInputAllowed(hudWidget("button_journal")), c.journalUsable);
        EXPECT_EQ(hud().getGui().isInputAllowed(hudWidget("hint_button")), c.hintUsable);

        game().process(GameplayEvents::ForceCloseTutorial());
        game().step();
        EXPECT_TRUE(closed());
        // A lock taken must be given back once. The journal-button case, for example, ends with
        // "LockInput 2" followed by "LockInput -", while the object step, which took none, must
        // not send a release either.
        Lines released = c.locks;
        if (!released.empty())
            released.push_back("HudEvents::LockInput -");
        EXPECT_EQ(locks(), released);
        EXPECT_TRUE(hud().getGui().isInputAllowed(hudWidget("button_journal")));
        EXPECT_EQ(game().errors(), "");
    }
}

TEST_F(TutorialTest, AStepThatCameBeforeThePopupClosedShowsOnceTheRegionIsClosedAgain)
{
    activate(tutorial(), Step::Object);
    refresh();
    ASSERT_NE(active<TutorialOpenedObject>(), nullptr);
    // Kept as a pointer to compare identity: if the second refresh rebuilt the pop-up, the label
    // would be a different object even with the same text.
    const Gui::Label* prompt = popup()->getPrompt();

    activate(tutorial(), Step::HintInfo);
    refresh();
    ASSERT_NE(active<TutorialOpenedObject>(), nullptr) << "an open pop-up is not rebuilt";
    EXPECT_EQ(popup()->getPrompt(), prompt);

    // Another party drops the step: the pop-up closes without a close script.
    tutorial().resetActive();
    // The same event that opens a pop-up also closes an open one when its record has become empty.
    refresh();
    EXPECT_TRUE(closed());
    activate(tutorial(), Step::HintInfo);
    game().step();
    EXPECT_TRUE(closed()) << "nothing shows without a refresh";
    refresh();
    ASSERT_NE(active<TutorialOpenedInfo>(), nullptr);
    // The bottle text proves that the new step is shown, since the first one used the gate text.
    EXPECT_EQ(popup()->getPrompt()->getTextKey(), StringBase::instance()->getString(CrcString(bottleText)));
    EXPECT_EQ(closeScriptRuns(), 0u);
}

// ---- placement ----

// One Newton step from the well-known first guess.
float approximateInverseSqrt(float s)
{
    // Halving the bits of a float roughly halves its exponent, and subtracting from the constant
    // negates it, which gives a first guess at one over the root. The result falls slightly short
    // of the exact value, and the expected pixels depend on that. For s = 0 it stays finite, where
    // a true division would not. The argument must not be negative.
    float r = std::bit_cast<float>(0x5f3759df - (std::bit_cast<std::int32_t>(s) >> 1));
    return r * (1.5f - 0.5f * s * r * r);
}

struct PlacementCase
{
    const char* name;
    std::uint32_t x;
    std::uint32_t y;
    // The point the arrow comes from. Without it the origin is the screen centre, (512, 384).
    std::optional<Vector2> anchor;
    bool arrowHidden;
};

TEST_F(TutorialTest, TheArrowSitsOnTheTargetTurnedFromTheOriginAndTheFrameOnTheOriginsSide)
{
    const PlacementCase cases[] = {
        {"on the screen centre", 512, 384, std::nullopt, false},
        {"right of the centre", 900, 384, std::nullopt, false},
        {"above the centre", 512, 100, std::nullopt, false},
        {"below and left of an anchor", 150, 650, Vector2(400.0f, 300.0f), false},
        {"arrow hidden", 800, 600, Vector2(100.5f, 50.25f), true},
    };
    for (const PlacementCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        tutorial().activate(c.x, c.y, CrcString(gateText), std::nullopt, c.anchor, c.arrowHidden);
        refresh();
        TutorialOpenedBase* shown = popup();
        ASSERT_NE(shown, nullptr);

        const Vector2 origin = c.anchor.value_or(Vector2(512.0f, 384.0f));
        const float dx = float(c.x) - origin.x;
        const float dy = float(c.y) - origin.y;
        // For a target on the origin both differences are 0 and r is finite, so nx and ny are 0 as
        // well. The distance is then 200, but it is multiplied by 0, and the frame lands on the
        // target itself.
        const float r = approximateInverseSqrt(dx * dx + dy * dy);
        const float nx = dx * r;
        const float ny = dy * r;
        // The distance slides from 200 for a vertical direction to 255 for a horizontal one. On a
        // diagonal, where nx is about 0.707, it is 200 * 0.293 + 255 * 0.707, or roughly 239.
        const float d = 200.0f * (1.0f - std::fabs(nx)) + 255.0f * std::fabs(nx);

        const Gui::Image& arrow = *shown->getArrow();
        EXPECT_EQ(arrow.getX(), int(c.x));
        EXPECT_EQ(arrow.getY(), int(c.y));
        // The subtracted angle is three quarters of pi, 135 degrees, which makes up for the slant
        // the arrow has in its picture. The rotation isn't wrapped: a target straight above gives
        // -90 - 135 = -225 degrees.
        EXPECT_NEAR(arrow.getRotation(), std::atan2(dy, dx) - 2.3561945f, 1e-5f);
        // The hidden arrow is still placed and turned, as the checks above hold for that case too.
        EXPECT_EQ(arrow.isVisible(), !c.arrowHidden);
        // The subtraction is done in float and only the result is cut to an integer. Rounding
        // instead, or cutting the offset first, could move the frame by a pixel. Subtracting the
        // direction puts the frame on the side the arrow comes from.
        EXPECT_EQ(shown->getFrame()->getX(), int(float(c.x) - d * nx));
        EXPECT_EQ(shown->getFrame()->getY(), int(float(c.y) - d * ny));

        // An open pop-up isn't rebuilt, so without closing it here the next case would measure
        // this case's positions.
        tutorial().resetActive();
        refresh();
        ASSERT_TRUE(closed());
    }
    // The worked figures: the frame 255 pixels left of a target right of the
    // centre, and 200 below one above it, where the approximate length
    // leaves 299.7, not 300.
    const struct
    {
        std::uint32_t x;
        std::uint32_t y;
        int frameX;
        int frameY;
    } worked[] = {{900, 384, 645, 384}, {512, 100, 512, 299}};
    // Fixed numbers catch a mistake that the formula above would share with the game. For (512,
    // 100) the offset is 200 times a length just under 1, so y is 100 + 199.7, cut to 299.
    for (const auto& w : worked)
    {
        tutorial().activate(w.x, w.y, CrcString(gateText), std::nullopt, std::nullopt, false);
        refresh();
        ASSERT_NE(popup(), nullptr);
        EXPECT_EQ(popup()->getFrame()->getX(), w.frameX);
        EXPECT_EQ(popup()->getFrame()->getY(), w.frameY);
        tutorial().resetActive();
        refresh();
    }
}

// ---- closing an information step ----

struct CloseCase
{
    const char* name;
    std::function<void()> input;
    bool closes;
    // Set only for closes the player makes. A forced close and a step dropped elsewhere both close
    // the pop-up without running the script.
    bool scriptRuns;
    // Whether the model's tutorial object is cleared. This isn't the same as closing: a step
    // dropped elsewhere closes the pop-up but leaves the object set.
    bool objectForgotten;
};

// Beside the frame of a step at (300, 200): the top right corner.
constexpr int besideX = 1000;
constexpr int besideY = 20;

TEST_F(TutorialTest, AnInformationStepClosesOnItsButtonAClickBesideItOrAKeyAndOnlyThenRunsItsCloseScript)
{
    const CloseCase cases[] = {
        {"the OK button",
         [] {
             Gui::Widget* ok = popup()->getGui().getRootWidget().findWidget(CrcString("button_ok"), false);
             ASSERT_NE(ok, nullptr);
             Harness::click(game().harness(), *ok);
         },
         true, true, true},
        {"a click beside the dialog",
         [] {
             // Both halves of the click are needed, and the next case shows that the press alone
             // leaves the pop-up open.
             game().harness().pushButton(true, SDL_BUTTON_LEFT, besideX, besideY);
             game().harness().pushButton(false, SDL_BUTTON_LEFT, besideX, besideY);
         },
         true, true, true},
        {"a press beside the dialog", [] { game().harness().pushButton(true, SDL_BUTTON_LEFT, besideX, besideY); },
         false, false, false},
        {"a key press",
         [] {
             game().harness().pushKey(true, SDL_SCANCODE_A);
             game().harness().pushKey(false, SDL_SCANCODE_A);
         },
         true, true, true},
        {"a key release", [] { game().harness().pushKey(false, SDL_SCANCODE_A); }, false, false, false},
        {"a forced close", [] { game().process(GameplayEvents::ForceCloseTutorial()); }, true, false, true},
        {"the step dropped elsewhere",
         [] {
             // Empties the record first and then asks for a refresh, so the pop-up finds no step
             // left to close and has no script to run.
             tutorial().resetActive();
             game().post(GameplayEvents::RefreshTutorial());
         },
         true, false, false},
    };
    Gamecore::Sections::ExploreObject* gate = model().getExploreObjectByPath(gatePath);
    ASSERT_NE(gate, nullptr);
    for (const CloseCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        tutorial().activate(300, 200, CrcString(gateText), closeScript, std::nullopt, false);
        // Set by hand, since activate is given only a text and a position. Without an object in
        // the model, the check that it is forgotten would pass for nothing.
        model().setTutorialObject(gate);
        refresh();
        ASSERT_NE(active<TutorialOpenedInfo>(), nullptr);
        // Cleared after the pop-up has opened, so the lock taken on opening is gone from the list
        // and a closing case must show the release alone.
        recorded().clear();
        game().harness().log().clear();

        c.input();
        game().step();
        EXPECT_EQ(closed(), c.closes);
        EXPECT_EQ(tutorial().getActive().has_value(), !c.closes);
        EXPECT_EQ(closeScriptRuns(), c.scriptRuns ? 1u : 0u);
        EXPECT_EQ(model().getTutorialObject().has_value(), !c.objectForgotten);
        EXPECT_EQ(locks(), c.closes ? Lines{"HudEvents::LockInput -"} : Lines{});

        if (!closed())
        {
            game().process(GameplayEvents::ForceCloseTutorial());
            game().step();
        }
        // Ends the press that one case leaves held. Otherwise the button would still be down when
        // the next case pushes its own input.
        game().harness().pushButton(false, SDL_BUTTON_LEFT, besideX, besideY);
        game().step();
        ASSERT_TRUE(closed());
        // Counted a second time because the cases that stayed open have just been closed by force,
        // which must not add a run.
        EXPECT_EQ(closeScriptRuns(), c.scriptRuns ? 1u : 0u) << "a forced close runs nothing";
        model().setTutorialObject(nullptr);
    }
}

// Guards the order of a close: forget the object, then run the script. The script here shows a
// step on the gate and so sets a new object. Were the object forgotten afterwards, the new step
// would lose the gate.
TEST_F(TutorialTest, AStepShownByTheCloseScriptKeepsItsObject)
{
    Gamecore::Sections::ExploreObject* gate = model().getExploreObjectByPath(gatePath);
    ASSERT_NE(gate, nullptr);
    tutorial().activate(300, 200, CrcString(bottleText), "/scenes/yard/tutorial_closed.lua#showGateStep", std::nullopt,
                        false);
    refresh();
    ASSERT_NE(active<TutorialOpenedInfo>(), nullptr);
    game().harness().pushKey(true, SDL_SCANCODE_A);
    game().harness().pushKey(false, SDL_SCANCODE_A);
    game().step();
    ASSERT_TRUE(tutorial().getActive().has_value()) << "the close script showed the next step";
    ASSERT_TRUE(model().getTutorialObject().has_value());
    EXPECT_EQ(*model().getTutorialObject(), gate->getFullPath())
        << "the closed step's object was forgotten before the script ran";

    game().process(GameplayEvents::ForceCloseTutorial());
    game().step(3);
    EXPECT_TRUE(closed());
}

struct AllowedButtonCase
{
    const char* name;
    Step step;
    bool closes;
};

// The request closes a step only if that step exempts the hint button, and such a close counts as
// the player's, so the script runs. Exempting the journal button isn't enough.
TEST_F(TutorialTest, AHintRequestClosesOnlyTheStepThatAllowsTheHintButtonAndGoesOn)
{
    const AllowedButtonCase cases[] = {
        {"hint button allowed", Step::HintInfo, true},
        {"journal button allowed", Step::JournalInfo, false},
        {"no button allowed", Step::Info, false},
    };
    for (const AllowedButtonCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        activate(tutorial(), c.step);
        refresh();
        ASSERT_NE(active<TutorialOpenedInfo>(), nullptr);
        game().harness().log().clear();
        recorded().clear();

        game().process(HudEvents::HintRequested());
        game().step();
        EXPECT_EQ(closed(), c.closes);
        EXPECT_EQ(closeScriptRuns(), c.closes ? 1u : 0u);

        // Closes the two cases that ignored the request. In the first case the pop-up is already
        // gone.
        game().process(GameplayEvents::ForceCloseTutorial());
        game().step();
        ASSERT_TRUE(closed());
    }
}

TEST_F(TutorialTest, AStepAllowingTheJournalButtonClosesWhenTheJournalOpensWhichThenOpens)
{
    activate(tutorial(), Step::JournalInfo);
    refresh();
    ASSERT_NE(active<TutorialOpenedInfo>(), nullptr);

    // One event does two jobs: it closes the step, running its script, and still reaches the
    // journal. The opening takes several steps, hence the wait of up to 20.
    game().post(GameplayEvents::OpenJournal());
    ASSERT_TRUE(game().stepUntil([] { return active<FsmStates::JournalOpen>() != nullptr; }, 20))
        << "the request goes on to the journal";
    EXPECT_TRUE(closed());
    EXPECT_EQ(closeScriptRuns(), 1u);

    // TearDown closes only tutorials, so the journal has to be shut here or it would stay open for
    // the tests that follow.
    game().post(GameplayEvents::CloseJournal());
    ASSERT_TRUE(game().stepUntil([] { return active<FsmStates::JournalClosed>() != nullptr; }, 20));
}

// The press and the release come in separate steps, so the pop-up has to remember the press. A
// release with no press before it must not count as a click.
TEST_F(TutorialTest, AJournalInformationStepClosesOnAWholeClickOnlyAndRunsItsCloseScript)
{
    activate(journalTutorial(), Step::HintInfo);
    refresh();
    ASSERT_NE(active<TutorialOpenedJournalInfo>(), nullptr);

    game().harness().pushButton(false, SDL_BUTTON_LEFT, besideX, besideY);
    game().step();
    EXPECT_NE(active<TutorialOpenedJournalInfo>(), nullptr) << "a release alone";

    game().harness().pushButton(true, SDL_BUTTON_LEFT, besideX, besideY);
    game().step();
    EXPECT_NE(active<TutorialOpenedJournalInfo>(), nullptr) << "a press alone";
    game().harness().pushButton(false, SDL_BUTTON_LEFT, besideX, besideY);
    game().step(2);
    EXPECT_TRUE(closed());
    EXPECT_FALSE(journalTutorial().getActive());
    EXPECT_EQ(closeScriptRuns(), 1u);
}

// ---- a layout without its widgets ----

struct MissingCase
{
    const char* name;
    const char* layout;
    Step step;
    // The full list of lock events for the case, opening and closing together.
    Lines locks;
};

TEST_F(TutorialTest, ALayoutLackingItsWidgetsDropsTheStepAndClosesThePopup)
{
    const MissingCase cases[] = {
        {"object pop-up", "dialogs/tutorial_object/layout.gui", Step::Object, {}},
        {"information pop-up",
         "dialogs/tutorial_info/layout.gui",
         Step::HintInfo,
         {"HudEvents::LockInput 0", "HudEvents::LockInput -"}},
    };
    for (const MissingCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        recorded().clear();
        game().harness().log().clear();
        // Renaming the id makes the prompt impossible to find when the pop-up loads its layout,
        // while the file itself stays well formed.
        data().replace(c.layout, "id=\"prompt\"", "id=\"no_prompt\"");
        activate(tutorial(), c.step);
        refresh();
        game().step();
        // Put back before the checks, because a failed assertion leaves the test at once and would
        // hand the broken layout to later tests.
        data().replace(c.layout, "id=\"no_prompt\"", "id=\"prompt\"");

        EXPECT_TRUE(closed());
        EXPECT_FALSE(tutorial().getActive()) << "the step is dropped";
        EXPECT_EQ(closeScriptRuns(), 0u);
        // The hint step would normally lock with 4. Here the step is dropped before the lock is
        // taken, so there are no exempt buttons to read and the event carries 0, followed by the
        // release.
        EXPECT_EQ(locks(), c.locks) << "the lock takes no exempt buttons without a step";
        const Lines logged = game().harness().log().messagesAtLevel(3);
        ASSERT_EQ(logged.size(), 1u) << game().errors();
        EXPECT_NE(logged[0].find("Gui components missing"), std::string::npos) << logged[0];
    }
}

// ---- drawn ----

constexpr std::uint32_t arrowColour = 0xffd040;
constexpr std::uint32_t panelColour = 0x18305a;

// Compares the three low bytes one by one and allows each to differ by up to 8. Against 0xff a
// byte of 0xf7 passes and 0xf6 doesn't. Comparing the whole numbers instead would let a small
// change in the top byte outweigh everything else.
bool near(std::uint32_t actual, std::uint32_t expected)
{
    for (const int shift : {0, 8, 16})
        if (std::abs(int((actual >> shift) & 0xff) - int((expected >> shift) & 0xff)) > 8)
            return false;
    return true;
}

TEST_F(TutorialTest, AnObjectStepDrawsItsFrameAndItsArrowPointingAtTheTarget)
{
    // From an anchor straight above: the arrow, turned from its picture's
    // slant, points down at (400, 500) and the frame lies 200 pixels above.
    tutorial().activateObject(400, 500, CrcString(gateText), Vector2(400.0f, 150.0f));
    refresh();
    ASSERT_NE(active<TutorialOpenedObject>(), nullptr);
    const int frameX = popup()->getFrame()->getX();
    const int frameY = popup()->getFrame()->getY();
    // The anchor has the same x as the target, so the direction has no sideways part and the
    // frame's x must be exactly the target's.
    ASSERT_EQ(frameX, 400);
    const GameHarness::Frame shown = game().harness().captureFrame(Harness::frame);

    // The head just above the tip, the shaft straight up, nothing where the
    // unturned picture's shaft would be, nor past the tip.
    EXPECT_PRED2(near, shown.pixel(400, 500 - 10) & 0xffffff, arrowColour);
    EXPECT_PRED2(near, shown.pixel(400, 500 - 60) & 0xffffff, arrowColour);
    EXPECT_FALSE(near(shown.pixel(400 + 40, 500 - 40) & 0xffffff, arrowColour));
    EXPECT_FALSE(near(shown.pixel(400, 500 + 10) & 0xffffff, arrowColour)) << "nothing past the tip";
    // The panel beside the text.
    EXPECT_PRED2(near, shown.pixel(frameX - 150, frameY + 45) & 0xffffff, panelColour);

    // The same two points are read again after the close, which shows that the colours came from
    // the pop-up and not from the yard behind it.
    game().process(GameplayEvents::ForceCloseTutorial());
    const GameHarness::Frame gone = game().harness().captureFrame(Harness::frame);
    EXPECT_FALSE(near(gone.pixel(400, 500 - 60) & 0xffffff, arrowColour));
    EXPECT_FALSE(near(gone.pixel(frameX - 150, frameY + 45) & 0xffffff, panelColour));
}

// ---- what lies beneath a pop-up ----

struct BeneathCase
{
    const char* name;
    // Gets the point where the gate answers, which is known only after the search in the test.
    std::function<void(int gateX, int gateY)> activate;
    // True when the pop-up must hide the gate's tooltip. An information step does so wherever its
    // frame is, an object step only where its frame covers the point.
    bool overPopup;
};

TEST_F(TutorialTest, NothingBeneathAPopupShowsItsTooltip)
{
    // What the root hears when it asks for the tooltip at a point.
    const auto tooltipAt = [](int x, int y) {
        // The event carries pointers to these two, and they are read as soon as process returns,
        // so the answer must be filled in during the call.
        std::optional<CrcString> tooltip;
        std::string owner;
        game().process(FsmEvents::UpdateCursorTooltip(x, y, &tooltip, &owner));
        // The first half joins text and owner for comparison, and the second is the bare owner for
        // the search. With no answer the first half reads "(none) of " with nothing after it.
        return std::make_pair((tooltip ? tooltip->text : std::string("(none)")) + " of " + owner, owner);
    };
    // The first point of a grid whose gate answers.
    int gateX = -1;
    int gateY = -1;
    // Searches in steps of 8 pixels while no pop-up is open. Both loops test gateX, so setting it
    // ends the inner and the outer one, and a value still at -1 means that no point answered.
    for (int y = 4; y < 768 && gateX < 0; y += 8)
        for (int x = 4; x < 1024 && gateX < 0; x += 8)
            if (tooltipAt(x, y).second == gatePath)
            {
                gateX = x;
                gateY = y;
            }
    ASSERT_GE(gateX, 0) << "no point names the gate";
    const std::string gateTooltip = tooltipAt(gateX, gateY).first;
    const BeneathCase cases[] = {
        {"an information step away from the gate",
         [](int, int) {
             // The anchor equals the target, so the direction is zero and the frame sits right on
             // (900, 100), away from the gate.
             tutorial().activate(900, 100, CrcString(gateText), closeScript, Vector2(900.0f, 100.0f), false);
         },
         true},
        {"an object step whose frame lies on the gate",
         [](int x, int y) { tutorial().activateObject(x, y, CrcString(gateText), Vector2(float(x), float(y))); }, true},
        {"an object step away from the gate",
         [](int, int) { tutorial().activateObject(900, 100, CrcString(gateText), Vector2(900.0f, 100.0f)); }, false},
    };
    for (const BeneathCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.activate(gateX, gateY);
        refresh();
        ASSERT_NE(popup(), nullptr);
        EXPECT_EQ(tooltipAt(gateX, gateY).first, c.overPopup ? "(none) of " : gateTooltip);
        game().process(GameplayEvents::ForceCloseTutorial());
        game().step();
        ASSERT_TRUE(closed());
    }
}

TEST_F(TutorialTest, OneClickOnTheOkButtonClosesTheStepWhileVeltoSpeaks)
{
    // Taken by reference, so the push and the later clear act on the model's own list.
    auto& messages = static_cast<Gamecore::SpecModel&>(model()).getVeltoMessages();
    Gamecore::VeltoMessage message;
    message.emotion = "/hud/common/anims/veltophone/emotions/cheerful";
    message.textId = CrcString("velto/welcome");
    messages.push_back(message);
    // Waits until the speech is open and fully shown, so that the click below really comes while
    // Velto is speaking.
    ASSERT_TRUE(game().stepUntil([] {
        const auto* speech = active<FsmStates::HudStates::VeltoSpeech>();
        return active<FsmStates::HudStates::VeltoSpeechOpen>() && speech && speech->isFullyShown();
    }));
    tutorial().activate(300, 200, CrcString(gateText), closeScript, std::nullopt, false);
    refresh();
    ASSERT_NE(active<TutorialOpenedInfo>(), nullptr);
    game().harness().log().clear();

    Gui::Widget* ok = popup()->getGui().getRootWidget().findWidget(CrcString("button_ok"), false);
    ASSERT_NE(ok, nullptr);
    Harness::click(game().harness(), *ok);
    game().step();
    EXPECT_TRUE(closed());
    EXPECT_EQ(closeScriptRuns(), 1u);
    // The click must go to the dialog alone: if it had also dismissed the speech, the message
    // would no longer be in the list.
    EXPECT_EQ(messages.size(), 1u) << "Velto goes on speaking";

    // Hides the speech and the emotion and empties the list, since the game is shared and TearDown
    // doesn't touch Velto.
    game().process(HudEvents::HideVeltoSpeech(true));
    game().process(HudEvents::HideVeltoEmotion(true));
    messages.clear();
    game().step(2);
}
}
