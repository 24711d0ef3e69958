#include "engine/internals/sound/tests/sound_test_world.h"

#include "engine/internals/sound/sound_stream.h"
#include "engine/internals/sound_al/sound_stream_al.h"

#include <AL/al.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <future>
#include <limits>
#include <thread>

namespace
{
class SoundStreamTest : public SoundWorld
{
protected:
    std::unique_ptr<SoundStream> open(const std::string& name, const std::string& clip, bool looped)
    {
        write("/music/" + name + ".ogg", clip);
        return SoundSystem::instance().createStream(("music/" + name).c_str(), looped);
    }

    static std::uint32_t source(SoundStream& stream) { return *dynamic_cast<SoundStreamAL&>(stream).getSource(); }
    static ALint sourceInt(SoundStream& stream, ALenum what)
    {
        ALint value = -1;
        alGetSourcei(source(stream), what, &value);
        return value;
    }
    // Waits while the source plays until it is past the frame; false when it stopped before.
    static bool playUntil(SoundStream& stream, ALint frame)
    {
        while (sourceInt(stream, AL_SOURCE_STATE) == AL_PLAYING)
        {
            if (sourceInt(stream, AL_SAMPLE_OFFSET) > frame)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // Whether the source takes the offset: one within what it has queued.
    static bool takesOffset(SoundStream& stream, ALint frame)
    {
        alGetError();
        alSourcei(source(stream), AL_SAMPLE_OFFSET, frame);
        return alGetError() == AL_NO_ERROR;
    }
    // Updates the stream as its thread would until it says it has ended.
    static bool ends(SoundStream& stream)
    {
        // Only a bound for a stream that never ends.
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < bound)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!stream.update(1.0f))
                return true;
        }
        return false;
    }
    static float gain(SoundStream& stream)
    {
        ALfloat value = -1;
        alGetSourcef(source(stream), AL_GAIN, &value);
        return value;
    }
};

TEST_F(SoundStreamTest, AShortStreamQueuesOneBufferAndEndsAfterTheSourceStops)
{
    std::unique_ptr<SoundStream> stream = open("short", OggTestClips::toneFile(440, 0.2), false);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(system().pooledSourceCount(), 31u);

    EXPECT_TRUE(stream->update(1.0f));
    EXPECT_EQ(sourceInt(*stream, AL_BUFFERS_QUEUED), 1);
    EXPECT_NE(sourceInt(*stream, AL_SOURCE_STATE), AL_INITIAL);
    EXPECT_TRUE(stream->update(0.5f));
    EXPECT_EQ(sourceInt(*stream, AL_BUFFERS_QUEUED), 1);
    EXPECT_FLOAT_EQ(gain(*stream), 0.5f);

    EXPECT_TRUE(ends(*stream));
    stream.reset();
    EXPECT_EQ(system().pooledSourceCount(), 32u);
}

TEST_F(SoundStreamTest, ALoopedStreamFillsTheRestOfABufferFromTheStart)
{
    // A tenth of a refill: one buffer holds the clip many times over, and
    // the first update fills all three.
    std::unique_ptr<SoundStream> stream = open("loop", OggTestClips::toneFile(440, 0.2), true);
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(stream->update(1.0f));
    EXPECT_EQ(sourceInt(*stream, AL_BUFFERS_QUEUED), 3);
    // Played past the clip's end, however late the mixer runs here.
    ALfloat offset = 0;
    ALint state = AL_PLAYING;
    while (state == AL_PLAYING && offset <= 0.3f)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        alGetSourcef(source(*stream), AL_SEC_OFFSET, &offset);
        state = sourceInt(*stream, AL_SOURCE_STATE);
    }
    EXPECT_EQ(state, AL_PLAYING);
    EXPECT_GT(offset, 0.3f);
}

// Each buffer of a looped short clip packs many rounds of it, so turning the
// looping off used to let it loop on through all that was queued, up to 9 s.
// Now it stops at the end of the round that plays, measured in the stream's
// own sample frames; a round longer than a buffer ends its buffer, and the
// buffers of the next round are dropped.
TEST_F(SoundStreamTest, TurnedOffLoopingEndsWithTheRoundPlaying)
{
    struct Case
    {
        const char* what;
        double seconds;
        // Where the source is held when the looping is turned off.
        ALint heldAfter;
    };
    const Case cases[] = {
        {"a clip shorter than a buffer, in its second round", 0.2, 13230},
        {"a clip longer than the 131,072 frames of a buffer, in its first round", 3.1, 2205},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const ALint round = ALint(std::lround(c.seconds * 44100));
        std::unique_ptr<SoundStream> stream = open("loop", OggTestClips::toneFile(440, c.seconds), true);
        ASSERT_NE(stream, nullptr);
        ASSERT_TRUE(stream->update(1.0f));
        ASSERT_EQ(sourceInt(*stream, AL_BUFFERS_QUEUED), 3);
        ASSERT_TRUE(playUntil(*stream, c.heldAfter));
        stream->pause();
        const ALint at = sourceInt(*stream, AL_SAMPLE_OFFSET);

        stream->setLooped(false);
        EXPECT_EQ(sourceInt(*stream, AL_SOURCE_STATE), AL_PAUSED);
        // What is queued from here on, by the offsets the source takes.
        const ALint here = sourceInt(*stream, AL_SAMPLE_OFFSET);
        const ALint left = (at / round + 1) * round - at;
        EXPECT_TRUE(takesOffset(*stream, here + left - 1)) << "held at " << at;
        EXPECT_FALSE(takesOffset(*stream, here + left)) << "held at " << at;
        ASSERT_TRUE(takesOffset(*stream, here));
        stream->unpause();
        EXPECT_EQ(sourceInt(*stream, AL_SOURCE_STATE), AL_PLAYING);
    }
}

// Once the round that played has ended, the stream ends: nothing more is
// decoded, and the source never plays past the round.
TEST_F(SoundStreamTest, AStreamWhoseLoopingWasTurnedOffEndsAfterItsRound)
{
    const ALint round = 8820; // 0.2 s
    std::unique_ptr<SoundStream> stream = open("loop", OggTestClips::toneFile(440, 0.2), true);
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(stream->update(1.0f));
    stream->setLooped(false);
    ALint furthest = 0;
    // Only a bound for a stream that never ends.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool going = true;
    while (going && std::chrono::steady_clock::now() < end)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        furthest = std::max(furthest, sourceInt(*stream, AL_SAMPLE_OFFSET));
        going = stream->update(1.0f);
    }
    EXPECT_FALSE(going);
    EXPECT_LT(furthest, round);
}

TEST_F(SoundStreamTest, PausesNestAndAnUnmatchedUnpauseLeavesNoDebt)
{
    std::unique_ptr<SoundStream> stream = open("long", OggTestClips::toneFile(440, 2.0), false);
    ASSERT_NE(stream, nullptr);
    stream->update(1.0f);

    stream->pause();
    stream->pause();
    stream->unpause();
    EXPECT_TRUE(stream->isPaused());
    EXPECT_EQ(sourceInt(*stream, AL_SOURCE_STATE), AL_PAUSED);
    stream->unpause();
    EXPECT_FALSE(stream->isPaused());
    EXPECT_EQ(sourceInt(*stream, AL_SOURCE_STATE), AL_PLAYING);

    log().clear();
    stream->unpause();
    EXPECT_TRUE(log().hasFailedCheck("pauseCount_ > 0"));
    stream->pause();
    EXPECT_TRUE(stream->isPaused());
    EXPECT_EQ(sourceInt(*stream, AL_SOURCE_STATE), AL_PAUSED);
}

// The source ran dry before the stream's update saw it: a pause and unpause
// then must not play the clip again from its start.
TEST_F(SoundStreamTest, AStreamThatPlayedOutIsNotStartedOverByAnUnpause)
{
    std::unique_ptr<SoundStream> stream = open("short", OggTestClips::toneFile(440, 0.05), false);
    ASSERT_NE(stream, nullptr);
    stream->update(1.0f);
    EXPECT_FALSE(playUntil(*stream, std::numeric_limits<ALint>::max()));
    ASSERT_EQ(sourceInt(*stream, AL_SOURCE_STATE), AL_STOPPED);

    stream->pause();
    stream->unpause();
    EXPECT_EQ(sourceInt(*stream, AL_SOURCE_STATE), AL_STOPPED);
    EXPECT_FALSE(stream->update(1.0f)) << "the stream has ended";
}

TEST_F(SoundStreamTest, AStartCausedByARefillStaysPaused)
{
    std::unique_ptr<SoundStream> stream = open("long", OggTestClips::toneFile(440, 2.0), false);
    ASSERT_NE(stream, nullptr);
    stream->pause();
    stream->update(1.0f);
    EXPECT_EQ(sourceInt(*stream, AL_SOURCE_STATE), AL_PAUSED);
}

TEST_F(SoundStreamTest, VolumeTimesTheLastGainReachesTheSourceAtOnce)
{
    std::unique_ptr<SoundStream> stream = open("long", OggTestClips::toneFile(440, 2.0), false);
    ASSERT_NE(stream, nullptr);
    stream->update(0.8f);
    stream->setVolume(0.5f);
    EXPECT_FLOAT_EQ(gain(*stream), 0.4f);
    EXPECT_FLOAT_EQ(stream->getVolume(), 0.5f);
}

TEST_F(SoundStreamTest, StreamsThatCannotStartGiveEverythingBack)
{
    log().clear();
    EXPECT_EQ(open("text", "this is not an ogg file at all", false), nullptr);
    EXPECT_TRUE(log().contains("SoundStreamAL: error while opening ogg file"));
    EXPECT_EQ(system().pooledSourceCount(), 32u);

    std::vector<std::uint32_t> taken;
    while (std::optional<std::uint32_t> source = system().acquireSource())
        taken.push_back(*source);
    log().clear();
    EXPECT_EQ(open("fine", OggTestClips::toneFile(440, 0.2), false), nullptr);
    EXPECT_TRUE(log().contains("no sources available"));
    const std::vector<std::string> errors = log().messagesAtLevel(3);
    EXPECT_NE(std::find(errors.begin(), errors.end(), "SoundStreamAL - 'music/fine' : no sources available"),
              errors.end())
        << "the class named as written";
    for (std::uint32_t source : taken)
        system().releaseSource(source);
}

// Opening walked every chained link first and lost memory inside
// libvorbisfile when a later link's headers were cut off; the stream was
// refused. Now the links before the damage play and the damage is logged once.
TEST_F(SoundStreamTest, AChainedFileWithACutLinkPlaysUpToTheDamage)
{
    const std::string file = OggTestClips::toneFile(440, 0.2) + OggTestClips::cutLink(OggTestClips::toneFile(660, 0.2));
    for (const bool looped : {false, true})
    {
        log().clear();
        std::unique_ptr<SoundStream> stream = open("chained", file, looped);
        ASSERT_NE(stream, nullptr) << looped;
        EXPECT_TRUE(stream->update(1.0f)) << looped;
        EXPECT_EQ(sourceInt(*stream, AL_BUFFERS_QUEUED), looped ? 3 : 1) << looped;
        EXPECT_EQ(log().count("SoundStreamAL: 'music/chained' is damaged"), 1u) << looped;
    }
}

// libvorbisfile reports a hole at the join of two links: the stream took it
// for damage and ended there, and a looped one went round its first link
// alone. Measured by the offsets the held source takes, in the stream's
// sample frames: a short file is queued whole, and a looped one turned off
// is cut at the end of its round.
TEST_F(SoundStreamTest, AChainedFilePlaysAcrossItsLinksToTheEnd)
{
    const ALint end = 6615; // 0.2 s and 0.1 s at 22,050 Hz
    for (const bool looped : {false, true})
    {
        SCOPED_TRACE(looped ? "looped" : "once");
        log().clear();
        std::unique_ptr<SoundStream> stream = open("chained", testFile("chained.ogg"), looped);
        ASSERT_NE(stream, nullptr);
        stream->pause();
        ASSERT_TRUE(stream->update(1.0f));
        const ALint at = sourceInt(*stream, AL_SAMPLE_OFFSET);
        ASSERT_LT(at, end);
        if (looped)
            stream->setLooped(false);
        const ALint here = sourceInt(*stream, AL_SAMPLE_OFFSET);
        EXPECT_TRUE(takesOffset(*stream, here + end - at - 1));
        EXPECT_FALSE(takesOffset(*stream, here + end - at));
        ASSERT_TRUE(takesOffset(*stream, here));
        stream->unpause();
        EXPECT_TRUE(ends(*stream));
        EXPECT_TRUE(log().messagesAtLevel(3).empty());
    }
}

TEST_F(SoundStreamTest, AChainedFileWhoseLinksDifferPlaysItsFirstLinkAndSaysSoByName)
{
    const std::string file = OggTestClips::toneFile(440, 0.1, 1, 22050) +
                             OggTestClips::encode(OggTestClips::tone(660, 0.1, 2, 22050, 0.5), 2, 22050, 8);
    std::unique_ptr<SoundStream> stream = open("mixed", file, false);
    ASSERT_NE(stream, nullptr);
    stream->pause();
    ASSERT_TRUE(stream->update(1.0f));
    const ALint here = sourceInt(*stream, AL_SAMPLE_OFFSET);
    EXPECT_TRUE(takesOffset(*stream, 2204));
    EXPECT_FALSE(takesOffset(*stream, 2205));
    ASSERT_TRUE(takesOffset(*stream, here));
    EXPECT_EQ(log().messagesAtLevel(3).size(), 1u);
    EXPECT_EQ(log().count("SoundStreamAL: 'music/mixed' is refused from its second link on: its links differ in "
                          "channels or rate"),
              1u);
}

// A stream of more than two channels was queued as stereo, at half its
// speed or slower, and 5.1 stopped as "damaged" at the end of its first
// buffer: vorbisfile refuses room for less than a frame. Now every frame of
// every count Vorbis orders is queued, counted in the stream's own frames by
// the offsets its held source takes.
TEST_F(SoundStreamTest, EveryChannelCountVorbisOrdersQueuesItsFramesOnce)
{
    struct Case
    {
        std::string what;
        std::string file;
        ALint frames;
    };
    std::vector<Case> cases = {
        {"quad", testFile("quad.ogg"), 17640},
        {"5.1", testFile("surround51.ogg"), 17640},
        {"7.1", testFile("surround71.ogg"), 17640},
    };
    for (int channels = 3; channels <= 8; ++channels)
        cases.push_back(
            {std::to_string(channels) + " channels", OggTestClips::toneFile(440, 0.5, channels, 22050), 11025});
    // Longer than a buffer of 5.1: 43,690 frames.
    cases.push_back({"5.1 over two buffers", OggTestClips::toneFile(440, 2.0, 6, 22050), 44100});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        log().clear();
        std::unique_ptr<SoundStream> stream = open("surround", c.file, false);
        ASSERT_NE(stream, nullptr);
        stream->pause();
        ASSERT_TRUE(stream->update(1.0f));
        const ALint here = sourceInt(*stream, AL_SAMPLE_OFFSET);
        EXPECT_TRUE(takesOffset(*stream, c.frames - 1));
        EXPECT_FALSE(takesOffset(*stream, c.frames));
        ASSERT_TRUE(takesOffset(*stream, here));
        EXPECT_TRUE(log().messagesAtLevel(3).empty());
    }
}

TEST_F(SoundStreamTest, MoreChannelsThanVorbisOrdersAreRefusedByName)
{
    log().clear();
    EXPECT_EQ(open("nine", testFile("nine.ogg"), false), nullptr);
    EXPECT_EQ(log().messagesAtLevel(3).size(), 1u);
    EXPECT_EQ(log().count("SoundStreamAL: 'music/nine' has 9 channels, more than the 8 that are played"), 1u);
    EXPECT_EQ(system().pooledSourceCount(), 32u);
}

// A looped file shorter than a buffer reopened its decoder at every pass,
// codebooks and all: a one-sample file held the first update for minutes,
// and every stream on the thread waited. Now the round is decoded once and
// repeated from memory.
TEST_F(SoundStreamTest, AShortLoopIsDecodedOnce)
{
    struct Case
    {
        const char* what;
        std::string file;
    };
    const Case cases[] = {
        {"one sample", testFile("one_sample.ogg")},
        // 441 stereo frames.
        {"a 10 ms click", OggTestClips::encode(std::vector<std::int16_t>(882, 8000), 2, 44100)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::unique_ptr<SoundStream> stream = open("click", c.file, true);
        ASSERT_NE(stream, nullptr);
        ASSERT_TRUE(stream->update(1.0f));
        EXPECT_EQ(sourceInt(*stream, AL_BUFFERS_QUEUED), 3);
        EXPECT_EQ(dynamic_cast<SoundStreamAL&>(*stream).decoderOpenings(), 1);
    }
}

TEST_F(SoundStreamTest, ALoopedFileWithoutAudioEnds)
{
    std::unique_ptr<SoundStream> stream = open("empty", OggTestClips::encode({}, 2, 44100), true);
    ASSERT_NE(stream, nullptr);
    auto ends = std::async(std::launch::async, [&stream] {
        for (int i = 0; i < 3; ++i)
            if (!stream->update(1.0f))
                return true;
        return false;
    });
    if (ends.wait_for(std::chrono::seconds(10)) == std::future_status::timeout)
    {
        ADD_FAILURE() << "the refill restarts the file for ever";
        std::_Exit(1);
    }
    EXPECT_TRUE(ends.get());
}
}
