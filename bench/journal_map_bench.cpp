// The journal's map screen rebuilding a map of 50 known locations and 100
// active markers (its picture, a button per location and per marker with
// their looks, masks and states, from the map file and the journal), beside
// the same picture and buttons made through a bare GUI manager from lists
// prepared once. Pictures are loaded before the timing. Prints
// "ratio map_rebuild wall X cpu Y" (see baseline_ratio.h).
#include "bench/baseline_ratio.h"
#include "bench/window_bench_support.h"

#include "game/src/spec/gamecore/spec_model.h"
#include "game/src/spec/journal/gamecore/maps/map.h"
#include "game/src/spec/journal/modes/journal_mode_host.h"
#include "game/src/spec/journal/modes/journal_mode_map.h"
#include "game/src/spec/spec_config_records.h"

#include "engine/internals/engine/gui/button.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/image.h"
#include "engine/internals/engine/gui/renderable_resource.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/texture_inst.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Times two ways of building the same map widgets. A World made in main holds the engine, a
// generated map folder mounted into PhysicsFS and a host whose journal knows that map's places and
// markers. The engine side builds one screen from the host and calls its initGui again for each
// pass; the bare side walks a list from bareButtons and makes the widgets itself. Both sides rest
// on the same counts, name patterns, grid formulas and marker looks, so a change to one of these
// in the folder must be repeated in the host and in the bare list.
constexpr int kLocations = 50;
constexpr int kMarkers = 100;
const std::filesystem::path kZones = std::filesystem::path(ORB_SAMPLE_DATA_DIR) / "resources/maps/01_present_days";

std::string locationName(int i)
{
    return "place" + std::to_string(i);
}

// A house map of many places, each with the yard's zone pictures, mounted
// over the sample's for the run.
class MapFolder
{
public:
    // The process id in the name keeps runs going on at the same time out of each other's folders.
    MapFolder() : path_(std::filesystem::temp_directory_path() / ("orb_map_bench_" + std::to_string(::getpid())))
    {
        const std::filesystem::path zones = path_ / "maps/01_present_days/locations/zones";
        std::filesystem::create_directories(zones);
        std::string text = R"(<map><background src="01_present_days/background.png" x="212" y="100"/>)"
                           R"(<mask src="01_present_days/mask.png"/><locations>)";
        // Places stand ten to a row, 60 apart across and 80 down: place37 lands at x = 212 + 7 *
        // 60 = 632, y = 100 + 3 * 80 = 340. copy_file throws if the target exists, so the folder
        // has to start empty.
        for (int i = 0; i < kLocations; ++i)
        {
            for (const char* look : {"_o.png", "_s.png"})
                std::filesystem::copy_file(kZones / ("locations/zones/yard" + std::string(look)),
                                           zones / (locationName(i) + look));
            text += "<location name=\"" + locationName(i) + "\" tip=\"t\" x=\"" + std::to_string(212 + (i % 10) * 60) +
                    "\" y=\"" + std::to_string(100 + (i / 10) * 80) + "\"/>";
        }
        text += "</locations><markers>";
        // The modulo gives each place two markers: marker7 and marker57 both belong to place7. As
        // kLocations is even, the two also share a type, here "goal". Markers have their own grid
        // of twenty to a row, so marker57 is at x = 230 + 17 * 28 = 706, y = 120 + 2 * 80 = 280.
        for (int i = 0; i < kMarkers; ++i)
            text += "<marker name=\"marker" + std::to_string(i) + "\" tip=\"t\" type=\"" + (i % 2 ? "goal" : "story") +
                    "\" location=\"" + locationName(i % kLocations) + "\" x=\"" + std::to_string(230 + (i % 20) * 28) +
                    "\" y=\"" + std::to_string(120 + (i / 20) * 80) + "\"/>";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the folder is mounted.
        std::ofstream(path_ / "maps/01_present_days.xml", std::ios::binary) << text << "</markers></map>";
        // The last argument 0 puts the folder at the front of the search path, so its map file is
        // found before another of the same name, while the background and mask, not written here,
        // are still found further along.
        PHYSFS_mount(path_.c_str(), nullptr, 0);
    }
    ~MapFolder()
    {
        PHYSFS_unmount(path_.c_str());
        std::filesystem::remove_all(path_);
    }

private:
    std::filesystem::path path_;
};

// Used by both the host's config and bareButtons, which keeps the marker pictures and pivots equal
// on the two sides. "goal_pin" gives "/journal/markers/goal_pin_normal.png" and its three
// siblings.
MapMarkerSubtypeConfig look(const std::string& stem, int pivotX, int pivotY)
{
    const std::string base = "/journal/markers/" + stem;
    return {base + "_normal.png", base + "_hover.png", base + "_clicked.png", base + "_mask.png", pivotX, pivotY};
}

// The journal the screen belongs to: every place known, every marker active.
class BenchHost : public FsmStates::JournalModeHost
{
public:
    BenchHost() : model_("/game_mainmenu", 0)
    {
        config_.markerSubtypes[Gamecore::MMT_Story] = {look("story_scroll", 16, 16)};
        config_.markerSubtypes[Gamecore::MMT_Goal] = {look("goal_pin", 16, 29)};
        // The names added below must be spelled as MapFolder writes them; the size check in
        // BM_Engine_MapRebuild stops the run if the screen ends up with fewer.
        Gamecore::Map& house = model_.getJournal().getMap(0);
        house.setEnabled(true);
        for (int i = 0; i < kLocations; ++i)
            house.addKnownLocation(locationName(i));
        for (int i = 0; i < kMarkers; ++i)
            house.addMarker("marker" + std::to_string(i));
    }

    Gamecore::SpecModel& getModeModel() const override { return model_; }
    const JournalConfig& getModeJournalConfig() const override { return config_; }
    bool isShown() const override { return false; }
    void processModeEvent(const Fini::Event&) override {}

private:
    // Mutable because getModeModel is const yet hands out a reference that can be changed.
    mutable Gamecore::SpecModel model_;
    JournalConfig config_;
};

struct World
{
    // Members are made in this order and destroyed in reverse: the engine is up before the folder
    // is mounted, and the host is gone before the folder is unmounted and deleted.
    WindowBench::EngineWindow engine;
    MapFolder folder;
    BenchHost host;
};
// Set by main before the benchmarks run; null until then.
World* world = nullptr;

void BM_Engine_MapRebuild(benchmark::State& state)
{
    TextureMan::instance()->setAsyncLoading(false);
    FsmStates::JournalModeMap screen(world->host);
    // After SkipWithError the loop below makes no passes, so a partly loaded map gives an error
    // instead of a time.
    if (screen.getLocations().size() != kLocations || screen.getMarkers().size() != kMarkers)
        state.SkipWithError("the map did not load whole");
    for (auto _ : state)
        screen.initGui();
}
BENCHMARK(BM_Engine_MapRebuild)->Unit(benchmark::kMillisecond);

// What the screen reads from the map file and the journal, as plain lists.
struct BareButton
{
    std::string id;
    // Indexed by the value of Gui::Button::State; an empty name leaves that view unset.
    std::string views[4];
    std::string mask;
    int x, y, pivotX, pivotY;
    float z;
    bool enabled;
};

std::vector<BareButton> bareButtons()
{
    std::vector<BareButton> buttons;
    const std::string zones = "maps/01_present_days/locations/zones/";
    for (int i = 0; i < kLocations; ++i)
    {
        // The zone picture serves as views 1 and 2 and also as the mask; views 0 and 3 are
        // transparent.
        const std::string zone = zones + locationName(i) + "_O";
        buttons.push_back({"loc_btn_" + locationName(i),
                           {"common/transparent", zone, zone, "common/transparent"},
                           zone,
                           212 + (i % 10) * 60,
                           100 + (i / 10) * 80,
                           0,
                           0,
                           0.0f,
                           true});
    }
    // Markers must follow all the locations, since BM_Bare_MapRebuild picks the manager by index.
    for (int i = 0; i < kMarkers; ++i)
    {
        const MapMarkerSubtypeConfig marker = i % 2 ? look("goal_pin", 16, 29) : look("story_scroll", 16, 16);
        buttons.push_back({"marker_btn_marker" + std::to_string(i),
                           {marker.normal, marker.hover, marker.clicked, ""},
                           marker.mask,
                           230 + (i % 20) * 28,
                           120 + (i / 20) * 80,
                           marker.pivotX,
                           marker.pivotY,
                           -0.1f,
                           true});
    }
    return buttons;
}

void BM_Bare_MapRebuild(benchmark::State& state)
{
    TextureMan::instance()->setAsyncLoading(false);
    const std::vector<BareButton> buttons = bareButtons();
    const auto texture = [](const std::string& name) {
        return TextureMan::instance()->loadResource(name)->createInst();
    };
    // Kept outside the loop so that each pass replaces the managers of the pass before. The new
    // manager is made first and the assignment then destroys the old one, so this teardown is
    // timed too, except for the last pass.
    std::unique_ptr<Gui::GuiManager> locations;
    std::unique_ptr<Gui::GuiManager> markers;
    for (auto _ : state)
    {
        locations = std::make_unique<Gui::GuiManager>("bare_locations");
        auto* picture = new Gui::Image(*locations, std::nullopt);
        locations->getRootWidget().addChild(picture);
        picture->setTexture(texture("/maps/01_present_days/background.png").get());
        picture->setPosition(212, 100, 0.0f);
        picture->getMask().setTexture(texture("/maps/01_present_days/mask.png").get());
        markers = std::make_unique<Gui::GuiManager>("bare_markers");
        for (std::size_t i = 0; i < buttons.size(); ++i)
        {
            const BareButton& b = buttons[i];
            // With 50 locations, entries 0 to 49 go to the first manager and entry 50, marker0, is
            // the first in the second.
            Gui::GuiManager& gui = i < std::size_t(kLocations) ? *locations : *markers;
            auto* button = new Gui::Button(gui, CrcString(b.id));
            gui.getRootWidget().addChild(button);
            for (int view = 0; view < 4; ++view)
                if (!b.views[view].empty())
                    button->setStateView(Gui::RenderableResource::create(b.views[view]), Gui::Button::State(view));
            button->getMask().setTexture(texture(b.mask).get());
            button->setPivot(b.pivotX, b.pivotY);
            button->setPosition(b.x, b.y, b.z);
            if (b.enabled)
                button->enable();
        }
    }
}
BENCHMARK(BM_Bare_MapRebuild)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    if (!WindowBench::prepareEnvironment())
    {
        std::fprintf(stderr, "no display: %s\n", SDL_GetError());
        return 1;
    }
    // Made only once the environment is ready, and local to main, so the engine stops and the
    // folder is removed before main returns rather than during static destruction.
    World made;
    world = &made;
    // The two names must match the functions registered with BENCHMARK.
    return BaselineRatio::runInterleaved(argc, argv, {{"map_rebuild", "BM_Engine_MapRebuild", "BM_Bare_MapRebuild"}},
                                         9);
}
