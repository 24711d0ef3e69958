// 200 drawn widgets a frame: the GUI manager's update (widget tree, then its
// 2D scene) and the drawing of its scene, beside the same 200 textured quads
// updated and drawn through a bare 2D scene, both into a shown window.
// Prints "ratio gui wall X cpu Y" (see baseline_ratio.h).
#include "baseline_ratio.h"
#include "window_bench_support.h"

#include "engine/gui/gui_manager.h"
#include "engine/gui/renderable_widget.h"
#include "engine/scene2d.h"
#include "engine/scene_object2d.h"
#include "engine/texture_inst.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kWidgets = 200;
constexpr int kFrames = 200;
constexpr int kSize = 48;

struct Placement
{
    int x;
    int y;
    float alpha;
};

std::vector<Placement> placements()
{
    std::vector<Placement> result;
    for (int i = 0; i < kWidgets; ++i)
        result.push_back({(i * 37) % (WindowBench::kWidth - kSize), (i * 53) % (WindowBench::kHeight - kSize),
                          0.5f + float(i % 50) / 100.0f});
    return result;
}

boost::intrusive_ptr<Texture> buttonTexture(RenderSystemDX& renderSystem)
{
    std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            uint8_t* p = &pixels[(size_t(y) * kSize + x) * 4];
            p[0] = uint8_t(x * 5);
            p[1] = uint8_t(y * 5);
            p[2] = 180;
            p[3] = (x > 2 && y > 2 && x < kSize - 3 && y < kSize - 3) ? 255 : 0;
        }
    return WindowBench::squareTexture(renderSystem, "bench/button", kSize, pixels);
}

void BM_Engine_GuiUpdateDraw(benchmark::State& state)
{
    WindowBench::EngineWindow engine;
    boost::intrusive_ptr<Texture> texture = buttonTexture(engine.renderSystem());
    Gui::GuiManager manager("bench");
    int index = 0;
    for (const Placement& p : placements()) {
        auto* widget = new Gui::RenderableWidget(manager, CrcString("widget" + std::to_string(index++)));
        widget->setTexture(texture->createInst().get());
        widget->setPosition(p.x, p.y);
        widget->setAlpha(p.alpha);
        manager.getRootWidget().addChild(widget);
    }
    WindowBench::runSceneFrames(state, engine, manager.getScene(), [&] { manager.update(0.016f); });
}
BENCHMARK(BM_Engine_GuiUpdateDraw)->Unit(benchmark::kMillisecond)->Iterations(kFrames);

void BM_Bare_GuiUpdateDraw(benchmark::State& state)
{
    WindowBench::EngineWindow engine;
    boost::intrusive_ptr<Texture> texture = buttonTexture(engine.renderSystem());
    Scene2d scene("bench", Gui::GuiManager::kWidth, Gui::GuiManager::kHeight);
    int index = 0;
    for (const Placement& p : placements()) {
        SceneObject2d* object = scene.createObject2d(("object" + std::to_string(index++)).c_str());
        scene.getWorld().attachChild(*object);
        object->setTexture(texture->createInst().get());
        object->setPosition({float(p.x), float(p.y), 0.0f});
        object->setRoundWorldXY(true);
        object->setAlphaBase(p.alpha);
    }
    WindowBench::runSceneFrames(state, engine, scene, [&] { scene.update(0.016f); });
}
BENCHMARK(BM_Bare_GuiUpdateDraw)->Unit(benchmark::kMillisecond)->Iterations(kFrames);
} // namespace

int main(int argc, char** argv)
{
    if (!WindowBench::prepareEnvironment()) {
        std::fprintf(stderr, "no display: %s\n", SDL_GetError());
        return 1;
    }
    return BaselineRatio::runInterleaved(argc, argv, {{"gui", "BM_Engine_GuiUpdateDraw", "BM_Bare_GuiUpdateDraw"}},
                                         15);
}
