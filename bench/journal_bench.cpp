// The journal of the running program in the sample yard, past the intro's
// ending, its book open on the goals mode with three goals.
//
// BM_Engine_JournalModeSwitch is the synchronous work a switch to the goals
// mode does before its fade shows: the map-hover and neighbour groups
// refilled, the textures they hold preloaded, and the goal's page built with
// its pictures loaded at once. BM_Bare_JournalModeSwitch creates the same
// page layout through a bare GUI manager from textures already loaded. Each
// iteration is one switch (one page).
//
// BM_Engine_JournalOpenBookFrame is one frame of the open book: the goals
// screen drawn into its render target, then the book's layout showing it.
// BM_Bare_JournalOpenBookFrame is the same frame with the journal's region
// holding a state that draws the same layouts straight to the screen. Each
// iteration is one frame, the location and the HUD under the book included.
//
// Prints
//   ratio journal_mode_switch wall <x> cpu <y>
//   ratio journal_open_book_frame wall <x> cpu <y>
// (see baseline_ratio.h). Needs a display (xvfb-run -a).
#include "bench/baseline_ratio.h"
#include "bench/private_runtime_folder.h"
#include "game/testing/program_run.h"
#include "bench/window_bench_support.h"

#include "game/src/fsm/cutscene/cutscene_events.h"
#include "game/src/fsm/cutscene/cutscene_opened.h"
#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/gameplay.h"
#include "game/src/fsm/gameplay_events.h"
#include "game/src/fsm/journal_events.h"
#include "game/src/fsm/layout_loading.h"
#include "game/src/spec/journal/gamecore/journal.h"
#include "game/src/spec/journal/gamecore/maps/map.h"
#include "game/src/spec/journal/journal.h"
#include "game/src/spec/journal/journal_open.h"
#include "game/src/spec/journal/modes/journal_mode_goals.h"
#include "game/src/spec/journal/open/journal_open_goals.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera.h"
#include "fini/fsm.h"
#include "fini/state_registration.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

const fs::path sampleData = ORB_SAMPLE_DATA_DIR;
const char* const goals[] = {"goal_gate", "goal_desk_shard", "goal_beam_shard"};
const char* const goalPage = "maps/01_present_days/pages/goal_desk_shard.gui";

// Holds the journal's region for the baseline: the book's layouts drawn
// straight to the screen, the goals list and its page under the book.
class BareBook : public Fini::State<FsmStates::Gameplay, BareBook, FsmStates::Gameplay::JournalRegion>
{
public:
    BareBook()
    {
        layouts_.push_back(FsmStates::loadLayoutAtOnce(FsmStates::JournalModeGoals::baseLayout));
        layouts_.push_back(FsmStates::loadLayoutAtOnce(goalPage));
        layouts_.push_back(FsmStates::loadLayoutAtOnce(FsmStates::Journal::layout));
    }

    static void declare(Fini::StateDesc& desc) { Fini::addReactions<BareBook, FsmEvents::Render>(desc); }

    Fini::Result react(const FsmEvents::Render&)
    {
        RenderSystem& renderSystem = *RenderSystem::instance();
        for (const std::unique_ptr<Gui::GuiManager>& layout : layouts_)
        {
            layout->getRootWidget().update(0.0f, true);
            renderSystem.clear(2, 0, 1.0f, std::nullopt);
            if (SceneCamera* camera = layout->getScene().getCamera())
                camera->render(1.0f);
        }
        return Fini::Result::unhandled();
    }

private:
    std::vector<std::unique_ptr<Gui::GuiManager>> layouts_;
};

const Fini::StateRegistration<BareBook> bareBookRegistration;

// The program in the yard, the journal open on the goals mode.
struct Game
{
    Game() : home("orb_journal_bench_home")
    {
        if (const auto refusal = program.startNewGame(sampleData))
        {
            failure = *refusal;
            return;
        }
        Gamecore::Journal& model = journal()->getJournalModel();
        // The intro, skipped as its button does: left to end by itself it
        // waits for voices played in real time, while idle frames here cost
        // next to nothing. Its ending turns the book to the house map it
        // enables: past it, the book stays on the goals.
        const auto cutscene = [&] { return program.active<FsmStates::CutsceneOpened>() != nullptr; };
        if (program.stepUntil(cutscene))
            program.postEvent(CutsceneEvents::FinishCutscene(true));
        if (!program.stepUntil([&] { return model.getMap(0).isEnabled(); }))
        {
            failure = "the intro did not end";
            return;
        }
        model.getTutorial().setEnabled(false);
        for (const char* goal : goals)
            model.getMap(0).addMarker(goal);
        // Nothing new: every opening shows the goals asked for.
        model.getUnreadMarkers().clear();
        model.setUnreadMaps(false);
        program.postEvent(JournalEvents::Refresh());
        program.postEvent(JournalEvents::SwitchMode(JMT_Goals, false, false));
        program.postEvent(GameplayEvents::OpenJournal());
        if (!program.stepUntil([&] { return program.active<FsmStates::JournalOpenStates::Goals>() != nullptr; }))
            failure = "the journal did not open on its goals";
    }

    FsmStates::Journal* journal() const { return program.active<FsmStates::Journal>(); }

    // Puts the journal, or the bare book, into the journal's region.
    bool setJournal(bool withJournal)
    {
        Fini::Fsm& fsm = program.root().getFsm();
        if (withJournal && !journal())
        {
            fsm.transit(*program.active<BareBook>(), &FsmStates::Journal::getStateDescriptor());
            program.postEvent(GameplayEvents::OpenJournal());
            program.stepUntil([&] { return program.active<FsmStates::JournalOpen>() != nullptr; });
            // Whatever the opening chose, the goals.
            program.postEvent(JournalEvents::SwitchMode(JMT_Goals, false, false));
            program.stepUntil([&] { return program.active<FsmStates::JournalOpenStates::Goals>() != nullptr; });
        }
        else if (!withJournal && !program.active<BareBook>())
            fsm.transit(*journal(), &BareBook::getStateDescriptor());
        for (int i = 0; i < 10; ++i)
            program.frame();
        return withJournal ? program.active<FsmStates::JournalOpenStates::Goals>() != nullptr
                           : program.active<BareBook>() != nullptr;
    }

    ScopedUserFolders home;
    ProgramRun program;
    std::optional<std::string> failure;
};

// Stopped in main, before the program's services go.
std::unique_ptr<Game> game;

bool ready(benchmark::State& state, bool withJournal)
{
    if (!game)
        game = std::make_unique<Game>();
    if (game->failure)
    {
        state.SkipWithError(game->failure->c_str());
        return false;
    }
    if (!game->setJournal(withJournal))
    {
        state.SkipWithError("the journal's region did not change");
        return false;
    }
    return true;
}

void BM_Engine_JournalModeSwitch(benchmark::State& state)
{
    if (!ready(state, true))
        return;
    FsmStates::Journal& journal = *game->journal();
    for (auto _ : state)
    {
        journal.refreshResourceGroups(JournalResourceGroups::Neighbour | JournalResourceGroups::MapHover);
        journal.preloadTextures();
        // The desk shard's page, built anew each time.
        journal.getGoalsMode().showGoalDetails(1);
    }
}

void BM_Bare_JournalModeSwitch(benchmark::State& state)
{
    if (!ready(state, true))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(Gui::GuiManager::loadLayout("journal_goal_details", goalPage));
}

void BM_Engine_JournalOpenBookFrame(benchmark::State& state)
{
    if (!ready(state, true))
        return;
    WindowBench::FrameCpu cpu(state);
    for (auto _ : state)
        game->program.frame();
}

void BM_Bare_JournalOpenBookFrame(benchmark::State& state)
{
    if (!ready(state, false))
        return;
    WindowBench::FrameCpu cpu(state);
    for (auto _ : state)
        game->program.frame();
}

BENCHMARK(BM_Engine_JournalModeSwitch);
BENCHMARK(BM_Bare_JournalModeSwitch);
BENCHMARK(BM_Engine_JournalOpenBookFrame);
BENCHMARK(BM_Bare_JournalOpenBookFrame);
} // namespace

int main(int argc, char** argv)
{
    if (!WindowBench::prepareEnvironment())
    {
        std::fprintf(stderr, "no display: %s\n", SDL_GetError());
        return 1;
    }
    const PrivateRuntimeFolder runtime("journal_bench");
    const int status = BaselineRatio::runInterleaved(
        argc, argv,
        {{"journal_mode_switch", "BM_Engine_JournalModeSwitch", "BM_Bare_JournalModeSwitch"},
         {"journal_open_book_frame", "BM_Engine_JournalOpenBookFrame", "BM_Bare_JournalOpenBookFrame"}},
        9);
    game.reset();
    return status;
}
