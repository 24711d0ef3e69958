#include "engine/internals/sound_al/vorbis_channel_layout.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace
{
// Vorbis orders: 3 L C R; 4 FL FR RL RR; 5 FL C FR RL RR; 6 as 5 and LFE;
// 7 FL C FR SL SR RC LFE; 8 FL C FR SL SR RL RR LFE. OpenAL's: quad FL FR
// RL RR; 5.1 FL FR C LFE RL RR; 6.1 FL FR C LFE RC SL SR; 7.1 FL FR C LFE RL
// RR SL SR.
struct Target
{
    int MultichannelFormats::*format;
    int channels;
    std::array<int, VorbisChannelLayout::mostChannels> source;
};

Target targetFor(int channels)
{
    switch (channels)
    {
    case 3:
        return {&MultichannelFormats::surround51, 6, {0, 2, 1, -1, -1, -1}};
    case 4:
        return {&MultichannelFormats::quad, 4, {0, 1, 2, 3}};
    case 5:
        return {&MultichannelFormats::surround51, 6, {0, 2, 1, -1, 3, 4}};
    case 6:
        return {&MultichannelFormats::surround51, 6, {0, 2, 1, 5, 3, 4}};
    case 7:
        return {&MultichannelFormats::surround61, 7, {0, 2, 1, 6, 5, 3, 4}};
    default:
        return {&MultichannelFormats::surround71, 8, {0, 2, 1, 7, 5, 6, 3, 4}};
    }
}

// Shares of left and right in Vorbis order: centre and surrounds at -3 dB,
// the LFE left out, each side scaled so that it cannot clip.
std::array<std::array<float, VorbisChannelLayout::mostChannels>, 2> stereoWeights(int channels)
{
    constexpr float h = 0.70710678f;
    std::array<std::array<float, VorbisChannelLayout::mostChannels>, 2> w{};
    const auto set = [&w](std::initializer_list<float> left, std::initializer_list<float> right) {
        std::copy(left.begin(), left.end(), w[0].begin());
        std::copy(right.begin(), right.end(), w[1].begin());
    };
    switch (channels)
    {
    case 3:
        set({1, h, 0}, {0, h, 1});
        break;
    case 4:
        set({1, 0, h, 0}, {0, 1, 0, h});
        break;
    case 5:
    case 6:
        set({1, h, 0, h, 0}, {0, h, 1, 0, h});
        break;
    case 7:
        set({1, h, 0, h, 0, h * h}, {0, h, 1, 0, h, h * h});
        break;
    default:
        set({1, h, 0, h, 0, h}, {0, h, 1, 0, h, 0, h});
        break;
    }
    for (auto& side : w)
    {
        float sum = 0;
        for (const float share : side)
            sum += share;
        for (float& share : side)
            share /= sum;
    }
    return w;
}
}

std::optional<VorbisChannelLayout> VorbisChannelLayout::choose(int channels, const MultichannelFormats& formats)
{
    if (channels < 1 || channels > mostChannels)
        return std::nullopt;
    if (channels <= 2)
        return VorbisChannelLayout(channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, channels, channels);
    const Target target = targetFor(channels);
    if (const int format = formats.*target.format; format != 0)
    {
        VorbisChannelLayout layout(format, channels, target.channels);
        layout.source_ = target.source;
        for (int c = 0; c < target.channels; ++c)
            layout.identity_ = layout.identity_ && target.source[std::size_t(c)] == c;
        layout.identity_ = layout.identity_ && target.channels == channels;
        return layout;
    }
    VorbisChannelLayout layout(AL_FORMAT_STEREO16, channels, 2);
    layout.identity_ = false;
    layout.downMixed_ = true;
    layout.weights_ = stereoWeights(channels);
    return layout;
}

void VorbisChannelLayout::convertFrame(const std::int16_t* in, std::int16_t* out) const
{
    if (downMixed_)
    {
        for (int side = 0; side < 2; ++side)
        {
            float sum = 0;
            for (int c = 0; c < in_; ++c)
                sum += weights_[std::size_t(side)][std::size_t(c)] * float(in[c]);
            out[side] = std::int16_t(std::clamp(std::lround(sum), -32768L, 32767L));
        }
        return;
    }
    for (int c = 0; c < out_; ++c)
    {
        const int from = source_[std::size_t(c)];
        out[c] = from < 0 ? std::int16_t(0) : in[from];
    }
}

std::size_t VorbisChannelLayout::convert(std::uint8_t* data, std::size_t frames) const
{
    const std::size_t inBytes = std::size_t(in_) * 2, outBytes = std::size_t(out_) * 2;
    if (identity_)
        return frames * outBytes;
    std::int16_t in[mostChannels], out[mostChannels];
    const auto step = [&](std::size_t frame) {
        std::memcpy(in, data + frame * inBytes, inBytes);
        convertFrame(in, out);
        std::memcpy(data + frame * outBytes, out, outBytes);
    };
    // Each frame is read before anything is written over it: front to back
    // while frames shrink or keep their size, back to front while they grow.
    if (outBytes <= inBytes)
        for (std::size_t frame = 0; frame < frames; ++frame)
            step(frame);
    else
        for (std::size_t frame = frames; frame-- > 0;)
            step(frame);
    return frames * outBytes;
}
