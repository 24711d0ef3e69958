// These tests record what OpenAL really mixes, through its WAV-file writer
// instead of the null device. The writer mixes in real time, but a loaded
// machine may run it late and in bursts, so the tests wait for and measure in
// the sound mixed into the file, never the wall clock.
#include "sound_test_world.h"

#include "sound/sound.h"
#include "sound/sound_stream.h"
#include "sound/sound_thread.h"
#include "sound_al/sound_stream_al.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

namespace
{
const std::filesystem::path& outputFolder()
{
    static const std::filesystem::path folder = [] {
        char pattern[] = "/tmp/orb_sound_wave_XXXXXX";
        return std::filesystem::path(::mkdtemp(pattern));
    }();
    return folder;
}

std::filesystem::path waveFile()
{
    return outputFolder() / "mix.wav";
}

// Before OpenAL reads its configuration on first use.
const bool waveWriterConfigured = [] {
    const std::filesystem::path conf = outputFolder() / "alsoft.conf";
    std::ofstream(conf) << "[general]\nfrequency = 44100\nchannels = stereo\nsample-type = int16\n"
                        << "[wave]\nfile = " << waveFile().string() << "\n";
    ::setenv("ALSOFT_CONF", conf.c_str(), 1);
    ::setenv("ALSOFT_DRIVERS", "wave", 1);
    std::atexit([] { std::filesystem::remove_all(outputFolder()); });
    return true;
}();

// The left channel of the recording.
std::vector<float> readMix()
{
    std::ifstream in(waveFile(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t at = 12;
    while (at + 8 <= bytes.size() && bytes.compare(at, 4, "data") != 0)
    {
        std::uint32_t size;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        at += 8 + size;
    }
    std::vector<float> left;
    for (std::size_t i = at + 8; i + 4 <= bytes.size(); i += 4)
    {
        std::int16_t sample;
        std::memcpy(&sample, bytes.data() + i, 2);
        left.push_back(float(sample) / 32768.0f);
    }
    return left;
}

// The device's clock: the sound it has mixed so far, which is the recording's length.
std::int64_t mixedMicroseconds()
{
    ALCdevice* device = alcGetContextsDevice(alcGetCurrentContext());
    const auto getInteger64 =
        reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(device, "alcGetInteger64vSOFT"));
    ALCint64SOFT nanoseconds = 0;
    getInteger64(device, ALC_DEVICE_CLOCK_SOFT, 1, &nanoseconds);
    return nanoseconds / 1000;
}

std::size_t mixedSamples()
{
    return std::size_t(mixedMicroseconds() * 44100 / 1000000);
}

void waitMixed(double seconds)
{
    const std::int64_t until = mixedMicroseconds() + std::int64_t(seconds * 1e6);
    while (mixedMicroseconds() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// A sound thread starts its streams on its own worker, whenever that runs.
// The stream must outlast the wait: the worker deletes streams that end.
ALuint sourceOf(SoundThread& thread, SoundStreamHandle stream)
{
    ALuint source = 0;
    const bool held = thread.useSound(
        stream, [&](SoundStream& playing) { source = *dynamic_cast<SoundStreamAL&>(playing).getSource(); });
    EXPECT_TRUE(held);
    return source;
}

void waitUntilStarted(SoundThread& thread, SoundStreamHandle stream)
{
    const ALuint source = sourceOf(thread, stream);
    ALint state = AL_INITIAL;
    while (state == AL_INITIAL)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        alGetSourcei(source, AL_SOURCE_STATE, &state);
    }
}

void waitUntilFullGain(SoundThread& thread, SoundStreamHandle stream)
{
    const ALuint source = sourceOf(thread, stream);
    ALfloat gain = 0;
    while (gain < 0.999f)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        alGetSourcef(source, AL_GAIN, &gain);
    }
}

// A worker whose clock is the sound mixed since start(), so a fade moves on
// with the recording even when the writer runs late and catches up in a
// burst. Before start() the clock stands still: the worker adds the time
// since its previous pass to a new fade, and a worker that runs late must
// not carry the fade on before its stream plays.
class MixClock : public WakeableSleep
{
public:
    std::int64_t nowMicroseconds() override
    {
        const std::int64_t start = start_;
        return start < 0 ? 0 : mixedMicroseconds() - start;
    }
    // The position in the recording where the clock starts.
    std::size_t start()
    {
        start_ = mixedMicroseconds();
        return std::size_t(start_ * 44100 / 1000000);
    }

private:
    std::atomic<std::int64_t> start_{-1};
};

float rms(const std::vector<float>& mix, std::size_t begin, std::size_t end)
{
    double sum = 0;
    for (std::size_t i = begin; i < end; ++i)
        sum += double(mix[i]) * mix[i];
    return float(std::sqrt(sum / double(std::max<std::size_t>(end - begin, 1))));
}

// Start and end of the first run of sound after position from.
std::pair<std::size_t, std::size_t> soundRun(const std::vector<float>& mix, std::size_t from)
{
    std::size_t begin = from;
    while (begin < mix.size() && std::fabs(mix[begin]) < 0.01f)
        ++begin;
    std::size_t end = begin, quiet = 0;
    for (; end < mix.size() && quiet < 2000; ++end)
        quiet = std::fabs(mix[end]) < 0.01f ? quiet + 1 : 0;
    return {begin, end - quiet};
}

class WaveOutputTest : public SoundWorld
{
protected:
    WaveOutputTest() { startSystem_ = false; }

    void SetUp() override
    {
        ASSERT_TRUE(waveWriterConfigured);
        SoundWorld::SetUp();
        startSoundSystem();
        ASSERT_TRUE(SoundSystem::instance().isAvailable());
        ASSERT_TRUE(alcIsExtensionPresent(alcGetContextsDevice(alcGetCurrentContext()), "ALC_SOFT_device_clock"));
    }

    // Closes the device, which finishes the file.
    std::vector<float> finish()
    {
        SoundSystemAL::shutdown();
        return readMix();
    }
};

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

TEST_F(WaveOutputTest, ALoopedStreamPlaysWithoutGapsOrClicks)
{
    // 220 whole periods: the end meets the start.
    write("/music/loop.ogg", OggTestClips::toneFile(440, 0.5, 2, 44100, 0.5));
    {
        SoundThread thread;
        const SoundStreamHandle stream = thread.playSound("music/loop", true, 0.0f);
        ASSERT_NE(stream, nullptr);
        waitUntilStarted(thread, stream);
        waitMixed(3.4); // past the end of the first refill
    }
    const std::vector<float> mix = finish();
    const auto [begin, end] = soundRun(mix, 0);
    ASSERT_GT(end - begin, std::size_t(3.1 * 44100));
    float largestStep = 0;
    for (std::size_t i = begin + 1; i < end; ++i)
        largestStep = std::max(largestStep, std::fabs(mix[i] - mix[i - 1]));
    // The steepest step of the tone itself is 2 pi 440 / 44100 of its amplitude.
    EXPECT_LT(largestStep, 0.5f * 0.0627f * 1.5f);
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
