// 200 drawn widgets a frame: the GUI manager's update (widget tree, then its
// 2D scene) and the drawing of its scene, beside the same 200 textured quads
// updated and drawn through a bare 2D scene, both into a shown window.
// A menu-like layout of 200 real widgets (buttons whose hover recolours their
// labels, labels, sliders, check boxes, a tiled image, a progress bar and an
// automatically sized edit box that refreshes every frame) is measured beside
// the same baseline, with the mouse moving over a different button each frame.
// Prints "ratio gui wall X cpu Y" and "ratio menu wall X cpu Y" (see
// baseline_ratio.h).
#include "bench/baseline_ratio.h"
#include "bench/window_bench_support.h"

#include "engine/internals/engine/font_man.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/gui_types.h"
#include "engine/internals/engine/gui/renderable_widget.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/texture_inst.h"

#include <benchmark/benchmark.h>

#include <physfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Both the scattered scenes and the menu must come to this count: placements() makes this many
// entries, and the menu benchmark refuses a layout with a different number of root children.
constexpr int kWidgets = 200;
constexpr int kFrames = 200;
constexpr int kSize = 48;

struct Placement
{
    int x;
    int y;
    float alpha;
};

// The positions and alphas follow from the index alone, so the widgets and the bare objects get
// identical quads. The remainders keep x and y below the window size less one quad, and alpha runs
// from 0.5 to 0.99, starting over every 50 entries: entry 50 has 0.5 again, entry 199 has 0.99.
std::vector<Placement> placements()
{
    std::vector<Placement> result;
    result.reserve(kWidgets);
    for (int i = 0; i < kWidgets; ++i)
        result.push_back({(i * 37) % (WindowBench::kWidth - kSize), (i * 53) % (WindowBench::kHeight - kSize),
                          0.5f + float(i % 50) / 100.0f});
    return result;
}

boost::intrusive_ptr<Texture> buttonTexture(RenderSystemDX& renderSystem)
{
    std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            uint8_t* p = &pixels[(size_t(y) * kSize + x) * 4];
            // The largest value is 47 * 5 = 235, so the gradient fits a byte without wrapping.
            p[0] = uint8_t(x * 5);
            p[1] = uint8_t(y * 5);
            p[2] = 180;
            // Columns and rows 3 to 44 get 255 and the three pixels along each edge get 0.
            p[3] = (x > 2 && y > 2 && x < kSize - 3 && y < kSize - 3) ? 255 : 0;
        }
    return WindowBench::squareTexture(renderSystem, "bench/button", kSize, pixels);
}

void BM_Engine_GuiUpdateDraw(benchmark::State& state)
{
    // Declared first, so it is destroyed last, after the texture made with its render system and
    // the manager.
    WindowBench::EngineWindow engine;
    boost::intrusive_ptr<Texture> texture = buttonTexture(engine.renderSystem());
    Gui::GuiManager manager("bench");
    int index = 0;
    for (const Placement& p : placements())
    {
        auto* widget = new Gui::RenderableWidget(manager, CrcString("widget" + std::to_string(index++)));
        // All widgets draw the one texture, each through an instance of its own.
        widget->setTexture(texture->createInst().get());
        widget->setPosition(p.x, p.y);
        widget->setAlpha(p.alpha);
        manager.getRootWidget().addChild(widget);
    }
    // The step is a fixed 0.016 however long a frame really takes, so a slow machine advances the
    // widgets by the same amount per frame as a fast one.
    WindowBench::runSceneFrames(state, engine, manager.getScene(), [&] { manager.update(0.016f); });
}
// The fixed iteration count stops the library from choosing its own, so each run measures the same
// 200 frames.
BENCHMARK(BM_Engine_GuiUpdateDraw)->Unit(benchmark::kMillisecond)->Iterations(kFrames);

// The menu: 4 columns of 16 rows, each a button, its label and a slider, under
// a title, over a tiled floor, with check boxes, a progress bar and a name field.
constexpr int kMenuColumns = 4;
// 4 * 16 cells of three widgets make 192; the floor, title, progress bar, edit box and four check
// boxes bring the total to kWidgets. Changing either constant breaks that sum and the check after
// loading.
constexpr int kMenuRows = 16;

std::string menuLayout()
{
    std::string text = R"(<gui><image id="floor"><position x="0" y="736"/><size width="1024" height="32"/>
        <material src="/menu/tiles.mat"/><file src="/menu/tile.png"/><tiling enabled="1"/></image>
        <label id="title"><position x="8" y="8"/><text font="/engine/fonts/system" color="FFFFFFFF">Options</text></label>
        <progress id="loading"><views default="lerp">
            <view progress="0" src="/menu/progress_empty.png" x="600" y="8" width="100" alpha="1"/>
            <view progress="1000" src="/menu/progress_full.png" x="600" y="8" width="300" alpha="1"/>
        </views><state progress="400"/></progress>
        <editbox id="name"><position x="400" y="8"/><text font="/engine/fonts/system" color="FFFFFFFF"/></editbox>)";
    for (int c = 0; c < 4; ++c)
        text += R"(<checkbox id="check)" + std::to_string(c) + R"("><position x=")" + std::to_string(200 + 40 * c) +
                R"(" y="4"/><view><normal src="/menu/check_off.png"/><hover src="/menu/check_hover.png"/>
                <normal_checked src="/menu/check_on.png"/></view></checkbox>)";
    // Cells fill row by row. Cell 5 is column 1, row 1: x = 256, y = 44 + 43 = 87, with its slider
    // running from x = 392 to 496. The last row starts at y = 689, and the grid ends at 732, just
    // above the floor at 736.
    for (int i = 0; i < kMenuColumns * kMenuRows; ++i)
    {
        const std::string n = std::to_string(i);
        const std::string x = std::to_string((i % kMenuColumns) * 256);
        const std::string y = std::to_string(44 + (i / kMenuColumns) * 43);
        const std::string sliderX = std::to_string((i % kMenuColumns) * 256 + 136);
        text.append(R"(<button id="button)").append(n).append(R"("><position x=")").append(x);
        text.append(R"(" y=")").append(y).append(R"("/>
            <view><normal src="/menu/button_normal.png"/><hover src="/menu/button_hover.png"/>
                <clicked src="/menu/button_pressed.png"/></view>
            <influence><hover><onEnter><label)");
        // The button refers to its label by id, so both must be built from the same number.
        // Leaving restores FFFFFFFF, the colour the label starts with.
        text.append(n).append(R"( text_color="FFFFD700"/></onEnter>
                <onLeave><label)");
        text.append(n).append(R"( text_color="FFFFFFFF"/></onLeave></hover></influence></button>
            <label id="label)");
        text.append(n).append(R"("><position x=")").append(x).append(R"(" y=")").append(y).append(R"("/>
                <text font="/engine/fonts/system" color="FFFFFFFF">Item )");
        text.append(n).append(R"(</text></label>
            <slider id="slider)");
        text.append(n).append(R"("><position x=")").append(sliderX).append(R"(" y=")").append(y).append(R"("/>
                <view><normal src="/menu/slider_knob.png"/></view>
                <slideline><start x=")");
        text.append(sliderX).append(R"(" y=")").append(y).append(R"("/><end x=")");
        text.append(std::to_string((i % kMenuColumns) * 256 + 240)).append(R"(" y=")").append(y);
        text.append(R"("/></slideline></slider>)");
    }
    return text + "</gui>";
}

// The layout written to a folder mounted for the run.
class MenuFolder
{
public:
    // The process id in the name keeps benchmark programs running at the same time out of each
    // other's folders.
    MenuFolder() : path_(std::filesystem::temp_directory_path() / ("orb_menu_bench_" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(path_);
        // The stream is a temporary, closed at the end of this statement, so the layout is
        // completely written before the folder is mounted and read.
        std::ofstream(path_ / "bench_menu.gui", std::ios::binary) << menuLayout();
        // The final 0 puts the folder at the front of the search path, ahead of whatever is
        // already mounted.
        PHYSFS_mount(path_.c_str(), "/bench", 0);
    }
    ~MenuFolder()
    {
        // PhysicsFS identifies a mount by the path it was given, so this must be the same string
        // as in the constructor, and it comes before the folder is deleted.
        PHYSFS_unmount(path_.c_str());
        std::filesystem::remove_all(path_);
    }

private:
    std::filesystem::path path_;
};

void BM_Engine_GuiMenuUpdateDraw(benchmark::State& state)
{
    WindowBench::EngineWindow engine;
    FontMan::initialize();
    {
        // The inner block ends the manager first, then this folder, and both before the fonts are
        // shut down. The folder has to outlive the manager that loads its layout from it.
        MenuFolder folder;
        const std::unique_ptr<Gui::GuiManager> manager = Gui::GuiManager::loadLayout("bench", "/bench/bench_menu.gui");
        // A layout that lost widgets would draw less than the baseline's 200 quads and make the
        // ratio look better than it is.
        if (manager->getRootWidget().getChildren().size() != kWidgets)
            state.SkipWithError("the menu did not load whole");
        int frame = 0;
        WindowBench::runSceneFrames(state, engine, manager->getScene(), [&] {
            // The pointer visits the 64 buttons in turn and starts over, so 200 frames make three
            // full rounds and eight more. Frame 5 points at (256 + 64, 87 + 16) = (320, 103),
            // inside cell 5. The move is sent before the update, so that frame already includes
            // the hover change.
            const int button = frame++ % (kMenuColumns * kMenuRows);
            manager->onMouseEvent(Gui::MET_MouseMove, (button % kMenuColumns) * 256 + 64,
                                  44 + (button / kMenuColumns) * 43 + 16, 0);
            manager->update(0.016f);
        });
    }
    FontMan::shutdown();
}
BENCHMARK(BM_Engine_GuiMenuUpdateDraw)->Unit(benchmark::kMillisecond)->Iterations(kFrames);

void BM_Bare_GuiUpdateDraw(benchmark::State& state)
{
    WindowBench::EngineWindow engine;
    boost::intrusive_ptr<Texture> texture = buttonTexture(engine.renderSystem());
    // The scene takes the GUI manager's dimensions, so the same placement coordinates mean the
    // same thing in both benchmarks.
    Scene2d scene("bench", Gui::GuiManager::kWidth, Gui::GuiManager::kHeight);
    int index = 0;
    for (const Placement& p : placements())
    {
        SceneObject2d* object = scene.createObject2d(("object" + std::to_string(index++)).c_str());
        scene.getWorld().attachChild(*object);
        object->setTexture(texture->createInst().get());
        object->setPosition({float(p.x), float(p.y), 0.0f});
        object->setRoundWorldXY(true);
        object->setAlphaBase(p.alpha);
    }
    // Only the scene is updated here, with the same step as the GUI runs; what they take beyond
    // this is the cost of the widgets.
    WindowBench::runSceneFrames(state, engine, scene, [&] { scene.update(0.016f); });
}
BENCHMARK(BM_Bare_GuiUpdateDraw)->Unit(benchmark::kMillisecond)->Iterations(kFrames);
} // namespace

int main(int argc, char** argv)
{
    // This runs before any benchmark opens a window, so a missing display ends the program with
    // status 1 instead of failing inside a measurement.
    if (!WindowBench::prepareEnvironment())
    {
        std::fprintf(stderr, "no display: %s\n", SDL_GetError());
        return 1;
    }
    // Each entry gives the printed name, the measured benchmark and its baseline. The strings must
    // follow the function names if those are renamed. Both ratios share one baseline.
    return BaselineRatio::runInterleaved(argc, argv,
                                         {{"gui", "BM_Engine_GuiUpdateDraw", "BM_Bare_GuiUpdateDraw"},
                                          {"menu", "BM_Engine_GuiMenuUpdateDraw", "BM_Bare_GuiUpdateDraw"}},
                                         15);
}
