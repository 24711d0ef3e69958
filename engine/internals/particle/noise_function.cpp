#include "engine/internals/particle/noise_function.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/math/random15.h"

#include <cmath>

NoiseFunction::NoiseFunction(const Settings& settings) : min_(settings.min), max_(settings.max)
{
    samples_.front() = settings.start;
    samples_.back() = settings.start;
    subdivide(0, kSamples - 1, settings.start, settings.amplitude, settings.damping);
}

void NoiseFunction::subdivide(int first, int last, float value, float amplitude, float damping)
{
    while (last - first > 1)
    {
        // Clamped before the step, so a sample may leave [min, max] by one step.
        // Written without std::clamp: min above max must not be undefined.
        value = value < min_ ? min_ : (value > max_ ? max_ : value);
        value += Random15::next() % 100 < 50 ? amplitude : -amplitude;
        const int mid = (first + last) / 2;
        samples_[mid] = value;
        amplitude *= damping;
        subdivide(first, mid, value, amplitude, damping);
        first = mid;
    }
}

float NoiseFunction::operator()(float interp) const
{
    ORB_CHECK(interp >= 0.f && interp <= 1.f);
    // Outside the range (or NaN) the nearest end is used rather than reading past the samples.
    interp = interp > 0.0f ? (interp < 1.0f ? interp : 1.0f) : 0.0f;
    const float position = interp * float(kSamples - 1);
    const float whole = std::floor(position);
    const float fraction = position - whole; // exact for position >= 0
    const int index = int(whole);
    if (index >= kSamples - 1)
        return samples_.back();
    return samples_[index] * (1.0f - fraction) + samples_[index + 1] * fraction;
}
