#pragma once

#include "game/src/pc/exit_status.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Fini
{
class Fsm;
class StateDesc;
}
namespace FsmStates
{
class RootBase;
}
namespace Platform
{
class SingleInstanceLock;
}

// What the program is started with.
struct ProgramSetup
{
    const char* argv0 = nullptr;
    // The command line after the program's name.
    std::vector<std::string> words;
    // Where "resources.pak" and "resources" are looked for: the executable's folder.
    std::filesystem::path dataFolder;
    // The top state of the machine: the product's, or a test's.
    const Fini::StateDesc* rootState = nullptr;
};

// Why start-up ended before the main loop, and what to tell the user.
struct StartRefusal
{
    ExitStatus status;
    std::string message;
};

// The services the main loop runs on, started in order and stopped in reverse,
// except that the start-up options and the instance lock go last: shutting the
// file system down may still log, and a second copy must not start before this
// one has let go of everything it shares with it.
class ProgramServices
{
public:
    ProgramServices();
    ~ProgramServices();
    ProgramServices(const ProgramServices&) = delete;
    ProgramServices& operator=(const ProgramServices&) = delete;

    // Starts the virtual file system, takes the instance lock, mounts the game
    // data, records the start-up options, connects the log clients they ask
    // for and starts the resource system, the sound system and the state
    // machine with its root state. Returns why it stopped early; throws
    // what entering the root throws (no window, no device).
    std::optional<StartRefusal> start(const ProgramSetup& setup);

    // Destroys the state machine, then shuts down the sound system, the resource system and the
    // virtual file system, deletes the start-up options and frees the lock.
    void stop();

    // Null until started, or when the machine has no root state (a failed check).
    FsmStates::RootBase* root() const { return root_; }
    // Whether the start-up options exist, so that logging may be used.
    bool canLog() const { return startupOptions_ != nullptr; }

private:
    struct VirtualFileSystem;
    struct StartupOptionsRecord;
    struct ResourceSystemScope;
    struct SoundSystemScope;

    // Declared in the reverse order of stopping: the lock goes last.
    std::unique_ptr<Platform::SingleInstanceLock> lock_;
    std::unique_ptr<StartupOptionsRecord> startupOptions_;
    std::unique_ptr<VirtualFileSystem> fileSystem_;
    std::unique_ptr<ResourceSystemScope> resourceSystem_;
    std::unique_ptr<SoundSystemScope> soundSystem_;
    std::unique_ptr<Fini::Fsm> fsm_;
    FsmStates::RootBase* root_ = nullptr;
};
