// The two devices' per-frame arithmetic beside plain loops doing the same:
// a lock frame with the lock-pick travelling and sinking on both springs at
// once, and a teleport frame with 40 pipes and 40 lamps flickering in.
//
// Pairs (the last lines give the ratio of the medians):
//   ratio <lock_frame|teleport_blink> wall <x> cpu <y>
#include "bench/baseline_ratio.h"

#include "game/src/spec/minigames/04_teleport_control/gamecore/gamecore_pz04_config.h"
#include "game/src/spec/minigames/05_opening_veltos_office/gamecore/gamecore_pz05_config.h"
#include "game/src/spec/minigames/05_opening_veltos_office/gamecore/gamecore_pz05_lockpick_motion.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
using Gamecore::Puzzles::OpeningVeltosOffice::LockpickDesc;
using Gamecore::Puzzles::OpeningVeltosOffice::LockpickMotion;
using Gamecore::Puzzles::TeleportControl::BlinkTiming;

// Shorter than largestStep, so PlainSpring::step makes a single pass per frame here.
constexpr float frameTime = 1.0f / 60.0f;
constexpr float largestStep = 0.033f;
constexpr int flickeringItems = 80;
// Compared with squares, so it means a speed or distance of about 0.032.
constexpr float restThreshold = 0.001f;
// BM_Bare_TeleportBlink repeats these four numbers as literals; change them together.
const BlinkTiming blink{1.2f, 3.0f, 0.4f, 1.1f};

// The same spring numbers are written out again in BM_Bare_LockFrame and must stay equal.
LockpickDesc lockpick()
{
    LockpickDesc desc;
    desc.moveHorz = {120.0f, 18.0f, 1.0f};
    desc.moveVert = {200.0f, 25.0f, 1.0f};
    return desc;
}

void BM_Engine_LockFrame(benchmark::State& state)
{
    LockpickMotion motion(lockpick());
    Vector2 place(371.0f, 409.0f);
    float target = 371.0f;
    for (auto _ : state)
    {
        // Starting a new travel as soon as one ends keeps the spring busy in each frame. The
        // target starts at 371, so the first travel goes to 571, the next back to 371, and so on.
        if (!motion.isTravelling())
        {
            target = target > 400.0f ? 371.0f : 571.0f;
            motion.travel(place.x, target, false);
        }
        if (!motion.isSinking())
            motion.sink(409.0f, 469.0f);
        motion.update(frameTime, place);
        benchmark::DoNotOptimize(place);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Engine_LockFrame);

struct PlainSpring
{
    float stiffness, damping, mass;
    float position = 0.0f, velocity = 0.0f, target = 0.0f;

    // Velocity is updated first and the position then uses the new velocity. For the first
    // vertical frame the pull is (469 - 409) * 200 = 12000, so after 1/60 s the velocity is 200
    // and the position about 412.3. A longer dt is cut up: 0.05 becomes 0.033 and then 0.017.
    void step(float dt)
    {
        while (dt > 0.0f)
        {
            const float h = dt > largestStep ? largestStep : dt;
            velocity += ((target - position) * stiffness - velocity * damping) * h / mass;
            position += velocity * h;
            dt -= h;
        }
    }
    // Both tests are needed: a spring swinging through its target is close but fast, and one at
    // its turning point is slow but far.
    bool resting() const
    {
        return velocity * velocity <= restThreshold && (target - position) * (target - position) <= restThreshold;
    }
};

void BM_Bare_LockFrame(benchmark::State& state)
{
    PlainSpring horizontal{120.0f, 18.0f, 1.0f};
    PlainSpring vertical{200.0f, 25.0f, 1.0f};
    Vector2 place(371.0f, 409.0f);
    bool travelling = false;
    bool sinking = false;
    int direction = 1;
    for (auto _ : state)
    {
        // The velocity needs no reset here, as it starts at zero and is zeroed whenever a travel
        // ends.
        if (!travelling)
        {
            horizontal.position = place.x;
            horizontal.target = horizontal.target > 400.0f ? 371.0f : 571.0f;
            direction = horizontal.position < horizontal.target ? 1 : -1;
            travelling = true;
        }
        // Rest allows a small leftover velocity, so it is cleared before the next sinking starts
        // from 409.
        if (!sinking)
        {
            vertical.position = 409.0f;
            vertical.target = 469.0f;
            vertical.velocity = 0.0f;
            sinking = true;
        }
        horizontal.step(frameTime);
        // A travel ends on reaching or passing the target, so overshoot is never shown: going
        // right, a position of 572 is put back to 571. The direction is needed to tell passing
        // from not having arrived.
        if ((direction > 0 && horizontal.target <= horizontal.position) ||
            (direction < 0 && horizontal.position <= horizontal.target) || horizontal.resting())
        {
            place.x = horizontal.target;
            horizontal.position = horizontal.target;
            horizontal.velocity = 0.0f;
            travelling = false;
        }
        else
        {
            place.x = horizontal.position;
        }
        vertical.step(frameTime);
        place.y = vertical.position;
        // Unlike the travel, sinking ends only at rest, so the position may pass 469 and come
        // back.
        sinking = !vertical.resting();
        benchmark::DoNotOptimize(place);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Bare_LockFrame);

// Blink times spread over the flicker, each starting again once settled.
std::vector<float> blinkTimes()
{
    std::vector<float> times(flickeringItems);
    // The spread runs a little past the stop time of 1.2: entry 74 starts at 1.2025, so it and the
    // five after it go back to zero in the first frame.
    for (int i = 0; i < flickeringItems; ++i)
        times[i] = 1.3f * float(i) / float(flickeringItems);
    return times;
}

void BM_Engine_TeleportBlink(benchmark::State& state)
{
    std::vector<float> times = blinkTimes();
    std::vector<float> alphas(flickeringItems);
    for (auto _ : state)
    {
        for (int i = 0; i < flickeringItems; ++i)
        {
            // The old time is tested before the step, so a time can go past stopTime for one frame
            // before it restarts at zero.
            times[i] = times[i] > blink.stopTime ? 0.0f : times[i] + frameTime;
            alphas[i] = blink.isLit(times[i]) ? 0.85f : 0.0f;
        }
        // Makes the compiler treat the array as read, so the writes to it are kept.
        benchmark::DoNotOptimize(alphas.data());
    }
    state.SetItemsProcessed(state.iterations() * flickeringItems);
}
BENCHMARK(BM_Engine_TeleportBlink);

void BM_Bare_TeleportBlink(benchmark::State& state)
{
    std::vector<float> times = blinkTimes();
    std::vector<float> alphas(flickeringItems);
    for (auto _ : state)
    {
        for (int i = 0; i < flickeringItems; ++i)
        {
            times[i] = times[i] > 1.2f ? 0.0f : times[i] + frameTime;
            const float c = times[i] * 3.0f;
            const float wave = std::sin(c * c);
            // At 0.4 s, c is 1.2 and the sum about 0.48 + 0.98 = 1.46, above 1.1, so the item is
            // lit; at 0.6 s it is about 0.72 + 0.01 = 0.73, so it is dark. Past about 0.92 s the
            // term c * 0.4 alone exceeds 1.1 and the item stays lit until its time restarts.
            alphas[i] = times[i] >= 1.2f || 1.1f < c * 0.4f + wave * wave ? 0.85f : 0.0f;
        }
        benchmark::DoNotOptimize(alphas.data());
    }
    state.SetItemsProcessed(state.iterations() * flickeringItems);
}
BENCHMARK(BM_Bare_TeleportBlink);
}

int main(int argc, char** argv)
{
    // Each pair names the engine's function first and its baseline second, spelled as registered
    // with BENCHMARK.
    return BaselineRatio::runInterleaved(argc, argv,
                                         {{"lock_frame", "BM_Engine_LockFrame", "BM_Bare_LockFrame"},
                                          {"teleport_blink", "BM_Engine_TeleportBlink", "BM_Bare_TeleportBlink"}},
                                         9);
}
