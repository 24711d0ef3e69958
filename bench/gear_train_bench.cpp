// The gear train's frame step for 6, 12 and 24 gears in a row from the begin
// gear to the end gear, with every gear turning or with a gear in the middle
// taken; one put with its teeth fitted along the row; and the frame in which
// the belt appears, with its scene run 1.6 seconds ahead. The model finds
// every speed in one pass over the gears and keeps them while no gear moves to
// another peg, so a frame step reads the table and turns each gear. Beside it a
// plain loop turning each gear by speeds found once by a breadth-first pass
// over an adjacency list. Prints
//   ratio gear_frame_<n>[_taken] wall <x> cpu <y>
#include "bench/baseline_ratio.h"
#include "bench/headless_explore_systems.h"

#include "game/src/gamecore/tests/test_model.h"
#include "game/src/spec/minigames/11_control_panel_junction/gamecore/gamecore_pz11.h"
#include "game/src/spec/minigames/11_control_panel_junction/gamecore/gamecore_pz11_teeth_alignment.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/math/scalar_functions.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace Gamecore::Puzzles::ControlPanelJunction;

constexpr float frameTime = 1.0f / 60.0f;
constexpr std::uint32_t beltGear = 5;

// Gears 100 apart on a line, each meshing its neighbours; gears 4 and 5 are
// fixed and share a belt, the rest between the ends are free.
std::string rowText(std::uint32_t count)
{
    const std::string cogs = "<cogs quantity='12' center_x='0' center_y='0'><cog id='0' x='50' y='0' x_sp='48.3' "
                             "y_sp='12.9'/></cogs>";
    std::string text = "<config><scripts><on_enter src=''/><on_exit src=''/><on_finish src=''/><on_help src=''/>"
                       "</scripts><skip allow_after_seconds='10'/><after_solved_idle_time value='1'/>"
                       "<extra_resource_dependencies/><sounds><gears exit_fade_time='0'/><pick src=''/><put src=''/>"
                       "<blocked src=''/><win src=''/></sounds><reactives><free_gear_blocked string_id=''/>"
                       "</reactives><pegs diameter='4' quantity='" +
                       std::to_string(count - 2) + "'>";
    for (std::uint32_t k = 0; k + 2 < count; ++k)
    {
        const std::string x = std::to_string(100 * (k + 1));
        text.append("<peg id='").append(std::to_string(k)).append("' x='").append(x);
        text.append("' y='0' x2d='").append(x).append("' y2d='0'/>");
    }
    const std::string end = std::to_string(100 * (count - 1));
    text += "</pegs><gears quantity='" + std::to_string(count) +
            "' attach_threshold='1' rotation_speed='90' taken_z_offset='-1' left_z='5' z_step='-0.1' begin_y='0' "
            "begin_x='0' begin_y2d='0' begin_x2d='0' end_y='0' end_x='" +
            end + "' end_y2d='0' end_x2d='" + end + "'>";
    const auto gear = [&](std::uint32_t id, const std::string& kind) {
        text += "<gear id='" + std::to_string(id) + "' diam_att='100' diam_col='90' num_anim_frames='24' " + kind +
                ">" + cogs + "</gear>";
    };
    gear(0, "type='begin'");
    gear(1, "type='end'");
    for (std::uint32_t id = 2; id < count; ++id)
    {
        const std::string start = " start='" + std::to_string(id - 2) + "'";
        if (id == 4 || id == beltGear)
            gear(id, "type='fixed'" + start + " connected='" + std::to_string(id == 4 ? 5 : 4) + "'");
        else
            gear(id, "type='free'" + start);
    }
    return text + "</gears><solution/></config>";
}

struct Systems
{
    Systems()
    {
        startHeadlessExploreSystems(L"gear train bench");
        world = std::make_unique<GamecoreTest::TestModel>();
    }

    Model& row(std::uint32_t count)
    {
        std::unique_ptr<Model>& model = rows[count];
        if (!model)
        {
            const std::string path = "/bench/gears_" + std::to_string(count) + ".xml";
            model = std::make_unique<Model>(world->model, path);
            model->getConfig().loadConfigFromText(rowText(count), path, true);
        }
        return *model;
    }

    std::unique_ptr<GamecoreTest::TestModel> world;
    std::map<std::uint32_t, std::unique_ptr<Model>> rows;
};

Systems& systems()
{
    static Systems made;
    return made;
}

GearSet takenIn(std::uint32_t count, bool taken)
{
    return taken ? GearSet{count / 2} : GearSet{};
}

// The frame step's model part: the speeds asked for, every gear turned by its
// own (a taken one has none), then whether the belt's gear turns.
bool gearFrame(Model& model, const GearSet& taken)
{
    bool turned = false;
    const std::vector<float>& speeds = model.getGearSpeeds(taken);
    for (std::uint32_t gear = 0; gear < model.getConfig().getNumGears(); ++gear)
        turned |= model.advanceGear(gear, speeds[gear] * frameTime);
    return turned && std::abs(speeds[beltGear]) >= standingSpeed;
}

void engineFrame(benchmark::State& state, std::uint32_t count, bool withTaken)
{
    Model& model = systems().row(count);
    const GearSet taken = takenIn(count, withTaken);
    for (auto _ : state)
        benchmark::DoNotOptimize(gearFrame(model, taken));
    state.SetItemsProcessed(state.iterations() * count);
}

// The same frames: the meshes and belts found once and one pass from the
// begin gear giving every speed, then each frame turns every gear by its own.
struct BareTrain
{
    BareTrain(Model& model, const GearSet& taken)
    {
        const Config& config = model.getConfig();
        const std::uint32_t count = config.getNumGears();
        std::vector<std::vector<Link>> links(count);
        std::vector<float> ratio;
        for (std::uint32_t a = 0; a < count; ++a)
        {
            ratio.push_back(float(config.getGear(a).cogs_.size()) / float(config.getGear(a).numAnimFrames_));
            frames.push_back(float(config.getGear(a).numAnimFrames_));
            for (std::uint32_t b = 0; b < count; ++b)
            {
                bool meshed = false;
                if (a != b && !taken.count(a) && !taken.count(b) && model.areGearsAttached(a, b, &meshed))
                    links[a].push_back({b, meshed});
            }
        }
        positions.assign(count, 0.0f);
        speeds.assign(count, 0.0f);
        std::vector<bool> seen(count, false);
        std::deque<std::uint32_t> queue{0};
        seen[0] = true;
        speeds[0] = 90.0f;
        while (!queue.empty())
        {
            const std::uint32_t gear = queue.front();
            queue.pop_front();
            const float rate = speeds[gear] * ratio[gear];
            for (const Link& link : links[gear])
                if (!seen[link.to])
                {
                    seen[link.to] = true;
                    speeds[link.to] = (link.meshed ? -rate : rate) / ratio[link.to];
                    queue.push_back(link.to);
                }
        }
    }

    bool frame()
    {
        bool turned = false;
        for (std::size_t gear = 0; gear < speeds.size(); ++gear)
        {
            const float delta = speeds[gear] * frameTime;
            if (std::abs(delta) >= standingSpeed)
            {
                positions[gear] = Math::periodicMod(positions[gear] + delta, frames[gear]);
                turned = true;
            }
        }
        return turned && std::abs(speeds[beltGear]) >= standingSpeed;
    }

    struct Link
    {
        std::uint32_t to;
        bool meshed;
    };
    std::vector<float> frames;
    std::vector<float> positions;
    std::vector<float> speeds;
};

void bareFrame(benchmark::State& state, std::uint32_t count, bool withTaken)
{
    BareTrain train(systems().row(count), takenIn(count, withTaken));
    for (auto _ : state)
        benchmark::DoNotOptimize(train.frame());
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_Engine_GearFrame6(benchmark::State& state)
{
    engineFrame(state, 6, false);
}
void BM_Engine_GearFrame12(benchmark::State& state)
{
    engineFrame(state, 12, false);
}
void BM_Engine_GearFrame24(benchmark::State& state)
{
    engineFrame(state, 24, false);
}
void BM_Engine_GearFrame6Taken(benchmark::State& state)
{
    engineFrame(state, 6, true);
}
void BM_Engine_GearFrame12Taken(benchmark::State& state)
{
    engineFrame(state, 12, true);
}
void BM_Engine_GearFrame24Taken(benchmark::State& state)
{
    engineFrame(state, 24, true);
}
void BM_Bare_GearFrame6(benchmark::State& state)
{
    bareFrame(state, 6, false);
}
void BM_Bare_GearFrame12(benchmark::State& state)
{
    bareFrame(state, 12, false);
}
void BM_Bare_GearFrame24(benchmark::State& state)
{
    bareFrame(state, 24, false);
}
void BM_Bare_GearFrame6Taken(benchmark::State& state)
{
    bareFrame(state, 6, true);
}
void BM_Bare_GearFrame12Taken(benchmark::State& state)
{
    bareFrame(state, 12, true);
}
void BM_Bare_GearFrame24Taken(benchmark::State& state)
{
    bareFrame(state, 24, true);
}
BENCHMARK(BM_Engine_GearFrame6);
BENCHMARK(BM_Engine_GearFrame12);
BENCHMARK(BM_Engine_GearFrame24);
BENCHMARK(BM_Engine_GearFrame6Taken);
BENCHMARK(BM_Engine_GearFrame12Taken);
BENCHMARK(BM_Engine_GearFrame24Taken);
BENCHMARK(BM_Bare_GearFrame6);
BENCHMARK(BM_Bare_GearFrame12);
BENCHMARK(BM_Bare_GearFrame24);
BENCHMARK(BM_Bare_GearFrame6Taken);
BENCHMARK(BM_Bare_GearFrame12Taken);
BENCHMARK(BM_Bare_GearFrame24Taken);

// A gear in the middle of 24 put back with its frame off by a few, and the
// teeth fitted outward from it along the row.
void BM_Engine_GearPut(benchmark::State& state)
{
    Model& model = systems().row(24);
    const GearSet taken;
    for (auto _ : state)
    {
        for (std::uint32_t gear = 0; gear < model.getConfig().getNumGears(); ++gear)
            model.setGearFrame(gear, float(gear % 3));
        GearSet visited;
        benchmark::DoNotOptimize(TeethAlignment(model, taken).alignGearChain(12, true, visited));
    }
}
BENCHMARK(BM_Engine_GearPut)->Unit(benchmark::kMicrosecond);

// The frame the belt appears in: the frame step of 24 gears, then the
// scene (a picture per gear and the belt) run 100 times by 0.016 seconds.
void BM_Engine_BeltFirstFrame(benchmark::State& state)
{
    Model& model = systems().row(24);
    Scene2d scene("gears", 1024, 768);
    for (std::uint32_t gear = 0; gear <= model.getConfig().getNumGears(); ++gear)
    {
        SceneObject2d* picture = scene.createObject2d(CrcString("gear"));
        scene.getWorld().attachChild(*picture);
        picture->setSize(100.0f, 100.0f);
    }
    const GearSet taken;
    for (auto _ : state)
    {
        if (gearFrame(model, taken))
            for (int step = 0; step < 100; ++step)
                scene.update(0.016f);
    }
}
BENCHMARK(BM_Engine_BeltFirstFrame)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    return BaselineRatio::runInterleaved(
        argc, argv,
        {{"gear_frame_6", "BM_Engine_GearFrame6", "BM_Bare_GearFrame6"},
         {"gear_frame_12", "BM_Engine_GearFrame12", "BM_Bare_GearFrame12"},
         {"gear_frame_24", "BM_Engine_GearFrame24", "BM_Bare_GearFrame24"},
         {"gear_frame_6_taken", "BM_Engine_GearFrame6Taken", "BM_Bare_GearFrame6Taken"},
         {"gear_frame_12_taken", "BM_Engine_GearFrame12Taken", "BM_Bare_GearFrame12Taken"},
         {"gear_frame_24_taken", "BM_Engine_GearFrame24Taken", "BM_Bare_GearFrame24Taken"}},
        9);
}
