// The turning-disc games' per-frame arithmetic beside plain loops doing the
// same: a lock frame with its four drums settling on their digits (released
// again between digits every 40 frames), and a hatch frame with its four
// glows following the discs, one of which swings through its place and back.
//
// Pairs (the last lines give the ratio of the medians):
//   ratio <lock_settle|hatch_glow> wall <x> cpu <y>
#include "bench/baseline_ratio.h"

#include "game/src/spec/minigames/20_shaft_hatch/gamecore/gamecore_pz20.h"
#include "game/src/spec/minigames/20_shaft_hatch/gamecore/gamecore_pz20_glow.h"
#include "game/src/spec/minigames/21_combination_lock/gamecore/gamecore_pz21_drum.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace
{
namespace Drum = Gamecore::Puzzles::CombinationLock::Drum;

constexpr float frameTime = 1.0f / 60.0f;
// Long enough for every drum to come to rest: the longest way, 0.45 of a digit, takes about 27
// frames at 1/60 a frame. The rest of the cycle measures drums standing still.
constexpr int releaseEvery = 40;
constexpr std::array<float, 4> released{2.3f, 7.6f, 9.55f, 0.45f};

void BM_Engine_LockSettle(benchmark::State& state)
{
    std::array<float, 4> numbers = released;
    int frame = 0;
    for (auto _ : state)
    {
        // The reset comes before the settling, so the fortieth frame already moves the drums away
        // from their released places.
        if (++frame == releaseEvery)
        {
            frame = 0;
            numbers = released;
        }
        for (float& number : numbers)
            number = Drum::settle(number, frameTime);
        benchmark::DoNotOptimize(numbers.data());
    }
    // An item is one drum, so each frame counts as four.
    state.SetItemsProcessed(state.iterations() * std::int64_t(numbers.size()));
}
BENCHMARK(BM_Engine_LockSettle);

void BM_Bare_LockSettle(benchmark::State& state)
{
    std::array<float, 4> numbers = released;
    int frame = 0;
    for (auto _ : state)
    {
        if (++frame == releaseEvery)
        {
            frame = 0;
            numbers = released;
        }
        for (float& number : numbers)
        {
            // The part past the digit decides everything: 2.3 leaves 0.3, and a drum at rest
            // leaves 0 and is skipped.
            float fraction = std::fmod(number, 1.0f);
            if (fraction > std::numeric_limits<float>::min())
            {
                // Below half the drum sinks back. The max stops it at the digit; without it the
                // last step could land just under, at 1.99 say, and the drum would turn up again.
                if (fraction < 0.5f)
                    fraction = std::max(fraction - frameTime, 0.0f);
                else if ((fraction += frameTime) > 1.0f)
                {
                    // Past the next digit the number itself moves on and the fraction starts from
                    // zero: from 9.99 the step passes 1, and fmod(9 + 1, 10) gives 0.
                    fraction = 0.0f;
                    number = std::fmod(std::floor(number) + 1.0f, 10.0f);
                }
                // Joins digit and fraction again, for sinking, climbing and the step onto a new
                // digit alike.
                number = std::floor(number) + fraction;
            }
        }
        benchmark::DoNotOptimize(numbers.data());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(numbers.size()));
}
BENCHMARK(BM_Bare_LockSettle);

// Disc 2 swings through its place and back, so the chain lights and goes out.
float swingingAngle(int frame)
{
    // Peaks at 0.2, well beyond the 0.0524 within which a disc counts as in place. A full swing
    // takes about 126 frames, and each pass through the place lasts some ten.
    return 0.2f * std::sin(float(frame) * 0.05f);
}

void BM_Engine_HatchGlow(benchmark::State& state)
{
    // Discs 0, 1 and 3 always lie in place, so disc 2 alone decides whether the chain reaches the
    // last two.
    std::array<float, 4> angles{0.0f, 0.01f, 0.0f, 0.02f};
    std::array<ValueChanger<Vector1>, 4> glows{ValueChanger<Vector1>(Vector1(0.0f), Vector1(0.0f), 1.0f),
                                               ValueChanger<Vector1>(Vector1(0.0f), Vector1(0.0f), 1.0f),
                                               ValueChanger<Vector1>(Vector1(0.0f), Vector1(0.0f), 1.0f),
                                               ValueChanger<Vector1>(Vector1(0.0f), Vector1(0.0f), 1.0f)};
    int frame = 0;
    for (auto _ : state)
    {
        angles[2] = swingingAngle(++frame);
        Gamecore::Puzzles::ShaftHatch::stepGlowChain(glows, angles, 3.0f, 1.5f, frameTime);
        benchmark::DoNotOptimize(glows.data());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(glows.size()));
}
BENCHMARK(BM_Engine_HatchGlow);

// State of one glow, moving at direction times speed per second. The defaults describe a glow at
// rest: current equals target, so no step is taken.
struct PlainGlow
{
    float current = 0.0f;
    float target = 0.0f;
    float direction = 0.0f;
    float speed = 1.0f;
};

void BM_Bare_HatchGlow(benchmark::State& state)
{
    std::array<float, 4> angles{0.0f, 0.01f, 0.0f, 0.02f};
    std::array<PlainGlow, 4> glows{};
    int frame = 0;
    for (auto _ : state)
    {
        angles[2] = swingingAngle(++frame);
        // Starts whole each frame; the first disc out of place breaks it for those after it.
        bool chain = true;
        for (std::size_t disc = 0; disc < glows.size(); ++disc)
        {
            PlainGlow& glow = glows[disc];
            const float difference = glow.target - glow.current;
            if (difference * difference > 0.0f)
            {
                // The step uses the aim set in an earlier frame, as aiming comes later in the
                // loop. At speed 3 it is 0.05 a frame, so lighting up from 0 to 1 takes about 20
                // frames; at 1.5 going out takes about 40.
                glow.current += glow.direction * frameTime * glow.speed;
                // A change of sign means the step went past the target: from 0.98 to 1.03 the
                // differences are 0.02 and -0.03, their product is negative, and the glow is set
                // to exactly 1.
                if (difference * (glow.target - glow.current) < 0.0f)
                    glow.current = glow.target;
            }
            // Takes the direction from where the glow stands now; one already at the target gets
            // 0.
            const auto aim = [&](float target, float speed) {
                glow.target = target;
                const float towards = target - glow.current;
                glow.direction = towards > 0.0f ? 1.0f : towards < 0.0f ? -1.0f : 0.0f;
                glow.speed = speed;
            };
            if (chain && std::fabs(double(angles[disc])) <= 0.05235987901687622)
            {
                aim(1.0f, 3.0f);
                continue;
            }
            chain = false;
            // True only when the glow has arrived, so one that is still rising reaches 1 before it
            // begins to fade, even if its disc has left the place.
            if ((glow.current - glow.target) * (glow.current - glow.target) <= 0.0f)
                aim(0.0f, 1.5f);
        }
        benchmark::DoNotOptimize(glows.data());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(glows.size()));
}
BENCHMARK(BM_Bare_HatchGlow);
}

int main(int argc, char** argv)
{
    // The second and third names of each pair must match the registered function names.
    return BaselineRatio::runInterleaved(argc, argv,
                                         {{"lock_settle", "BM_Engine_LockSettle", "BM_Bare_LockSettle"},
                                          {"hatch_glow", "BM_Engine_HatchGlow", "BM_Bare_HatchGlow"}},
                                         9);
}
