#include "spec/menu/tests/options_screen.h"

#include "fsm/cutscene/cutscene_closed.h"
#include "fsm/fsm_gameplay_fade_hidden.h"
#include "fsm/fsm_location_selector_closed.h"
#include "fsm/location/empty.h"
#include "fsm/location/ingame_dialog_closed.h"
#include "fsm/location/inset_no_frame.h"
#include "fsm/location/item_selector_closed.h"
#include "fsm/system_dialog_closed.h"
#include "fsm/tutorial/tutorial_closed.h"
#include "fsm/tutorial/tutorial_closed_journal.h"
#include "gamecore/model.h"
#include "spec/hud/hud.h"
#include "spec/journal/journal_closed.h"
#include "spec/menu/menu_main.h"
#include "testing/menu_screens.h"

#include "engine/gui/button.h"
#include "engine/gui/slider.h"
#include "sound/sound_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace OptionsScreen
{
using FsmStates::MenuStates::ActiveStates::Main;

Options* openFromMainMenu(GameHarness& game)
{
    Main* main = Harness::active<Main>(game);
    if (!main || !game.root().getFsm().transit(*main, &Options::getStateDescriptor()))
        return nullptr;
    game.step(Harness::frame);
    return Harness::active<Options>(game);
}

Options* openByEscape(GameHarness& game)
{
    game.pushKey(true, SDL_SCANCODE_ESCAPE);
    game.step(Harness::frame);
    game.pushKey(false, SDL_SCANCODE_ESCAPE);
    game.step(Harness::frame);
    return Harness::active<Options>(game);
}

namespace
{
template <class... States>
bool allActive(const GameHarness& game)
{
    return ((Harness::active<States>(game) != nullptr) && ...);
}
}

std::string escapeBlockedBy(const GameHarness& game)
{
    using namespace FsmStates;
    // The states that see a key before the HUD, each in the one that lets it by.
    if (!allActive<SystemDialogClosed, LocationSelectorClosed, GameplayFadeHidden, CutsceneClosed,
                   TutorialClosedJournal, JournalClosed, TutorialClosed>(game))
        return "a dialog, cutscene, tutorial, journal or fade over the game is open";
    if (!LocationPlay::settled(game) ||
        !allActive<LocationStates::Empty, LocationStates::InsetNoFrame, IngameDialogClosed, ItemSelectorClosed>(game))
        return "the location is not at rest in its main view";
    if (LocationPlay::location(game).getModel().isInputLocked())
        return "the location's input is locked";
    if (game.root().isInputSuspended())
        return "the window's input is suspended";
    const auto* hud = Harness::active<FsmStates::Hud>(game);
    if (!hud || !hud->isShownAndEnabled())
        return "the HUD is not shown";
    const auto* pause = dynamic_cast<const Gui::Button*>(
        hud->getGui().getRootWidget().findWidget(CrcString("pause_button"), false));
    if (!pause || !Harness::isShown(*pause) || !pause->isEnabled())
        return "the HUD's pause button is not shown enabled";
    return "";
}

void leaveToMain(GameHarness& game)
{
    const Options* options = Harness::active<Options>(game);
    ASSERT_NE(options, nullptr);
    const Gui::Widget* back = find<Gui::Widget>(*options, "button_goto_main_menu");
    ASSERT_NE(back, nullptr);
    Harness::click(game, *back);
    EXPECT_TRUE(Harness::stepUntil(game, [&] { return Harness::active<Main>(game) != nullptr; }, 5));
}

void hover(GameHarness& game, const Gui::Widget& widget)
{
    const Harness::LayoutPoint middle = Harness::middleOf(widget);
    game.pushMouseMove(middle.x, middle.y);
    game.step(Harness::frame);
}

void moveAway(GameHarness& game)
{
    game.pushMouseMove(770, 150);
    game.step(Harness::frame);
}

bool soundEnds(GameHarness& game, SoundThread& thread, SoundStreamHandle stream)
{
    using namespace std::chrono_literals;
    const auto giveUp = std::chrono::steady_clock::now() + 20s;
    while (thread.hasSound(stream))
    {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        game.step(Harness::frame);
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

void dragSlider(GameHarness& game, const Gui::Slider& slider, float value)
{
    const Harness::LayoutPoint grab = Harness::middleOf(slider);
    const Vector2 target = slider.getStart() * (1.0f - value) + slider.getEnd() * value;
    const int x = grab.x + int(target.x) - slider.getX();
    const int y = grab.y + int(target.y) - slider.getY();
    game.pushMouseMove(grab.x, grab.y);
    game.step(Harness::frame);
    game.pushButton(true, SDL_BUTTON_LEFT, grab.x, grab.y);
    game.step(Harness::frame);
    game.pushMouseMove(x, y, SDL_BUTTON_LMASK);
    game.step(Harness::frame);
    game.pushButton(false, SDL_BUTTON_LEFT, x, y);
    game.step(Harness::frame);
}
}
