#pragma once

// The whole program run in the caller's process on a data folder, its
// frames stepped by the caller (benchmarks, fuzzers): window, device,
// services and the machine with the product's root state. The splash
// screens are skipped with a key as soon as each shows, as a player in a
// hurry does.
#include "game/src/fsm/location/fade_hidden.h"
#include "game/src/fsm/location/main_explore.h"
#include "game/src/fsm/location/render.h"
#include "game/src/fsm/location/transit_inactive.h"
#include "game/src/fsm/splash.h"
#include "game/src/gamecore/section.h"
#include "game/src/pc/main_loop.h"
#include "game/src/spec/hud/hud.h"
#include "game/src/spec/game.h"
#include "game/src/spec/location/location.h"
#include "game/src/pc/program_services.h"
#include "game/testing/background_loading.h"
#include "game/testing/menu_screens.h"
#include "game/testing/profile_seed.h"
#include "game/testing/space_key.h"
#include "game/src/spec/root.h"

#include "engine/internals/engine/main_loop_state.h"
#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/render_wnd.h"
#include "engine/internals/engine_dx/render_system_dx.h"
#include "platform/gpu/device.h"
#include "fini/fsm.h"
#include "engine/internals/logger/testing/scoped_environment.h"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

// User folders of its own for one run: a profile store holding one fresh
// profile, as a first start leaves it once the player named theirs, and a
// runtime and a temporary folder for the single-instance locks, so that runs
// in processes side by side (benchmarks, fuzzer jobs) never stop one another.
class ScopedUserFolders
{
public:
    explicit ScopedUserFolders(const std::string& name = "orb_run")
        : folder_(makeFolder(name)), temporary_("TMPDIR", (folder_ / "runtime").string())
    {
        std::filesystem::create_directory(dataFolder());
        Harness::seedProfileStore(dataFolder());
        // The program keeps its locks only in folders nobody else can write.
        std::filesystem::create_directory(folder_ / "runtime");
        std::filesystem::permissions(folder_ / "runtime", std::filesystem::perms::owner_all);
        setenv("XDG_DATA_HOME", dataFolder().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (folder_ / "runtime").c_str(), 1);
    }
    ~ScopedUserFolders() { std::filesystem::remove_all(folder_); }
    ScopedUserFolders(const ScopedUserFolders&) = delete;
    ScopedUserFolders& operator=(const ScopedUserFolders&) = delete;

    // XDG_DATA_HOME: the profiles are made below it.
    std::filesystem::path dataFolder() const { return folder_ / "data"; }

private:
    static std::filesystem::path makeFolder(const std::string& name)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (name + "_XXXXXX")).string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        return pattern;
    }

    std::filesystem::path folder_;
    // Put back when the folder goes, which later runs' folders are made in.
    ScopedEnvironment temporary_;
};

class ProgramRun
{
public:
    // Frames are stepped this far apart, so that the program's own waits
    // (splashes, the loading screens' least showing times) pass in few frames.
    static constexpr float step = 0.1f;
    // The most frames one wait may take before the run counts as stuck.
    static constexpr int frameLimit = 2000;

    ProgramRun() = default;
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    ~ProgramRun()
    {
        loop_.reset();
        services_.stop();
        MainLoopState::instance().quit_ = false;
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    // The folder holding "resources"; the reason when the program refused to start.
    std::optional<std::string> start(const std::filesystem::path& dataFolder)
    {
        MainLoopState::instance().quit_ = false;
        if (const auto refusal = services_.start({nullptr, {}, dataFolder, &FsmStates::Root::getStateDescriptor()}))
            return refusal->message;
        SDL_GL_SetSwapInterval(0);
        keepLoadedLibraries();
        loop_.emplace(services_.root());
        return std::nullopt;
    }

    // For fuzzers: no window shown, no sound device, no frame pacing and
    // nothing rasterized; the reason when the program refused to start.
    std::optional<std::string> startHeadless(const std::filesystem::path& dataFolder)
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
        setenv("ORB_FRAME_PACING", "off", 1);
        if (auto refusal = start(dataFolder))
            return refusal;
        stopRasterizing();
        return std::nullopt;
    }

    // Starts the program and a new game from the main menu, stepping until
    // the start location shows its main view at rest under the HUD; the
    // reason when it did not come to that.
    std::optional<std::string> startNewGame(const std::filesystem::path& dataFolder)
    {
        if (auto refusal = start(dataFolder))
            return refusal;
        return newGameFromMenu();
    }

    // The same from the main menu on.
    std::optional<std::string> newGameFromMenu()
    {
        if (auto failure = clickMenuButton("button_start_game"))
            return failure;
        if (!stepUntil([&] { return isAtRestInMainView(); }))
            return "the start location did not show";
        return std::nullopt;
    }

    // Clicks the main menu's button of that id once the menu shows with its
    // buttons faded in; the reason when it did not show or hides the button.
    std::optional<std::string> clickMenuButton(const char* id)
    {
        if (!stepUntil([&] { return Harness::isMainMenuAtRest(root()); }))
            return "the main menu did not show";
        Gui::Widget* button = Harness::menuWidget(root(), id);
        if (!button || !Harness::isShown(*button))
            return std::string("the main menu shows no ") + id;
        // The button's own click, as a press and release on it raise it: on a
        // benchmark's X server pointer events do not reach the full-screen
        // window reliably.
        Harness::menuScreenGui(root())->onWidgetClick(*button, Gui::WT_Button);
        frame();
        return std::nullopt;
    }

    // For callers that read no pixels (fuzzers): the frames from now on run
    // every draw call but stop before the software rasterizer, most of their cost.
    void stopRasterizing()
    {
        RenderSystemDX::instance()->getDevice()->setRasterizing(Platform::Gpu::Device::Rasterizing::Nothing);
    }

    FsmStates::RootBase& root() const { return *services_.root(); }

    template <class S>
    S* active() const
    {
        return dynamic_cast<S*>(root().getFsm().findActiveState(&S::getStateDescriptor()));
    }

    template <class E>
    void postEvent(const E& event)
    {
        root().getFsm().postEvent(event);
    }

    // One frame as the main loop runs it.
    bool frame() { return loop_->step(step); }

    // Steps frames until the condition holds after one; false past the limit
    // of frames begun with nothing loading, or when the program ends.
    bool stepUntil(const std::function<bool()>& condition)
    {
        const auto step = [&] {
            if (active<FsmStates::Splash>())
                pushSpaceKeyPress();
            return frame();
        };
        return Harness::stepCountingIdleFrames(root(), step, condition, frameLimit);
    }

    // A location's main view shown, with nothing moving between views.
    bool isAtRestInMainView() const
    {
        namespace States = FsmStates::LocationStates;
        const FsmStates::Location* location = active<FsmStates::Location>();
        const Gamecore::Section* section = location ? location->getCurrentSection() : nullptr;
        const States::Render* render = active<States::Render>();
        // The main-menu game's view rests behind the menu too.
        const FsmStates::Game* game = active<FsmStates::Game>();
        return game && !game->isMainMenuGameLoaded() && section && section->isViewInited() && section->isLoaded() &&
               active<States::MainExplore>() && active<States::FadeHidden>() &&
               active<States::TransitStates::Inactive>() && render && !render->isCrossfading() &&
               active<FsmStates::Hud>();
    }

private:
    // Every library loaded by now stays loaded, the graphics driver among
    // them: a run that ends and starts again within one process (fuzzers)
    // would otherwise unload it, and the leak checker take what its globals
    // held for leaks of ours.
    static void keepLoadedLibraries()
    {
        dl_iterate_phdr(
            [](dl_phdr_info* info, std::size_t, void*) {
                if (info->dlpi_name && *info->dlpi_name)
                    dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
                return 0;
            },
            nullptr);
    }

    ProgramServices services_;
    std::optional<MainLoop> loop_;
};
