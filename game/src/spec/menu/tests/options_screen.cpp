/*
 * Drives the options screen of a running game by pushing keys and pointer events into the harness
 * and stepping frames so the game can react. The press, the move and the release of one gesture
 * get a frame each, so the order of push and step matters. Functions that open the screen look up
 * the active state afterwards and return null if it is not the options state.
 */
#include "game/src/spec/menu/tests/options_screen.h"

#include "game/src/spec/menu/menu_main.h"

#include "engine/internals/engine/gui/slider.h"
#include "engine/internals/sound/sound_thread.h"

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
    // Press and release fall in separate frames, so the game sees the key held for one frame
    // before it goes up.
    game.pushKey(true, SDL_SCANCODE_ESCAPE);
    game.step(Harness::frame);
    game.pushKey(false, SDL_SCANCODE_ESCAPE);
    game.step(Harness::frame);
    return Harness::active<Options>(game);
}

void leaveToMain(GameHarness& game)
{
    const Options* options = Harness::active<Options>(game);
    ASSERT_NE(options, nullptr);
    const Gui::Widget* back = find<Gui::Widget>(*options, "button_goto_main_menu");
    ASSERT_NE(back, nullptr);
    Harness::click(game, *back);
    EXPECT_TRUE(Harness::stepUntil(
        game, [&] { return Harness::active<Main>(game) != nullptr; }, 5));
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
    // The limit is real time, not stepped frames, and each round sleeps 20 ms so that the sound
    // thread gets time to run.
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
    // Linear blend along the slider's line: 0 gives the start, 1 the end, and 0.25 three quarters
    // of the start plus a quarter of the end.
    const Vector2 target = slider.getStart() * (1.0f - value) + slider.getEnd() * value;
    // The pointer travels as far as the knob must, keeping the grab offset: slider at 100, grab at
    // 110 and target 160 give 170.
    const int x = grab.x + int(target.x) - slider.getX();
    const int y = grab.y + int(target.y) - slider.getY();
    game.pushMouseMove(grab.x, grab.y);
    game.step(Harness::frame);
    game.pushButton(true, SDL_BUTTON_LEFT, grab.x, grab.y);
    game.step(Harness::frame);
    // The button mask marks the left button as held during the move.
    game.pushMouseMove(x, y, SDL_BUTTON_LMASK);
    game.step(Harness::frame);
    game.pushButton(false, SDL_BUTTON_LEFT, x, y);
    game.step(Harness::frame);
}
}
