// One frame (update and drawing) of the location's floating remarks: the
// configured most of them, about 100 characters each, floating with their
// wave running, beside the baseline: the same text nodes, in the same font,
// look and places, in a plain 2D scene whose character offsets a bare loop
// sets from the same sine. Both run in one program started in this process
// on the sample data, once the new game's yard shows; each drawing waits for
// the device by reading one pixel back. Prints "ratio floating_texts wall X
// cpu Y" (see baseline_ratio.h). Needs a display (xvfb-run -a).
#include "bench/baseline_ratio.h"
#include "game/testing/program_run.h"
#include "bench/window_bench_support.h"

#include "game/src/spec/location_bubbles/bubble_scene.h"
#include "game/src/spec/location_bubbles/free_reactive.h"
#include "game/src/spec/root.h"
#include "game/src/spec/spec_fsm_config.h"

#include "engine/internals/engine/font_man.h"
#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_text_ex.h"
#include "engine/internals/engine_dx/render_system_dx.h"
#include "platform/gpu/device.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using FsmStates::LocationStates::BubbleStates::FreeReactive;

constexpr int kFrames = 300;
constexpr float kDt = 1.0f / 60.0f;
// Long enough that no remark starts hiding while it is measured.
constexpr float kHideDelay = 1.0e6f;
const fs::path sampleData = ORB_SAMPLE_DATA_DIR;

// Ids the string table lacks: each shows as its id in angle brackets, a
// remark of about 100 characters (the table's own remarks are shorter).
std::string remarkId(int index)
{
    std::string id = "remark " + std::to_string(index) + " that floats up from the well while the hero looks";
    while (id.size() < 98)
        id += " about";
    return id;
}

// The yard with the configured most of remarks floating; the reason when it did not come to that.
struct YardRemarks
{
    ScopedUserFolders home{"orb_bubbles_home"};
    ProgramRun program;
    FreeReactive* free = nullptr;
    std::string refusal;

    YardRemarks()
    {
        if (const auto refused = program.startNewGame(sampleData))
        {
            refusal = *refused;
            return;
        }
        free = program.active<FreeReactive>();
        if (!free)
        {
            refusal = "no floating remarks in the yard";
            return;
        }
        for (std::uint32_t i = 0; i < free->getConfig().maxVisible; ++i)
            free->react(LocationBubbleEvents::ShowFreeReactiveText(CrcString(remarkId(int(i)).c_str()), kHideDelay,
                                                                   std::nullopt, std::nullopt));
        for (int i = 0; i < 600 && !allFloating(); ++i)
            free->react(FsmEvents::Update(kDt));
        if (!allFloating())
            refusal = "the remarks did not float";
    }

    bool allFloating() const
    {
        for (const FreeReactive::TextDesc& text : free->getTexts())
            if (!text.floating_ || text.hiding_)
                return false;
        return free->getTexts().size() == free->getConfig().maxVisible;
    }
};

// The same nodes in a plain scene, offsets set by a bare loop.
class BareRemarks
{
public:
    explicit BareRemarks(const FreeReactive& free)
        : config_(free.getConfig()), scene_(FsmStates::LocationStates::BubbleStates::createBubbleScene("bare_remarks"))
    {
        const FontPtr font = FontMan::instance()->getFont(config_.font.fontPath);
        for (const FreeReactive::TextDesc& text : free.getTexts())
        {
            SceneTextEx* node = scene_->createTextEx(CrcString(""));
            scene_->getWorld().attachChild(*node);
            node->setFont(font);
            node->setDrawBorders(config_.font.drawBorder);
            node->setBorderColor(config_.font.borderColor);
            node->setWidth(config_.maxWidth);
            node->setTextAndColor(text.text_, config_.font.color);
            node->setPivot(text.node_->getPivot());
            node->setPosition(text.node_->getPosition());
            nodes_.push_back(node);
        }
        scene_->update(0.0f);
    }

    void frame(float dt)
    {
        phase_ += dt * config_.charactersOffsetSpeedX;
        const float angular = 2.0f * std::numbers::pi_v<float> / config_.charactersOffsetFrequency;
        for (SceneTextEx* node : nodes_)
        {
            const auto count = unsigned(node->getCharacterAlphas().size());
            for (unsigned i = 0; i < count; ++i)
            {
                const float along = config_.maxWidth * float(i) / float(count);
                node->setCharacterOffset(
                    i, Vector3(0.0f, std::sin(angular * (along + phase_)) * config_.charactersOffsetAmplitude, 0.0f));
            }
        }
        scene_->update(dt);
        FsmStates::LocationStates::BubbleStates::renderBubbleScene(*scene_);
    }

private:
    const ReactiveTextsConfig& config_;
    std::unique_ptr<Scene2d> scene_;
    std::vector<SceneTextEx*> nodes_;
    float phase_ = 0.0f;
};

void measureFrames(benchmark::State& state, const std::function<std::function<void()>(FreeReactive&)>& prepare)
{
    YardRemarks yard;
    if (!yard.refusal.empty())
    {
        state.SkipWithError(yard.refusal.c_str());
        return;
    }
    const std::function<void()> frame = prepare(*yard.free);
    RenderSystem& renderSystem = *RenderSystem::instance();
    Platform::Gpu::Device& device = *RenderSystemDX::instance()->getDevice();
    const auto drawOnce = [&] {
        renderSystem.setWindowRenderTargets();
        renderSystem.clear(3, 0, 1.0f, std::nullopt);
        frame();
        benchmark::DoNotOptimize(device.readPixels({0, 0, 1, 1}));
    };
    for (int i = 0; i < WindowBench::kWarmUpFrames; ++i)
        drawOnce();
    WindowBench::FrameCpu cpu(state);
    for (auto _ : state)
        drawOnce();
}

void BM_Engine_floating_texts(benchmark::State& state)
{
    measureFrames(state, [](FreeReactive& free) -> std::function<void()> {
        return [&free] {
            free.react(FsmEvents::Update(kDt));
            free.react(FsmEvents::Render());
        };
    });
}
BENCHMARK(BM_Engine_floating_texts)->Unit(benchmark::kMicrosecond)->Iterations(kFrames);

void BM_Bare_floating_texts(benchmark::State& state)
{
    measureFrames(state, [](FreeReactive& free) -> std::function<void()> {
        // Only the bare scene draws: the engine's remarks are left as they stand.
        auto bare = std::make_shared<BareRemarks>(free);
        return [bare] { bare->frame(kDt); };
    });
}
BENCHMARK(BM_Bare_floating_texts)->Unit(benchmark::kMicrosecond)->Iterations(kFrames);
} // namespace

int main(int argc, char** argv)
{
    if (!WindowBench::prepareEnvironment())
    {
        std::fprintf(stderr, "no display: %s\n", SDL_GetError());
        return 1;
    }
    return BaselineRatio::runInterleaved(
        argc, argv, {{"floating_texts", "BM_Engine_floating_texts", "BM_Bare_floating_texts"}}, 10);
}
