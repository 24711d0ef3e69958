// The system dialogs in the running program: requests shown one at a time in
// the order they came, the button handed to the request's handler, input
// kept from the screens below, and layouts missing their widgets.
#include "game/src/fsm/dialog_result_handler.h"
#include "game/src/fsm/location/tests/location_state_test_support.h"
#include "game/src/fsm/loading.h"
#include "game/src/fsm/menu_events.h"
#include "game/src/fsm/player_messages.h"
#include "game/src/fsm/splash.h"
#include "game/src/fsm/system_dialog_open.h"
#include "game/src/fsm/tests/dialog_steps.h"
#include "game/src/helpers/confirmation_dialog_result_handler.h"
#include "game/src/localization/string_base.h"
#include "game/src/spec/menu/menu_main.h"
#include "game/src/spec/spec_fsm_config.h"
#include "game/testing/harness_steps.h"

#include "fini/fsm.h"
#include "fini/reaction.h"
#include "fini/state_impl.h"
#include "fini/state_registration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace
{
using FsmStates::SystemDialogOpen;
using FsmStates::MenuStates::ActiveStates::Main;
using Harness::active;
using Harness::frame;
using LocationTesting::recordedOf;

// What a confirmation posts in the small machine below.
struct Confirmed : Fini::EventTyped<Confirmed>
{
    // The default -1 tells an event made by the handler itself from a stored one, which the cases
    // give the value 7.
    explicit Confirmed(int value = -1) : value(value) {}
    int value;
};
// No state of the small machine reacts to this; it is sent to make the machine work off what was
// posted before it.
struct Flush : Fini::EventTyped<Flush>
{
};

// The top state of a machine of its own that notes the Confirmed events it gets.
class ConfirmationListener : public Fini::StateImpl<Fini::VoidParentState, ConfirmationListener, 0, false>
{
public:
    // The machine makes its own state object, so the values are kept in a static list that the
    // test can reach. It outlives each case and has to be cleared between them.
    static std::vector<int>& received()
    {
        static std::vector<int> values;
        return values;
    }
    static void declare(Fini::StateDesc& desc) { Fini::addReactions<ConfirmationListener, Confirmed>(desc); }
    Fini::Result react(const Confirmed& event)
    {
        received().push_back(event.value);
        return Fini::Result::handled();
    }
};
const Fini::StateRegistration<ConfirmationListener> listenerRegistration;

// Notes the results it is told, with the request's name.
class RecordingHandler : public DialogResultHandler
{
public:
    // The list is held by reference and shared by the handlers of a test, so the results stand in
    // the order they were told; it must outlive the calls.
    RecordingHandler(std::string name, std::vector<std::string>& results) : name_(std::move(name)), results_(results) {}
    // The result is written as its number: button_ok gives "first 0" and button_no gives "second
    // 2" in the test of the request order.
    void handleResult(EDialogResult result) override { results_.push_back(name_ + " " + std::to_string(result)); }

private:
    std::string name_;
    std::vector<std::string>& results_;
};

const std::set<std::string> popupEvents{"FsmEvents::Callbacks::PopupDialogOpened"};
}

TEST(ConfirmationDialogResultHandler, OnlyOkAndYesPostTheEventOrADefaultOne)
{
    // stored is what the handler is given, posted what the machine should receive. A refusal posts
    // nothing, and an approval without a stored event posts a default Confirmed, seen as -1.
    struct Case
    {
        EDialogResult result;
        std::optional<Confirmed> stored;
        std::vector<int> posted;
    };
    const Case cases[] = {
        {DR_Ok, Confirmed(7), {7}},  {DR_Yes, Confirmed(7), {7}}, {DR_No, Confirmed(7), {}},
        {DR_None, Confirmed(7), {}}, {DR_Ok, std::nullopt, {-1}}, {DR_Yes, std::nullopt, {-1}},
        {DR_No, std::nullopt, {}},   {DR_None, std::nullopt, {}},
    };
    Fini::Fsm fsm(&ConfirmationListener::getStateDescriptor());
    fsm.start();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "result " << c.result << (c.stored ? " with an event" : " without one"));
        ConfirmationListener::received().clear();
        Helpers::ConfirmationDialogResultHandler<Confirmed> handler(fsm, c.stored);
        handler.handleResult(c.result);
        // The handler has posted its event but the machine has not yet delivered it. Processing
        // another event brings it to the listener, so received() is complete afterwards.
        fsm.processEvent(Flush());
        EXPECT_EQ(ConfirmationListener::received(), c.posted);
    }
}

TEST(SystemDialog, RequestsShowOneAtATimeInTheirOrderAndTellTheirHandlers)
{
    GameHarness game;
    ASSERT_TRUE(Harness::reachMainMenu(game));
    std::vector<std::string> results;
    const auto handler = [&](const char* name) { return std::make_shared<RecordingHandler>(name, results); };
    // The record is shared, so whatever was noted on the way to the main menu is dropped before
    // the popups are compared.
    LocationTesting::recorded().clear();

    // Two in one frame, a third while the first shows.
    Harness::post(game, FsmEvents::ShowSystemDialog("message", "first", handler("first")));
    Harness::post(game, FsmEvents::ShowSystemDialog("confirmation", "second", handler("second")));
    game.step(frame);
    EXPECT_EQ(DialogSteps::shownSystemDialog(game), "message: first");
    Harness::post(game, FsmEvents::ShowSystemDialog("message", "third", handler("third")));
    // The third request arrives while the second is still waiting, and the frames pass without an
    // answer: neither may replace the first dialog, and no handler may be called.
    game.step(frame, 2);
    EXPECT_EQ(DialogSteps::shownSystemDialog(game), "message: first");
    EXPECT_EQ(results, std::vector<std::string>{});

    // The menu's button lies outside the dialog: the dialog still takes the click.
    Harness::clickMenuButton(game, "button_start_game");
    game.step(frame, 2);
    EXPECT_EQ(active<FsmStates::Loading>(game), nullptr) << "the menu below heard the click";
    EXPECT_EQ(DialogSteps::shownSystemDialog(game), "message: first");

    // Each answer is told to the handler of the dialog just closed, and by the time the helper
    // returns the next request in line is showing.
    DialogSteps::answerSystemDialog(game, "button_ok");
    EXPECT_EQ(results, std::vector<std::string>{"first 0"});
    EXPECT_EQ(DialogSteps::shownSystemDialog(game), "confirmation: second");
    DialogSteps::answerSystemDialog(game, "button_no");
    EXPECT_EQ(DialogSteps::shownSystemDialog(game), "message: third");
    DialogSteps::answerSystemDialog(game, "button_ok");
    EXPECT_EQ(DialogSteps::shownSystemDialog(game), "");
    EXPECT_EQ(results, (std::vector<std::string>{"first 0", "second 2", "third 0"}));
    EXPECT_EQ(recordedOf(popupEvents),
              (std::vector<std::string>{"FsmEvents::Callbacks::PopupDialogOpened 1 message",
                                        "FsmEvents::Callbacks::PopupDialogOpened 1 confirmation",
                                        "FsmEvents::Callbacks::PopupDialogOpened 1 message"}));

    // With the dialogs gone the menu hears the player again.
    Harness::clickMenuButton(game, "button_start_game");
    // The same click that the dialog kept earlier now starts loading, which also proves that it
    // was aimed at a working button.
    EXPECT_TRUE(Harness::stepUntil(
        game, [&] { return active<FsmStates::Loading>(game) != nullptr; }, 10));
    EXPECT_EQ(Harness::errors(game), "");
}

// Either configuration file damaged: the message shows first, everything runs
// on its defaults, and the game goes on to the menu.
TEST(SystemDialog, ABrokenConfigurationShowsItsMessageBeforeTheGameGoesOn)
{
    // Both texts lack their closing tag at the end. The second carries a fade_speed of 3, which
    // must not get through: the check below expects the default of 1, so values read before the
    // break are dropped too.
    const std::pair<const char*, const char*> damages[] = {
        {"config.xml", "<config><edition type=\"original\"/>"},
        {SpecFsmConfig::productFileName, "<velto><menu><buttons fade_speed=\"3\"/></menu>"},
    };
    for (const auto& [file, text] : damages)
    {
        SCOPED_TRACE(file);
        // Declared before the game and so destroyed after it: the game runs on this folder. The
        // damage has to be written before the game is built, since the configuration is read at
        // its start.
        const LocationTesting::DataCopy data;
        data.write(file, text);
        GameHarness::Options options;
        options.dataFolder = data.folder();
        GameHarness game(options);
        ASSERT_TRUE(Harness::stepUntil(
            game, [&] { return !DialogSteps::shownSystemDialog(game).empty(); }, 5));
        EXPECT_EQ(DialogSteps::shownSystemDialog(game),
                  "message: You have an invalid config.xml\n\nDo not play the game until this problem is solved!");
        // A cast to a reference throws if the configuration is of another type, so the test would
        // fail here instead of reading through a null pointer.
        const auto& config = dynamic_cast<const SpecFsmConfig&>(game.root().getConfig());
        EXPECT_EQ(config.maxProfiles_, 2u);
        EXPECT_EQ(config.menuButtonsFadeSpeed_, 1.0f);
        EXPECT_EQ(config.mouseReactives_, MouseReactivesConfig{});
        game.step(frame, 5);
        EXPECT_NE(active<FsmStates::Splash>(game), nullptr) << "nothing below moves on while the message shows";
        EXPECT_NE(DialogSteps::shownSystemDialog(game), "");

        DialogSteps::answerSystemDialog(game, "button_ok");
        EXPECT_EQ(DialogSteps::shownSystemDialog(game), "");
        EXPECT_TRUE(Harness::reachMainMenu(game)) << "the game goes on";
    }
}

// A damaged main menu layout is logged; the menu shows what it has, its
// missing buttons simply answer nothing, and the game goes on.
TEST(SystemDialog, ADamagedMainMenuLayoutIsLoggedAndTheGameGoesOn)
{
    const std::string noProfileLabel = "Profile label not found";
    // damage changes the copied data before the game starts, and errors lists the lines the log
    // must then hold, in order and with nothing besides.
    struct Case
    {
        const char* name;
        std::function<void(const LocationTesting::DataCopy&)> damage;
        std::vector<std::string> errors;
    };
    // Text that is not well-formed fails to load and so lacks the profile label as well, giving
    // two errors. The layout without buttons loads and gives the label's error alone. A renamed
    // button is no error at all: the layout loads and the label is there.
    const Case cases[] = {
        {"cut short",
         [](const LocationTesting::DataCopy& data) {
             data.write(Main::layout, R"(<gui><button id="button_start_game">)");
         },
         {"GuiManager::loadLayout(): load failed (Gui::ExceptionXml_InvalidXml caught)", noProfileLabel}},
        {"without buttons",
         [](const LocationTesting::DataCopy& data) {
             data.write(Main::layout, R"(<gui><label id="title"><position x="100" y="40"/>
                 <text font="/engine/fonts/system" color="FFFFFFFF">$(menu/main/title)$</text></label></gui>)");
         },
         {noProfileLabel}},
        {"quit button renamed",
         [](const LocationTesting::DataCopy& data) {
             data.replace(Main::layout, R"(id="button_exit")", R"(id="button_quit")");
         },
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const LocationTesting::DataCopy data;
        c.damage(data);
        GameHarness::Options options;
        options.dataFolder = data.folder();
        GameHarness game(options);
        ASSERT_TRUE(Harness::reachMainMenu(game));
        game.step(frame, 3);
        EXPECT_EQ(DialogSteps::shownSystemDialog(game), "");
        std::string expectedErrors;
        for (const std::string& line : c.errors)
            expectedErrors += line + "\n";
        EXPECT_EQ(Harness::errors(game), expectedErrors);
        EXPECT_NE(active<Main>(game), nullptr);
        EXPECT_FALSE(game.quitRequested());
    }
}

TEST(SystemDialog, ALayoutWithoutAPromptLabelLogsAndStaysUpUntilItsButton)
{
    // The name serves as the dialog's folder and as the name in the request; layout is the markup
    // put in place of a proper prompt label.
    struct Case
    {
        const char* name;
        const char* layout;
        const char* error;
    };
    // Both layouts get this button, since without it the dialog could not be answered and would
    // stay up.
    const char* button = R"(<button id="button_ok"><position x="448" y="450"/>
        <view><normal src="/menu/button_normal.png"/></view></button>)";
    const Case cases[] = {
        {"no_prompt", "", R"(FsmStates::SystemDialogOpen: widget with id="prompt" not found!)"},
        {"image_prompt", R"(<image id="prompt"><file src="/menu/field.png"/></image>)",
         R"(FsmStates::SystemDialogOpen: widget with id="prompt" is not a label!)"},
    };
    const LocationTesting::DataCopy data;
    // The copied data has no folders for these dialogs, so they are made before the layouts are
    // written into them.
    for (const Case& c : cases)
        std::filesystem::create_directories(data.folder() / "resources/dialogs" / c.name);
    for (const Case& c : cases)
        data.write(std::string("dialogs/") + c.name + "/layout.gui",
                   std::string("<gui>") + c.layout + button + "</gui>");
    GameHarness::Options options;
    options.dataFolder = data.folder();
    GameHarness game(options);
    ASSERT_TRUE(Harness::reachMainMenu(game));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so that the comparison below finds this dialog's one error and
        // nothing left from the case before.
        game.log().clear();
        Harness::post(game, FsmEvents::ShowSystemDialog(c.name, "text"));
        game.step(frame, 3);
        EXPECT_EQ(DialogSteps::shownSystemDialog(game), std::string(c.name) + ": (no prompt)");
        EXPECT_EQ(game.log().messagesAtLevel(3), std::vector<std::string>{c.error});
        DialogSteps::answerSystemDialog(game, "button_ok");
        EXPECT_EQ(DialogSteps::shownSystemDialog(game), "");
    }
    EXPECT_NE(active<Main>(game), nullptr);
}

TEST(SystemDialog, TheDialogIsDrawnOverTheScreenBelow)
{
    GameHarness game;
    ASSERT_TRUE(Harness::reachMainMenu(game));
    // Alpha is masked off, so the colours below are written as plain red, green and blue.
    const auto rgb = [](const GameHarness::Frame& frame, uint32_t x, uint32_t y) {
        return frame.pixel(x, y) & 0xFFFFFFu;
    };
    // The confirmation layout's dark panel, and its yes button's plain picture.
    constexpr uint32_t buttonColour = 0x3060C0u;
    // The main menu's new-game button, beside its label.
    constexpr uint32_t menuButtonColour = 0x28407Au;
    const GameHarness::Frame before = game.captureFrame(frame);
    // Checked before the dialog opens: if the screen below already had the button's colour at this
    // point, the later match would prove nothing. The second point shows the menu and is looked at
    // again afterwards.
    ASSERT_NE(rgb(before, 324, 454), buttonColour);
    ASSERT_EQ(rgb(before, 600, 225), menuButtonColour);

    Harness::post(game, FsmEvents::ShowSystemDialog("confirmation", "drawn?"));
    game.step(frame);
    const GameHarness::Frame shown = game.captureFrame(frame);
    EXPECT_EQ(rgb(shown, 324, 454), buttonColour);
    EXPECT_EQ(rgb(shown, 580, 454), buttonColour) << "the no button";
    EXPECT_EQ(rgb(shown, 220, 265), 0u) << "the panel";
    // This point lies outside the dialog's panel, so an unchanged colour means the dialog was
    // drawn over the menu without hiding all of it.
    EXPECT_EQ(rgb(shown, 600, 225), menuButtonColour) << "the menu's new-game button still shows below";
}
