#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

// The process-wide source of random numbers from 0 to 32767 that particle
// distributions, playlists and mini-games draw from. The range is fixed by
// the data: authored probabilities and unit values assume it on every
// platform, whatever the C library's rand() gives.
namespace Random15
{

constexpr int kMax = 32767;

// The next value, 0..kMax.
int next();

// next() / kMax.
float unit();

// A value in [-1, 1]: the middle of a range plus u times its half-width
// draws uniformly from the range.
float symmetric();

// Restarts the built-in generator; the sequence after a seed is the same everywhere.
void seed(std::uint32_t value);

// Replaces the generator (tests script their draws); an empty function brings it back.
// Not for use while other threads draw.
void setSource(std::function<int()> source);

// The classic shuffle: each element swapped with a drawn one at or before it.
template <class RandomAccessRange>
void shuffle(RandomAccessRange& values)
{
    for (std::size_t i = 1; i < std::size(values); ++i)
        std::swap(values[i], values[std::size_t(next()) % (i + 1)]);
}

} // namespace Random15
