#pragma once

#include "engine/internals/sound_al/multichannel_formats.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

// How the channels of Vorbis audio, in Vorbis's order, go into an OpenAL
// buffer: one and two as they are; three to eight in the device's
// multichannel format, reordered into OpenAL's order (and padded with silent
// channels where OpenAL has no layout of that count), or down-mixed to
// stereo where the device lacks the format.
class VorbisChannelLayout
{
public:
    // Vorbis defines the order of at most this many.
    static constexpr int mostChannels = 8;

    // None for more channels than that.
    static std::optional<VorbisChannelLayout> choose(int channels, const MultichannelFormats& formats);

    int format() const { return format_; }
    int inputChannels() const { return in_; }
    int outputChannels() const { return out_; }
    bool downMixed() const { return downMixed_; }

    // Rewrites frames of interleaved 16-bit samples in place, from this
    // layout's input to its output; the data has room for frames times the
    // larger of the two channel counts. Returns the bytes of the output.
    std::size_t convert(std::uint8_t* data, std::size_t frames) const;

private:
    VorbisChannelLayout(int format, int in, int out) : format_(format), in_(in), out_(out) {}

    void convertFrame(const std::int16_t* in, std::int16_t* out) const;

    int format_;
    int in_;
    int out_;
    bool identity_ = true;
    bool downMixed_ = false;
    // Each output channel's input channel, or -1 for silence.
    std::array<int, mostChannels> source_{};
    // Down-mixed: each input channel's share of left and right.
    std::array<std::array<float, mostChannels>, 2> weights_{};
};
