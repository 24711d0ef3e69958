/*
 * Starts and stops the program's services inside the test process and checks the order in which
 * they work and go down. A recorder state below the root writes down the events of a frame, and a
 * second top state throws in its first update and notes what is still up when it is destroyed. A
 * hook in the PhysicsFS allocator looks at the other services while the file system shuts down.
 * The journal and these notes are static, so a test clears the ones it reads before the part it
 * checks.
 */
#include "game/src/pc/program.h"
#include "game/src/pc/program_services.h"
#include "game/src/spec/root.h"
#include "game/src/spec/spec_fsm_config.h"
#include "engine/internals/logger/testing/scoped_environment.h"

#include "engine/internals/engine/main_loop_state.h"
#include "engine/internals/engine/render_system.h"
#include "fini/ex/state_impl.h"
#include "fini/state_impl.h"
#include "fini/state_registration.h"
#include "engine/internals/logger/global_config.h"
#include "engine/internals/logger/testing/temporary_folder.h"
#include "platform/system/single_instance_lock.h"
#include "engine/internals/sound/sound_system.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext_exceptions.h"
#include "engine/internals/video/video_man.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <physfs.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using Platform::SingleInstanceLock;

// Sent by the recorder from its update reaction.
struct PostedInUpdate : Fini::EventTyped<PostedInUpdate>
{
};

// A child of the root that writes down every frame event reaching it.
class Recorder : public Fini::DefaultState<FsmStates::Root, Recorder, 0>
{
public:
    // The tests hold no recorder object, so the journal is static: they can reach it without the
    // state, and it outlives the machine. Entries stay until a test clears them.
    static std::vector<std::string>& journal()
    {
        static std::vector<std::string> entries;
        return entries;
    }

    static void declare(Fini::StateDesc& desc)
    {
        Fini::addReactions<Recorder, FsmEvents::Update, FsmEvents::RenderToTexture, FsmEvents::Render, FsmEvents::Quit,
                           FsmStates::RootBase::EventDummy, PostedInUpdate>(desc);
    }

    Fini::Result react(const FsmEvents::Update& event)
    {
        journal().push_back("update " + std::to_string(event.dt));
        // Posted from inside a reaction to show when such an event runs: its entry must come right
        // after the update's, before the frame step's next event.
        postEvent(PostedInUpdate());
        return Fini::Result::unhandled();
    }
    Fini::Result react(const FsmEvents::RenderToTexture&) { return note("render to texture"); }
    Fini::Result react(const FsmEvents::Render&) { return note("render"); }
    Fini::Result react(const FsmEvents::Quit&) { return note("quit"); }
    Fini::Result react(const FsmStates::RootBase::EventDummy&) { return note("dummy"); }
    Fini::Result react(const PostedInUpdate&) { return note("posted in update"); }

private:
    // Every reaction reports its event as unhandled, so the recorder only listens and does not
    // claim the event for itself.
    static Fini::Result note(const char* entry)
    {
        journal().emplace_back(entry);
        return Fini::Result::unhandled();
    }
};

// Registers the recorder before the tests run. The fixture still has to name it the initial state
// of region 0, where it is not the only state.
const Fini::StateRegistration<Recorder> recorderRegistration;

// A top state whose first frame meets damaged data, and which notes what
// still ran when the machine took it down.
class DamagedRoot : public Fini::Ex::TopState<DamagedRoot, FsmStates::RootBase>
{
public:
    // All false until the destructor of the state fills them in, so exited tells a machine never
    // taken down from one taken down after the services had gone.
    struct SeenAtExit
    {
        bool exited = false;
        bool fileSystemUp = false;
        bool startupOptionsUp = false;
    };
    static SeenAtExit& seenAtExit()
    {
        static SeenAtExit seen;
        return seen;
    }

    DamagedRoot() : StateImpl(L"Orbelline", std::make_unique<SpecFsmConfig>()) {}
    ~DamagedRoot() override;

    static void declare(Fini::StateDesc& desc) { Fini::addReactions<DamagedRoot, FsmEvents::Update>(desc); }
    // The exception has to leave the dispatch and the frame step and end in runProgram, which
    // turns it into an exit status.
    Fini::Result react(const FsmEvents::Update&) { throw TiXmlExt::ElementException("config", "hud"); }
};

const Fini::StateRegistration<DamagedRoot> damagedRootRegistration;

// What held while PhysicsFS shut down, seen through its allocator's hook.
struct FileSystemShutdown
{
    int count = 0;
    bool renderSystemGone = false;
    bool startupOptionsAlive = false;
    bool lockHeld = false;
};
// Globals, because the allocator's hook takes no arguments and so cannot be handed a test object.
FileSystemShutdown observed;
fs::path lockFileToProbe;

// The answer rests on instance() throwing an int when there are no options; an exception of
// another type passes through.
bool startupOptionsExist()
{
    try
    {
        GlobalConfig::instance();
        return true;
    }
    catch (int)
    {
        return false;
    }
}

// Defined here and not in the class, because it needs startupOptionsExist(), which is declared
// after it.
DamagedRoot::~DamagedRoot()
{
    seenAtExit() = {true, PHYSFS_isInit() != 0, startupOptionsExist()};
}

void observeFileSystemShutdown()
{
    ++observed.count;
    observed.renderSystemGone = RenderSystem::existingInstance() == nullptr;
    observed.startupOptionsAlive = startupOptionsExist();
    SingleInstanceLock::Status status;
    // Tries to take the very lock the services should still hold, so HeldElsewhere is the wanted
    // answer even though the holder is this same process. The result is not kept, so the probe
    // itself holds nothing past this line.
    SingleInstanceLock::acquire(lockFileToProbe, status);
    observed.lockHeld = status == SingleInstanceLock::Status::HeldElsewhere;
}

// The fields are Init, Deinit, Malloc, Realloc and Free. PhysicsFS calls Deinit as it shuts down,
// which makes it the place to look at the other services; the three memory functions go straight
// to the C heap.
const PHYSFS_Allocator observingAllocator = {
    nullptr,
    &observeFileSystemShutdown,
    [](PHYSFS_uint64 size) { return std::malloc(size); },
    [](void* block, PHYSFS_uint64 size) { return std::realloc(block, size); },
    [](void* block) { std::free(block); },
};

class ProgramServicesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The game's own first state registers in region 0 too; the recorder starts in its place.
        FsmStates::Root::getStateDescriptor().region(0).setInitialState(&Recorder::getStateDescriptor());
        fs::create_directory(runtime_);
        // Set outright because create_directory leaves the mode to the umask. 0700 admits only the
        // owner, as a runtime folder should, and 01777 is the usual mode of a shared /tmp, with
        // the sticky bit.
        fs::permissions(runtime_, fs::perms(0700));
        fs::create_directory(temporary_);
        fs::permissions(temporary_, fs::perms(01777));
    }

    void TearDown() override { MainLoopState::instance().quit_ = false; }

    // Takes the lock and lets it go again, so that asking does not block a later start. The answer
    // is also false when the file cannot be locked at all, not just when another holds it.
    static bool lockIsFree(const fs::path& file)
    {
        SingleInstanceLock::Status status;
        SingleInstanceLock::acquire(file, status);
        return status == SingleInstanceLock::Status::Acquired;
    }

    // The order of these members matters. The folder comes first because the paths and variables
    // are built from it, and the services come last, so they are destroyed first, while their
    // folders and environment still stand.
    TemporaryFolder root_;
    const fs::path runtime_ = root_ / "runtime";
    const fs::path temporary_ = root_ / "tmp";
    const fs::path lockFile_ = runtime_ / "orbelline.lock";
    ScopedEnvironment home_{"HOME", (root_ / "home").string()};
    ScopedEnvironment dataHome_{"XDG_DATA_HOME", (root_ / "data").string()};
    ScopedEnvironment runtimeVariable_{"XDG_RUNTIME_DIR", runtime_.string()};
    ScopedEnvironment temporaryVariable_{"TMPDIR", temporary_.string()};
    const ProgramSetup setup_{nullptr, {}, ORB_GAME_DATA_DIR, &FsmStates::Root::getStateDescriptor()};
    ProgramServices services_;
};

TEST_F(ProgramServicesTest, StartupOptionsAndLockOutliveTheFileSystem)
{
    // PhysicsFS accepts an allocator only while it is not initialised, so this comes before
    // start(), and the return to the default one with nullptr comes after stop().
    ASSERT_TRUE(PHYSFS_setAllocator(&observingAllocator));
    lockFileToProbe = lockFile_;
    observed = {};
    const auto refusal = services_.start(setup_);
    ASSERT_FALSE(refusal) << refusal->message;
    ASSERT_NE(services_.root(), nullptr);
    EXPECT_NE(RenderSystem::existingInstance(), nullptr);
    EXPECT_TRUE(SoundSystem::exists());
    EXPECT_TRUE(VideoMan::exists());

    services_.stop();
    EXPECT_FALSE(SoundSystem::exists());
    EXPECT_FALSE(VideoMan::exists());
    PHYSFS_setAllocator(nullptr);

    // The fields of observed show the moment the file system shut down, the other checks the time
    // after stop(). Together they give the order: the render system goes first, then the file
    // system, then the options and the lock.
    EXPECT_EQ(observed.count, 1);
    EXPECT_TRUE(observed.renderSystemGone);
    EXPECT_TRUE(observed.startupOptionsAlive);
    EXPECT_TRUE(observed.lockHeld);
    EXPECT_FALSE(startupOptionsExist());
    EXPECT_TRUE(lockIsFree(lockFile_));
    EXPECT_FALSE(PHYSFS_isInit());
}

TEST_F(ProgramServicesTest, FrameStepSendsItsEventsInOrder)
{
    const auto refusal = services_.start(setup_);
    ASSERT_FALSE(refusal) << refusal->message;
    // A quit request waits for the window's messages, read late in the frame.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1) << SDL_GetError();
    // Drops whatever the start has sent, so that the journal holds this one frame.
    Recorder::journal().clear();

    services_.root()->processFrame(0.25f);

    // The quit is posted outside any dispatch and runs with the last empty event.
    const std::vector<std::string> expected = {
        "update 0.250000", "posted in update", "dummy", "render to texture", "render", "dummy", "dummy", "quit"};
    // The whole list is compared, so an event sent twice, left out or moved fails the test as
    // well.
    EXPECT_EQ(Recorder::journal(), expected);
    EXPECT_TRUE(MainLoopState::instance().quit_);
}

TEST_F(ProgramServicesTest, StartStopsEarlyWithTheReasonAndLeavesNothingRunning)
{
    struct Case
    {
        const char* name;
        std::string runtime;
        std::string temporary;
        fs::path dataFolder;
        bool holdLock;
        ExitStatus status;
    };
    // The second case spoils both folders, since the lock can also go into the temporary one. In
    // the third the lock can be had, but the folder given for the data holds none.
    const Case cases[] = {
        {"another copy runs", runtime_, temporary_, ORB_GAME_DATA_DIR, true, ExitStatus::AlreadyRunning},
        {"no lock file", (root_ / "missing").string(), (root_ / "missing").string(), ORB_GAME_DATA_DIR, false,
         ExitStatus::NoInstanceLock},
        {"no game data", runtime_, temporary_, root_.path(), false, ExitStatus::NoGameData},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScopedEnvironment runtime("XDG_RUNTIME_DIR", c.runtime);
        ScopedEnvironment temporary("TMPDIR", c.temporary);
        SingleInstanceLock::Status status;
        // A lock held by the test plays the other copy. It lives to the end of the turn, past the
        // last check, so lockIsFree() must give false in this case and true in the others.
        const auto otherCopy = c.holdLock ? SingleInstanceLock::acquire(lockFile_, status) : nullptr;

        const auto refusal = services_.start({nullptr, {}, c.dataFolder, &FsmStates::Root::getStateDescriptor()});
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->status, c.status);
        EXPECT_FALSE(refusal->message.empty());
        EXPECT_EQ(services_.root(), nullptr);
        EXPECT_FALSE(services_.canLog());
        // The same services object goes through all the cases, so stop() after a refused start
        // must leave it ready for the next start().
        services_.stop();
        EXPECT_FALSE(PHYSFS_isInit());
        EXPECT_EQ(lockIsFree(lockFile_), !c.holdLock);
    }
}

// Damaged data thrown during a frame is a fatal error like any other, and the
// machine goes before the services its states use.
TEST_F(ProgramServicesTest, DamagedDataEndsTheRunAsAFatalErrorAfterTheMachine)
{
    // Static, so cleared by hand in case the state has run before in this process.
    DamagedRoot::seenAtExit() = {};
    // Goes through the whole run in this process: the start, the first update with its exception,
    // the shutdown and the status.
    const int status = runProgram({nullptr, {}, ORB_GAME_DATA_DIR, &DamagedRoot::getStateDescriptor()});
    EXPECT_EQ(status, static_cast<int>(ExitStatus::FatalError));
    EXPECT_TRUE(DamagedRoot::seenAtExit().exited);
    // The file system was up when the state was destroyed and is down after the run, so the
    // machine went first.
    EXPECT_TRUE(DamagedRoot::seenAtExit().fileSystemUp);
    EXPECT_TRUE(DamagedRoot::seenAtExit().startupOptionsUp);
    EXPECT_FALSE(PHYSFS_isInit());
}
}
