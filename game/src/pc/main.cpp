#include "fini/fsm.h"
#include "game_data.h"
#include "root_base.h"
#include "startup_options.h"

#include "callback/timer.h"
#include "callback/update_handler.h"
#include "engine/main_loop_state.h"
#include "logger/global_config.h"
#include "logger/logger.h"
#include "platform/system/message_box.h"
#include "platform/system/paths.h"
#include "platform/system/single_instance_lock.h"
#include "rs/resource_system.h"

#include <physfs.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int exitAlreadyRunning = 1;
constexpr int exitNoData = 2;
constexpr int exitFatal = 3;
constexpr float longestFrame = 1.0f;

// PhysicsFS from start to end of the program, symbolic links allowed.
struct VirtualFileSystem
{
    explicit VirtualFileSystem(const char* argv0)
    {
        PHYSFS_init(argv0);
        PHYSFS_permitSymbolicLinks(1);
    }
    ~VirtualFileSystem() { PHYSFS_deinit(); }
};

// The start-up options record, deleted last: nothing logs after it.
struct GlobalConfigScope
{
    GlobalConfigScope(const StartupOptions& options, bool pakMounted)
    {
        GlobalConfig::initialize(options.devMode, options.logsEnabled, pakMounted);
    }
    ~GlobalConfigScope() { GlobalConfig::shutdown(); }
};

struct ResourceSystemScope
{
    ResourceSystemScope() { Rs::ResourceSystem::initialize(1); }
    ~ResourceSystemScope() { Rs::ResourceSystem::shutdown(); }
};

float frameStep()
{
    Timer* timer = Timer::frameTimer();
    if (timer == nullptr || timer->paused)
        return 0.0f;
    const float dt = timer->tick();
    return dt > longestFrame ? longestFrame : dt;
}

void runMainLoop(FsmStates::RootBase* root)
{
    MainLoopState& loop = MainLoopState::instance();
    while (true)
    {
        const float dt = frameStep();
        UpdateHandler::instance().update(dt);
        if (loop.quit_)
            break;
        if (root != nullptr)
            root->processFrame(dt);
    }
}

int runGame(int argc, char** argv)
{
    MainLoopState::instance();
    VirtualFileSystem vfs(argv[0]);

    Platform::SingleInstanceLock::Status lockStatus;
    const auto lock =
        Platform::SingleInstanceLock::acquire(Platform::userRuntimeFolder() / "orbelline.lock", lockStatus);
    if (lockStatus == Platform::SingleInstanceLock::Status::HeldElsewhere)
    {
        Platform::showErrorMessage("Error", "The game is already running.");
        return exitAlreadyRunning;
    }

    const std::filesystem::path folder = Platform::executableFolder();
    const GameData data = GameData::mount(folder);
    if (!data.found())
    {
        Platform::showErrorMessage("Error", GameData::missingMessage(folder));
        return exitNoData;
    }

    const StartupOptions options = StartupOptions::parse(std::vector<std::string>(argv + 1, argv + argc));
    GlobalConfigScope config(options, data.pakMounted);
    ResourceSystemScope resources;
    {
        const Fini::StateDesc* rootDesc = &FsmStates::RootBase::getStateDescriptor();
        auto fsm = std::make_unique<Fini::Fsm>(rootDesc);
        fsm->start();
        auto* fsmRoot = dynamic_cast<FsmStates::RootBase*>(fsm->findActiveState(rootDesc));
        ORB_CHECK(fsmRoot);
        runMainLoop(fsmRoot);
    }
    return 0;
}
}

int main(int argc, char** argv)
{
    try
    {
        return runGame(argc, argv);
    }
    catch (int code)
    {
        Platform::showErrorMessage("Error", "The game stopped on a fatal error (code " + std::to_string(code) + ").");
    }
    catch (const std::exception& error)
    {
        Platform::showErrorMessage("Error", std::string("The game stopped on a fatal error: ") + error.what());
    }
    return exitFatal;
}
