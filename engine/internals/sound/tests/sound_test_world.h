#pragma once

#include "engine/internals/sound/tests/ogg_test_clips.h"

#include "engine/internals/sound/sound_man.h"
#include "engine/internals/sound/sound_thread.h"
#include "engine/internals/sound/sound_thread_timing.h"
#include "engine/internals/sound_al/sound_system_al.h"

#include "engine/internals/logger/global_config.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/logger/testing/temporary_folder.h"
#include "engine/externals/rs/resource_system.h"

#include <gtest/gtest.h>
#include <physfs.h>

#include <condition_variable>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// An opener that refuses the named devices, or every device.
class RefusingOpener : public AlDeviceOpener
{
public:
    explicit RefusingOpener(bool refuseDefault, std::vector<std::string>* requested = nullptr)
        : refuseDefault_(refuseDefault), requested_(requested)
    {
    }
    ALCdevice* open(const char* deviceName) override
    {
        if (requested_)
            requested_->push_back(deviceName ? deviceName : "(default)");
        if (deviceName || refuseDefault_)
            return nullptr;
        return AlDeviceOpener::open(nullptr);
    }

private:
    bool refuseDefault_;
    std::vector<std::string>* requested_;
};

// Logging, a folder mounted as the game data, the resource system and the
// sound system on OpenAL's default device; sounds load before loadResource returns.
class SoundWorld : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Machines that run tests have no sound card; a run may still choose another backend.
        setenv("ALSOFT_DRIVERS", "null", 0);
        GlobalConfig::initialize(false, true);
        log().clear();
        if (!PHYSFS_isInit())
        {
            ASSERT_NE(PHYSFS_init(nullptr), 0);
        }
        ASSERT_NE(PHYSFS_mount(folder_.path().c_str(), nullptr, 1), 0);
        Rs::ResourceSystem::initialize(1);
        if (startSystem_)
            startSoundSystem();
    }

    void TearDown() override
    {
        if (SoundSystem::exists())
            SoundSystemAL::shutdown();
        Rs::ResourceSystem::shutdown();
        PHYSFS_unmount(folder_.path().c_str());
        GlobalConfig::shutdown();
    }

    void startSoundSystem(std::unique_ptr<AlDeviceOpener> opener = nullptr)
    {
        SoundSystemAL::initialize(std::move(opener));
        SoundMan::instance()->setAsyncLoading(false);
    }

    // path is a virtual path such as "/music/theme.ogg".
    void write(const std::string& path, const std::string& bytes) const
    {
        const std::filesystem::path file = folder_.path() / path.substr(1);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }

    // A file committed beside the tests, such as "chained.ogg".
    static std::string testFile(const std::string& name)
    {
        std::ifstream file(std::string(ORB_TEST_DATA_DIR) + "/tests/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    static LogCapture& log() { return LogCapture::instance(); }
    static SoundSystemAL& system() { return SoundSystemAL::instance(); }

    bool startSystem_ = true;
    TemporaryFolder folder_;
};

// A sound thread's clock and sleep under the test's hand: the worker runs one
// pass per step(), and the waits it asks for are recorded.
class SteppedTiming : public SoundThreadTiming
{
public:
    std::int64_t nowMicroseconds() override
    {
        std::lock_guard lock(mutex_);
        return now_;
    }

    void sleepFor(int milliseconds) override
    {
        std::unique_lock lock(mutex_);
        waits_.push_back(milliseconds);
        ++sleeps_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_ || finishing_; });
        released_ = false;
    }

    void wake() override
    {
        std::lock_guard lock(mutex_);
        ++wakes_;
    }

    // Waits until the worker has ended its pass and sleeps.
    void waitForSleep()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return sleeps_ > passesReleased_; });
    }

    // Waits for the worker to sleep, moves the clock on and lets one pass run.
    void step(int milliseconds)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return sleeps_ > passesReleased_; });
        now_ += std::int64_t(milliseconds) * 1000;
        ++passesReleased_;
        released_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return sleeps_ > passesReleased_; });
    }

    // Before the thread is destroyed: sleeps end at once from now on.
    void finish()
    {
        std::lock_guard lock(mutex_);
        finishing_ = true;
        changed_.notify_all();
    }

    int lastWait()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return sleeps_ > passesReleased_; });
        return waits_.back();
    }

    int wakes()
    {
        std::lock_guard lock(mutex_);
        return wakes_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::int64_t now_ = 0;
    std::vector<int> waits_;
    int sleeps_ = 0;
    int passesReleased_ = 0;
    int wakes_ = 0;
    bool released_ = false;
    bool finishing_ = false;
};

// A sound thread whose passes the test runs one by one.
class SteppedThread
{
public:
    SteppedThread()
    {
        auto timing = std::make_unique<SteppedTiming>();
        timing_ = timing.get();
        thread_ = std::make_unique<SoundThread>(std::move(timing));
        // The worker's first pass runs unasked: a stream the test plays
        // before it would be updated out of the test's hand.
        timing_->waitForSleep();
    }
    ~SteppedThread()
    {
        timing_->finish();
        thread_.reset();
    }
    SoundThread& operator*() { return *thread_; }
    SoundThread* operator->() { return thread_.get(); }
    SteppedTiming& timing() { return *timing_; }

private:
    SteppedTiming* timing_;
    std::unique_ptr<SoundThread> thread_;
};
