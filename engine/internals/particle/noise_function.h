#pragma once

#include <array>

// A random curve over [0, 1]: a walk refined by halves whose steps shrink by
// the damping at every level. Drawn from Random15 when it is built.
class NoiseFunction
{
public:
    static constexpr int kSamples = 100;

    // In the order scene and widget files give them ("start", "amp", "dump", "min", "max").
    struct Settings
    {
        float start = 0.0f;
        float amplitude = 0.0f;
        float damping = 0.0f;
        float min = 0.0f;
        float max = 0.0f;
    };

    explicit NoiseFunction(const Settings& settings);

    // The curve at interp, which must lie in [0, 1].
    float operator()(float interp) const;

    const std::array<float, kSamples>& getSamples() const { return samples_; }
    float getMin() const { return min_; }
    float getMax() const { return max_; }

private:
    void subdivide(int first, int last, float value, float amplitude, float damping);

    std::array<float, kSamples> samples_{};
    float min_;
    float max_;
};
