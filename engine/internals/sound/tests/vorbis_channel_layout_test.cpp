#include "engine/internals/sound/tests/sound_test_world.h"

#include "engine/internals/sound_al/multichannel_formats.h"
#include "engine/internals/sound_al/vorbis_channel_layout.h"

#include <AL/al.h>

#include <cstring>

namespace
{
using VorbisChannelLayoutTest = SoundWorld;

// Converts one frame of the given samples.
std::vector<std::int16_t> convertFrame(const VorbisChannelLayout& layout, std::vector<std::int16_t> frame)
{
    frame.resize(std::size_t(std::max(layout.inputChannels(), layout.outputChannels())));
    std::vector<std::uint8_t> bytes(frame.size() * 2);
    std::memcpy(bytes.data(), frame.data(), bytes.size());
    const std::size_t written = layout.convert(bytes.data(), 1);
    std::vector<std::int16_t> out(written / 2);
    std::memcpy(out.data(), bytes.data(), written);
    return out;
}

TEST_F(VorbisChannelLayoutTest, TheDeviceOffersEveryMultichannelFormatAndTheChoiceIsLogged)
{
    const MultichannelFormats formats = MultichannelFormats::ofCurrentContext();
    EXPECT_NE(formats.quad, 0);
    EXPECT_NE(formats.surround51, 0);
    EXPECT_NE(formats.surround61, 0);
    EXPECT_NE(formats.surround71, 0);
    EXPECT_EQ(log().count("OpenAL: sound of more than two channels plays as quad, 5.1, 6.1, 7.1"), 1u);
}

// Vorbis orders its channels FL C FR ..., OpenAL FL FR C LFE ...; three and
// five channels have no layout of their own and go into 5.1 with silence.
TEST_F(VorbisChannelLayoutTest, ChannelsAreReorderedIntoOpenAlsLayouts)
{
    const MultichannelFormats formats = MultichannelFormats::ofCurrentContext();
    struct Case
    {
        int channels;
        int format;
        std::vector<std::int16_t> out;
    };
    const Case cases[] = {
        {1, AL_FORMAT_MONO16, {1}},
        {2, AL_FORMAT_STEREO16, {1, 2}},
        {3, formats.surround51, {1, 3, 2, 0, 0, 0}},
        {4, formats.quad, {1, 2, 3, 4}},
        {5, formats.surround51, {1, 3, 2, 0, 4, 5}},
        {6, formats.surround51, {1, 3, 2, 6, 4, 5}},
        {7, formats.surround61, {1, 3, 2, 7, 6, 4, 5}},
        {8, formats.surround71, {1, 3, 2, 8, 6, 7, 4, 5}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.channels);
        const std::optional<VorbisChannelLayout> layout = VorbisChannelLayout::choose(c.channels, formats);
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->format(), c.format);
        EXPECT_FALSE(layout->downMixed());
        std::vector<std::int16_t> in;
        for (int i = 1; i <= c.channels; ++i)
            in.push_back(std::int16_t(i));
        EXPECT_EQ(convertFrame(*layout, in), c.out);
    }
}

TEST_F(VorbisChannelLayoutTest, MoreChannelsThanVorbisOrdersAreRefused)
{
    for (const int channels : {0, 9, 255})
        EXPECT_FALSE(VorbisChannelLayout::choose(channels, MultichannelFormats::ofCurrentContext())) << channels;
}

// Without the formats: fronts to their sides, the centre to both at -3 dB,
// surrounds to their sides, the LFE left out, and never past full scale.
TEST(VorbisChannelDownMix, ADeviceWithoutMultichannelFormatsHearsStereo)
{
    const MultichannelFormats none;
    struct Case
    {
        int channels;
        int sounding;
        // Left and right, for 10,000 in the sounding channel.
        std::vector<std::int16_t> out;
    };
    const Case cases[] = {
        {3, 0, {5858, 0}},    // L: 1 / (1 + 0.707)
        {3, 1, {4142, 4142}}, // C
        {4, 3, {0, 4142}},    // RR
        {6, 1, {2929, 2929}}, // C of 1 + 0.707 + 0.707
        {6, 5, {0, 0}},       // LFE
        {7, 5, {1716, 1716}}, // RC: 0.5 of 1 + 0.707 + 0.707 + 0.5
        {8, 2, {0, 3204}},    // FR: 1 of 1 + 3 x 0.707
        {8, 6, {0, 2265}},    // RR
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.channels) + " channels, channel " + std::to_string(c.sounding));
        const std::optional<VorbisChannelLayout> layout = VorbisChannelLayout::choose(c.channels, none);
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->format(), AL_FORMAT_STEREO16);
        EXPECT_TRUE(layout->downMixed());
        std::vector<std::int16_t> in(std::size_t(c.channels), 0);
        in[std::size_t(c.sounding)] = 10000;
        const std::vector<std::int16_t> out = convertFrame(*layout, in);
        ASSERT_EQ(out.size(), 2u);
        EXPECT_NEAR(out[0], c.out[0], 1);
        EXPECT_NEAR(out[1], c.out[1], 1);
        const std::vector<std::int16_t> loudest = convertFrame(*layout, std::vector<std::int16_t>(in.size(), -32768));
        EXPECT_NEAR(loudest[0], -32768, 2);
    }
}

// Converted in place, frames that grow are laid out from the back and
// frames that shrink from the front, so that no frame is overwritten
// before it has been read.
TEST_F(VorbisChannelLayoutTest, ManyFramesConvertInPlace)
{
    const MultichannelFormats formats = MultichannelFormats::ofCurrentContext();
    for (const bool grows : {true, false})
    {
        SCOPED_TRACE(grows ? "5 into 6" : "5 into 2");
        const std::optional<VorbisChannelLayout> layout =
            VorbisChannelLayout::choose(5, grows ? formats : MultichannelFormats{});
        ASSERT_TRUE(layout);
        constexpr std::size_t frames = 100;
        std::vector<std::int16_t> samples(frames * 6);
        for (std::size_t f = 0; f < frames; ++f)
            for (std::size_t c = 0; c < 5; ++c)
                samples[f * 5 + c] = std::int16_t(f * 10 + c);
        std::vector<std::uint8_t> bytes(samples.size() * 2);
        std::memcpy(bytes.data(), samples.data(), bytes.size());
        ASSERT_EQ(layout->convert(bytes.data(), frames), frames * std::size_t(layout->outputChannels()) * 2);
        std::memcpy(samples.data(), bytes.data(), bytes.size());
        for (std::size_t f = 0; f < frames; ++f)
        {
            const std::int16_t base = std::int16_t(f * 10);
            if (grows)
            {
                const std::vector<std::int16_t> frame(samples.begin() + long(f * 6), samples.begin() + long(f * 6 + 6));
                EXPECT_EQ(frame, (std::vector<std::int16_t>{base, std::int16_t(base + 2), std::int16_t(base + 1), 0,
                                                            std::int16_t(base + 3), std::int16_t(base + 4)}))
                    << f;
            }
            else
            {
                // FL, C and RL at 0.414, 0.293 and 0.293.
                EXPECT_NEAR(samples[f * 2], base + 0.2929 * 1 + 0.2929 * 3, 1.0) << f;
            }
        }
    }
}
}
