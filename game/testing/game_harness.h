#pragma once

#include "game/src/fsm/menu_events.h"
#include "game/src/fsm/root_base.h"
#include "game/src/pc/main_loop.h"
#include "game/src/pc/program_services.h"
#include "game/testing/profile_seed.h"

#include "fini/state_impl.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/logger/testing/scoped_environment.h"
#include "engine/internals/logger/testing/temporary_folder.h"

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Runs the game's machine in this process on a data folder, headless, with its
// home, data, runtime and temporary folders in a folder of its own. Frames are
// stepped with the time step the test chooses; input goes the way the player's
// does, through SDL's event queue, and is read by the next frame's message pump.
class GameHarness
{
public:
    struct Options
    {
        // The folder holding "resources".
        std::filesystem::path dataFolder = ORB_GAME_DATA_DIR;
        // The command line, such as "/dev"; "/log" is added.
        std::vector<std::string> words{};
        // The user data folder ($XDG_DATA_HOME); one of the harness's own when empty.
        std::filesystem::path dataHome{};
        // A profile store holding this one profile is written into the data
        // home before the start unless it holds profiles already, so the game
        // goes from loading to the main menu; empty for a first start, which
        // asks for a profile's name.
        std::string profile = Harness::seededProfileName;
        // Frames that are not captured run every draw call but stop before
        // the rasterizer: software rasterising is most of a test frame's
        // cost. A test whose pictures show what earlier frames drew (a
        // cross-fade's saved picture), or that draws between frames, sets it.
        bool rasterizeEveryFrame = false;
        // Enough for pictures that show what earlier frames drew into
        // textures: those draws are rasterized in every frame, the back
        // buffer's only in frames captured.
        bool rasterizeTexturesEveryFrame = false;
    };

    // A frame as the window's stages left it before it was shown.
    struct Frame
    {
        uint32_t width = 0;
        uint32_t height = 0;
        // Rows from the top, 4 bytes each in blue, green, red, alpha order.
        std::vector<uint8_t> pixels;
        // ARGB; a point outside the frame throws std::out_of_range.
        uint32_t pixel(uint32_t x, uint32_t y) const;
    };

    // Starts the game; throws std::runtime_error with the reason when it refuses.
    GameHarness();
    explicit GameHarness(Options options);
    ~GameHarness();
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    FsmStates::RootBase& root() const;
    RenderWnd& window() const;

    // Runs frames of dt seconds as the main loop does; false once the game
    // asked to quit (the last frame then ran the update handlers only).
    bool step(float dt, int frames = 1);
    bool quitRequested() const;

    // Steps one frame and returns what it drew.
    Frame captureFrame(float dt);

    // Input for the next frame, in window pixels.
    void pushKey(bool down, SDL_Scancode key);
    void pushText(const char* utf8);
    void pushMouseMove(int x, int y, uint32_t heldButtons = 0);
    void pushButton(bool down, uint8_t button, int x, int y);
    void pushWindowEvent(uint8_t kind);
    void pushQuit();

    // The lines logged since the harness started (or the capture was cleared).
    LogCapture& log() { return *log_; }

    // What the probe states saw, one line each, in order.
    static std::vector<std::string>& events();

private:
    // Frames run far faster than sounds play out: once few sources are left,
    // wait for sounds to end and give theirs back, as a player's own pace would.
    static void waitForFreeSources();
    class FrameCapture;

    void push(SDL_Event& event);

    TemporaryFolder folder_;
    ScopedEnvironment videoDriver_;
    ScopedEnvironment audioDriver_;
    ScopedEnvironment shaderCache_;
    ScopedEnvironment framePacing_;
    ScopedEnvironment home_;
    ScopedEnvironment dataHome_;
    ScopedEnvironment runtime_;
    std::unique_ptr<LogCapture> log_;
    ProgramServices services_;
    std::unique_ptr<MainLoop> loop_;
    std::shared_ptr<FrameCapture> capture_;
    bool rasterizeEveryFrame_;
    bool rasterizeTexturesEveryFrame_;
};

namespace Harness
{
// How the machine-wide events read in GameHarness::events().
std::string describe(const FsmEvents::Update& event);
std::string describe(const FsmEvents::Render& event);
std::string describe(const FsmEvents::RenderToTexture& event);
std::string describe(const FsmEvents::KeyboardEvent& event);
std::string describe(const FsmEvents::MouseEvent& event);
std::string describe(const FsmEvents::DragAndDrop& event);
std::string describe(const FsmEvents::UpdateCursor& event);
std::string describe(const FsmEvents::UpdateCursorTooltip& event);
std::string describe(const FsmEvents::CursorChanged& event);
std::string describe(const FsmEvents::Quit& event);
std::string describe(const FsmStates::RootBase::EventDummy& event);
std::string describe(const FsmStates::MenuStates::Events::OpenOptions& event);
std::string describe(const TopmostBubbleEvents::SetCursorTooltip& event);

// A state that writes every machine-wide event reaching it into the harness's
// event list as "<Self::name> <event>", then answers as its reaction() says
// (unhandled when empty). Tests register one with Fini::StateRegistration.
template <class Parent, class Self, unsigned Region, bool IsDefault = true>
class ProbeState : public Fini::StateImpl<Parent, Self, Region, IsDefault>
{
public:
    using Reaction = std::function<Fini::Result(Self&, const Fini::Event&)>;

    static Reaction& reaction()
    {
        static Reaction answer;
        return answer;
    }

    static void declare(Fini::StateDesc& desc)
    {
        Fini::addReactions<Self, FsmEvents::Update, FsmEvents::Render, FsmEvents::RenderToTexture,
                           FsmEvents::KeyboardEvent, FsmEvents::MouseEvent, FsmEvents::DragAndDrop,
                           FsmEvents::UpdateCursor, FsmEvents::UpdateCursorTooltip, FsmEvents::CursorChanged,
                           FsmEvents::Quit, FsmStates::RootBase::EventDummy, FsmStates::MenuStates::Events::OpenOptions,
                           TopmostBubbleEvents::SetCursorTooltip>(desc);
    }

    template <class E>
    Fini::Result react(const E& event)
    {
        GameHarness::events().push_back(std::string(Self::name) + " " + describe(event));
        return reaction() ? reaction()(static_cast<Self&>(*this), event) : Fini::Result::unhandled();
    }
};
}
