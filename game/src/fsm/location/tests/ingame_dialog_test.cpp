// The in-game dialogs over the sample yard: message boxes queued in the model
// as the scripts queue them, shown one after another with the HUD locked,
// answered with real clicks, their scripts run after closing, and layouts
// missing their widgets.
#include "game/src/fsm/location/tests/location_state_test_support.h"

#include "game/src/fsm/game_events.h"
#include "game/src/fsm/gameplay.h"
#include "game/src/fsm/gameplay_events.h"
#include "game/src/fsm/location/ingame_dialog_closed.h"
#include "game/src/fsm/location/ingame_dialog_open.h"
#include "game/src/fsm/message_box_picture_centre.h"
#include "game/src/fsm/tests/dialog_steps.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/image.h"
#include "game/src/gamecore/message_box_data.h"
#include "game/src/gamecore/model.h"
#include "game/src/localization/string_base.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace LocationTesting;
using FsmStates::IngameDialogClosed;
using FsmStates::IngameDialogOpen;

// A box as the script functions build it.
struct Box
{
    // The kind doubles as the name of the layout's folder: a box of kind "bare" takes its widgets
    // from /dialogs/bare/layout.gui. The tests fill this struct with designated initialisers,
    // which C++ accepts only in the order of declaration, so moving a field breaks them.
    std::string kind = "message";
    // Either a string id, replaced by its text from the string base, or plain words shown as they
    // are.
    std::string text = "text";
    // Written as a file, a hash sign and a function name. The function runs once the dialog has
    // closed, whichever button closed it.
    std::optional<std::string> script{};
    std::optional<std::string> picture{};
    std::optional<Vector2> size{};
    std::optional<Vector2> pivot{};
    // With this set, a Yes posts GameEvents::SkipMinigame; a No, or a Yes to a box without the
    // flag, posts nothing of the kind.
    bool answeredByHandler = false;
    // Chooses when the model drops the box: as its dialog opens, or by default when it closes.
    // Until then it counts in getMessageCount.
    bool removeOnOpen = false;
};

// Queues the box in the model and asks for the dialog, as a script does.
void queue(LocationGame& game, const Box& box)
{
    // The box goes into the model before the event is posted, so it is there whenever the event
    // gets handled. Posting doesn't open the dialog at once: callers step the game before they
    // look for it.
    game.model().pushMessage(Gamecore::MessageBoxData(box.kind, box.text, box.script, box.picture, box.size, box.pivot,
                                                      box.answeredByHandler, box.removeOnOpen));
    game.post(GameEvents::ShowIngameDialog());
}

// Null while no dialog shows. The tests ask again after each step or click instead of keeping the
// pointer, since the state may have been left by then.
const IngameDialogOpen* openDialog(LocationGame& game)
{
    return Harness::active<IngameDialogOpen>(game.harness());
}

// Gives "kind: text", for example "message: first", and an empty string when no dialog is open, so
// one comparison checks both the presence and the content.
std::string shown(LocationGame& game)
{
    const IngameDialogOpen* open = openDialog(game);
    return open ? DialogSteps::describe(open->getDialog()) : std::string();
}

// The click is carried through before this returns: a caller may look for the next box without a
// step of its own. The ASSERT leaves only this helper, so after a failure the calling test runs
// on.
void answer(LocationGame& game, const char* button)
{
    const IngameDialogOpen* open = openDialog(game);
    ASSERT_NE(open, nullptr) << "no in-game dialog shows";
    DialogSteps::clickButton(game.harness(), open->getDialog(), button);
}

// The filter for recordedOf. Events with other names drop out, so a test can compare the exact
// order of these three without listing whatever else the game sends.
const std::set<std::string> lockEvents{"HudEvents::LockInput", "FsmEvents::CursorItemVisible",
                                       "FsmEvents::Callbacks::PopupDialogOpened"};

// Opened, then closed: the lock and the hidden item at the cursor come and go with the dialog.
std::vector<std::string> shownAndClosed(const std::string& kind)
{
    // "LockInput 0" takes the lock and "LockInput -" gives it back. The order counts: the input is
    // locked and the item hidden before the popup is announced, and on closing the lock goes
    // first, then the item returns.
    return {"HudEvents::LockInput 0", "FsmEvents::CursorItemVisible off",
            "FsmEvents::Callbacks::PopupDialogOpened 0 " + kind, "HudEvents::LockInput -",
            "FsmEvents::CursorItemVisible on"};
}

bool isDialogOpen(LocationGame& game)
{
    bool open = false;
    // The event carries the address of a local, so it has to be handled inside this call and can't
    // be posted for later. If no state answers, the flag keeps its initial false, which reads as
    // no dialog.
    game.process(GameEvents::IsIngameDialogOpen(&open));
    return open;
}

bool isSectionExitRefused(LocationGame& game)
{
    // The query says whether leaving is allowed, hence the negation. Gameplay has to be active
    // here, because the pointer is used unchecked.
    return !Harness::active<FsmStates::Gameplay>(game.harness())->queryExitCurrentSection();
}
}

TEST(IngameDialog, QueuedBoxesShowOneAfterAnotherWithTheHudLockedWhileEachShows)
{
    // Both passes expect the same dialogs, answers and events; only the moment at which the
    // message count drops differs.
    for (const bool removeOnOpen : {false, true})
    {
        SCOPED_TRACE(removeOnOpen ? "removed on opening" : "removed on closing");
        LocationGame game;
        ASSERT_TRUE(game.settleIn("yard"));
        Gamecore::Model& model = game.model();
        // Cleared after settling in, so that the list compared at the end starts with the first
        // dialog's own events.
        recorded().clear();
        // Both boxes are queued before the single step, so the second request arrives without
        // replacing the first box: the step ends with "first" on screen.
        queue(game, {.text = "first", .removeOnOpen = removeOnOpen});
        queue(game, {.kind = "confirmation", .text = "second", .removeOnOpen = removeOnOpen});
        game.step();
        EXPECT_EQ(shown(game), "message: first");
        // With removal on closing, the box on screen still counts beside the waiting one, giving
        // 2; with removal on opening, only the waiting one is left.
        EXPECT_EQ(model.getMessageCount(), removeOnOpen ? 1u : 2u);
        EXPECT_TRUE(isDialogOpen(game));
        EXPECT_TRUE(isSectionExitRefused(game)) << "the section may not be left under a dialog";

        answer(game, "button_ok");
        EXPECT_EQ(shown(game), "confirmation: second") << "the next box follows at once";
        // The two counted are those queue() posted. A third would mean that closing a box asks for
        // the next one by event.
        EXPECT_EQ(countRecorded("GameEvents::ShowIngameDialog"), 2u) << "without a request of its own";
        // The second box is now on screen: already gone from the model if removed on opening,
        // otherwise the one still counted.
        EXPECT_EQ(model.getMessageCount(), removeOnOpen ? 0u : 1u);
        EXPECT_EQ(model.getLastDialogAnswer(), std::optional<std::int32_t>(DR_Ok));

        answer(game, "button_yes");
        EXPECT_EQ(shown(game), "");
        EXPECT_NE(Harness::active<IngameDialogClosed>(game.harness()), nullptr);
        EXPECT_EQ(model.getMessageCount(), 0u);
        EXPECT_EQ(model.getLastDialogAnswer(), std::optional<std::int32_t>(DR_Yes));
        EXPECT_FALSE(isDialogOpen(game));
        EXPECT_FALSE(isSectionExitRefused(game));

        // Ten lines in all, five for each box. The lock is therefore given back between the boxes
        // and taken anew, not held across both.
        std::vector<std::string> expected = shownAndClosed("message");
        for (const std::string& line : shownAndClosed("confirmation"))
            expected.push_back(line);
        EXPECT_EQ(recordedOf(lockEvents), expected);
        EXPECT_EQ(countRecorded("GameEvents::SkipMinigame"), 0u);
        EXPECT_EQ(game.errors(), "");
    }
}

TEST(IngameDialog, AStringIdShowsItsTextAndAnyOtherTextShowsAsItStands)
{
    LocationGame game;
    ASSERT_TRUE(game.settleIn("yard"));
    // The expected text comes from the string base itself. The check of its beginning makes sure
    // the id was really found, since otherwise the test could compare one fallback text with
    // another.
    const std::string cellarNote = StringBase::instance()->getString(CrcString("notes/cellar"));
    ASSERT_TRUE(cellarNote.starts_with("Velto's note on the cellar door")) << cellarNote;
    struct Case
    {
        Box box;
        std::string shown;
    };
    const Case cases[] = {
        {{.kind = "confirmation", .text = "notes/cellar"}, "confirmation: " + cellarNote},
        {{.text = "Skip this puzzle?"}, "message: Skip this puzzle?"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.box.text);
        queue(game, c.box);
        game.step();
        EXPECT_EQ(shown(game), c.shown);
        // The button depends on the layout: a confirmation is closed here by its Yes, a message by
        // its OK.
        answer(game, c.box.kind == "confirmation" ? "button_yes" : "button_ok");
        game.step();
    }
    EXPECT_EQ(game.errors(), "");
}

TEST(IngameDialog, ClosingRunsTheBoxScriptAndTheSkipQuestionPostsTheSkipOnlyWhenConfirmed)
{
    const DataCopy data;
    // The script raises an error on purpose: the log then shows whether and when it ran. It is
    // written into the copy before the game starts on that folder.
    data.write("scenes/yard/dialog_closed.lua", "function onClosed()\n  error(\"the box's script ran\")\nend\n");
    LocationGame game({.dataFolder = data.folder()});
    ASSERT_TRUE(game.settleIn("yard"));
    struct Case
    {
        const char* name;
        Box box;
        // Clicked; none leaves the location instead.
        const char* button;
        std::optional<std::int32_t> answer;
        // How many SkipMinigame events the answer must post.
        std::size_t skips;
    };
    const std::string script = "/scenes/yard/dialog_closed.lua#onClosed";
    // The skip needs the handler flag and a Yes together. The second and third cases differ only
    // in the button, the second and fourth only in the flag.
    const Case cases[] = {
        {"a message", {.script = script}, "button_ok", DR_Ok, 0},
        {"skip confirmed",
         {.kind = "confirmation", .script = script, .answeredByHandler = true},
         "button_yes",
         DR_Yes,
         1},
        {"skip refused", {.kind = "confirmation", .script = script, .answeredByHandler = true}, "button_no", DR_No, 0},
        {"a question", {.kind = "confirmation", .script = script}, "button_yes", DR_Yes, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        recorded().clear();
        // One game serves each case, so the script's error from the previous pass has to go, or
        // the check before closing would find it.
        game.harness().log().clear();
        queue(game, c.box);
        game.step();
        ASSERT_NE(openDialog(game), nullptr);
        EXPECT_FALSE(game.harness().log().contains("the box's script ran")) << "not before the dialog closes";

        answer(game, c.button);
        game.step();
        EXPECT_EQ(shown(game), "");
        EXPECT_EQ(game.model().getLastDialogAnswer(), c.answer);
        EXPECT_EQ(countRecorded("GameEvents::SkipMinigame"), c.skips);
        // Exactly one error means that the script ran once and that nothing else failed on the
        // way.
        EXPECT_EQ(game.harness().log().messagesAtLevel(3).size(), 1u) << game.errors();
        EXPECT_TRUE(game.harness().log().contains("the box's script ran")) << game.errors();
    }
}

TEST(IngameDialog, LeavingTheLocationUnderAnOpenBoxAnswersNothingAndTheBoxShowsAgain)
{
    LocationGame game;
    ASSERT_TRUE(game.settleIn("yard"));
    // The handler flag is set so that leaving, if it were taken for a Yes, would show up as a
    // posted skip.
    queue(game, {.kind = "confirmation", .answeredByHandler = true});
    game.step();
    ASSERT_NE(openDialog(game), nullptr);
    // Cleared while the box is open: its first lock is already past, so the release caused by
    // leaving comes first in the record.
    recorded().clear();

    game.post(FsmStates::LocationBase::EventReset());
    game.step();
    // Makes sure the reset really went through. Without it the later checks could pass simply
    // because the location was never left.
    ASSERT_EQ(countRecorded("FsmStates::LocationBase::EventReset"), 1u);
    ASSERT_TRUE(game.settleIn("yard"));
    EXPECT_EQ(countRecorded("GameEvents::SkipMinigame"), 0u) << "no button was clicked";
    // Still empty, so leaving stores neither a Yes nor a No.
    EXPECT_EQ(game.model().getLastDialogAnswer(), std::nullopt);
    // Nothing is queued a second time. The box has the default removal on closing by an answer, so
    // it is still in the model when the location comes back.
    EXPECT_EQ(shown(game), "confirmation: text") << "the box stayed queued";
    EXPECT_EQ(recordedOf({"HudEvents::LockInput"}),
              (std::vector<std::string>{"HudEvents::LockInput -", "HudEvents::LockInput 0"}))
        << "the lock is given back and taken again";
}

TEST(IngameDialog, APictureIsSizedAndItsCentreIsPublishedForTheItemsTheBoxHandsOver)
{
    LocationGame game;
    ASSERT_TRUE(game.settleIn("yard"));
    // Negative in each coordinate, so it can't be mistaken for a centre computed from the layout.
    // The point is reached through static calls and doesn't belong to this game object.
    const Vector3 before(-1.0f, -2.0f, -3.0f);
    FsmStates::MessageBoxPictureCentre::set(before);

    // The fractions tell cutting off from rounding: 64.7 must become 64 and 10.9 must become 10,
    // where rounding would give 65 and 11.
    queue(game, {.kind = "message_with_picture",
                 .picture = "/inventory/hook.png",
                 .size = Vector2(64.7f, 48.2f),
                 .pivot = Vector2(10.9f, 6.0f)});
    game.step();
    ASSERT_NE(openDialog(game), nullptr);
    // The cast gives null both for a missing widget and for one that is not an image, so the next
    // assertion covers both.
    const auto* picture = dynamic_cast<const Gui::Image*>(
        openDialog(game)->getDialog().getGuiManager().getRootWidget().findWidget(CrcString("picture"), false));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getWidthField(), 64);
    EXPECT_EQ(picture->getHeightField(), 48);
    // A size given by the box switches off both automatic sizes.
    EXPECT_FALSE(picture->isAutoWidth());
    EXPECT_FALSE(picture->isAutoHeight());
    EXPECT_EQ(picture->getPivotX(), 10);
    EXPECT_EQ(picture->getPivotY(), 6);
    // The layout puts the image at (448, 214).
    const Vector3 centre = FsmStates::MessageBoxPictureCentre::get();
    // Position plus half the size minus the pivot, using the whole numbers: x is 448 + 32 - 10 =
    // 470, and y below is 214 + 24 - 6 = 232.
    EXPECT_EQ(centre.x, 448.0f + 32.0f - 10.0f);
    EXPECT_EQ(centre.y, 214.0f + 24.0f - 6.0f);
    EXPECT_EQ(centre.z, 0.0f);
    answer(game, "button_ok");

    // The mark is put back over the centre just published, so that a write by the next box would
    // be noticed.
    FsmStates::MessageBoxPictureCentre::set(before);
    queue(game, {});
    game.step();
    ASSERT_NE(openDialog(game), nullptr);
    EXPECT_EQ(FsmStates::MessageBoxPictureCentre::get().x, before.x) << "a box without a picture leaves the point";
    EXPECT_EQ(FsmStates::MessageBoxPictureCentre::get().y, before.y);
    answer(game, "button_ok");
    EXPECT_EQ(game.errors(), "");
}

TEST(IngameDialog, ALayoutMissingOrMistypingItsWidgetsLogsAndStaysUpUntilItsButton)
{
    struct Case
    {
        // Serves as the layout's folder, as the box's kind and as the name in the trace.
        const char* name;
        const char* widgets;
        // In the order of logging: the prompt is looked for before the picture.
        std::vector<std::string> errors;
    };
    // "bare" has neither widget, so the search by id fails. "swapped" has both ids on widgets of
    // each other's type, so the search succeeds and the type check fails.
    const Case cases[] = {
        {"bare",
         "",
         {R"(FsmStates::IngameDialogOpen: widget with id="prompt" not found!)",
          R"(FsmStates::IngameDialogOpen: widget with id="picture" not found!)"}},
        {"swapped",
         R"(<image id="prompt"><file src="/menu/field.png"/></image>
            <label id="picture"><text font="/engine/fonts/system">x</text></label>)",
         {R"(FsmStates::IngameDialogOpen: widget with id="prompt" is not a label!)",
          R"(FsmStates::IngameDialogOpen: widget with id="picture" is not an image!)"}},
    };
    const DataCopy data;
    // The kinds are new to the sample data, so their folders are made before the layouts are
    // written into them.
    for (const Case& c : cases)
        std::filesystem::create_directories(data.folder() / "resources/dialogs" / c.name);
    // Both layouts keep a working button_ok, since the dialog has to be closed before the next
    // case can show its own.
    for (const Case& c : cases)
        data.write(std::string("dialogs/") + c.name + "/layout.gui",
                   std::string("<gui>") + c.widgets +
                       R"(<button id="button_ok"><position x="448" y="450"/>
                            <view><normal src="/menu/button_normal.png"/></view></button></gui>)");
    LocationGame game({.dataFolder = data.folder()});
    ASSERT_TRUE(game.settleIn("yard"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        game.harness().log().clear();
        queue(game, {.kind = c.name, .picture = "/inventory/hook.png"});
        // Three steps, yet each error is expected once: the widgets are not searched for again on
        // each frame.
        game.step(3);
        ASSERT_NE(openDialog(game), nullptr) << "the dialog stays up";
        EXPECT_EQ(shown(game), std::string(c.name) + ": (no prompt)");
        EXPECT_EQ(game.harness().log().messagesAtLevel(3), c.errors);

        // The layout file read again: the widgets are looked for again.
        game.harness().log().clear();
        const std::string layout = std::string("/dialogs/") + c.name + "/layout.gui";
        // Reports the change by hand, without touching the file. The path has the leading slash
        // that the log message below repeats.
        openDialog(game)->getDialog().resourceChanged(layout);
        EXPECT_EQ(game.harness().log().messagesAtLevel(4),
                  std::vector<std::string>{"FsmStates::IngameDialogOpen: \"" + layout +
                                           "\" has changed, reiniting prompt and picture"});
        // The new search meets the same widgets, so the same two errors come once more, and the
        // dialog can still be closed by its button.
        EXPECT_EQ(game.harness().log().messagesAtLevel(3), c.errors);
        answer(game, "button_ok");
        EXPECT_EQ(shown(game), "");
    }
}
