#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/gameplay.h"
#include "game/src/fsm/gameplay_events.h"
#include "game/src/fsm/hud/hud_events.h"
#include "game/testing/game_harness.h"

#include "fini/state_impl.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace MinigameTest
{
// The sample game with scripts of the safe that only report, as a Lua error
// "safe <hook> ran", that they ran: on_enter, on_exit, on_finish, on_help.
GameHarness::Options markedSafeGame();
// How often the safe's script of that hook ran.
std::size_t scriptRuns(GameHarness& game, const std::string& hook);
// The errors and failed checks logged so far, but the scripts' reports.
std::string errorsBesideScriptRuns(GameHarness& game);

// Starts a new game, goes to the attic and, once beforeEntry has run, enters
// the named section as the player does; returns once the picture shows and
// input is taken.
void enterAtticSection(GameHarness& game, const std::string& section, const std::function<void()>& beforeEntry = {});

// The same for the attic's safe, the simple safe's state.
void enterAtticSafe(GameHarness& game);

// The names of the sound effects the root holds, oldest first.
std::vector<std::string> soundsPlaying(GameHarness& game);
// How many of the root's sound effects held have that name.
std::size_t timesPlaying(GameHarness& game, const std::string& name);

// Beside the location in the gameplay state, in a region after its own:
// notes the HUD requests and the reactive texts that reach it and, when
// asked to, takes the skip-progress question before the gameplay state
// answers it. Hint flights note their id and target ("PlayHintVfx 3 at
// 120,80"), reactives their text id.
class HudProbe : public Fini::DefaultState<FsmStates::Gameplay, HudProbe, FsmStates::Gameplay::regionCount + 1>
{
public:
    static std::vector<std::string>& seen();
    // Where each hint flight seen started; none: at the HUD's hint button.
    static std::vector<std::optional<Vector2>>& flightStarts();
    // What was seen of hints: flights and the hint notices, in order.
    static std::vector<std::string> hintsSeen();
    // How often exactly that line was seen.
    static std::size_t timesSeen(const std::string& line);
    // The extra play time of each hint flight seen, in order.
    static std::vector<float>& flightExtraTimes();
    static bool& holdSkipProgress();

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const GameplayEvents::QueryIncrementSkipPuzzleProgress&);
    Fini::Result react(const HudEvents::ShowPuzzle&) { return note("ShowPuzzle"); }
    Fini::Result react(const HudEvents::HidePuzzle&) { return note("HidePuzzle"); }
    Fini::Result react(const HudEvents::HideInventory&) { return note("HideInventory"); }
    Fini::Result react(const HudEvents::UpdateSkipPuzzleProgress&) { return note("UpdateSkipPuzzleProgress"); }
    Fini::Result react(const HudEvents::NotifyHintUnavailable&) { return note("NotifyHintUnavailable"); }
    Fini::Result react(const HudEvents::NotifyHintUsed&) { return note("NotifyHintUsed"); }
    Fini::Result react(const HudEvents::PlayHintVfx& event);
    Fini::Result react(const TopmostBubbleEvents::ShowReactiveTooltip& event);

private:
    static Fini::Result note(std::string line);
};
}
