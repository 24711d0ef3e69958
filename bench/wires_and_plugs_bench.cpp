// One frame of the control unit's arithmetic with 20 blinking pins (lamp
// fades and blink timers) and their wires' control points, and one frame of
// the coil's with 10 sagging strips and 40 lamp pairs, each beside a bare
// loop doing the same arithmetic over plain arrays. Prints
// "ratio control_unit_frame ..." and "ratio coil_frame ..." (see baseline_ratio.h).
#include "bench/baseline_ratio.h"

#include "game/src/spec/minigames/03_ecu_wires_connection/fsm/pin_lamp.h"
#include "game/src/spec/minigames/03_ecu_wires_connection/fsm/wire_curve.h"
#include "game/src/spec/minigames/14_turning_on_velto_coil/fsm/coil_geometry.h"

#include "engine/internals/math/random15.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace
{
namespace Unit = FsmStates::LocationStates::Puzzles::ECUWiresConnection;
namespace Coil = FsmStates::LocationStates::Puzzles::TurningOnVeltoCoil;
using Gamecore::Puzzles::ECUWiresConnection::Config;

// Even indexes are left pins and odd ones right. A right pin's partner is pin - 1, so the loops go
// upward for it to read the left pin's state of the same frame.
constexpr int kPins = 20;
constexpr int kStrips = 10;
constexpr int kLampPairs = 40;
constexpr float kFrame = 1.0f / 60.0f;

Config::Light light()
{
    Config::Light shown;
    // The bare loop repeats this 0.4 as a literal and show() is handed it too; change them
    // together, or the two sides no longer do the same work.
    shown.insufficient = 0.4f;
    shown.intervalMin = 0.5f;
    shown.intervalMax = 1.5f;
    shown.rightPinOffset = 0.25f;
    return shown;
}

Config::Wires wires()
{
    Config::Wires shown;
    shown.rootPower = 120.0f;
    shown.pinPower = 80.0f;
    // side[0] serves even pins and side[1] odd ones, picked by pin % 2; the second is the first
    // with its signs turned.
    shown.side[0] = {Vector3(1, 0, 0), Vector3(-1, 0, 0), Vector3(0, 3, 0)};
    shown.side[1] = {Vector3(-1, 0, 0), Vector3(1, 0, 0), Vector3(0, -3, 0)};
    return shown;
}

// Moves one unit a frame along x and jumps back after 50 frames, so the wire's end differs from
// one frame to the next. Pin 3 at frame 120 stands at x = 300 + 21 + 20 = 341, y = 160.
Vector3 pinAt(int pin, int frame)
{
    return Vector3(300.0f + float(pin * 7 + frame % 50), 100.0f + float(pin * 20), 0.0f);
}

// Ten left and ten right pins in pairs on cleats, all blinking.
void BM_Engine_ControlUnitFrame(benchmark::State& state)
{
    const Config::Light shown = light();
    const Config::Wires shownWires = wires();
    std::array<Unit::PinLamp, kPins> lamps;
    for (int pin = 0; pin < kPins; ++pin)
        lamps[pin].show({0.4f, true}, true, pin % 2, pin % 2 ? &lamps[pin - 1] : nullptr, shown);
    std::array<Spline2d::ControlPoint, std::size_t(2) * kPins> points{};
    int frame = 0;
    for (auto _ : state)
    {
        for (int pin = 0; pin < kPins; ++pin)
        {
            lamps[pin].step(kFrame, pin % 2, pin % 2 ? &lamps[pin - 1] : nullptr, shown);
            const auto [root, end] =
                Unit::wireControlPoints(Vector3(0, float(pin * 20), 0), pinAt(pin, frame), shownWires, pin % 2);
            const std::size_t at = 2 * std::size_t(pin);
            // A point is stored only when it changed; the bare loop tests before writing too,
            // float by float.
            if (!(points[at] == root))
                points[at] = root;
            if (!(points[at + 1] == end))
                points[at + 1] = end;
        }
        ++frame;
        // Handing out the arrays' pointers makes the compiler keep the stores, whose results
        // nothing else reads.
        benchmark::DoNotOptimize(lamps.data());
        benchmark::DoNotOptimize(points.data());
    }
}

void BM_Bare_ControlUnitFrame(benchmark::State& state)
{
    const Config::Light shown = light();
    const Config::Wires shownWires = wires();
    std::array<float, kPins> opacity{};
    std::array<float, kPins> target{};
    std::array<float, kPins> timer{};
    std::array<bool, kPins> timed{};
    for (int pin = 0; pin < kPins; ++pin)
    {
        // Opacity equal to its target with the timer armed means that nothing fades until a timer
        // runs out.
        opacity[pin] = target[pin] = 0.4f;
        timer[pin] = pin % 2 ? timer[pin - 1] + shown.rightPinOffset : Unit::randomBlinkTime(shown);
        timed[pin] = true;
    }
    // Seven floats for each of a wire's two control points: position, direction, power.
    std::array<float, std::size_t(7 * 2) * kPins> points{};
    int frame = 0;
    for (auto _ : state)
    {
        for (int pin = 0; pin < kPins; ++pin)
        {
            // Opacity moves 2 a second, 1/30 a frame, so going from 0.4 to 0 takes about 12
            // frames. The min and max stop it exactly on the target, which is why the test below
            // can use ==.
            const float step = 2.0f * kFrame;
            opacity[pin] = opacity[pin] < target[pin] ? std::min(opacity[pin] + step, target[pin])
                                                      : std::max(opacity[pin] - step, target[pin]);
            if (opacity[pin] == target[pin])
            {
                // Arriving at 0 turns the fade back towards 0.4; a new time is set only once the
                // pin is at 0.4 with its timer spent. A right pin also waits until its left pin is
                // timed, because its own time is counted from that timer.
                if (target[pin] != 0.4f)
                    target[pin] = 0.4f;
                else if (!timed[pin] && (pin % 2 == 0 || timed[pin - 1]))
                {
                    timer[pin] = shown.rightPinOffset + (pin % 2 ? timer[pin - 1] : Unit::randomBlinkTime(shown));
                    timed[pin] = true;
                }
            }
            if (timed[pin])
            {
                if (timer[pin] > 0.0f)
                    timer[pin] -= kFrame;
                else
                {
                    // With the target at 0 the opacity no longer matches it, so the branch above
                    // cannot set a new time until the pin has gone dark and risen again.
                    timed[pin] = false;
                    target[pin] = 0.0f;
                }
            }
            const auto& side = shownWires.side[pin % 2];
            const Vector3 from = Vector3(0, float(pin * 20), 0) + side.pinOffset;
            const Vector3 to = pinAt(pin, frame) + side.pinOffset;
            // The offset sits on both ends and cancels out here. These wires span at least 300 by
            // 100, about 316 units, so t is held at 1 and the powers stay 120 and 80; a 50-unit
            // wire would get 0.5, hence 60 and 40.
            const float t = std::clamp((to - from).length() / 100.0f, 0.001f, 1.0f);
            float* out = &points[14 * std::size_t(pin)];
            const float values[14] = {
                from.x, from.y, from.z, side.rootDir.x, side.rootDir.y, side.rootDir.z, shownWires.rootPower * t,
                to.x,   to.y,   to.z,   side.pinDir.x,  side.pinDir.y,  side.pinDir.z,  shownWires.pinPower * t};
            for (int i = 0; i < 14; ++i)
                if (out[i] != values[i])
                    out[i] = values[i];
        }
        ++frame;
        benchmark::DoNotOptimize(opacity.data());
        benchmark::DoNotOptimize(points.data());
    }
}

Vector3 plugAt(int strip, int frame)
{
    // x repeats every 40 frames and y every 10. y stays at 200 or more while the strips start at
    // 180, so no strip has zero length to normalize.
    return Vector3(100.0f + float(strip * 50 + frame % 40), 200.0f + float((frame * 3) % 30), 6.9f);
}

// Ten strips bending after moving plugs, forty lamp pairs of contacts whose
// power flips every second.
void BM_Engine_CoilFrame(benchmark::State& state)
{
    std::array<Coil::StripEnds, kStrips> strips{};
    std::array<Coil::LampLook, kLampPairs> red{};
    std::array<Coil::LampLook, kLampPairs> green{};
    red.fill({1.0f, true});
    int frame = 0;
    int clicks = 0;
    for (auto _ : state)
    {
        for (int strip = 0; strip < kStrips; ++strip)
            strips[strip] = Coil::stripEnds(Vector3(100.0f + float(strip * 50), 180.0f, 6.9f), plugAt(strip, frame));
        // Integer division: frames 0 to 59 are powered, 60 to 119 are not.
        const bool powered = (frame / 60) % 2 == 0;
        for (int lamp = 0; lamp < kLampPairs; ++lamp)
            clicks += Coil::fadeLampPair(powered, red[lamp], green[lamp]);
        ++frame;
        benchmark::DoNotOptimize(strips.data());
        benchmark::DoNotOptimize(clicks);
    }
}

Vector3 fastUnit(Vector3 v)
{
    v.normalizeFast();
    return v;
}

void BM_Bare_CoilFrame(benchmark::State& state)
{
    std::array<Vector3, std::size_t(4) * kStrips> strips{};
    std::array<float, kLampPairs> redAlpha{};
    std::array<float, kLampPairs> greenAlpha{};
    std::array<bool, kLampPairs> redShown{};
    redAlpha.fill(1.0f);
    redShown.fill(true);
    int frame = 0;
    int clicks = 0;
    for (auto _ : state)
    {
        for (int strip = 0; strip < kStrips; ++strip)
        {
            const Vector3 start(100.0f + float(strip * 50), 180.0f, 6.9f);
            const Vector3 d = plugAt(strip, frame) - start;
            const float len = std::sqrt(Math::dot(d, d));
            const float h = len * 0.5f;
            // At len 20, h is 10 and k is 2 * sqrt(429), about 41.4. Past len 46 the difference
            // turns negative and max keeps k at 0, so the strip is straight.
            const float k = 2.0f * std::sqrt(std::max(529.0f - h * h, 0.0f));
            const Vector3 n = fastUnit(d);
            // The chord's midpoint pushed sideways by k. Both ends share one z, so n.z is 0 and
            // swapping x and y with one sign turned gives a true perpendicular.
            const Vector3 c = start + n * h + fastUnit(Vector3(n.y, -n.x, n.z)) * k;
            const Vector3 p = start + n * (len - 10.0f);
            const std::size_t at = 4 * std::size_t(strip);
            strips[at] = start;
            strips[at + 1] = fastUnit(c - start);
            strips[at + 2] = p;
            strips[at + 3] = fastUnit(p - c);
        }
        const bool powered = (frame / 60) % 2 == 0;
        for (int lamp = 0; lamp < kLampPairs; ++lamp)
        {
            float& fading = powered ? redAlpha[lamp] : greenAlpha[lamp];
            float& rising = powered ? greenAlpha[lamp] : redAlpha[lamp];
            // True while the lamp that must go out is still the one on show: red under power,
            // green without.
            const bool fadingShown = powered == redShown[lamp];
            if (fadingShown)
            {
                if (fading > 0.0f)
                    fading = std::max(fading - 0.1f, 0.0f);
                else
                {
                    // The swap waits for the frame after the fade reached 0; the changed flag then
                    // lets the other lamp start rising in this same frame.
                    redShown[lamp] = !powered;
                    rising = 0.0f;
                }
            }
            if (powered != redShown[lamp] && rising < 1.0f)
            {
                // Counts at most once per rise and only under power, since reaching 1 closes this
                // branch.
                clicks += powered && rising + 0.1f > 1.0f;
                rising = std::min(rising + 0.1f, 1.0f);
            }
        }
        ++frame;
        benchmark::DoNotOptimize(strips.data());
        benchmark::DoNotOptimize(clicks);
    }
}

BENCHMARK(BM_Engine_ControlUnitFrame);
BENCHMARK(BM_Bare_ControlUnitFrame);
BENCHMARK(BM_Engine_CoilFrame);
BENCHMARK(BM_Bare_CoilFrame);
} // namespace

int main(int argc, char** argv)
{
    // Seeded before any benchmark runs, so Random15 starts from the same point each time.
    Random15::seed(1);
    // The BM_ strings repeat the names registered above; rename both together.
    return BaselineRatio::runInterleaved(
        argc, argv,
        {{"control_unit_frame", "BM_Engine_ControlUnitFrame", "BM_Bare_ControlUnitFrame"},
         {"coil_frame", "BM_Engine_CoilFrame", "BM_Bare_CoilFrame"}},
        15);
}
