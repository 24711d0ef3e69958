/*
 * Checks how the game's window turns system input into notifications. The tests push made-up SDL
 * events carrying the window's id, pump the window once and compare the text lines an input
 * handler wrote down, so both content and order count. The window is shared through the render
 * test world, so a test must not close it or leave a button held.
 */
#include "engine/internals/engine/main_loop_state.h"
#include "engine/internals/engine/tests/render_test_world.h"

#include <SDL.h>

#include <csignal>
#include <cstring>

namespace
{
// The render test world is registered once for this program, in render_system_dx_test.cpp.

class InputJournal : public InputHandler
{
public:
    void onChar(RenderWnd&, uint32_t code) override { add("char " + std::to_string(code)); }
    void onKeyDown(RenderWnd&, uint32_t key) override { add("down " + std::to_string(key)); }
    void onKeyUp(RenderWnd&, uint32_t key) override { add("up " + std::to_string(key)); }
    void onMouseMove(RenderWnd&, uint32_t x, uint32_t y) override { add("move", x, y); }
    void onLeftButtonDown(RenderWnd&, uint32_t x, uint32_t y) override { add("left down", x, y); }
    void onLeftButtonUp(RenderWnd&, uint32_t x, uint32_t y) override { add("left up", x, y); }
    void onRightButtonDown(RenderWnd&, uint32_t x, uint32_t y) override { add("right down", x, y); }
    void onRightButtonUp(RenderWnd&, uint32_t x, uint32_t y) override { add("right up", x, y); }
    void onMouseLeave(RenderWnd&, uint32_t x, uint32_t y) override { add("leave", x, y); }
    void onCloseRequest(RenderWnd& window) override
    {
        add("close");
        // Refuses the close, so the window the other tests share survives a close request.
        window.closeAccepted_ = false;
    }

    void add(const std::string& line) { lines.push_back(line); }
    void add(const std::string& what, uint32_t x, uint32_t y)
    {
        lines.push_back(what + " " + std::to_string(x) + "," + std::to_string(y));
    }

    std::vector<std::string> lines;
};

// Events go through SDL's own queue, the way the system delivers them.
class RenderWndWin32Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Pumping before the handler is added keeps these older events out of the journal.
        window_.processMessages(); // drop what the window's creation queued
        window_.add(input_);
    }

    void pushMotion(int x, int y, Uint32 buttons = 0)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = id();
        event.motion.x = x;
        event.motion.y = y;
        // The mask tells the window which buttons are still held during the move; the default 0
        // means none, which releases any button it believes is down.
        event.motion.state = buttons;
        SDL_PushEvent(&event);
    }
    void pushButton(Uint32 type, Uint8 button, int x, int y)
    {
        SDL_Event event{};
        event.type = type;
        event.button.windowID = id();
        event.button.button = button;
        event.button.x = x;
        event.button.y = y;
        SDL_PushEvent(&event);
    }
    void pushWindowEvent(Uint8 kind)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = id();
        event.window.event = kind;
        SDL_PushEvent(&event);
    }
    // Mouse lines only: without moves, the frame may report the cursor position.
    std::vector<std::string> pump()
    {
        // Clearing first means the result holds only the lines of this pump, so a test can pump
        // several times and check each step alone.
        input_.lines.clear();
        window_.processMessages();
        return input_.lines;
    }
    uint32_t id() { return window_.getPlatformWindow().id(); }

    RenderWndDX& window_ = RenderTestWorld::window();
    InputJournal input_;
};

TEST_F(RenderWndWin32Test, MovesOfAFrameArriveAsOneWithTheLastPosition)
{
    pushMotion(10, 10);
    pushMotion(20, 25);
    pushMotion(30, 35);
    // Three moves in one pump give a single line with the last position; 10,10 and 20,25 are
    // overwritten before they are sent.
    EXPECT_EQ(pump(), std::vector<std::string>{"move 30,35"});
}

TEST_F(RenderWndWin32Test, ButtonsFlushThePendingMoveFirst)
{
    pushMotion(10, 10);
    pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 12, 13);
    // The mask has to include the right button here. With 0 the window would report "right up
    // 14,15" at this move, ahead of the real release.
    pushMotion(14, 15, SDL_BUTTON_RMASK);
    pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 16, 17);
    EXPECT_EQ(pump(), (std::vector<std::string>{"move 10,10", "right down 12,13", "move 14,15", "right up 16,17"}));
}

// Pressed inside, released outside: the next move shows the button up, and
// its release is reported there before anything else.
TEST_F(RenderWndWin32Test, ButtonReleasedOutsideIsReleasedAtTheNextMove)
{
    pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 100);
    // A pump of its own makes the press part of an earlier frame, and its lines are left out of
    // the comparison.
    pump();
    // The mask 0 contradicts the press seen before, which is how the window learns of a release it
    // got no event for.
    pushMotion(200, 150, 0);
    EXPECT_EQ(pump(), (std::vector<std::string>{"move 200,150", "left up 200,150"}));
    // A second move with the same empty mask must add no release, as the window now takes the
    // button for up.
    pushMotion(210, 150, 0);
    EXPECT_EQ(pump(), std::vector<std::string>{"move 210,150"}) << "released once only";
}

TEST_F(RenderWndWin32Test, LeavingReportsTheLastPositionInside)
{
    pushMotion(40, 50);
    pushMotion(2000, 50); // outside: not remembered
    pushWindowEvent(SDL_WINDOWEVENT_LEAVE);
    const auto lines = pump();
    ASSERT_FALSE(lines.empty());
    // Only the first line is compared: the move to 2000,50 is still held back when the leave is
    // reported, and may follow it.
    EXPECT_EQ(lines.front(), "leave 40,50");
}

TEST_F(RenderWndWin32Test, KeysArriveAsVirtualKeysAndCharacters)
{
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = id();
    // Only the scancode is filled in, so the expected key 13 has to be worked out from it and not
    // from SDL's key symbol.
    key.key.keysym.scancode = SDL_SCANCODE_RETURN;
    SDL_PushEvent(&key);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = id();
    // These two bytes are the UTF-8 form of U+00E9, so they must arrive as one character, 233, and
    // not as two.
    std::strcpy(text.text.text, "\xC3\xA9");
    SDL_PushEvent(&text);
    key.type = SDL_KEYUP;
    SDL_PushEvent(&key);
    auto lines = pump();
    std::erase_if(lines, [](const std::string& line) { return line.starts_with("move"); });
    // The Return press alone accounts for both "down 13" and "char 13", since no text event is
    // pushed for it; the release gives no character.
    EXPECT_EQ(lines, (std::vector<std::string>{"down 13", "char 13", "char 233", "up 13"}));
}

// SIGINT and SIGTERM ask to close as the close button does, once each; the
// root vetoes the window's own close and quits through its machine.
TEST_F(RenderWndWin32Test, SignalIsOneVetoableCloseRequest)
{
    for (int signal : {SIGTERM, SIGINT})
    {
        // std::raise returns only after the signal's handler has run, so the request is waiting
        // when pump polls. Without a handler the signal would end the test program.
        std::raise(signal);
        auto lines = pump();
        std::erase_if(lines, [](const std::string& line) { return line.starts_with("move"); });
        // Exactly one line is expected per signal, so a request delivered twice fails as surely as
        // one that is lost.
        EXPECT_EQ(lines, std::vector<std::string>{"close"}) << signal;
    }
    // A further update shows that the refusal holds: the window is still counted and the main loop
    // has not been told to quit.
    RenderTestWorld::renderSystem().update(0.0f);
    EXPECT_EQ(RenderTestWorld::renderSystem().getWindowCount(), 1u);
    EXPECT_FALSE(MainLoopState::instance().quit_);
}
}
