#include "game/src/fsm/location/puzzles/tests/attic_safe.h"

#include "game/src/fsm/location/empty.h"
#include "game/src/fsm/location/ingame_dialog_open.h"
#include "game/src/fsm/location/render.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/fsm/location/transit_inactive.h"
#include "game/src/spec/minigames/18_simple_safe/fsm/fsm_pz18.h"

#include "fini/state_registration.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/section.h"

#include "engine/internals/logger/testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

namespace MinigameTest
{
namespace
{
const Fini::StateRegistration<HudProbe> hudProbeRegistration;

constexpr const char* safeHooks[] = {"on_enter", "on_exit", "on_finish", "on_help"};

std::string runMark(const std::string& hook)
{
    return "safe " + hook + " ran";
}

// A copy of the sample data (small) with scripts of the safe's own.
void buildMarkedSafeData(const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    fs::copy(fs::path(ORB_GAME_DATA_DIR) / "resources", folder / "resources", fs::copy_options::recursive);
    const fs::path safe = folder / "resources" / "minigames" / "pz18_simple_safe";
    std::string config;
    {
        std::ifstream in(safe / "config.xml");
        config.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Each hook of the copy runs its own script.
    for (const char* hook : safeHooks)
    {
        const std::regex reference("<" + std::string(hook) + " src=\"[^\"]*\"/>");
        config = std::regex_replace(config, reference, "<" + std::string(hook) + " src=\"" + hook + ".lua\"/>");
        std::ofstream(safe / (std::string(hook) + ".lua")) << "error(\"" << runMark(hook) << "\")\n";
    }
    std::ofstream(safe / "config.xml") << config;
}
}

GameHarness::Options markedSafeGame()
{
    static const TemporaryFolder folder;
    static const bool built = (buildMarkedSafeData(folder.path()), true);
    GameHarness::Options options;
    options.dataFolder = folder.path();
    return built ? options : GameHarness::Options{};
}

std::size_t scriptRuns(GameHarness& game, const std::string& hook)
{
    return game.log().count(runMark(hook));
}

std::string errorsBesideScriptRuns(GameHarness& game)
{
    std::string text;
    for (int level = 0; level <= 3; ++level)
        for (const std::string& line : game.log().messagesAtLevel(level))
            if (std::none_of(std::begin(safeHooks), std::end(safeHooks),
                             [&](const char* hook) { return line.find(runMark(hook)) != std::string::npos; }))
                text += line + "\n";
    return text;
}

void enterAtticSection(GameHarness& game, const std::string& section, const std::function<void()>& beforeEntry)
{
    using LocationPlay::active;
    LocationPlay::enterNewGame(game);
    ASSERT_FALSE(::testing::Test::HasFatalFailure()) << Harness::errors(game);
    Harness::post(game, LocationEvents::GotoLocation("attic", true, false));
    ASSERT_TRUE(LocationPlay::stepUntil(game, [&] {
        const FsmStates::Location* location = active<FsmStates::Location>(game);
        return location && location->getLocation() && location->getLocation()->getName() == "attic" &&
               active<FsmStates::LocationStates::Empty>(game);
    })) << "the attic shows its main view";
    if (beforeEntry)
        beforeEntry();
    Harness::post(game, LocationEvents::GotoSection(section, false, false));
    ASSERT_TRUE(LocationPlay::stepUntil(game,
                                        [&] {
                                            const FsmStates::Location* location = active<FsmStates::Location>(game);
                                            const Gamecore::Section* current =
                                                location ? location->getCurrentSection() : nullptr;
                                            return current && current->getName() == section;
                                        }))
        << "the attic's " << section << " shows";
    // Input waits for the cross-fade into the section, changes for the end of the transit's fade-in.
    ASSERT_TRUE(LocationPlay::stepUntil(game, [&] {
        return !active<FsmStates::LocationStates::Render>(game)->isCrossfading() &&
               active<FsmStates::LocationStates::TransitStates::Inactive>(game) != nullptr;
    }));
    // A mini-game's first opening shows its rules; the player closes them.
    if (active<FsmStates::IngameDialogOpen>(game))
    {
        Harness::post(game, FsmStates::IngameDialogOpen::EventClose());
        ASSERT_TRUE(LocationPlay::stepUntil(game, [&] { return !active<FsmStates::IngameDialogOpen>(game); }))
            << "the rules box closes";
    }
}

void enterAtticSafe(GameHarness& game)
{
    enterAtticSection(game, "safe");
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_NE(LocationPlay::active<FsmStates::LocationStates::Puzzles::SimpleSafe::Puzzle>(game), nullptr);
}

std::vector<std::optional<Vector2>>& HudProbe::flightStarts()
{
    static std::vector<std::optional<Vector2>> starts;
    return starts;
}

std::vector<std::string>& HudProbe::seen()
{
    static std::vector<std::string> events;
    return events;
}

std::vector<float>& HudProbe::flightExtraTimes()
{
    static std::vector<float> times;
    return times;
}

std::vector<std::string> HudProbe::hintsSeen()
{
    std::vector<std::string> lines;
    for (const std::string& line : seen())
        if (line.rfind("PlayHintVfx", 0) == 0 || line.rfind("NotifyHint", 0) == 0)
            lines.push_back(line);
    return lines;
}

std::size_t HudProbe::timesSeen(const std::string& line)
{
    return std::size_t(std::count(seen().begin(), seen().end(), line));
}

bool& HudProbe::holdSkipProgress()
{
    static bool hold = false;
    return hold;
}

void HudProbe::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<HudProbe, GameplayEvents::QueryIncrementSkipPuzzleProgress, HudEvents::ShowPuzzle,
                       HudEvents::HidePuzzle, HudEvents::HideInventory, HudEvents::UpdateSkipPuzzleProgress,
                       HudEvents::NotifyHintUnavailable, HudEvents::NotifyHintUsed, HudEvents::PlayHintVfx,
                       TopmostBubbleEvents::ShowReactiveTooltip>(desc);
}

Fini::Result HudProbe::react(const GameplayEvents::QueryIncrementSkipPuzzleProgress&)
{
    return holdSkipProgress() ? Fini::Result::handled() : Fini::Result::unhandled();
}

Fini::Result HudProbe::react(const HudEvents::PlayHintVfx& event)
{
    flightStarts().push_back(event.startPosition_);
    std::string line = "PlayHintVfx " + std::to_string(event.hintId_);
    if (event.targetPosition_)
        line += " at " + std::to_string(int(event.targetPosition_->x)) + "," +
                std::to_string(int(event.targetPosition_->y));
    if (event.moveFunc_)
        line += " along a curve";
    flightExtraTimes().push_back(event.extraPlayTime_);
    return note(line);
}

Fini::Result HudProbe::react(const TopmostBubbleEvents::ShowReactiveTooltip& event)
{
    return note("ShowReactiveTooltip " + event.textId.text);
}

Fini::Result HudProbe::note(std::string line)
{
    seen().push_back(std::move(line));
    return Fini::Result::unhandled();
}

std::vector<std::string> soundsPlaying(GameHarness& game)
{
    std::vector<std::string> names;
    const SoundPlayer& player = game.root();
    for (int id : player.getSfxIds())
        if (std::optional<std::string> name = player.getSfxName(id))
            names.push_back(*name);
    return names;
}

std::size_t timesPlaying(GameHarness& game, const std::string& name)
{
    const std::vector<std::string> names = soundsPlaying(game);
    return std::size_t(std::count(names.begin(), names.end(), name));
}
}
