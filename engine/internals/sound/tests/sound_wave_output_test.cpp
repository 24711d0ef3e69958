// These tests record what OpenAL really mixes, through its WAV-file writer
// instead of the null device. The writer mixes in real time, so each test
// waits as long as its sound plays.
#include "sound_test_world.h"

#include "sound/sound.h"
#include "sound/sound_stream.h"
#include "sound/sound_thread.h"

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
    }

    // Closes the device, which finishes the file.
    std::vector<float> finish()
    {
        SoundSystemAL::shutdown();
        return readMix();
    }

    static void wait(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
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
        wait(500);
        soft->getCoreInst().play();
        wait(500);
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
    write("/music/tone.ogg", OggTestClips::toneFile(1000, 2.0, 2, 44100, 0.5));
    {
        SoundThread thread;
        ASSERT_NE(thread.playSound("music/tone", false, 1.0f), nullptr);
        wait(1600);
    }
    const std::vector<float> mix = finish();
    const auto [begin, end] = soundRun(mix, 0);
    ASSERT_GT(end - begin, 44100u);
    // Tenths of a second through the fade, then the full level.
    std::vector<float> levels;
    for (int tenth = 1; tenth <= 12; ++tenth)
        levels.push_back(rms(mix, begin + std::size_t(tenth) * 4410 - 2205, begin + std::size_t(tenth) * 4410));
    for (std::size_t i = 1; i < 9; ++i)
        EXPECT_GT(levels[i], levels[i - 1]) << i;
    const float full = levels[11];
    EXPECT_LT(levels[1], 0.35f * full);
    EXPECT_NEAR(levels[4] / full, 0.45f, 0.15f);
    EXPECT_NEAR(levels[10] / full, 1.0f, 0.05f);
}

TEST_F(WaveOutputTest, ALoopedStreamPlaysWithoutGapsOrClicks)
{
    // 220 whole periods: the end meets the start.
    write("/music/loop.ogg", OggTestClips::toneFile(440, 0.5, 2, 44100, 0.5));
    {
        SoundThread thread;
        ASSERT_NE(thread.playSound("music/loop", true, 0.0f), nullptr);
        wait(3400); // past the end of the first refill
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
        ASSERT_NE(thread.playSound("music/tone", false, 0.0f), nullptr);
        wait(500);
    }
    const std::vector<float> mix = finish();
    ASSERT_GT(mix.size(), 10000u);
    float loudest = 0;
    for (float sample : mix)
        loudest = std::max(loudest, std::fabs(sample));
    EXPECT_LT(loudest, 1e-3f);
}
}
