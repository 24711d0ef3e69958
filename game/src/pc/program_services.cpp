#include "game/src/pc/program_services.h"

#include "game/src/pc/game_data.h"
#include "game/src/fsm/root_base.h"
#include "game/src/pc/log_file.h"
#include "game/src/pc/startup_options.h"

#include "engine/internals/engine/main_loop_state.h"
#include "fini/fsm.h"
#include "engine/internals/logger/global_config.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/logger/logger_client_cout.h"
#include "engine/internals/logger/logger_client_file.h"
#include "platform/system/paths.h"
#include "platform/system/single_instance_lock.h"
#include "engine/externals/rs/resource_system.h"
#include "engine/internals/sound_al/sound_system_al.h"

#include <physfs.h>

#include <ctime>
#include <iostream>
#include <locale>
#include <stdexcept>

struct ProgramServices::VirtualFileSystem
{
    explicit VirtualFileSystem(const char* argv0)
    {
        PHYSFS_init(argv0);
        PHYSFS_permitSymbolicLinks(1);
    }
    ~VirtualFileSystem() { PHYSFS_deinit(); }
};

struct ProgramServices::StartupOptionsRecord
{
    StartupOptionsRecord(const StartupOptions& options, bool pakMounted)
    {
        GlobalConfig::initialize(options.devMode, options.logsEnabled, pakMounted);
    }
    ~StartupOptionsRecord() { GlobalConfig::shutdown(); }
};

namespace
{
// Small pictures decoded ahead of the uploads, which take a share of each
// frame; a full-screen one passes the bound alone, so that no second one is
// decoded while it waits: more waiting for them is only memory at the peak.
constexpr std::size_t decodedAhead = 1u << 20;
}

struct ProgramServices::ResourceSystemScope
{
    ResourceSystemScope()
    {
        Rs::ResourceSystem::initialize(1);
        Rs::ResourceSystem::instance().setHeldBytesBound(decodedAhead);
    }
    ~ResourceSystemScope() { Rs::ResourceSystem::shutdown(); }
};

struct ProgramServices::SoundSystemScope
{
    SoundSystemScope() { SoundSystemAL::initialize(); }
    ~SoundSystemScope() { SoundSystemAL::shutdown(); }
};

namespace
{
std::string noLockMessage(const std::vector<std::filesystem::path>& files)
{
    std::string tried;
    for (const std::filesystem::path& file : files)
        tried += (tried.empty() ? "\"" : ", \"") + file.string() + "\"";
    return "The game cannot make sure that it runs only once: no lock file could be taken (" +
           (tried.empty() ? std::string("no fit folder for one") : "tried " + tried) +
           "). XDG_RUNTIME_DIR should name a folder of this user that nobody else can write.";
}

// Connected as soon as the start-up words are known, so that the warnings of
// the services started before the machine reach them too.
void connectLogClients()
{
    const GlobalConfig& options = GlobalConfig::instance();
    if (!options.logsEnabled_)
        return;
    if (options.devMode_)
        Logger::instance().connect(new LoggerClientCout(), LogLevel::Notice);
    const std::filesystem::path file =
        LogFile::choose(Platform::executableFolder(), LogFile::nameFor(std::time(nullptr)), std::cerr);
    if (!file.empty())
        Logger::instance().connect(new LoggerClientFile(file.c_str()), LogLevel::Debug);
}

// Typed names are trimmed by the user's own white space; numbers keep the
// "." that the data files and scripts are written with.
void takeCharacterClassesFromEnvironment()
{
    try
    {
        std::locale::global(std::locale(std::locale::classic(), std::locale(""), std::locale::ctype));
    }
    catch (const std::runtime_error& error)
    {
        ORB_LOG_WARNING("the environment's locale cannot be used (%s): only ASCII white space is known", error.what());
    }
}
}

ProgramServices::ProgramServices() = default;

ProgramServices::~ProgramServices()
{
    stop();
}

std::optional<StartRefusal> ProgramServices::start(const ProgramSetup& setup)
{
    MainLoopState::instance(); // the thread that starts the game is the main thread
    fileSystem_ = std::make_unique<VirtualFileSystem>(setup.argv0);

    const std::vector<std::filesystem::path> lockFiles = Platform::userLockFiles("orbelline");
    Platform::SingleInstanceLock::Status lockStatus;
    lock_ = Platform::SingleInstanceLock::acquireEvery(lockFiles, lockStatus);
    if (lockStatus == Platform::SingleInstanceLock::Status::HeldElsewhere)
        return StartRefusal{ExitStatus::AlreadyRunning, "The game is already running."};
    if (!lock_)
        return StartRefusal{ExitStatus::NoInstanceLock, noLockMessage(lockFiles)};

    const GameData data = GameData::mount(setup.dataFolder);
    if (!data.found())
        return StartRefusal{ExitStatus::NoGameData, GameData::missingMessage(setup.dataFolder)};

    startupOptions_ = std::make_unique<StartupOptionsRecord>(StartupOptions::parse(setup.words), data.pakMounted);
    connectLogClients();
    takeCharacterClassesFromEnvironment();
    resourceSystem_ = std::make_unique<ResourceSystemScope>();
    soundSystem_ = std::make_unique<SoundSystemScope>();

    fsm_ = std::make_unique<Fini::Fsm>(setup.rootState);
    fsm_->start();
    root_ = dynamic_cast<FsmStates::RootBase*>(fsm_->findActiveState(setup.rootState));
    ORB_CHECK(root_);
    return std::nullopt;
}

void ProgramServices::stop()
{
    root_ = nullptr;
    fsm_.reset();
    soundSystem_.reset(); // after every sound thread the states owned
    resourceSystem_.reset();
    fileSystem_.reset();
    startupOptions_.reset(); // nothing logs from here on
    lock_.reset();
}
