/*
 * Exercises the sound effect player: ids, fades, stopping, pausing and finish callbacks. The
 * fixture writes a clip of 3 seconds and one of 0.05 seconds, and keeps the player alive only
 * between the base class's set-up and tear-down. Tests that let a clip run out poll it with
 * waitGone(). Tests that need an end at a known moment first take all free sources, so that the
 * next update() finishes the effect and calls its callback.
 */
#include "engine/internals/sound/tests/sound_test_world.h"

#include "game/src/snd/sound_player.h"

#include "engine/internals/sound/sound.h"

#include <chrono>
#include <optional>
#include <thread>

namespace
{
// Keeps each id as it is heard, repeats included, so a callback that is called twice shows up in
// the comparison.
class RecordingCallback : public SoundFxCallback
{
public:
    void onSfxFinished(int id) override { finished.push_back(id); }
    std::vector<int> finished;
};

class SoundPlayerTest : public SoundWorld
{
protected:
    void SetUp() override
    {
        SoundWorld::SetUp();
        write("/sounds/long.ogg", OggTestClips::toneFile(440, 3.0, 1, 22050));
        write("/sounds/blip.ogg", OggTestClips::toneFile(440, 0.05, 1, 22050));
        // Created last, once the base class is set up and the clips exist.
        player_.emplace();
    }
    void TearDown() override
    {
        // Without this the player would live until the fixture's destructor, which runs after
        // TearDown().
        player_.reset();
        SoundWorld::TearDown();
    }

    int play(const std::string& name, float fadeIn = 0.0f, SoundFxCallback* callback = nullptr)
    {
        // The fifth argument says whether the player owns the callback. Here it is false, so
        // callbacks can be locals of the test.
        return player_->playSfx(name, false, false, callback, false, fadeIn);
    }
    // Updates until the effect is gone or the time is up.
    bool waitGone(int id, std::chrono::milliseconds limit)
    {
        // The clip plays in real time, so the loop sleeps between updates. The limit keeps an
        // effect that doesn't end from hanging the test.
        const auto end = std::chrono::steady_clock::now() + limit;
        while (player_->isSfxPlaying(id) && std::chrono::steady_clock::now() < end)
        {
            player_->update(0.01f);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return !player_->isSfxPlaying(id);
    }

    std::optional<SoundPlayer> player_;
};

TEST_F(SoundPlayerTest, IdsRiseAcrossPlayers)
{
    const int first = play("sounds/long");
    const int second = player_->playSfx("sounds/long", true);
    EXPECT_EQ(second, first + 1);
    // A second player goes on counting where the first one stopped, so an id is not reused between
    // the two.
    SoundPlayer other;
    EXPECT_EQ(other.playSfx("sounds/long"), second + 1);
    EXPECT_EQ(player_->getSfxIds(), (std::vector<int>{first, second}));
    EXPECT_EQ(player_->getSfxName(first), "sounds/long");
    EXPECT_EQ(player_->getSfxName(12345), std::nullopt);
}

TEST_F(SoundPlayerTest, FadeInRisesToFullAndStops)
{
    const int id = play("sounds/long", 0.5f);
    // The player hands out only ids, so a separate effect is built on its thread to read the
    // volumes. Its fade of 0.5 seconds is stepped by hand: 0.25 seconds give volume 0.5, the next
    // 0.25 give 1.0, and a further step stays at 1.0.
    SoundPlayer::SoundFx probe("sounds/long", player_->getSoundFxThread(), false, nullptr, false, 0.5f);
    EXPECT_EQ(probe.getFadeVolume(), 0.0f);
    EXPECT_EQ(probe.getInst().getCoreInst().getVolume(), 0.0f);
    probe.update(0.25f);
    EXPECT_FLOAT_EQ(probe.getInst().getCoreInst().getVolume(), 0.5f);
    probe.update(0.25f);
    EXPECT_FLOAT_EQ(probe.getInst().getCoreInst().getVolume(), 1.0f);
    probe.update(0.25f);
    EXPECT_FLOAT_EQ(probe.getFadeVolume(), 1.0f);
    EXPECT_TRUE(player_->isSfxPlaying(id));
}

TEST_F(SoundPlayerTest, StopWithATimeFadesOutOnceAndCallsNoCallback)
{
    RecordingCallback callback;
    const int id = play("sounds/long", 0.0f, &callback);
    EXPECT_TRUE(player_->stopSfx(id, 1.0f));
    player_->update(0.5f);
    // A second stop, with or without a time, changes nothing.
    EXPECT_TRUE(player_->stopSfx(id, 5.0f));
    EXPECT_TRUE(player_->stopSfx(id, 0.0f));
    EXPECT_TRUE(player_->isSfxPlaying(id));
    // Completes the first fade of 1 second after two steps of 0.5. Had the second stop restarted
    // it with 5 seconds, the effect would still be there; had the stop without a time counted, it
    // would have gone earlier.
    player_->update(0.5f);
    EXPECT_FALSE(player_->isSfxPlaying(id));
    EXPECT_EQ(player_->getSfxCount(), 0u);
    // An effect that is stopped doesn't count as finished, so its callback stays silent.
    EXPECT_TRUE(callback.finished.empty());
    EXPECT_FALSE(player_->stopSfx(id, 1.0f));
}

TEST_F(SoundPlayerTest, AnEffectThatEndsCallsItsCallbacksOnceAndGoes)
{
    RecordingCallback first, second;
    const int id = play("sounds/blip", 0.0f, &first);
    // The 3-second clip is still running when the short one ends, which shows that only the
    // callback of the ended effect is called.
    const int kept = play("sounds/long", 0.0f, &second);
    EXPECT_TRUE(waitGone(id, std::chrono::seconds(5)));
    EXPECT_EQ(first.finished, (std::vector<int>{id}));
    EXPECT_TRUE(second.finished.empty());
    EXPECT_TRUE(player_->isSfxPlaying(kept));
}

TEST_F(SoundPlayerTest, ClearedCallbacksAreNotCalled)
{
    RecordingCallback callback;
    const int id = play("sounds/blip", 0.0f, &callback);
    // Only the callbacks go. The effect itself plays on and leaves the player when it ends.
    player_->clearSfxCallbacks(id);
    EXPECT_TRUE(waitGone(id, std::chrono::seconds(5)));
    EXPECT_TRUE(callback.finished.empty());
}

TEST_F(SoundPlayerTest, PauseAndResumeOnlyWhatCanBe)
{
    const int id = play("sounds/long");
    EXPECT_FALSE(player_->resumeSfx(id));
    EXPECT_TRUE(player_->pauseSfx(id));
    EXPECT_FALSE(player_->pauseSfx(id));
    // A paused effect must not be taken for one that has ended, so it has to survive an update.
    player_->update(0.1f);
    EXPECT_TRUE(player_->isSfxPlaying(id));
    EXPECT_TRUE(player_->resumeSfx(id));
    EXPECT_FALSE(player_->pauseSfx(999999));
    EXPECT_FALSE(player_->resumeSfx(999999));
    EXPECT_FALSE(player_->isSfxPlaying(999999));
}

TEST_F(SoundPlayerTest, EffectsWithoutASourceEndAtTheFirstUpdate)
{
    // Takes sources until acquireSource() has none left to give, so the effect started below can't
    // get one.
    std::vector<std::uint32_t> taken;
    while (std::optional<std::uint32_t> source = system().acquireSource())
        taken.push_back(*source);
    RecordingCallback callback;
    const int id = play("sounds/long", 0.0f, &callback);
    // A step of zero time is enough, because the effect ends for want of a source and not through
    // time passing.
    player_->update(0.0f);
    EXPECT_EQ(callback.finished, (std::vector<int>{id}));
    EXPECT_FALSE(player_->isSfxPlaying(id));
    for (std::uint32_t source : taken)
        system().releaseSource(source);
}

// When its effect ends, clears the callbacks of the given effects, as the
// location does that the ending effect's script leaves.
class ClearingCallback : public SoundFxCallback
{
public:
    // The list of heard ids belongs to the test, so it can still be read after an owned callback
    // has been destroyed.
    ClearingCallback(SoundPlayer& player, std::vector<int>& heard) : player_(player), heard_(heard) {}
    void onSfxFinished(int id) override
    {
        heard_.push_back(id);
        // The loop walks a member of this object while clearing what may be its own registration.
        // The player must therefore keep an owned callback alive until this call returns.
        for (int clear : cleared)
            player_.clearSfxCallbacks(clear);
    }

    std::vector<int> cleared;

private:
    SoundPlayer& player_;
    std::vector<int>& heard_;
};

TEST_F(SoundPlayerTest, AFinishCallbackMayClearTheCallbacksOfItsOwnAndOtherEffects)
{
    // Without a free source every effect ends at the next update, in order.
    std::vector<std::uint32_t> taken;
    while (std::optional<std::uint32_t> source = system().acquireSource())
        taken.push_back(*source);
    for (const bool owned : {false, true})
    {
        SCOPED_TRACE(owned ? "owned callback" : "callback of the caller");
        std::vector<int> heard;
        // Holds the callback in the round where the player doesn't own it. In the other round it
        // stays empty and the player is responsible for the object made with new.
        std::optional<ClearingCallback> held;
        ClearingCallback* clearing = owned ? new ClearingCallback(*player_, heard) : &held.emplace(*player_, heard);
        const int first = player_->playSfx("sounds/long", false, false, clearing, owned);
        RecordingCallback other;
        const int second = play("sounds/long", 0.0f, &other);
        // The ids are known only after both effects have started. The first effect's callback
        // clears those of the second before its turn comes in the same update, so the second is
        // never heard.
        clearing->cleared = {first, second};
        player_->update(0.0f);
        EXPECT_EQ(heard, std::vector<int>{first});
        EXPECT_TRUE(other.finished.empty());
        EXPECT_EQ(player_->getSfxCount(), 0u);
    }
    for (std::uint32_t source : taken)
        system().releaseSource(source);
}

// A plain TEST without the fixture, so it starts and shuts down the systems itself, in opposite
// orders.
TEST(SoundPlayerWithoutDevice, EveryEffectEndsAtTheFirstUpdate)
{
    GlobalConfig::initialize(false, true);
    Rs::ResourceSystem::initialize(1);
    SoundSystemAL::initialize(std::make_unique<RefusingOpener>(true));
    {
        // The block destroys the player before the sound system is shut down.
        SoundPlayer player;
        RecordingCallback callback;
        // No such clip is written here. The effect still gets an id, and its callback is called at
        // the first update.
        const int id = player.playSfx("sounds/anything", false, false, &callback);
        player.update(0.016f);
        EXPECT_EQ(callback.finished, (std::vector<int>{id}));
        EXPECT_EQ(player.getSfxCount(), 0u);
    }
    SoundSystemAL::shutdown();
    Rs::ResourceSystem::shutdown();
    GlobalConfig::shutdown();
}
}
