/*
 * Tests the sound thread's fades, waits, stream handles and use from two threads. Most tests hold
 * the worker on a stepped clock: the test calls the thread, step() moves the time and lets one
 * pass run, and the resulting gain is read from the OpenAL source. Since step() returns only when
 * the worker sleeps again, these checks do not depend on real time for their fades. The race tests
 * use real threads instead, with the worker on its own clock.
 */
#include "engine/internals/sound/tests/sound_test_world.h"

#include "engine/internals/sound/sound_stream.h"
#include "engine/internals/sound/sound_thread.h"
#include "engine/internals/sound_al/sound_stream_al.h"

#include <AL/al.h>

#include <chrono>
#include <map>
#include <set>
#include <thread>

namespace
{
// Adds a stepped sound thread and a one-second clip to the running sound system.
class SoundThreadTest : public SoundWorld
{
protected:
    void SetUp() override
    {
        // The base comes first: it mounts the folder that write() fills and starts the system that
        // the thread registers with.
        SoundWorld::SetUp();
        write("/music/loop.ogg", OggTestClips::toneFile(440, 1.0));
        thread_.emplace();
    }

    void TearDown() override
    {
        // The thread must go before the base shuts the sound system down, because its streams hold
        // sources from that system's pool.
        thread_.reset();
        SoundWorld::TearDown();
    }

    SoundStreamHandle play(float fadeTime) { return (*thread_)->playSound("music/loop", true, fadeTime); }
    void step(int milliseconds) { thread_->timing().step(milliseconds); }

    // Reads the gain from the OpenAL source itself. When the handle names no stream the callback
    // does not run and -1 comes back, which matches no gain expected here.
    float gain(SoundStreamHandle stream)
    {
        ALfloat value = -1;
        (*thread_)->useSound(stream, [&](SoundStream& held) {
            alGetSourcef(*dynamic_cast<SoundStreamAL&>(held).getSource(), AL_GAIN, &value);
        });
        return value;
    }
    // Where the thread holds the stream; null when it is gone.
    const SoundStream* address(SoundStreamHandle stream)
    {
        // The address serves only for comparison; it may outlive its stream, so it must not be
        // dereferenced.
        const SoundStream* at = nullptr;
        (*thread_)->useSound(stream, [&](SoundStream& held) { at = &held; });
        return at;
    }

    // Optional, so that the thread is built in SetUp once the sound system runs and not together
    // with the fixture.
    std::optional<SteppedThread> thread_;
};

// The waits follow 2000 / (streams + 1) in whole milliseconds: 2000 with none, then 1000, 666 and
// 500.
TEST_F(SoundThreadTest, WaitsShortenWithEveryPlayingStream)
{
    EXPECT_EQ(thread_->timing().lastWait(), 2000);
    for (const int wait : {1000, 666, 500})
    {
        ASSERT_NE(play(0.0f), nullptr);
        // A step of 0 runs a pass without moving the clock, just so that the worker works out a
        // new wait.
        step(0);
        EXPECT_EQ(thread_->timing().lastWait(), wait);
    }
}

// The end of a stream is seen when it plays out, not up to a second later:
// the music that follows it must not wait.
TEST_F(SoundThreadTest, TheWorkerWakesWhenAStreamPlaysOut)
{
    write("/music/short.ogg", OggTestClips::toneFile(440, 0.3));
    ASSERT_NE((*thread_)->playSound("music/short", false, 0.0f), nullptr);
    step(0);
    // One playing stream would otherwise mean a wait of 1000; the clip's 300 ms must cap it, with
    // 10 ms of tolerance.
    EXPECT_LE(thread_->timing().lastWait(), 300 + 10);
}

TEST_F(SoundThreadTest, AFadeInRisesToTheFullGainAndThenPlays)
{
    (*thread_)->setVolume(0.8f);
    SoundStreamHandle stream = play(2.0f);
    ASSERT_NE(stream, nullptr);
    // Each 500 ms is a quarter of the two-second fade, and the level scales the volume: 0.8 * 0.25
    // = 0.2 after the first step. While a fade runs the worker comes back every 20 ms.
    for (const float level : {0.25f, 0.5f, 0.75f})
    {
        step(500);
        EXPECT_NEAR(gain(stream), 0.8f * level, 1e-5);
        EXPECT_EQ(thread_->timing().lastWait(), 20);
    }
    // The fourth step completes the 2000 ms; the stream now counts as playing and the wait returns
    // to that of a single stream.
    step(500);
    EXPECT_NEAR(gain(stream), 0.8f, 1e-5);
    EXPECT_EQ(thread_->timing().lastWait(), 1000);
}

TEST_F(SoundThreadTest, StoppingDuringAFadeInFadesOutFromTheLevelReached)
{
    SoundStreamHandle stream = play(2.0f);
    // 600 of 2000 ms gives the level 0.3, from which the fade-out must start without a jump.
    step(600);
    EXPECT_NEAR(gain(stream), 0.3f, 1e-5);
    (*thread_)->stopSound(stream, 1.0f);
    // The stop time is that of a fade from full gain, so at 1.0 s the level drops by 0.15 in 150
    // ms and 0.3 is used up after 300 ms, when the stream is deleted.
    step(150);
    EXPECT_NEAR(gain(stream), 0.15f, 1e-5);
    step(150);
    EXPECT_FALSE((*thread_)->hasSound(stream));
}

TEST_F(SoundThreadTest, ANewStopTimeTakesOverTheRestOfAFadeOut)
{
    SoundStreamHandle stream = play(0.0f);
    step(0);
    (*thread_)->stopSound(stream, 1.0f);
    step(500);
    EXPECT_NEAR(gain(stream), 0.5f, 1e-5);
    (*thread_)->stopSound(stream, 2.0f);
    // The new time sets the slope from here on: at 2.0 s for a full fade, 500 ms take off 0.25, so
    // the remaining 0.5 lasts 1000 ms.
    step(500);
    EXPECT_NEAR(gain(stream), 0.25f, 1e-5);
    step(500);
    EXPECT_FALSE((*thread_)->hasSound(stream));
}

TEST_F(SoundThreadTest, StoppingWithoutFadeDeletesFromEveryList)
{
    SoundStreamHandle playing = play(0.0f);
    SoundStreamHandle fadingIn = play(2.0f);
    SoundStreamHandle fadingOut = play(0.0f);
    // After this pass one stream plays, one is fading in, and the stop that follows sends the
    // third into its fade-out.
    step(100);
    (*thread_)->stopSound(fadingOut, 1.0f);
    for (SoundStreamHandle stream : {playing, fadingIn, fadingOut})
    {
        EXPECT_TRUE((*thread_)->hasSound(stream));
        (*thread_)->stopSound(stream, 0.0f);
        // No step lies between the stop and this check: with a fade time of 0 the stream is gone
        // when the call returns.
        EXPECT_FALSE((*thread_)->hasSound(stream));
    }
    // A full pool shows that each deleted stream gave its source back.
    EXPECT_EQ(system().pooledSourceCount(), 32u);
    // Handles of deleted streams are ignored.
    (*thread_)->stopSound(playing, 1.0f);
    EXPECT_FALSE((*thread_)->setSoundVolume(playing, 0.5f));
    EXPECT_FALSE((*thread_)->pauseSound(playing));
    EXPECT_FALSE((*thread_)->unpauseSound(playing));
}

TEST_F(SoundThreadTest, APausedStreamKeepsItsFadeTime)
{
    SoundStreamHandle stream = play(2.0f);
    step(500);
    EXPECT_TRUE((*thread_)->pauseSound(stream));
    // The paused second must not count. If it did, the level would be 0.75 here and 1.0 at the
    // end, instead of 0.25 and 0.5.
    step(1000);
    EXPECT_NEAR(gain(stream), 0.25f, 1e-5);
    EXPECT_TRUE((*thread_)->unpauseSound(stream));
    step(500);
    EXPECT_NEAR(gain(stream), 0.5f, 1e-5);
}

TEST_F(SoundThreadTest, MutingWakesTheWorkerAndSilencesEveryStream)
{
    SoundStreamHandle first = play(0.0f);
    SoundStreamHandle second = play(1.0f);
    step(1000);
    // Earlier calls may have woken the worker too, so only the difference from this count is
    // checked.
    const int wakes = thread_->timing().wakes();
    (*thread_)->setMuted(true);
    EXPECT_EQ(thread_->timing().wakes(), wakes + 1);
    EXPECT_EQ((*thread_)->getGain(), 0.0f);
    // getGain() changes at once, but the sources are read only after a pass has run.
    step(10);
    EXPECT_EQ(gain(first), 0.0f);
    EXPECT_EQ(gain(second), 0.0f);
    (*thread_)->setMuted(false);
    (*thread_)->setVolume(3.0f);
    // Volumes above 1.0 are clamped, so 3.0 is kept as 1.0.
    EXPECT_EQ((*thread_)->getVolume(), 1.0f);
}

TEST_F(SoundThreadTest, ThreadsJoinAndLeaveTheRegistry)
{
    // The one thread registered here is the fixture's own; the second leaves the registry when its
    // scope ends.
    EXPECT_EQ(SoundSystem::instance().registeredThreadCount(), 1u);
    {
        SoundThread other;
        EXPECT_EQ(SoundSystem::instance().registeredThreadCount(), 2u);
    }
    EXPECT_EQ(SoundSystem::instance().registeredThreadCount(), 1u);
}

// An ended stream's memory may well hold the next stream: the ended one's
// handle must not name it.
TEST_F(SoundThreadTest, TheHandleOfAnEndedStreamNeverNamesALaterOneAtItsAddress)
{
    std::map<const SoundStream*, SoundStreamHandle> ended;
    // Reuse of an address is up to the allocator, so the test tries up to 64 streams and stops at
    // the first reuse.
    for (int round = 0; round < 64; ++round)
    {
        const SoundStreamHandle stream = play(0.0f);
        ASSERT_NE(stream, nullptr);
        const SoundStream* at = address(stream);
        ASSERT_NE(at, nullptr);
        if (const auto old = ended.find(at); old != ended.end())
        {
            EXPECT_NE(old->second, stream);
            EXPECT_FALSE((*thread_)->hasSound(old->second));
            EXPECT_FALSE((*thread_)->setSoundVolume(old->second, 0.5f));
            EXPECT_FALSE((*thread_)->pauseSound(old->second));
            (*thread_)->stopSound(old->second, 0.0f);
            // The stop just made through the old handle must not have hit the new stream, although
            // both had the same address.
            EXPECT_TRUE((*thread_)->hasSound(stream));
            return;
        }
        (*thread_)->stopSound(stream, 0.0f);
        ended.emplace(at, stream);
    }
    GTEST_SKIP() << "no later stream was allocated where an ended one lay (as under AddressSanitizer)";
}

using SoundThreadRaces = SoundWorld;

// The worker deletes a stream when it ends while the main thread still uses
// its handle: each use must check and act in one step.
TEST_F(SoundThreadRaces, HandlesOfStreamsThatEndStaySafeToUse)
{
    write("/music/blip.ogg", OggTestClips::toneFile(440, 0.05));
    SoundThread thread;
    for (int round = 0; round < 3; ++round)
    {
        SoundStreamHandle stream = thread.playSound("music/blip", false, 0.0f);
        ASSERT_NE(stream, nullptr);
        // Only a bound for a stream that never ends: a loaded machine starves the worker.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The pause is brief and the loop rests a little, so that the source
        // plays and the mixer finds it playing: a stream paused nearly all the
        // time would never end.
        while (thread.hasSound(stream) && std::chrono::steady_clock::now() < end)
        {
            // The worker may delete the stream between hasSound() and any of these calls, so each
            // must cope with a handle that has just gone stale.
            thread.setSoundVolume(stream, 0.5f);
            thread.pauseSound(stream);
            thread.unpauseSound(stream);
            thread.wake();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // Also fails when the loop ended by its time limit with the stream still there.
        EXPECT_FALSE(thread.hasSound(stream));
    }
}

// Sounds borrow on the main thread while streams give back on their threads.
TEST_F(SoundThreadRaces, BorrowingFromTwoThreadsKeepsEverySourceOnce)
{
    // Each thread holds at most one source at a time, so the pool stays far from empty and the
    // test strains only its locking.
    const auto borrow = [] {
        for (int i = 0; i < 2000; ++i)
            if (std::optional<std::uint32_t> source = SoundSystemAL::instance().acquireSource())
                SoundSystemAL::instance().releaseSource(*source);
    };
    std::thread other(borrow);
    borrow();
    // The other thread must be done before the pool is drained, or a source it still holds would
    // be missing from the count.
    other.join();

    std::set<std::uint32_t> sources;
    while (std::optional<std::uint32_t> source = system().acquireSource())
        sources.insert(*source);
    // A source lost, or pooled twice in place of another, would leave fewer than 32 distinct
    // names.
    EXPECT_EQ(sources.size(), 32u);
    for (std::uint32_t source : sources)
        system().releaseSource(source);
}
}
