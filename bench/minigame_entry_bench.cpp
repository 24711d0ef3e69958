// Entering a mini-game of the sample game as a change of its configuration
// does: the file read again and the model reset, the game's state left and
// entered anew (its setup looking up the scene's objects and giving them their
// animations) and its first frame updated and drawn (the rasterizer off). Beside
// each, TinyXML parsing the same file read from disk and walking every
// element and attribute. One pair per game of the table below:
//   ratio minigame_entry_<game> wall <x> cpu <y>
// (see baseline_ratio.h). Needs a display (xvfb-run -a).
#include "baseline_ratio.h"
#include "frame_cpu.h"
#include "private_runtime_folder.h"
#include "testing/program_run.h"
#include "window_bench_support.h"

#include "spec/location/location.h"

#include "gamecore/location_base.h"
#include "gamecore/minigame.h"
#include "gamecore/puzzle_config.h"
#include "gamecore/puzzle_model.h"
#include "gamecore/section.h"

#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

const fs::path sampleData = ORB_SAMPLE_DATA_DIR;

// The games entered: the location and section they lie in and their file.
struct Game
{
    const char* name;
    const char* location;
    const char* section;
    const char* config;
};

const Game games[] = {
    {"pigeons_nest", "13_main_room_3", "pigeons_nest", "/minigames/pz22_pigeons_nest/config.xml"},
    {"pigeon_catch", "13_main_room_3", "pigeon_catch", "/minigames/pz25_pigeon_catch/config.xml"},
    {"pipes", "13_main_room_3", "pipes", "/minigames/pz26_pipes/config.xml"},
    {"gears", "13_main_room_3", "gears", "/minigames/pz11_gears/config.xml"},
    {"getting_the_address", "13_main_room_3", "address", "/minigames/pz16_getting_the_address/config.xml"},
    {"shaft_hatch", "13_main_room_3", "hatch", "/minigames/pz20_shaft_hatch/config.xml"},
    {"combination_lock", "13_main_room_3", "lock", "/minigames/pz21_combination_lock/config.xml"},
    {"electric_pole", "13_main_room_3", "pole", "/minigames/pz27_electric_pole/config.xml"},
    {"crypto_book", "13_main_room_3", "crypto", "/minigames/pz12_crypto_book/config.xml"},
    {"bolt_bar_lock", "13_main_room_3", "boltbar", "/minigames/pz24_opening_veltos_office/config.xml"},
    {"x_ray", "13_main_room_3", "xray", "/minigames/pz23_x_ray/config.xml"},
    {"disc_telephone", "13_main_room_3", "telephone", "/minigames/pz19_disc_telephone/config.xml"},
    {"music_box", "13_main_room_3", "music_box", "/minigames/pz17_music_box/config.xml"},
    {"simple_safe", "attic", "safe", "/minigames/pz18_simple_safe/config.xml"},
};

// The program with a new game, taken to each game's section in turn.
struct Program
{
    Program() : home("orb_minigame_entry_home")
    {
        if (const auto refusal = program.startNewGame(sampleData))
            failure = *refusal;
        else
            program.stopRasterizing();
    }

    Gamecore::Section* currentSection() const
    {
        const FsmStates::Location* location = program.active<FsmStates::Location>();
        return location ? location->getCurrentSection() : nullptr;
    }

    bool showing(const Game& game) const
    {
        Gamecore::Section* section = currentSection();
        return section && section->getName() == game.section && section->getMinigame() && section->isViewInited();
    }

    // The game's model once its section shows, or none.
    Gamecore::PuzzleModel* show(const Game& game)
    {
        if (!showing(game))
        {
            program.postEvent(LocationEvents::GotoLocation(game.location, false, true));
            // A section is gone to once the location's own entry has ended,
            // however many frames its loading takes on this machine.
            if (!program.stepUntil([&] {
                    const FsmStates::Location* location = program.active<FsmStates::Location>();
                    return location && location->getLocation() && location->getLocation()->getName() == game.location &&
                           program.isAtRestInMainView();
                }))
                return nullptr;
            program.postEvent(LocationEvents::GotoSection(game.section, false, true));
            if (!program.stepUntil([&] { return showing(game); }))
                return nullptr;
            // Let the section's fades and the HUD settle.
            for (int i = 0; i < 20; ++i)
                program.frame();
        }
        return &currentSection()->getMinigame()->getModel();
    }

    ScopedUserFolders home;
    ProgramRun program;
    std::optional<std::string> failure;
};

// Stopped in main, before the program's services go.
std::unique_ptr<Program> running;

void BM_Engine_MinigameEntry(benchmark::State& state, const Game& game)
{
    if (!running)
        running = std::make_unique<Program>();
    if (running->failure)
    {
        state.SkipWithError(running->failure->c_str());
        return;
    }
    Gamecore::PuzzleModel* model = running->show(game);
    if (!model)
    {
        state.SkipWithError("the game's section did not show");
        return;
    }
    {
        WindowBench::FrameCpu cpu(state);
        for (auto _ : state)
        {
            model->getConfig().loadConfig(game.config, true);
            running->program.frame();
        }
    }
    if (!running->showing(game))
        state.SkipWithError("the game's state was left");
}

// Every element's attributes, read as a configuration reader reads them.
std::size_t walk(const TiXmlElement& element)
{
    std::size_t read = 0;
    for (const TiXmlAttribute* attribute = element.FirstAttribute(); attribute; attribute = attribute->Next())
        read += std::string(attribute->Value()).size();
    for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
        read += walk(*child);
    return read + 1;
}

void BM_Bare_MinigameEntry(benchmark::State& state, const Game& game)
{
    const fs::path file = sampleData / ("resources" + std::string(game.config));
    WindowBench::FrameCpu cpu(state);
    for (auto _ : state)
    {
        std::ifstream in(file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        TiXmlDocument document;
        document.Parse(text.c_str());
        const TiXmlElement* root = document.RootElement();
        if (!root)
        {
            state.SkipWithError("the file did not parse");
            return;
        }
        benchmark::DoNotOptimize(walk(*root));
    }
}
} // namespace

int main(int argc, char** argv)
{
    if (!WindowBench::prepareEnvironment())
    {
        std::fprintf(stderr, "no display: %s\n", SDL_GetError());
        return 1;
    }
    const PrivateRuntimeFolder runtime("minigame_entry");
    std::vector<BaselineRatio::Pair> pairs;
    for (const Game& game : games)
    {
        const std::string engine = std::string("BM_Engine_MinigameEntry_") + game.name;
        const std::string bare = std::string("BM_Bare_MinigameEntry_") + game.name;
        benchmark::RegisterBenchmark(engine.c_str(), BM_Engine_MinigameEntry, game)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(bare.c_str(), BM_Bare_MinigameEntry, game)->Unit(benchmark::kMicrosecond);
        pairs.push_back({std::string("minigame_entry_") + game.name, engine, bare});
    }
    const int status = BaselineRatio::runInterleaved(argc, argv, pairs, 9);
    running.reset();
    return status;
}
