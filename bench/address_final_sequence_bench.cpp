// The address device's final sequence, frame after frame at 1/60 s, from the
// first lamp to the last lamp burst: the line's lamps, the symbol's fade, the
// melting fades (one over a subtree), the trembling pictures and the queue
// of nine lamps bursting, shown on the 2D objects of a scene (opacities,
// enabled flags, the particles' emitting). Beside it a plain loop stepping
// the same timers, fades and queue and showing them on the same pictures with
// the same calls. Prints
//   ratio address_final_sequence wall <x> cpu <y>
#include "bench/baseline_ratio.h"
#include "bench/headless_explore_systems.h"

#include "game/src/spec/minigames/16_getting_the_address/fsm/device_run.h"
#include "game/src/spec/minigames/16_getting_the_address/fsm/fsm_pz16.h"
#include "game/src/spec/minigames/16_getting_the_address/fsm/fsm_pz16_path_line_showing.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/math/random15.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace
{
using namespace FsmStates::LocationStates::Puzzles::GettingTheAddress;

constexpr float kFrame = 1.0f / 60.0f;
// The first kLamps of the kBrokenLamps indices are the lamps on the path, so index < kLamps tells
// the two kinds apart.
constexpr std::size_t kLamps = 3;
constexpr std::size_t kBrokenLamps = 9;
constexpr std::size_t kTrembling = 2;

// Gives "lamp_broken_00" to "lamp_broken_08" for the nine lamps. The run's settings and the
// scene's objects both take their names from here, which is what lets breakLamp() find a lamp by
// name. The fixed "0" makes two digits only for an index below 10.
std::string brokenName(std::size_t index)
{
    return "lamp_broken_0" + std::to_string(index);
}

// Indices 0 to 2 go to the path's list and 3 to 8 to the others, the same split the plain loop
// makes by index. Both benchmarks take their times from here, so a changed time reaches both
// sides.
DeviceRunSettings finalRun()
{
    DeviceRunSettings settings;
    settings.stepTime = 0.2f;
    settings.symbolShowingTime = 1.5f;
    settings.numSteps = kLamps;
    settings.outcome = SlotOutcome::Right;
    settings.finalSequence = true;
    for (std::size_t i = 0; i < kLamps; ++i)
        settings.brokenLampsOnPath.push_back(brokenName(i));
    for (std::size_t i = kLamps; i < kBrokenLamps; ++i)
        settings.otherBrokenLamps.push_back(brokenName(i));
    return settings;
}

const DamageStages kStages{{10, 0.0f, 1.0f}, {10, 0.0f, 1.0f}, {2, 0.0f, 1.0f}, {3, 0.0f, 1.5f}};
const DamagePictures kAllPictures{true, true, true, true, true};

// The device's pictures in a scene, shown as the state shows them.
class SceneView final : public DeviceRunView
{
public:
    // The systems are started before the texture is loaded and the pictures are made. The broken
    // lamps need names of their own because breakLamp() searches by name; the other pictures are
    // reached by their place in a container and may share one.
    SceneView() : scene_("address bench", 1024, 768)
    {
        startHeadlessExploreSystems(L"address bench");
        texture_ = TextureMan::instance()->loadResource("/minigames/pz16_getting_the_address/resources/lamp.png");
        for (std::size_t i = 0; i < kLamps; ++i)
            lamps_.push_back(add("lamp"));
        for (std::size_t i = 0; i < kBrokenLamps; ++i)
            broken_.push_back(add(brokenName(i)));
        for (std::size_t i = 0; i < kTrembling; ++i)
        {
            still_.push_back(add("no_tremble"));
            trembling_.push_back(add("tremble"));
        }
        // The reference to the pointer lets the loop fill the array's slots, which are later
        // indexed by DamagePicture.
        for (SceneObject2d*& picture : damage_)
            picture = add("damage");
        // The hot glow's subtree.
        SceneObject2d* glow = scene_.createObject2d(CrcString("glow"));
        glow->setTexture(texture_->createInst().get());
        // The glow hangs under the hot picture and not under the world, so a recursive opacity on
        // that picture has a child to reach.
        damage_[std::size_t(DamagePicture::Hot)]->attachChild(*glow);
        symbol_ = add("symbol");
    }

    // Both benchmarks call this at the start of an iteration. Without it the lamps burst by the
    // previous run would still be enabled, and enabling them again would not be the same work.
    void reset()
    {
        for (SceneObject2d* lamp : broken_)
            lamp->setEnabled(false);
    }

    bool showPathLineStep(std::size_t step, bool on) override { return showLampTrail(lamps_, step, on); }
    void beginOutcome(SlotOutcome) override { symbol_->setEnabled(true); }
    void showSymbol(float shown) override { symbol_->setAlphaBase(shown); }
    // Left empty because finalRun() sets the outcome to SlotOutcome::Right.
    void fadeWrongFoil(float) override {}
    void endOutcome(SlotOutcome) override { symbol_->setEnabled(false); }
    // Cross-fades the still pictures against the trembling ones: alpha 0.25 gives the still ones
    // 0.75 and the trembling ones 0.25.
    void showTremble(float alpha) override
    {
        for (SceneObject2d* still : still_)
            still->setAlphaBase(1.0f - alpha);
        for (SceneObject2d* trembling : trembling_)
        {
            trembling->setEnabled(true);
            trembling->setAlphaBase(alpha);
        }
    }
    void showDamage(const DamageProcess& process) override
    {
        showDamageProcess(*damage_[std::size_t(process.picture)], process);
    }
    // A linear search over the nine lamps; a name that matches none of them is ignored.
    void breakLamp(const std::string& name) override
    {
        const auto lamp = std::find_if(broken_.begin(), broken_.end(),
                                       [&name](const SceneObject2d* node) { return node->getName().text == name; });
        if (lamp != broken_.end())
            (*lamp)->setEnabled(true);
    }

    // Shown by the baseline too.
    std::vector<SceneObject2d*> lamps_;
    std::vector<SceneObject2d*> broken_;
    std::vector<SceneObject2d*> still_;
    std::vector<SceneObject2d*> trembling_;
    // Indexed by DamagePicture, so its size has to cover that enum's values. The slots are null
    // until the constructor fills them.
    std::array<SceneObject2d*, 5> damage_{};
    SceneObject2d* symbol_ = nullptr;

private:
    SceneObject2d* add(const std::string& name)
    {
        SceneObject2d* object = scene_.createObject2d(CrcString(name));
        object->setTexture(texture_->createInst().get());
        scene_.getWorld().attachChild(*object);
        return object;
    }

    Scene2d scene_;
    boost::intrusive_ptr<Texture> texture_;
};

// Built once: the systems start once for the program.
SceneView& sceneView()
{
    // Made on the first call, which both benchmarks place before their timed loop, so the loading
    // is not measured. They draw on the same objects.
    static SceneView made;
    return made;
}

void BM_Engine_AddressFinalSequence(benchmark::State& state)
{
    SceneView& view = sceneView();
    // Seeded once and not per iteration, so the random sequence runs on from one iteration to the
    // next.
    Random15::seed(7);
    for (auto _ : state)
    {
        view.reset();
        // Building the settings, the damage plan and the run is inside the timed loop, as is the
        // building of the fades and the queue in the plain loop.
        DeviceRun run(finalRun(), planDamage(kStages, 3, kAllPictures));
        run.start(view);
        int frames = 0;
        // The update that returns false ends the run and is not counted.
        while (run.update(kFrame, view))
            ++frames;
        benchmark::DoNotOptimize(frames);
        state.counters["frames"] = frames;
    }
}
BENCHMARK(BM_Engine_AddressFinalSequence)->Unit(benchmark::kMicrosecond);

// The same frames as plain numbers: the timers, three linear fades (the hot
// glow's over its subtree, emitting while it rises), the tremble and a queue
// of lamp indices, each frame's values given to the same pictures.
struct BareFade
{
    // One linear fade; speed is in opacity per second, and subtree selects the recursive opacity
    // call over the single-object one.
    SceneObject2d* picture;
    float value;
    float target;
    float speed;
    bool subtree;
};

// Clamps to the target, so the value lands on it exactly: 0.98 stepped by 0.05 towards 1 gives 1,
// not 1.03. The exact comparisons that end the fades and the tremble depend on this.
float stepTowards(float value, float target, float step)
{
    return value < target ? std::min(value + step, target) : std::max(value - step, target);
}

void BM_Bare_AddressFinalSequence(benchmark::State& state)
{
    SceneView& view = sceneView();
    const DeviceRunSettings settings = finalRun();
    SceneObject2d* const hot = view.damage_[std::size_t(DamagePicture::Hot)];
    SceneObject2d* const melt1 = view.damage_[std::size_t(DamagePicture::Melt1)];
    SceneObject2d* const melt2 = view.damage_[std::size_t(DamagePicture::Melt2)];
    for (auto _ : state)
    {
        view.reset();
        // The hot picture falls from 1 to 0 while the two melting ones rise from 0 to 1, each over
        // 1.5 s or about 90 frames.
        std::vector<BareFade> fades{{hot, 1.0f, 0.0f, 1.0f / 1.5f, true},
                                    {melt1, 0.0f, 1.0f, 1.0f / 1.5f, false},
                                    {melt2, 0.0f, 1.0f, 1.0f / 1.5f, false}};
        // With these settings 3 * 0.2 + 0.333 - 1.5 is about -0.567, so the fades begin in the
        // first frame.
        float damageDelay = float(kLamps) * settings.stepTime + 1.0f / 3.0f - 1.5f;
        // Indices into broken_ of the lamps off the path; the shuffled order is the order in which
        // they burst.
        std::vector<std::size_t> others{3, 4, 5, 6, 7, 8};
        Random15::shuffle(others);
        std::vector<std::pair<std::size_t, float>> queue;
        std::size_t step = 0;
        float stepTimer = settings.stepTime;
        float symbolTimer = 0.0f;
        float tremble = 0.0f;
        float trembleTarget = 1.0f;
        bool done = false;
        std::size_t brokenOnPath = 0;
        view.lamps_[0]->setEnabled(true);
        int frames = 0;
        // The queue is what finishes last. The path's lamps burst at about 0.45, 0.65 and 0.85 s,
        // and the six others follow at 0.5 s apart, to about 3.85 s. The symbol is done at about
        // 2.1 s, which leaves the tremble time to fall back to 0 before the loop can end.
        while (!(done && fades.empty() && tremble == trembleTarget && queue.empty()))
        {
            // The assignment inside the condition makes the body run only in the frame where the
            // timer reaches 0; after that the first test fails until the timer is set again.
            if (stepTimer > 0.0f && (stepTimer = std::max(stepTimer - kFrame, 0.0f)) == 0.0f)
            {
                view.lamps_[step]->setRenderableOpacityRecursive(0.5f);
                queue.emplace_back(step, 0.25f);
                // Lamps waiting plus lamps already burst equal kLamps once the last path lamp has
                // been queued. At 0.6 s the first has burst at 0.45 s, so 2 + 1 = 3, and the other
                // lamps are appended behind them, this one time.
                if (queue.size() + brokenOnPath == kLamps)
                    for (std::size_t other : others)
                        queue.emplace_back(other, settings.stepTime * 2.5f);
                ++step;
                if (step < kLamps)
                {
                    view.lamps_[step]->setEnabled(true);
                    stepTimer = settings.stepTime;
                }
                else
                {
                    view.symbol_->setEnabled(true);
                    symbolTimer = settings.symbolShowingTime;
                }
            }
            // Tested after the step timer, so the symbol's first fade step falls in the frame that
            // enables it. Opacity rises as the timer runs down: 0.75 s left of 1.5 gives 0.5. Once
            // the timer is 0 the block is skipped and done stays true.
            if (symbolTimer > 0.0f)
            {
                symbolTimer = std::max(symbolTimer - kFrame, 0.0f);
                view.symbol_->setAlphaBase(1.0f - symbolTimer / settings.symbolShowingTime);
                done = symbolTimer == 0.0f;
                if (done)
                    view.symbol_->setEnabled(false);
            }
            if (done && fades.empty())
                trembleTarget = 0.0f;
            // At 3 per second a full swing takes a third of a second, or about 20 frames.
            tremble = stepTowards(tremble, trembleTarget, 3.0f * kFrame);
            for (std::size_t t = 0; t < kTrembling; ++t)
            {
                view.still_[t]->setAlphaBase(1.0f - tremble);
                view.trembling_[t]->setEnabled(true);
                view.trembling_[t]->setAlphaBase(tremble);
            }
            if (damageDelay > 0.0f)
                damageDelay -= kFrame;
            else
                for (std::size_t f = 0; f < fades.size();)
                {
                    BareFade& fade = fades[f];
                    fade.value = stepTowards(fade.value, fade.target, fade.speed * kFrame);
                    fade.picture->setEnabled(true);
                    if (fade.subtree)
                        fade.picture->setRenderableOpacityRecursive(fade.value);
                    else
                        fade.picture->setAlphaBase(fade.value);
                    // Emitting is on for the fades that rise to 1 and off for the hot picture,
                    // which falls to 0.
                    ParticleMesh::setEmittingRecursive(*fade.picture, fade.target == 1.0f);
                    // Erasing moves the next fade into slot f, so f advances only when nothing was
                    // removed.
                    if (fade.value == fade.target)
                        fades.erase(fades.begin() + std::ptrdiff_t(f));
                    else
                        ++f;
                }
            for (std::size_t q = 0; q < queue.size();)
            {
                const bool onPath = queue[q].first < kLamps;
                // Path lamps stand in front of the others in the queue, so the walk can stop at
                // the first other lamp while a path lamp is still whole.
                if (!onPath && brokenOnPath < kLamps)
                    break;
                queue[q].second -= kFrame;
                if (queue[q].second > 0.0f)
                {
                    // Path lamps count down side by side, but of the others just the foremost
                    // does, which makes them burst one after another.
                    if (!onPath)
                        break;
                    ++q;
                    continue;
                }
                view.broken_[queue[q].first]->setEnabled(true);
                brokenOnPath += onPath ? 1 : 0;
                queue.erase(queue.begin() + std::ptrdiff_t(q));
            }
            ++frames;
        }
        benchmark::DoNotOptimize(frames);
        state.counters["frames"] = frames;
    }
}
BENCHMARK(BM_Bare_AddressFinalSequence)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    // The two benchmark names must match the functions registered with BENCHMARK above.
    return BaselineRatio::runInterleaved(
        argc, argv, {{"address_final_sequence", "BM_Engine_AddressFinalSequence", "BM_Bare_AddressFinalSequence"}}, 9);
}
