// The product's root in the running sample game, sound on OpenAL's null
// device: the interface sound each notification plays, read back by name
// from the root's own sound player, the sounds of a HUD click and of a
// dialog, and the root's answers about cursors and memory.
#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/fsm/tests/dialog_steps.h"
#include "game/src/fsm/tests/root_test_data.h"
#include "game/src/spec/hud/hud.h"
#include "game/src/spec/root.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/sound/sound.h"
#include "engine/internals/sound/sound_man.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
using Harness::frame;
namespace Notifications = FsmEvents::Callbacks;
using Dialog = Notifications::PopupDialogOpened;

// The cast is to a reference, so a root of another type throws std::bad_cast and fails the test
// instead of giving a null pointer.
FsmStates::Root& productRoot(const GameHarness& game)
{
    return dynamic_cast<FsmStates::Root&>(game.root());
}

// The effects the root starts while up to that many frames run, by name; the
// frames stop once `until` started. Each frame is read before the next one's
// update can end a short effect.
std::vector<std::string> playedOver(GameHarness& game, int frames, const std::string& until = {})
{
    // Effects already held are not to be reported. The method relies on the ids being listed in
    // ascending order, newest last: with {3, 5} held, a later list {5, 6} yields the name of 6
    // alone. With nothing held the mark is -1, so id 0 counts as new.
    const std::vector<int> held = game.root().getSfxIds();
    int newest = held.empty() ? -1 : held.back();
    std::vector<std::string> names;
    // The search comes before each step, so the frame in which `until` starts is the last one run,
    // and other effects started in that frame are still returned.
    for (int i = 0; i < frames && std::find(names.begin(), names.end(), until) == names.end(); ++i)
    {
        game.step(frame);
        for (const int id : game.root().getSfxIds())
        {
            if (id <= newest)
                continue;
            // Moving the mark on reports an effect once, however many frames it keeps playing.
            newest = id;
            // An id without a name still leaves an entry, so the comparison in the test fails
            // visibly instead of missing a sound.
            names.push_back(game.root().getSfxName(id).value_or("(ended at once)"));
        }
    }
    return names;
}

// Wraps an event of any type in one function type, so that events of different classes fit in the
// same column of a table. The event is captured by value because the temporary it came from is
// gone by the time the case runs.
template <class E>
std::function<void(GameHarness&)> posting(E event)
{
    return [event](GameHarness& game) { Harness::post(game, event); };
}

// One game, brought to the main menu, serves all tests of the suite. What a test changes is seen
// by the next, so a test that opens a dialog has to close it again.
class ProductRootTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        game_ = std::make_unique<GameHarness>();
        ASSERT_TRUE(Harness::reachMainMenu(*game_));
    }
    // Destroys the game when the suite ends and not at program exit; the suites below build
    // harnesses of their own.
    static void TearDownTestSuite() { game_.reset(); }

    static GameHarness& game() { return *game_; }

private:
    static inline std::unique_ptr<GameHarness> game_;
};

// Each case posts one notification to the running game, lets three frames pass and compares the
// whole list of started effects, so a doubled or an additional sound fails as well as a missing
// one.
TEST_F(ProductRootTest, EachNotificationPlaysItsInterfaceSoundOnceAndOthersPlayNone)
{
    struct Case
    {
        // Shown through SCOPED_TRACE, since all cases share the same assertion lines.
        const char* name;
        std::function<void(GameHarness&)> post;
        // None for a notification the root leaves alone.
        std::optional<std::string> sound;
    };
    // The dialog rows pin an exact match: "message_with_picture" gives sfx_grats for either dialog
    // type, while a capital M or a trailing 2 falls back to sfx_popup. The found-item rows pin a
    // looser one: "attic_ho_cleaning_the_drawing_2" contains the drawing's name and gives
    // sfx_eraser, while "ho_cleaning" is too short and gives the common sound.
    const Case cases[] = {
        {"button click", posting(Notifications::GuiButtonClick()), "sound/sfx/ui/sfx_btn_click"},
        {"button entered", posting(Notifications::GuiButtonMouseEnter()), "sound/sfx/ui/sfx_mouse_over"},
        {"idle click", posting(Notifications::MouseIdleClick()), "sound/sfx/ui/sfx_click_idle"},
        {"dialog", posting(Dialog(Dialog::SystemDialog, "message")), "sound/sfx/ui/sfx_popup"},
        {"picture message", posting(Dialog(Dialog::IngameDialog, "message_with_picture")), "sound/sfx/ui/sfx_grats"},
        {"picture message as a system dialog", posting(Dialog(Dialog::SystemDialog, "message_with_picture")),
         "sound/sfx/ui/sfx_grats"},
        {"a name only like the picture message's", posting(Dialog(Dialog::IngameDialog, "Message_with_picture")),
         "sound/sfx/ui/sfx_popup"},
        {"a name holding the picture message's", posting(Dialog(Dialog::IngameDialog, "message_with_picture2")),
         "sound/sfx/ui/sfx_popup"},
        {"inventory scroll", posting(Notifications::InventoryScroll(-1)), "sound/sfx/ui/sfx_inventory_scroll"},
        {"item picked", posting(Notifications::InventoryItemPick()), "sound/sfx/ui/sfx_item_pick_up"},
        {"inset opening", posting(Notifications::InsetOpening()), "sound/sfx/ui/sfx_zoom_in"},
        {"inset closing", posting(Notifications::InsetClosing()), "sound/sfx/ui/sfx_zoom_out"},
        {"tooltip", posting(Notifications::TooltipShown()), "sound/sfx/ui/sfx_tooltip"},
        {"reactive text", posting(Notifications::ReactiveTextShown()), "sound/sfx/ui/sfx_reactive"},
        {"journal opening", posting(Notifications::JournalOpening()), "sound/sfx/ui/sfx_journal_open"},
        {"journal closing", posting(Notifications::JournalClosing()), "sound/sfx/ui/sfx_journal_close"},
        {"item found in the drawing", posting(Notifications::HobItemFound("ho_cleaning_the_drawing")),
         "sound/sfx/ui/sfx_eraser"},
        {"item found in a section named after the drawing",
         posting(Notifications::HobItemFound("attic_ho_cleaning_the_drawing_2")), "sound/sfx/ui/sfx_eraser"},
        {"item found elsewhere", posting(Notifications::HobItemFound("ho_cleaning")),
         "sound/sfx/ui/sfx_hob_item_found"},
        {"item found in no section", posting(Notifications::HobItemFound()), "sound/sfx/ui/sfx_hob_item_found"},
        {"round penalty", posting(Notifications::HobPenaltyStart()), "sound/sfx/ui/sfx_hob_penalty"},
        {"inventory enabled", posting(Notifications::HudInventoryEnabled()), "sound/sfx/ui/sfx_inventory_highlight"},
        {"journal enabled", posting(Notifications::HudJournalEnabled()), "sound/sfx/ui/sfx_journal_highlight"},
        {"hints enabled", posting(Notifications::HudHintsEnabled()), "sound/sfx/ui/sfx_hint_bottle_highlight"},
        {"hint used", posting(Notifications::IngameHintUsed()), "sound/sfx/ui/sfx_hint_activation"},
        {"hint refused", posting(Notifications::IngameHintUseFailed()), "sound/sfx/ui/sfx_hint_fail"},
        {"pause menu opening", posting(Notifications::PauseMenuOpening()), "sound/sfx/ui/sfx_menu_open"},
        {"pause menu closing", posting(Notifications::PauseMenuClosing()), "sound/sfx/ui/sfx_menu_close"},
        {"main menu closing", posting(Notifications::MainMenuClosing()), "sound/sfx/ui/sfx_show_must_go_on"},
        {"item refused", posting(Notifications::InventoryItemUseFailed()), "sound/sfx/ui/sfx_item_use_fail"},
        {"button left", posting(Notifications::GuiButtonMouseLeave()), std::nullopt},
        {"slider click", posting(Notifications::GuiSliderClick()), std::nullopt},
        {"journal opened", posting(Notifications::JournalOpened()), std::nullopt},
        // Every transit hint is a hint used too, which sounds it.
        {"transit hint", posting(Notifications::IngameTransitHintUsed()), std::nullopt},
        // The game state sounds it, on the root's player.
        {"item added", posting(Notifications::InventoryItemAdded("key", false)), "sound/sfx/ui/sfx_item_found"},
    };
    // The manager is shared with the running game, so a setting changed here also affects the
    // frames of later cases.
    SoundMan& sounds = *SoundMan::instance();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.post(game());
        const std::vector<std::string> played = playedOver(game(), 3);
        // A case without a sound expects an empty list, not just the absence of a certain name.
        EXPECT_EQ(played, c.sound ? std::vector<std::string>{*c.sound} : std::vector<std::string>{});
        if (!c.sound)
            continue;
        // The sample data has the sound: it is not the manager's silent stand-in.
        sounds.setAsyncLoading(false);
        // Loaded with asynchronous loading switched off for this call, so that the comparison
        // below sees the outcome of the load and not a sound still waiting for its data. The
        // switch goes back on before the next case runs its frames.
        const boost::intrusive_ptr<Sound> sound = sounds.loadResource(*c.sound);
        sounds.setAsyncLoading(true);
        // Compared by address: a sound that fell back to the default shares the manager's default
        // core.
        EXPECT_NE(&sound->getResourceCore(), sounds.getDefaultResourceCore());
    }
    EXPECT_EQ(Harness::errors(game()), "");
}

TEST_F(ProductRootTest, AnOpeningDialogPlaysThePopUpSound)
{
    // Here a real dialog is requested, whereas the table above posts just the notification; this
    // covers the way from the request to the sound.
    Harness::post(game(), FsmEvents::ShowSystemDialog("message", "Heard?"));
    // Opening may take several frames, so up to ten are allowed; the wait ends with the frame that
    // starts the sound.
    const std::vector<std::string> played = playedOver(game(), 10, "sound/sfx/ui/sfx_popup");
    EXPECT_EQ(played, std::vector<std::string>{"sound/sfx/ui/sfx_popup"});
    EXPECT_EQ(DialogSteps::shownSystemDialog(game()), "message: Heard?");
    // Closes the dialog so that the shared game is back at the bare main menu for the tests that
    // follow.
    DialogSteps::answerSystemDialog(game(), "button_ok");
    EXPECT_EQ(DialogSteps::shownSystemDialog(game()), "");
}

TEST_F(ProductRootTest, OnlyTheTwoIdleCursorsAreIdleAndTheProductAsksForItsMemory)
{
    // Near misses stand beside the two real names: "Idle_journal" differs in case and
    // "idle_journal_2" merely begins like an idle cursor, and neither may match.
    const struct
    {
        const char* cursor;
        bool idle;
    } cases[] = {{"idle", true},          {"idle_journal", true},    {"active", false},
                 {"Idle_journal", false}, {"idle_journal_2", false}, {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(productRoot(game()).isIdleCursor(CrcString(c.cursor)), c.idle) << c.cursor;
    const SystemRequirements required = productRoot(game()).getSystemRequirements();
    EXPECT_EQ(required.requiredRam, 750);
    EXPECT_EQ(required.requiredTextureMemory, 600);
}

TEST_F(ProductRootTest, TheShownCursorsPlacementsComeFromTheSampleCursorFile)
{
    // The placements below are those of the cursor on show, so the test first makes sure that it
    // is "idle"; under another cursor the numbers would say nothing.
    ASSERT_EQ(game().root().getCurrentCursor(), CrcString("idle"));
    const FsmStates::Root& root = productRoot(game());
    // The two tooltips have different offsets, (24, 28) and (16, -8), so answering one from the
    // other's settings would be noticed.
    EXPECT_EQ(root.getCursorTooltipSettings(), (CursorTooltipPlacement{24.0f, 28.0f, 0, 0}));
    EXPECT_EQ(root.getReactiveTooltipSettings(), (CursorTooltipPlacement{16.0f, -8.0f, 0, 2}));
}

// The invalid-configuration message opens in the first frames, before any
// preloading could have finished: its sound is the root's own, loaded already.
TEST(ProductRootStartTest, TheFirstFramesDialogPlaysItsSoundLoaded)
{
    // The replacement keeps the edition element and puts an unclosed tag after it, so the file is
    // no longer well-formed XML and the message about the configuration comes up.
    const RootTestData data({{"<edition type=\"original\"/>", "<edition type=\"original\"/><broken>"}});
    GameHarness game(GameHarness::Options{data.path()});
    // The test runs no frame itself: the dialog has to be on show as soon as the harness is built.
    ASSERT_NE(DialogSteps::shownSystemDialog(game), "");
    std::vector<std::string> held;
    // playedOver() would not do here, as it leaves out effects held before it is called, and this
    // sound has started by then. The held effects are read directly.
    for (const int id : game.root().getSfxIds())
        held.push_back(game.root().getSfxName(id).value_or("(ended at once)"));
    EXPECT_EQ(held, std::vector<std::string>{"sound/sfx/ui/sfx_popup"});
    // Names config.xml, the file this test breaks on purpose.
    EXPECT_EQ(Harness::errors(game, "config.xml"), "");
}

TEST(ProductRootHudTest, TheHudsButtonsSoundAsTheMouseEntersAndClicksThem)
{
    GameHarness game;
    // The macro also catches fatal failures inside the helper, which would otherwise return here
    // and let the test continue without a game.
    ASSERT_NO_FATAL_FAILURE(LocationPlay::enterNewGame(game));
    FsmStates::Hud* hud = Harness::active<FsmStates::Hud>(game);
    ASSERT_NE(hud, nullptr);
    const Gui::Widget* pause = hud->getGui().getRootWidget().findWidget(CrcString("pause_button"), false);
    ASSERT_NE(pause, nullptr);
    const auto [x, y] = Harness::middleOf(*pause);
    // The pointer is moved first and the click comes later, so that entering the button and
    // clicking it can be heard apart.
    game.pushMouseMove(x, y);
    EXPECT_EQ(playedOver(game, 3, "sound/sfx/ui/sfx_mouse_over"),
              std::vector<std::string>{"sound/sfx/ui/sfx_mouse_over"});
    // Press and release are both queued before the next frame runs, at the same point the pointer
    // was moved to.
    game.pushButton(true, SDL_BUTTON_LEFT, x, y);
    game.pushButton(false, SDL_BUTTON_LEFT, x, y);
    const std::vector<std::string> played = playedOver(game, 3, "sound/sfx/ui/sfx_btn_click");
    // Searched for and not compared as a whole list: a click on the pause button can set off
    // further effects, such as that of the opening menu.
    EXPECT_NE(std::find(played.begin(), played.end(), "sound/sfx/ui/sfx_btn_click"), played.end())
        << testing::PrintToString(played);
    EXPECT_EQ(Harness::errors(game), "");
}
}
