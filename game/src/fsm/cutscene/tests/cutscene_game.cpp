/*
 * Runs a sample game on a copy of its data and lets tests play short cutscenes in it. The
 * constructor writes layouts, scripts and a playlist into the copy, then opens the game; start
 * wraps a body in a numbered file and sends the event that opens it. Meanwhile a probe state
 * records the events around the cutscene in one shared list. close must run between tests, as it
 * ends what is open and clears that list, the log and the "calls" variable.
 */
#include "game/src/fsm/cutscene/tests/cutscene_game.h"

#include "game/src/fsm/root_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/variable_val.h"
#include "game/src/spec/menu/menu_active.h"

#include "fini/state_registration.h"

#include <filesystem>
#include <stdexcept>

namespace CutsceneTesting
{
namespace
{
const Fini::StateRegistration<CutsceneProbe> cutsceneProbeRegistration;

// The label's place, size and colour must agree with the constants labelX to labelColor in
// CutsceneGame, which the drawing test relies on to count green pixels.
const char* const testLayout = R"(<?xml version="1.0" encoding="utf-8"?>
<gui>
  <label id="subtitles" transparent="1"><position x="112" y="600"/><size width="800" height="60"/>
    <align hor="center" vert="center"/><text font="/fonts/heading.font" color="FF00FF00"/></label>
  <button id="next"><position x="712" y="700"/>
    <view><normal src="/menu/button_normal.png"/><hover src="/menu/button_hover.png"/>
      <clicked src="/menu/button_pressed.png"/></view></button>
  <button id="skip"><position x="868" y="700"/>
    <view><normal src="/menu/button_normal.png"/><hover src="/menu/button_hover.png"/>
      <clicked src="/menu/button_pressed.png"/></view></button>
  <image id="picture"><position x="0" y="0"/><size width="4" height="4"/></image>
</gui>
)";

const char* const bareLayout = R"(<?xml version="1.0" encoding="utf-8"?>
<gui>
  <label id="skip"><position x="0" y="0"/></label>
</gui>
)";

// After first and then nextText run, "calls" holds "first;next;". The or "" covers the first call,
// when the variable does not exist, as after close.
const char* const callsScript = R"(
local function note(word)
    global.calls = (global.calls or "") .. word .. ";"
end
function skip() note("skip") end
function nextText() note("next") end
function first() note("first") end
function second() note("second") end
function voiceEnd() note("voiceEnd") end
)";

const char* const tune = R"(<?xml version="1.0" encoding="utf-8"?>
<playlist><track id="0" src="/sound/music/calm.ogg"/></playlist>
)";
}

// The list outlives each game, so a test that opens two in turn clears it before the second.
std::vector<std::string>& CutsceneProbe::noted()
{
    static std::vector<std::string> events;
    return events;
}

void CutsceneProbe::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<CutsceneProbe, CutsceneEvents::FinishCutscene, FsmStates::CutsceneClosed::EventDeferredTransit,
                       HudEvents::Hide, HudEvents::Show, GameEvents::CutsceneStarted, GameEvents::CutsceneFinished,
                       GameEvents::Pause, GameEvents::Unpause>(desc);
}

Fini::Result CutsceneProbe::react(const CutsceneEvents::FinishCutscene& event)
{
    return note(event.runSkipScript ? "FinishCutscene(skip)" : "FinishCutscene");
}

Fini::Result CutsceneProbe::react(const FsmStates::CutsceneClosed::EventDeferredTransit& event)
{
    return note(event.save ? "OpenSaving" : "Open");
}

// Returning unhandled lets the event go on to other states, so the probe watches without changing
// what the game does.
Fini::Result CutsceneProbe::note(std::string name)
{
    noted().push_back(std::move(name));
    return Fini::Result::unhandled();
}

CutsceneGame::CutsceneGame()
{
    std::filesystem::create_directories(data_.folder() / "resources/cutscenes/test");
    write("layout.gui", testLayout);
    write("bare.gui", bareLayout);
    write("calls.lua", callsScript);
    write("tune.muslist", tune);
    LocationTesting::LocationGame::Options options;
    options.dataFolder = data_.folder();
    game_ = std::make_unique<LocationTesting::LocationGame>(options);
    if (!game_->location())
        throw std::runtime_error("the yard did not open: " + game_->errors());
    // Remembered so that close can undo a test's change to it.
    textAutoAdvance_ = game_->harness().root().isTextAutoAdvanceEnabled();
}

FsmStates::Gameplay& CutsceneGame::gameplay() const
{
    return *Harness::active<FsmStates::Gameplay>(game_->harness());
}

void CutsceneGame::write(const std::string& name, const std::string& text) const
{
    data_.write(std::string("cutscenes/test/") + name, text);
}

// ++files_ gives c1.xml, then c2.xml, so a new cutscene does not overwrite an earlier one.
FsmStates::CutsceneOpened* CutsceneGame::start(const std::string& body)
{
    const std::string name = "c" + std::to_string(++files_) + ".xml";
    write(name, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<cutscene>\n" + body + "\n</cutscene>\n");
    game_->process(GameEvents::StartCutscene(folder + name));
    return opened();
}

FsmStates::CutsceneOpened* CutsceneGame::opened() const
{
    return Harness::active<FsmStates::CutsceneOpened>(game_->harness());
}

// Clearing comes last because finishing a cutscene and stepping the game can themselves add events
// and log lines.
void CutsceneGame::close()
{
    if (Harness::active<FsmStates::MenuStates::Active>(game_->harness()))
        game_->process(FsmStates::MenuStates::Events::Close());
    if (opened())
        game_->process(CutsceneEvents::FinishCutscene(false));
    // The yard's first entry may play its own cutscene: let it end too.
    game_->step();
    if (opened())
        game_->process(CutsceneEvents::FinishCutscene(false));
    game_->harness().root().setTextAutoAdvanceEnabled(textAutoAdvance_);
    game_->model().removeVariable("calls");
    game_->step();
    game_->harness().log().clear();
    CutsceneProbe::noted().clear();
}

// Empty both when no cutscene is open and when an open one shows no text.
std::string CutsceneGame::shownText() const
{
    const FsmStates::CutsceneOpened* cutscene = opened();
    return cutscene && cutscene->getCurrentText() ? cutscene->getCurrentText()->textId_ : std::string();
}

std::string CutsceneGame::calls() const
{
    const std::optional<Gamecore::VariableVal> value = game_->model().getVariable("calls");
    return value ? value->getString() : std::string();
}
}
