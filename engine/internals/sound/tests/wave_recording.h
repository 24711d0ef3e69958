#pragma once

// What OpenAL really mixes, recorded through its WAV-file writer instead of
// the null device. The writer mixes in real time, but a loaded machine may
// run it late and in bursts, so tests wait for and measure in the sound
// mixed into the file, never the wall clock.
#include "engine/internals/sound/tests/sound_test_world.h"

#include "engine/internals/sound/sound_stream.h"
#include "engine/internals/sound/sound_thread.h"
#include "engine/internals/sound_al/sound_stream_al.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

inline const std::filesystem::path& outputFolder()
{
    static const std::filesystem::path folder = [] {
        char pattern[] = "/tmp/orb_sound_wave_XXXXXX";
        return std::filesystem::path(::mkdtemp(pattern));
    }();
    return folder;
}

inline std::filesystem::path waveFile()
{
    return outputFolder() / "mix.wav";
}

// Before OpenAL reads its configuration on first use.
inline const bool waveWriterConfigured = [] {
    const std::filesystem::path conf = outputFolder() / "alsoft.conf";
    std::ofstream(conf) << "[general]\nfrequency = 44100\nchannels = stereo\nsample-type = int16\n"
                        << "[wave]\nfile = " << waveFile().string() << "\n";
    ::setenv("ALSOFT_CONF", conf.c_str(), 1);
    ::setenv("ALSOFT_DRIVERS", "wave", 1);
    std::atexit([] { std::filesystem::remove_all(outputFolder()); });
    return true;
}();

// One channel of the recording, 0 left and 1 right.
inline std::vector<float> readMix(int channel = 0)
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
    std::vector<float> samples;
    for (std::size_t i = at + 8; i + 4 <= bytes.size(); i += 4)
    {
        std::int16_t sample;
        std::memcpy(&sample, bytes.data() + i + 2 * std::size_t(channel), 2);
        samples.push_back(float(sample) / 32768.0f);
    }
    return samples;
}

// The device's clock: the sound it has mixed so far, which is the recording's length.
inline std::int64_t mixedMicroseconds()
{
    ALCdevice* device = alcGetContextsDevice(alcGetCurrentContext());
    const auto getInteger64 =
        reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(device, "alcGetInteger64vSOFT"));
    ALCint64SOFT nanoseconds = 0;
    getInteger64(device, ALC_DEVICE_CLOCK_SOFT, 1, &nanoseconds);
    return nanoseconds / 1000;
}

inline std::size_t mixedSamples()
{
    return std::size_t(mixedMicroseconds() * 44100 / 1000000);
}

inline void waitMixed(double seconds)
{
    const std::int64_t until = mixedMicroseconds() + std::int64_t(seconds * 1e6);
    while (mixedMicroseconds() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// A sound thread starts its streams on its own worker, whenever that runs.
// The stream must outlast the wait: the worker deletes streams that end.
inline ALuint sourceOf(SoundThread& thread, SoundStreamHandle stream)
{
    ALuint source = 0;
    const bool held = thread.useSound(
        stream, [&](SoundStream& playing) { source = *dynamic_cast<SoundStreamAL&>(playing).getSource(); });
    EXPECT_TRUE(held);
    return source;
}

inline void waitUntilStarted(SoundThread& thread, SoundStreamHandle stream)
{
    const ALuint source = sourceOf(thread, stream);
    ALint state = AL_INITIAL;
    while (state == AL_INITIAL)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        alGetSourcei(source, AL_SOURCE_STATE, &state);
    }
}

inline void waitUntilFullGain(SoundThread& thread, SoundStreamHandle stream)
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

// The amplitude of one frequency between begin and end, by Goertzel's filter.
inline float toneLevel(const std::vector<float>& mix, std::size_t begin, std::size_t end, double frequency)
{
    const double coefficient = 2.0 * std::cos(2.0 * M_PI * frequency / 44100.0);
    double previous = 0, beforeThat = 0;
    for (std::size_t i = begin; i < end && i < mix.size(); ++i)
    {
        const double next = mix[i] + coefficient * previous - beforeThat;
        beforeThat = previous;
        previous = next;
    }
    const double power = previous * previous + beforeThat * beforeThat - coefficient * previous * beforeThat;
    return float(2.0 * std::sqrt(std::max(power, 0.0)) / double(std::max<std::size_t>(end - begin, 1)));
}

inline float rms(const std::vector<float>& mix, std::size_t begin, std::size_t end)
{
    double sum = 0;
    for (std::size_t i = begin; i < end; ++i)
        sum += double(mix[i]) * mix[i];
    return float(std::sqrt(sum / double(std::max<std::size_t>(end - begin, 1))));
}

// Start and end of the first run of sound after position from.
inline std::pair<std::size_t, std::size_t> soundRun(const std::vector<float>& mix, std::size_t from)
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

// The longest run of silence between begin and end, in samples.
inline std::size_t longestSilence(const std::vector<float>& mix, std::size_t begin, std::size_t end)
{
    std::size_t longest = 0, quiet = 0;
    for (std::size_t i = begin; i < end && i < mix.size(); ++i)
    {
        quiet = std::fabs(mix[i]) < 0.01f ? quiet + 1 : 0;
        longest = std::max(longest, quiet);
    }
    return longest;
}

// The sound heard from start on (within 0.1 s) must go on until stop without
// a gap: a tone's own zero crossings stay a sample or two below the
// threshold, a gap far longer. Returns where the sound begins.
inline std::size_t expectSoundWithoutGap(const std::vector<float>& mix, std::size_t start, std::size_t stop)
{
    EXPECT_GE(mix.size(), stop);
    const std::size_t begin = soundRun(mix, start).first;
    EXPECT_LT(begin, start + 4410);
    EXPECT_LT(longestSilence(mix, begin, std::min(stop, mix.size())), 50u);
    return begin;
}
