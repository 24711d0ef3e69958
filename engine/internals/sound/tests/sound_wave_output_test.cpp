#include "engine/internals/sound/tests/machine_load.h"
#include "engine/internals/sound/tests/wave_recording.h"

#include "engine/internals/sound/sound.h"

namespace
{
TEST_F(WaveOutputTest, HalfTheVolumeGivesHalfTheLevel)
{
    write("/sounds/tone.ogg", OggTestClips::toneFile(1000, 0.3, 1, 44100, 0.5));
    {
        SoundThread thread;
        boost::intrusive_ptr<Sound> sound = SoundMan::instance()->loadResource("sounds/tone");
        std::unique_ptr<SoundInst> loud = sound->createInst(thread);
        std::unique_ptr<SoundInst> soft = sound->createInst(thread);
        soft->getCoreInst().setVolume(0.5f);
        loud->getCoreInst().play();
        waitMixed(0.5);
        soft->getCoreInst().play();
        waitMixed(0.5);
    }
    const std::vector<float> mix = finish();
    const auto [loudBegin, loudEnd] = soundRun(mix, 0);
    const auto [softBegin, softEnd] = soundRun(mix, loudEnd);
    ASSERT_GT(loudEnd - loudBegin, 10000u);
    ASSERT_GT(softEnd - softBegin, 10000u);
    const float loud = rms(mix, loudBegin + 2000, loudEnd - 2000);
    const float soft = rms(mix, softBegin + 2000, softEnd - 2000);
    EXPECT_GT(loud, 0.1f);
    EXPECT_NEAR(soft / loud, 0.5f, 0.03f);
}

TEST_F(WaveOutputTest, AFadeInRisesSteadily)
{
    write("/music/tone.ogg", OggTestClips::toneFile(1000, 4.0, 2, 44100, 0.5));
    std::size_t fadeStart = 0, fadeEnd = 0;
    {
        auto clock = std::make_unique<MixClock>();
        MixClock& mixClock = *clock;
        SoundThread thread(std::move(clock));
        const SoundStreamHandle stream = thread.playSound("music/tone", false, 2.0f);
        ASSERT_NE(stream, nullptr);
        waitUntilStarted(thread, stream);
        fadeStart = mixClock.start();
        waitUntilFullGain(thread, stream);
        fadeEnd = mixedSamples();
        waitMixed(0.3);
    }
    const std::vector<float> mix = finish();
    ASSERT_GT(mix.size(), fadeEnd + 11025);
    const float full = rms(mix, fadeEnd + 2205, fadeEnd + 11025);
    EXPECT_GT(full, 0.3f);
    // Twentieths of the fade. A late worker holds a level longer, but the
    // sound never runs ahead of the fade and never falls back.
    float previous = 0;
    int between = 0;
    for (int twentieth = 1; twentieth < 20; ++twentieth)
    {
        const std::size_t at = fadeStart + std::size_t(twentieth) * 4410;
        const float level = rms(mix, at - 2205, at) / full;
        EXPECT_LE(level, float(twentieth) / 20.0f + 0.05f) << twentieth;
        EXPECT_GE(level, previous - 0.01f) << twentieth;
        between += level > 0.2f && level < 0.8f;
        previous = level;
    }
    // Rising through the middle, not jumping to the full level.
    EXPECT_GE(between, 3);
}

// Past the end of all three buffers, so that refills must keep up while
// the machine is busy.
TEST_F(WaveOutputTest, ALoopedStreamPlaysWithoutGapsOrClicksOnABusyMachine)
{
    // 220 whole periods: the end meets the start.
    write("/music/loop.ogg", OggTestClips::toneFile(440, 0.5, 2, 44100, 0.5));
    std::size_t start = 0, stop = 0;
    {
        MachineLoad load;
        SoundThread thread;
        const SoundStreamHandle stream = thread.playSound("music/loop", true, 0.0f);
        ASSERT_NE(stream, nullptr);
        waitUntilStarted(thread, stream);
        start = mixedSamples();
        waitMixed(10.0);
        stop = mixedSamples();
    }
    const std::vector<float> mix = finish();
    const std::size_t begin = expectSoundWithoutGap(mix, start, stop);
    float largestStep = 0;
    for (std::size_t i = begin + 1; i < std::min(stop, mix.size()); ++i)
        largestStep = std::max(largestStep, std::fabs(mix[i] - mix[i - 1]));
    // The steepest step of the tone itself is 2 pi 440 / 44100 of its amplitude.
    EXPECT_LT(largestStep, 0.5f * 0.0627f * 1.5f);
}

// A source that ran dry because its updates came late goes on with the data
// that follows, not with what it had played already.
TEST_F(WaveOutputTest, AStreamThatRanDryGoesOnFromWhereItStopped)
{
    // Four buffers' worth of a tone whose level rises throughout: anything
    // played twice falls back. At 192 kHz a buffer holds 0.68 s.
    constexpr long rate = 192000;
    std::vector<std::int16_t> rising = OggTestClips::tone(440, 4 * 131072.0 / rate, 2, rate, 1.0);
    for (std::size_t i = 0; i < rising.size(); ++i)
        rising[i] = std::int16_t(float(rising[i]) * (0.05f + 0.45f * float(i) / float(rising.size())));
    write("/music/rising.ogg", OggTestClips::encode(rising, 2, rate));
    {
        std::unique_ptr<SoundStream> stream = SoundSystem::instance().createStream("music/rising", false);
        ASSERT_NE(stream, nullptr);
        const ALuint source = *dynamic_cast<SoundStreamAL&>(*stream).getSource();
        const auto state = [source] {
            ALint value = 0;
            alGetSourcei(source, AL_SOURCE_STATE, &value);
            return value;
        };
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(stream->update(1.0f));
        while (state() == AL_PLAYING)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        waitMixed(0.2);
        ASSERT_TRUE(stream->update(1.0f));
        EXPECT_EQ(state(), AL_PLAYING);
        while (stream->update(1.0f))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const std::vector<float> mix = finish();
    // The level of every 50 ms of sound; where it ran dry is left out.
    float previous = 0;
    int windows = 0;
    for (std::size_t at = soundRun(mix, 0).first; at + 2205 <= mix.size(); at += 2205)
    {
        if (longestSilence(mix, at, at + 2205) > 100)
            continue;
        const float level = rms(mix, at, at + 2205);
        ASSERT_GE(level, previous * 0.95f) << "fell back at " << float(at) / 44100 << " s";
        previous = std::max(previous, level);
        ++windows;
    }
    EXPECT_GT(windows, 40);
}

// A loop whose looping is turned off plays on to the end of the round it is
// in and stops there. The source is held for a moment while its queue is cut:
// a writer running late meanwhile leaves a gap, which is not counted.
TEST_F(WaveOutputTest, ALoopTurnedOffEndsAtTheEndOfItsRound)
{
    // 110 whole periods: the rounds meet without a step.
    constexpr std::size_t round = 11025;
    write("/music/loop.ogg", OggTestClips::toneFile(440, 0.25, 2, 44100, 0.5));
    std::size_t turnedOff = 0;
    {
        std::unique_ptr<SoundStream> stream = SoundSystem::instance().createStream("music/loop", true);
        ASSERT_NE(stream, nullptr);
        ASSERT_TRUE(stream->update(1.0f));
        waitMixed(0.6);
        turnedOff = mixedSamples();
        stream->setLooped(false);
        while (stream->update(1.0f))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        waitMixed(0.2);
    }
    const std::vector<float> mix = finish();
    const auto [begin, end] = soundRun(mix, 0);
    ASSERT_GT(end, begin);
    // The tone's own zero crossings stay shorter.
    const std::size_t gap = longestSilence(mix, begin, end);
    const std::size_t played = end - begin - (gap < 50 ? 0 : gap);
    const std::size_t rounds = (played + round / 2) / round;
    EXPECT_NEAR(double(played), double(rounds * round), 50.0) << "ended inside a round";
    EXPECT_GE(rounds * round, turnedOff - begin) << "ended before it was turned off";
    // A writer running late catches up in bursts: the source may be a little
    // further on than what was mixed when it was turned off.
    EXPECT_LT(rounds * round, turnedOff - begin + round + 44100) << "played on past its round";
    EXPECT_EQ(soundRun(mix, end).first, mix.size()) << "sound after the end";
}

TEST_F(WaveOutputTest, AMutedThreadIsSilent)
{
    write("/sounds/tone.ogg", OggTestClips::toneFile(1000, 0.3, 1, 44100, 0.5));
    write("/music/tone.ogg", OggTestClips::toneFile(1000, 0.3, 2, 44100, 0.5));
    {
        SoundThread thread;
        thread.setMuted(true);
        std::unique_ptr<SoundInst> inst = SoundMan::instance()->loadResource("sounds/tone")->createInst(thread);
        inst->getCoreInst().play();
        // Looped, so it still plays when the worker gets to it.
        const SoundStreamHandle stream = thread.playSound("music/tone", true, 0.0f);
        ASSERT_NE(stream, nullptr);
        waitUntilStarted(thread, stream);
        waitMixed(0.5);
    }
    const std::vector<float> mix = finish();
    ASSERT_GT(mix.size(), 10000u);
    float loudest = 0;
    for (float sample : mix)
        loudest = std::max(loudest, std::fabs(sample));
    EXPECT_LT(loudest, 1e-3f);
}
}

namespace
{
// Which side of the stereo mix a channel's tone should reach.
enum class Side
{
    Left,
    Right,
    Both,
};

struct ChannelTone
{
    double frequency;
    Side side;
};

// The files of tools/make-channel-sounds: a tone of its own in each channel.
struct ChannelFile
{
    const char* name;
    std::vector<ChannelTone> tones;
};

const std::vector<ChannelFile>& channelFiles()
{
    static const std::vector<ChannelFile> files = {
        {"quad", {{400, Side::Left}, {600, Side::Right}, {800, Side::Left}, {1000, Side::Right}}},
        {"surround51",
         {{400, Side::Left}, {600, Side::Right}, {500, Side::Both}, {800, Side::Left}, {1000, Side::Right}}},
        {"surround71",
         {{400, Side::Left},
          {600, Side::Right},
          {500, Side::Both},
          {800, Side::Left},
          {1000, Side::Right},
          {700, Side::Left},
          {900, Side::Right}}},
    };
    return files;
}

// Every channel of a quad, 5.1 and 7.1 file is heard, for as long as the
// file lasts, on its own side, played whole or streamed: they played as
// stereo, at half to a quarter of their speed, or stopped as damaged, and
// their channels landed out of order.
TEST_F(WaveOutputTest, EveryChannelOfAMultichannelFileIsHeardOnItsSide)
{
    struct Play
    {
        const ChannelFile& file;
        bool streamed;
    };
    const std::vector<ChannelFile>& files = channelFiles();
    const Play plays[] = {{files[0], false}, {files[1], false}, {files[2], false}, {files[1], true}, {files[2], true}};
    for (const ChannelFile& file : files)
        write(std::string("/sounds/") + file.name + ".ogg", testFile(std::string(file.name) + ".ogg"));
    {
        SoundThread thread;
        for (const Play& play : plays)
        {
            const std::string name = std::string("sounds/") + play.file.name;
            std::unique_ptr<SoundInst> inst;
            if (play.streamed)
            {
                ASSERT_NE(thread.playSound(name.c_str(), false, 0.0f), nullptr);
            }
            else
            {
                inst = SoundMan::instance()->loadResource(name)->createInst(thread);
                inst->getCoreInst().play();
            }
            waitMixed(0.6);
        }
    }
    const std::vector<float> left = finish();
    const std::vector<float> right = readMix(1);
    ASSERT_EQ(left.size(), right.size());
    std::vector<float> louder(left.size());
    for (std::size_t i = 0; i < left.size(); ++i)
        louder[i] = std::max(std::fabs(left[i]), std::fabs(right[i]));
    std::size_t from = 0;
    for (const Play& play : plays)
    {
        SCOPED_TRACE(std::string(play.file.name) + (play.streamed ? " streamed" : " whole"));
        const auto [begin, end] = soundRun(louder, from);
        from = end;
        ASSERT_GT(end, begin + 4000);
        // 0.4 s.
        EXPECT_NEAR(double(end - begin), 17640.0, 500.0);
        for (const ChannelTone& tone : play.file.tones)
        {
            SCOPED_TRACE(tone.frequency);
            const float l = toneLevel(left, begin + 1000, end - 1000, tone.frequency);
            const float r = toneLevel(right, begin + 1000, end - 1000, tone.frequency);
            const float heard = tone.side == Side::Left ? l : tone.side == Side::Right ? r : l + r;
            EXPECT_GT(heard, 0.1f);
            if (tone.side == Side::Left)
                EXPECT_GT(l, 3 * r);
            else if (tone.side == Side::Right)
                EXPECT_GT(r, 3 * l);
            else
                EXPECT_NEAR(l / r, 1.0f, 0.2f);
        }
    }
}
}
