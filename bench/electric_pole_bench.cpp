// The electric pole's work per cursor move while a point is held, with 8, 32
// and 128 pins and as many wire segments: the held point placed, every point
// and wire laid again and the two new wires tested against the pins and the
// other wires. Each size runs beside a bare loop doing the same geometry on
// plain arrays. Prints "ratio pole_move_<pins> wall <x> cpu <y>" (see
// baseline_ratio.h).
#include "bench/baseline_ratio.h"
#include "bench/headless_explore_systems.h"

#include "game/src/gamecore/tests/test_model.h"
#include "game/src/spec/minigames/27_electric_pole/fsm/pole_view.h"
#include "game/src/spec/minigames/27_electric_pole/gamecore/gamecore_pz27.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace Pole = FsmStates::LocationStates::Puzzles::ElectricPole;
using Gamecore::Puzzles::ElectricPole::Model;

// The pins on a circle about the screen's middle.
Vector2 pinAt(int pin, int pins)
{
    const float angle = 6.2831853f * float(pin) / float(pins);
    return Vector2(512.0f + 320.0f * std::cos(angle), 384.0f + 320.0f * std::sin(angle));
}

// One fixed connector from pin 0, a free one over pins 1 to pins - 1 and a
// second free one over pins 1 and 2: as many segments as pins.
std::string configText(int pins)
{
    std::string chain;
    for (int pin = 1; pin < pins; ++pin)
        chain += std::to_string(pin) + ";";
    return "<config><scripts><on_enter src=''/><on_exit src=''/><on_finish src=''/><on_help src=''/></scripts>"
           "<skip allow_after_seconds='10'/><after_solved_idle_time value='1'/><extra_resource_dependencies/>"
           "<pins count='" +
           std::to_string(pins) +
           "' source='0' final='1'/><fixed_connectors pins='0' final='1'/>"
           "<free_connectors><connector pins='" +
           chain + "' final='" + chain +
           "'/>"
           "<connector pins='1;2' final='1;2'/></free_connectors></config>";
}

struct BenchPole
{
    explicit BenchPole(int pins) : scene("pole bench", 1024, 768)
    {
        model = std::make_unique<Model>(world().model, std::string("/bench/pole.xml"));
        model->getConfig().loadConfigFromText(configText(pins), "/bench/pole.xml", true);
        char name[16];
        for (int pin = 0; pin < pins; ++pin)
        {
            std::snprintf(name, sizeof name, "pin%02d", pin);
            SceneObject2d& node = *scene.createObject2d(CrcString(name));
            const Vector2 at = pinAt(pin, pins);
            node.setPosition(Vector3(at.x, at.y, 5.0f));
            scene.getWorld().attachChild(node);
        }
        scene.getWorld().attachChild(*scene.createObject2d(CrcString("connector")));
        view = std::make_unique<Pole::PoleView>(scene, *model);
    }

    static GamecoreTest::TestModel& world()
    {
        static GamecoreTest::TestModel* made = [] {
            startHeadlessExploreSystems(L"electric pole bench");
            return new GamecoreTest::TestModel();
        }();
        return *made;
    }

    Scene2d scene;
    std::unique_ptr<Model> model;
    std::unique_ptr<Pole::PoleView> view;
};

// The middle point of the long free connector follows the cursor about its pin.
template <int Pins>
void BM_Engine_PoleMove(benchmark::State& state)
{
    static BenchPole pole(Pins);
    const Pole::PointRef held(1, Pins / 2);
    const std::uint32_t before = *pole.model->getPin(held.first, held.second - 1);
    const std::uint32_t after = *pole.model->getPin(held.first, held.second + 1);
    std::vector<Vector2> sparks;
    int frame = 0;
    for (auto _ : state)
    {
        const Vector2 pin = pinAt(int(*pole.model->getPin(held.first, held.second)), Pins);
        const int x = int(pin.x) + frame % 40 - 20;
        const int y = int(pin.y) + frame % 30 - 15;
        pole.view->placeHeld(held, x, y);
        pole.view->update(held);
        sparks.clear();
        const Vector2 cursor(static_cast<float>(x), static_cast<float>(y));
        bool hit = pole.view->segmentTest(pole.view->pinPosition(before), cursor, before, before, held, sparks);
        hit = pole.view->segmentTest(cursor, pole.view->pinPosition(after), after, after, held, sparks) || hit;
        benchmark::DoNotOptimize(hit);
        ++frame;
    }
}

// The same per move on plain arrays: each point's position from its pin,
// each wire's length, direction and repeat, and the two new wires' tests.
template <int Pins>
void BM_Bare_PoleMove(benchmark::State& state)
{
    static BenchPole pole(Pins);
    const Gamecore::Puzzles::ElectricPole::Table& table = pole.model->getConnections();
    std::vector<Vector2> pins;
    pins.reserve(Pins);
    for (int pin = 0; pin < Pins; ++pin)
        pins.push_back(pinAt(pin, Pins));
    std::vector<std::vector<Vector2>> points;
    for (const auto& row : table)
        points.emplace_back(row.size());
    struct Wire
    {
        Vector2 start;
        float length;
        Vector2 direction;
        float repeat;
    };
    std::vector<std::vector<Wire>> wires;
    for (const auto& row : table)
        wires.emplace_back(row.size() > 1 ? row.size() - 1 : 0);
    const std::size_t heldConnector = 1;
    const std::size_t heldPoint = Pins / 2;
    std::vector<Vector2> sparks;
    int frame = 0;
    for (auto _ : state)
    {
        const Vector2 pin = pins[*table[heldConnector][heldPoint]];
        const Vector2 cursor(float(int(pin.x) + frame % 40 - 20), float(int(pin.y) + frame % 30 - 15));
        for (std::size_t c = 0; c < table.size(); ++c)
            for (std::size_t q = 0; q < table[c].size(); ++q)
            {
                const Vector2 at = c == heldConnector && q == heldPoint ? cursor
                                   : table[c][q]                        ? pins[*table[c][q]]
                                                                        : points[c][q - 1] + Vector2(30, -30);
                points[c][q] = at;
                if (q == 0)
                    continue;
                const Vector2 d = at - points[c][q - 1];
                const float length = d.length();
                wires[c][q - 1] = {points[c][q - 1], length, Vector2(d.x / length, d.y / length), length / 32.0f};
            }
        sparks.clear();
        const std::uint32_t before = *table[heldConnector][heldPoint - 1];
        const std::uint32_t after = *table[heldConnector][heldPoint + 1];
        bool hit =
            Pole::segmentTest(pins[before], cursor, pins, before, before, points, heldConnector, heldPoint, sparks);
        hit =
            Pole::segmentTest(cursor, pins[after], pins, after, after, points, heldConnector, heldPoint, sparks) || hit;
        benchmark::DoNotOptimize(hit);
        benchmark::DoNotOptimize(wires.data());
        ++frame;
    }
}

BENCHMARK_TEMPLATE(BM_Engine_PoleMove, 8);
BENCHMARK_TEMPLATE(BM_Bare_PoleMove, 8);
BENCHMARK_TEMPLATE(BM_Engine_PoleMove, 32);
BENCHMARK_TEMPLATE(BM_Bare_PoleMove, 32);
BENCHMARK_TEMPLATE(BM_Engine_PoleMove, 128);
BENCHMARK_TEMPLATE(BM_Bare_PoleMove, 128);
} // namespace

int main(int argc, char** argv)
{
    return BaselineRatio::runInterleaved(argc, argv,
                                         {{"pole_move_8", "BM_Engine_PoleMove<8>", "BM_Bare_PoleMove<8>"},
                                          {"pole_move_32", "BM_Engine_PoleMove<32>", "BM_Bare_PoleMove<32>"},
                                          {"pole_move_128", "BM_Engine_PoleMove<128>", "BM_Bare_PoleMove<128>"}},
                                         9);
}
