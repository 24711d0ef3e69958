/*
 * Runs the whole game inside a test process, without a real screen or sound device by default. The
 * constructor points the environment at a private folder, starts the services and wraps their root
 * state in a main loop. After that, tests queue SDL events with the push methods and advance the
 * game with step, which is where those events are handled. A captured frame is filled by a render
 * stage during such a step. The describe overloads turn state machine events into short lines of
 * text that tests can compare.
 */
#include "game/testing/game_harness.h"

#include "game/src/spec/root.h"

#include "engine/internals/engine/main_loop_state.h"
#include "engine/internals/engine/render_stage.h"
#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/render_wnd.h"
#include "engine/internals/engine_dx/render_system_dx.h"
#include "engine/internals/logger/global_config.h"
#include "platform/gpu/device.h"
#include "engine/internals/sound_al/sound_system_al.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

namespace
{
namespace fs = std::filesystem;

// A variable that is set but empty still counts as set, so the fallback applies only when it is
// absent.
std::string orDefault(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    return value ? value : fallback;
}

// The edition whose folder keeps the profiles: the one the data's
// configuration names, which counts under "/dev" only.
Edition profileEdition(const GameHarness::Options& options)
{
    // Without the word the configuration is not even read.
    if (std::find(options.words.begin(), options.words.end(), "/dev") == options.words.end())
        return Edition::Original;
    TiXmlDocument config;
    if (!config.LoadFile((options.dataFolder / "resources" / "config.xml").string().c_str()))
        return Edition::Original;
    const TiXmlElement* root = config.RootElement();
    // Each link may be missing: no root, no edition element or no type attribute leaves type null,
    // and the result is then Original, as it is for a name not listed below.
    const TiXmlElement* edition = root ? root->FirstChildElement("edition") : nullptr;
    const char* type = edition ? edition->Attribute("type") : nullptr;
    const std::pair<const char*, Edition> named[] = {
        {"collectors", Edition::Collectors}, {"survey", Edition::Survey}, {"screensaver", Edition::Screensaver}};
    for (const auto& [name, value] : named)
        if (type && std::strcmp(type, name) == 0)
            return value;
    return Edition::Original;
}
}

// Reads the window's picture after the states drew it, before it is shown,
// in the frames it is asked to.
class GameHarness::FrameCapture : public RenderStage
{
public:
    // Called in every frame as a stage of the window, but reads pixels back only while a target is
    // set.
    void execute() override
    {
        if (!target_)
            return;
        RenderWnd& window = *RenderSystem::instance()->getWindow(0);
        target_->width = window.getLogicalWidth();
        target_->height = window.getLogicalHeight();
        target_->pixels = RenderSystemDX::instance()->getDevice()->readPixels({0, 0, target_->width, target_->height});
    }

    // Not owned. It points at a local of captureFrame, so it must be null again before that frame
    // goes out of scope.
    Frame* target_ = nullptr;
};

uint32_t GameHarness::Frame::pixel(uint32_t x, uint32_t y) const
{
    if (x >= width || y >= height)
        throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") outside the " +
                                std::to_string(width) + "x" + std::to_string(height) + " frame");
    // Rows follow each other from the top with four bytes a pixel: (2, 1) in a frame 1024 wide
    // starts at (1024 + 2) * 4 = 4104. The cast keeps the product from overflowing 32 bits.
    const uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    // The first byte becomes the lowest: 10 20 30 FF in hex gives 0xFF302010.
    return (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

GameHarness::GameHarness() : GameHarness(Options()) {}

// The environment is set in the initialisers, before anything of the game starts and could read
// it. Drivers and shader cache keep a value given from outside, while the home and XDG folders are
// replaced regardless. folder_ must be declared before the members that build their paths from it.
GameHarness::GameHarness(Options options)
    : videoDriver_("SDL_VIDEODRIVER", orDefault("SDL_VIDEODRIVER", "offscreen")),
      audioDriver_("ALSOFT_DRIVERS", orDefault("ALSOFT_DRIVERS", "null")),
      shaderCache_("MESA_SHADER_CACHE_DISABLE", orDefault("MESA_SHADER_CACHE_DISABLE", "true")),
      framePacing_("ORB_FRAME_PACING", "off"), home_("HOME", (folder_ / "home").string()),
      dataHome_("XDG_DATA_HOME", (options.dataHome.empty() ? folder_ / "data" : options.dataHome).string()),
      runtime_("XDG_RUNTIME_DIR", (folder_ / "runtime").string()), rasterizeEveryFrame_(options.rasterizeEveryFrame),
      rasterizeTexturesEveryFrame_(options.rasterizeTexturesEveryFrame)
{
    // The list is shared by the whole process, so lines from an earlier harness would otherwise
    // still be in it.
    events().clear();
    fs::create_directories(folder_ / "home");
    fs::create_directory(folder_ / "runtime");
    // The XDG rules want the runtime folder open to its owner alone.
    fs::permissions(folder_ / "runtime", fs::perms::owner_all);
    // The store must be in place before the start below. The folder is chosen by the same rule as
    // XDG_DATA_HOME above, so the game looks where the profile was put.
    if (!options.profile.empty())
        Harness::seedProfileStore(options.dataHome.empty() ? folder_ / "data" : options.dataHome, options.profile,
                                  profileEdition(options));
    // The flag outlives a game, so one that quit earlier would leave it set for this one.
    MainLoopState::instance().quit_ = false;
    // The capture must be connected while logging is on, before the game's
    // own start-up options exist, to hear the start-up too.
    GlobalConfig::initialize(false, true);
    log_ = std::make_unique<LogCapture>();
    GlobalConfig::shutdown();
    options.words.emplace_back("/log");
    // Declared outside the block so the answer outlives it, while TMPDIR returns to its old value
    // at the closing brace.
    std::optional<StartRefusal> refusal;
    {
        // One instance lock goes into the temporary folder: a game of its own
        // takes it in its own folder. The lock lasts; the variable need not.
        const ScopedEnvironment temporary("TMPDIR", (folder_ / "runtime").string());
        refusal = services_.start({nullptr, options.words, options.dataFolder, &FsmStates::Root::getStateDescriptor()});
    }
    if (refusal)
        throw std::runtime_error(refusal->message);
    if (!services_.root())
        throw std::runtime_error("the machine has no root state");
    // The loop works on the services' root, so it can only be built once the start has succeeded.
    loop_ = std::make_unique<MainLoop>(services_.root());
    capture_ = std::make_shared<FrameCapture>();
    // The harness keeps its own pointer to the stage, through which captureFrame and step reach
    // the target.
    window().addRenderStage(capture_);
}

// The loop goes first because it holds the root that stop takes down. The quit flag and SDL's
// event queue belong to the process, so both are reset for the next harness.
GameHarness::~GameHarness()
{
    loop_.reset();
    services_.stop();
    MainLoopState::instance().quit_ = false;
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

FsmStates::RootBase& GameHarness::root() const
{
    return *services_.root();
}

RenderWnd& GameHarness::window() const
{
    return *RenderSystem::instance()->getWindow(0);
}

// Stops at the first frame the loop refuses and returns false, leaving the remaining frames unrun.
bool GameHarness::step(float dt, int frames)
{
    using Rasterizing = Platform::Gpu::Device::Rasterizing;
    // A pending capture needs real pixels, so it forces full rasterizing whatever the options say.
    // Otherwise drawing is limited to offscreen targets or skipped, which saves time in tests that
    // never look at the picture.
    const Rasterizing rasterizing = rasterizeEveryFrame_ || capture_->target_ ? Rasterizing::Everything
                                    : rasterizeTexturesEveryFrame_            ? Rasterizing::Offscreen
                                                                              : Rasterizing::Nothing;
    // Set anew on each call, because a capture changes the answer for a single step.
    RenderSystemDX::instance()->getDevice()->setRasterizing(rasterizing);
    for (int i = 0; i < frames; ++i)
    {
        waitForFreeSources();
        if (!loop_->step(dt))
            return false;
    }
    return true;
}

// Holds a frame back until at least 8 sound sources are free. Frames here run faster than real
// time, so sounds from earlier ones may still occupy theirs. Without a working sound system it
// returns at once.
void GameHarness::waitForFreeSources()
{
    constexpr std::size_t reserve = 8;
    if (!SoundSystem::exists() || !SoundSystemAL::instance().isAvailable())
        return;
    SoundSystemAL& sound = SoundSystemAL::instance();
    // A sound that never ends keeps its source: past this the frame goes on
    // and the game's own "no sources" error tells of it.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (sound.pooledSourceCount() < reserve && std::chrono::steady_clock::now() < giveUp)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // No game frame runs during the wait, so the sound system is updated here to let finished
        // sounds give their sources back.
        sound.update();
    }
}

bool GameHarness::quitRequested() const
{
    return MainLoopState::instance().quit_;
}

GameHarness::Frame GameHarness::captureFrame(float dt)
{
    Frame frame;
    // Set before the step, since both the rasterizing mode and the capture stage depend on it.
    capture_->target_ = &frame;
    step(dt);
    capture_->target_ = nullptr;
    return frame;
}

// SDL returns 1 only for an event it queued; 0 means a filter dropped it, which throws just like
// an error. SDL copies the event, so callers may pass a local.
void GameHarness::push(SDL_Event& event)
{
    if (SDL_PushEvent(&event) != 1)
        throw std::runtime_error(std::string("SDL_PushEvent: ") + SDL_GetError());
}

void GameHarness::pushKey(bool down, SDL_Scancode key)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = 0;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = key;
    // The key symbol is derived from the scancode through the current keyboard layout, so the two
    // agree.
    event.key.keysym.sym = SDL_GetKeyFromScancode(key);
    push(event);
}

void GameHarness::pushText(const char* utf8)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // Copies at most one byte less than the field holds. The event was zeroed, so the text stays
    // terminated, and longer input is cut at that byte.
    std::strncpy(event.text.text, utf8, sizeof(event.text.text) - 1);
    push(event);
}

// Takes window coordinates, so a logical screen point has to be transformed first. The relative
// motion stays zero.
void GameHarness::pushMouseMove(int x, int y, uint32_t heldButtons)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    event.motion.state = heldButtons;
    push(event);
}

void GameHarness::pushButton(bool down, uint8_t button, int x, int y)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    push(event);
}

void GameHarness::pushWindowEvent(uint8_t kind)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = kind;
    push(event);
}

void GameHarness::pushQuit()
{
    SDL_Event event{};
    event.type = SDL_QUIT;
    push(event);
}

// A function-local static, created on first use and shared by every harness in the process.
std::vector<std::string>& GameHarness::events()
{
    static std::vector<std::string> lines;
    return lines;
}

namespace Harness
{
// std::to_string prints six decimals, so a dt of 0.5 reads "update 0.500000"; expected lines must
// be written that way.
std::string describe(const FsmEvents::Update& event)
{
    return "update " + std::to_string(event.dt);
}
std::string describe(const FsmEvents::Render&)
{
    return "render";
}
std::string describe(const FsmEvents::RenderToTexture&)
{
    return "render to texture";
}
std::string describe(const FsmEvents::KeyboardEvent& event)
{
    return "key " + std::to_string(event.kind) + " " + std::to_string(event.key);
}
std::string describe(const FsmEvents::MouseEvent& event)
{
    // The order is kind, x, y.
    return "mouse " + std::to_string(event.kind) + " " + std::to_string(event.x) + " " + std::to_string(event.y);
}
std::string describe(const FsmEvents::DragAndDrop& event)
{
    return "drag offer " + std::to_string(event.x) + " " + std::to_string(event.y);
}
std::string describe(const FsmEvents::UpdateCursor&)
{
    return "cursor?";
}
std::string describe(const FsmEvents::UpdateCursorTooltip&)
{
    return "tooltip?";
}
std::string describe(const FsmEvents::CursorChanged&)
{
    return "cursor changed";
}
std::string describe(const FsmEvents::Quit&)
{
    return "quit";
}
std::string describe(const FsmStates::RootBase::EventDummy&)
{
    return "dummy";
}
std::string describe(const FsmStates::MenuStates::Events::OpenOptions&)
{
    return "open options";
}
std::string describe(const TopmostBubbleEvents::SetCursorTooltip& event)
{
    // An event without a tooltip id reads "set tooltip -", which keeps it distinct from one with
    // an empty id.
    return "set tooltip " + (event.tooltipId ? event.tooltipId->text : std::string("-"));
}
}
