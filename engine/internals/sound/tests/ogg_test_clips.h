#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Clips for the sound tests, encoded here with libvorbisenc.
namespace OggTestClips
{
// Interleaved 16-bit samples of a sine tone.
std::vector<std::int16_t> tone(double frequency, double seconds, int channels, long rate, double amplitude);
// An Ogg Vorbis file of the samples; no samples gives a stream of headers
// only. Links of a chained file need serial numbers of their own.
std::string encode(const std::vector<std::int16_t>& samples, int channels, long rate, int serial = 7);
// The beginning page of file alone, under another serial number: appended to
// a clip, a chained link whose headers are cut off.
std::string cutLink(const std::string& file);
// encode(tone(...)).
std::string toneFile(double frequency, double seconds, int channels = 2, long rate = 44100, double amplitude = 0.5);
}
