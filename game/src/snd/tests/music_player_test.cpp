/*
 * Runs MusicPlayer and MusicPlayerStack on generated ogg clips and a sound thread that the tests
 * step. The fixture writes the clips and then makes the thread; player() writes a playlist file,
 * loads it and gives it to a new player. Each test passes frame times to update() by hand and
 * looks at the result through the stream's handle. Two clocks are at work: silences and fades
 * follow the times passed in, while a clip ends when the mixer has played it, which has to be
 * waited for.
 */
#include "engine/internals/sound/tests/sound_test_world.h"

#include "game/src/snd/music_player.h"
#include "game/src/snd/music_player_stack.h"

#include "engine/internals/sound/sound_stream.h"
#include "engine/internals/sound/sound_thread.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/math/random15.h"

#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace
{
class MusicPlayerTest : public SoundWorld
{
protected:
    void SetUp() override
    {
        SoundWorld::SetUp();
        write("/music/long.ogg", OggTestClips::toneFile(440, 3.0));
        write("/music/other.ogg", OggTestClips::toneFile(660, 3.0));
        // The clip for tests that wait for a track to end; the other two are for tests that need a
        // stream to stay.
        write("/music/blip.ogg", OggTestClips::toneFile(440, 0.05));
        thread_.emplace();
    }
    void TearDown() override
    {
        // Dropped before the base class tears down, the reverse of SetUp(), so that the thread
        // lives only inside the world it was made in.
        thread_.reset();
        SoundWorld::TearDown();
    }

    boost::intrusive_ptr<MusicPlaylist> playlist(const std::string& tracks)
    {
        // A number of its own for each file, as a test may load several playlists. They lie in
        // /music, so a src of "blip.ogg" becomes "/music/blip.ogg".
        static int serial = 0;
        const std::string path = "/music/list" + std::to_string(serial++) + ".xml";
        write(path, "<playlist>" + tracks + "</playlist>");
        return MusicPlaylist::create(path);
    }

    boost::intrusive_ptr<MusicPlayer> player(float fadeTime, const std::string& tracks)
    {
        boost::intrusive_ptr<MusicPlayer> made = new MusicPlayer(**thread_, fadeTime);
        // Only chooses the first track and sets its silence before; a stream needs an update(),
        // even one of no time.
        made->setPlaylist(playlist(tracks));
        return made;
    }

    static SoundStreamHandle stream(const MusicPlayer& player)
    {
        // Null both during a silence and when the player has no track at all.
        return player.getPlayingTrack() ? player.getPlayingTrack()->soundStream_ : nullptr;
    }

    // Reads the stream under its thread's lock; nothing when it is gone.
    template <class Read>
    auto readStream(SoundStreamHandle handle, Read read)
    {
        // Stays empty if useSound() does not run the callback. It holds what read returns, so
        // readers must return values and not references into the stream.
        std::optional<decltype(read(std::declval<const SoundStream&>()))> value;
        (**thread_).useSound(handle, [&](const SoundStream& held) { value = read(held); });
        return value;
    }
    std::optional<std::string> streamName(const MusicPlayer& player)
    {
        return readStream(stream(player), [](const SoundStream& held) { return held.getName(); });
    }
    // -1 when the stream is gone.
    float volume(SoundStreamHandle handle)
    {
        return readStream(handle, [](const SoundStream& held) { return held.getVolume(); }).value_or(-1.0f);
    }
    std::optional<bool> paused(SoundStreamHandle handle)
    {
        return readStream(handle, [](const SoundStream& held) { return held.isPaused(); });
    }

    // Lets the worker start the clip, the clip run out and the worker notice,
    // however late the mixer plays it here.
    void letStreamEnd(SoundStreamHandle stream)
    {
        thread_->timing().step(0);
        // There is no time limit, so this must not be used on a looped stream, which would keep it
        // waiting for good.
        while ((*thread_)->hasSound(stream))
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            thread_->timing().step(0);
        }
    }

    std::optional<SteppedThread> thread_;
};

TEST_F(MusicPlayerTest, TracksFollowEachOtherAfterTheirSilences)
{
    auto music = player(0.0f, R"(<track src="blip.ogg" silence_before="1" silence_after="0.5" next="1"/>
                                 <track src="long.ogg" silence_before="1"/>)");
    // The silence of 1 has 0.25 left after this. The next 0.25 brings it to exactly 0, which
    // counts as over, and the stream starts in that update.
    music->update(0.75f);
    EXPECT_EQ(stream(*music), nullptr);
    music->update(0.25f);
    ASSERT_NE(stream(*music), nullptr);
    EXPECT_EQ(streamName(*music), "/music/blip.ogg");
    letStreamEnd(stream(*music));
    music->update(0.0f); // ended: silence after
    EXPECT_EQ(stream(*music), nullptr);
    music->update(0.5f); // silence after done: next track's silence before
    EXPECT_EQ(music->getPlayingTrack()->id, 1u);
    // The half second before went to the silence after the first track, so this one still had its
    // full length: 0.75 leaves 0.25 of it.
    music->update(0.75f);
    EXPECT_EQ(stream(*music), nullptr);
    music->update(0.25f);
    ASSERT_NE(stream(*music), nullptr);
    EXPECT_EQ(streamName(*music), "/music/long.ogg");
}

TEST_F(MusicPlayerTest, TracksWithoutSilencesFollowInTheSameFrame)
{
    auto music = player(0.0f, R"(<track src="blip.ogg" next="1"/><track src="long.ogg"/>)");
    music->update(0.0f);
    ASSERT_NE(stream(*music), nullptr);
    letStreamEnd(stream(*music));
    // One call goes through both silences of length 0: the first moves on to track 1, and the loop
    // comes round again to open it.
    music->update(0.016f);
    EXPECT_EQ(streamName(*music), "/music/long.ogg");
}

// Taken over by a playlist that pauses after the same track, a track that
// was repeating plays out its round and the pause follows.
TEST_F(MusicPlayerTest, ARepeatingTrackEndsItsRoundWhenANewPlaylistPausesAfterIt)
{
    // A lone track without "next" has itself as its one follower and no silences, so it starts as
    // a looped stream.
    auto music = player(0.0f, R"(<track src="blip.ogg"/>)");
    music->update(0.0f);
    const SoundStreamHandle playing = stream(*music);
    ASSERT_NE(playing, nullptr);
    // The path is the same, so the stream is kept, but the silence after it means that it no
    // longer repeats without a pause: setPlaylist() turns looping off on the live stream.
    music->setPlaylist(playlist(R"(<track src="blip.ogg" silence_after="1"/>)"));
    EXPECT_EQ(stream(*music), playing);
    // With a deadline, a stream that is still looped fails the test instead of hanging it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    thread_->timing().step(0);
    while ((*thread_)->hasSound(playing) && std::chrono::steady_clock::now() < end)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        thread_->timing().step(0);
    }
    EXPECT_FALSE((*thread_)->hasSound(playing)) << "still repeating";
    // The frame that notices the end takes no time off the silence, so the whole second is left.
    music->update(0.0f);
    ASSERT_TRUE(music->getPlayingTrack()->silence);
    EXPECT_FLOAT_EQ(music->getPlayingTrack()->silence->timeLeft, 1.0f);
}

TEST_F(MusicPlayerTest, PauseFadesDownThenPausesAndResumeFadesUp)
{
    auto music = player(2.0f, R"(<track src="long.ogg"/>)");
    music->update(0.0f);
    SoundStreamHandle playing = stream(*music);
    ASSERT_NE(playing, nullptr);
    // Only starts the fade. Each update of 1 second then moves the volume by 1 / 2 = 0.5: the
    // first ends at 0.5, the second at 0, where the stream is paused.
    music->setPaused(true);
    music->update(1.0f);
    EXPECT_FLOAT_EQ(volume(playing), 0.5f);
    music->update(1.0f);
    EXPECT_EQ(paused(playing), true);
    music->setPaused(false);
    // The stream is unpaused within setPaused() itself, before an update; the volume then climbs
    // from 0 by 0.5 each time.
    EXPECT_EQ(paused(playing), false);
    music->update(1.0f);
    EXPECT_FLOAT_EQ(volume(playing), 0.5f);
    music->update(1.0f);
    EXPECT_FLOAT_EQ(volume(playing), 1.0f);
    EXPECT_FALSE(music->getPlayingTrack()->pauseFade);
}

// A track that ends while the music fades into a pause starts nothing until
// the resume, which then starts the next track rather than unpausing a
// stream that was never paused.
TEST_F(MusicPlayerTest, ATrackEndingDuringThePauseFadeStartsTheNextOnlyOnResume)
{
    LogCapture log;
    auto music = player(2.0f, R"(<track src="blip.ogg" next="1"/><track src="long.ogg"/>)");
    music->update(0.0f);
    const SoundStreamHandle first = stream(*music);
    ASSERT_NE(first, nullptr);
    music->setPaused(true);
    // Takes 0.1 / 2 = 0.05 off the volume, so the fade is far from done when the clip ends.
    music->update(0.1f);
    letStreamEnd(first);
    // Notices the end, drops the fade and sets the silence after the track, but goes no further
    // because the player is paused.
    music->update(0.1f);
    EXPECT_EQ(stream(*music), nullptr) << "nothing starts while paused";
    // Paused and without a fade, update() returns at once, so even a whole second starts nothing.
    music->update(1.0f);
    EXPECT_EQ(stream(*music), nullptr);
    // There is no stream for resume() to act on, so only the flag changes; the update that follows
    // runs the silences and opens the next track.
    music->setPaused(false);
    music->update(0.0f);
    EXPECT_EQ(streamName(*music), "/music/long.ogg");
    EXPECT_EQ(paused(stream(*music)), false);
    EXPECT_TRUE(log.messagesAtLevel(LogLevel::Alert).empty()) << log.messagesAtLevel(LogLevel::Alert).front();
}

TEST_F(MusicPlayerTest, AResumeDuringTheFadeDownTurnsItAround)
{
    auto music = player(2.0f, R"(<track src="long.ogg"/>)");
    music->update(0.0f);
    SoundStreamHandle playing = stream(*music);
    // Called directly, pause() leaves isPaused() false, which is why resume() can be called
    // directly as well.
    music->pause();
    music->update(0.5f);
    EXPECT_FLOAT_EQ(volume(playing), 0.75f);
    // The fade is at 0.75 and the stream has not been paused, so only the direction turns; the
    // next 0.25 brings it back to 1.
    music->resume();
    music->update(0.5f);
    EXPECT_FLOAT_EQ(volume(playing), 1.0f);
    EXPECT_EQ(paused(playing), false);
}

// Without a fade time the fade ends at once, even in a frame of no time.
TEST_F(MusicPlayerTest, ZeroFadeTimeCompletesAtOnce)
{
    auto music = player(0.0f, R"(<track src="long.ogg"/>)");
    music->update(0.0f);
    SoundStreamHandle playing = stream(*music);
    music->pause();
    // Dividing this frame time by the fade time would be 0 / 0, a NaN that reaches neither end of
    // the fade; the infinite step used instead reaches either one at once.
    music->update(0.0f);
    EXPECT_EQ(paused(playing), true);
    music->resume();
    music->update(0.0f);
    EXPECT_FALSE(music->getPlayingTrack()->pauseFade);
    EXPECT_EQ(volume(playing), 1.0f);
}

TEST_F(MusicPlayerTest, StackSuspendsTheOldTopAndResumesIt)
{
    auto a = player(1.0f, R"(<track src="long.ogg"/>)");
    auto b = player(1.0f, R"(<track src="other.ogg"/>)");
    a->update(0.0f);
    b->update(0.0f);
    MusicPlayerStack stack;
    stack.push(a);
    // Starts the fade of the old top and marks it suspended. With a fade time of 1, the single
    // update of 1 second below takes it to 0 and pauses it.
    stack.push(b);
    EXPECT_TRUE(a->isSuspended());
    a->update(1.0f);
    EXPECT_EQ(paused(stream(*a)), true);
    stack.remove(b);
    EXPECT_FALSE(a->isSuspended());
    a->update(1.0f);
    EXPECT_FLOAT_EQ(volume(stream(*a)), 1.0f);
    EXPECT_EQ(paused(stream(*a)), false);

    stack.push(b);
    // Removes the lower of the two players; the top was not suspended and stays as it is.
    stack.remove(a);
    EXPECT_FALSE(b->isSuspended());
    EXPECT_EQ(stack.size(), 1u);
    // Cleared so that the check found below can only come from the push of null.
    log().clear();
    stack.push(nullptr);
    EXPECT_TRUE(log().hasFailedCheck("player"));
}

TEST_F(MusicPlayerTest, ForcedStopFadesOutUnlessPaused)
{
    auto music = player(1.0f, R"(<track src="long.ogg"/>)");
    music->update(0.0f);
    SoundStreamHandle fading = stream(*music);
    music->forceStopCurrentPlayingTrack();
    // The player has let go of the track, but the stream stays on the thread while it fades.
    EXPECT_TRUE(thread_->operator*().hasSound(fading));

    auto paused = player(1.0f, R"(<track src="other.ogg"/>)");
    paused->update(0.0f);
    SoundStreamHandle held = stream(*paused);
    // No update follows, so the stream itself is not paused yet; the flag alone makes the stop use
    // a fade time of 0.
    paused->setPaused(true);
    paused->forceStopCurrentPlayingTrack();
    EXPECT_FALSE((**thread_).hasSound(held));
}

TEST_F(MusicPlayerTest, ANewPlaylistKeepsASharedTrackAndReplacesOthers)
{
    auto music = player(1.0f, R"(<track src="long.ogg"/>)");
    music->update(0.0f);
    SoundStreamHandle playing = stream(*music);
    // The ids differ on purpose: the playing track goes from id 0 to 9 by its path, although 4 is
    // the smallest id here.
    music->setPlaylist(playlist(R"(<track id="4" src="other.ogg"/><track id="9" src="long.ogg"/>)"));
    EXPECT_EQ(stream(*music), playing);
    EXPECT_EQ(music->getPlayingTrack()->id, 9u);

    // This playlist does not have the playing file, so the old stream is stopped and the choice
    // starts afresh at the smallest id, with its silence of 0.5.
    music->setPlaylist(playlist(R"(<track id="2" src="other.ogg" silence_before="0.5"/>)"));
    EXPECT_EQ(stream(*music), nullptr);
    EXPECT_EQ(music->getPlayingTrack()->id, 2u);
    music->update(0.5f);
    ASSERT_NE(stream(*music), nullptr);
    EXPECT_EQ(streamName(*music), "/music/other.ogg");
}

TEST_F(MusicPlayerTest, UnplayableTracksAreSkippedAndBrokenPlaylistsStaySilent)
{
    auto music = player(0.0f, R"(<track src="missing.ogg" next="1"/><track src="long.ogg"/>)");
    // Track 0 fails to open and is left out, and track 1 is chosen in the same call. It is opened
    // by the next update, as one call tries at most one start.
    music->update(0.0f);
    EXPECT_EQ(music->getPlayingTrack()->id, 1u);
    music->update(0.0f);
    ASSERT_NE(stream(*music), nullptr);

    // The duplicate id makes the whole playlist empty, so no track is ever chosen.
    auto silent = player(0.0f, R"(<track id="1" src="a.ogg"/><track id="1" src="b.ogg"/>)");
    silent->update(1.0f);
    EXPECT_FALSE(silent->getPlayingTrack());
}

// A track whose file could not be opened used to be opened again, and
// logged again, at every frame. Now it is tried once and left out: the
// playlist goes on with its other tracks, or stays silent without them.
TEST_F(MusicPlayerTest, ATrackThatCannotBeOpenedIsLoggedOnceAndLeftOut)
{
    const std::string good = OggTestClips::toneFile(440, 6.0);
    const auto garbled = [&good](std::size_t from) {
        std::string bytes = good;
        // XOR with a value other than 0 changes each of the 30 bytes, whatever they held.
        for (std::size_t i = from; i < from + 30; ++i)
            bytes[i] = char(bytes[i] ^ 0x5A);
        return bytes;
    };
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* logged;
    };
    const Case cases[] = {
        {"empty", "", "SoundStreamAL: error while opening ogg file"},
        {"cut in its headers", good.substr(0, 100), "SoundStreamAL: error while opening ogg file"},
        {"garbled in its headers", garbled(10), "SoundStreamAL: error while opening ogg file"},
        // The headers end about 4,300 bytes in.
        {"garbled before its first sound", garbled(4500), "SoundStreamAL: '/music/bad.ogg' is damaged"},
    };
    // Always the first of the followers left.
    Random15::setSource([] { return 0; });
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        // The path is the same for each case, but player() loads a new playlist each time, so a
        // track left out in one case does not carry over to the next.
        write("/music/bad.ogg", test.bytes);
        for (const bool alone : {true, false})
        {
            SCOPED_TRACE(alone ? "alone" : "with another");
            log().clear();
            auto music =
                player(0.0f, alone ? R"(<track src="bad.ogg"/>)" : R"(<track src="bad.ogg"/><track src="blip.ogg"/>)");
            // Five seconds of the player's frames.
            for (int frame = 0; frame < 300; ++frame)
                music->update(1.0f / 60.0f);
            // A new try in each of the 300 frames would give up to 300 messages; exactly one shows
            // that the track was given up after its first failure.
            EXPECT_EQ(log().count(test.logged), 1u);
            EXPECT_EQ(log().errors().size(), 1u) << testing::PrintToString(log().errors());
            if (alone)
            {
                // The track was its own only follower, so leaving it out empties the player, and
                // later updates return at once.
                EXPECT_FALSE(music->getPlayingTrack()) << "silence";
                continue;
            }
            EXPECT_EQ(streamName(*music), "/music/blip.ogg");
            // Both tracks are still listed as followers, so blip.ogg was not started as looped and
            // does end. The draw after it passes over the one left out.
            letStreamEnd(stream(*music));
            music->update(0.0f);
            EXPECT_EQ(streamName(*music), "/music/blip.ogg") << "the track left out came back";
            EXPECT_EQ(log().errors().size(), 1u);
        }
    }
    // The source belongs to Random15 and not to the fixture, so it would stay set for later tests.
    Random15::setSource({});
}

TEST_F(MusicPlayerTest, AFollowerWithoutATrackIsNeverChosen)
{
    // 7 names no track and is dropped on loading, which leaves 1 as the one follower. The source
    // of 0 takes the first in the list, which would be 7 if it were still there.
    auto music = player(0.0f, R"(<track src="blip.ogg" next="7 1"/><track src="long.ogg"/>)");
    Random15::setSource([] { return 0; });
    music->update(0.0f);
    letStreamEnd(stream(*music));
    music->update(0.0f);
    music->update(0.0f);
    Random15::setSource({});
    ASSERT_TRUE(music->getPlayingTrack());
    EXPECT_EQ(music->getPlayingTrack()->id, 1u);
    // Refers to the check in runSilences() that fails when a chosen id has no track.
    EXPECT_FALSE(log().hasFailedCheck("track"));
}
}
