// The script functions that steer the game around the location: the HUD's
// switches, the item at the cursor, the scripted puzzle, cutscenes, the
// tutorial, the hint bottle's refill, the survey screen and the end of the
// game. Switches live in the model and act only on change; everything else
// is posted, except the few questions the machine answers at once.
#include "game/src/fsm/fsm_game_script_context.h"

#include "game/src/fsm/cutscene/cutscene_events.h"
#include "game/src/fsm/fsm_config.h"
#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/game_base.h"
#include "game/src/fsm/game_events.h"
#include "game/src/fsm/gameplay_events.h"
#include "game/src/fsm/hud/hud_events.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/fsm/root_base.h"
#include "game/src/fsm/script_binding/lua_text.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/inventory.h"
#include "game/src/gamecore/journal_base.h"
#include "game/src/gamecore/minigame.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/puzzle_desc_base.h"
#include "game/src/gamecore/section.h"
#include "game/src/gamecore/tutorial.h"
#include "game/src/gamecore/variable_number.h"
#include "game/src/gamecore/variable_val.h"

#include "fini/fsm.h"
#include "engine/internals/logger/global_config.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/resource_path.h"

#include <lua.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace FsmStates
{
namespace
{
// Both tutorial entry paths, showInfoStep and showObjectTutorial, log this at info level, because
// a player who turned tutorials off is an expected case and not a script mistake.
constexpr const char* tutorialsDisabled = "skipping tutorial (tutorials are disabled by user)";

// Screen positions arrive as Lua numbers; the step keeps whole pixels.
std::uint32_t toPixel(float coordinate)
{
    // The step through a signed integer matters for negative coordinates: converting a negative
    // float straight to an unsigned type is undefined in C++, while signed to unsigned wraps
    // predictably. The fraction is dropped towards zero, so 12.9 gives 12, and -3.5 gives -3,
    // stored as 4294967293. The input must fit a signed 32-bit integer.
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(coordinate));
}
}

// ---- the HUD's switches ----

void GameScriptContext::enableHud(bool immediate)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    Gamecore::Model* model = findLoggedModel();
    if (!model || model->isHudEnabled())
        return;
    // The model changes before anything is posted, so whoever handles the event finds the switch
    // already in its new position.
    model->setHudEnabled(true);
    // Without immediate the HUD notices the switch itself and animates.
    if (immediate)
        game_.postEvent(HudEvents::Show(true));
}

void GameScriptContext::disableHud(bool immediate)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    Gamecore::Model* model = findLoggedModel();
    if (!model || !model->isHudEnabled())
        return;
    // Mirror of enableHud: the flag is the lasting state, and the event below only asks for the
    // immediate form of the change.
    model->setHudEnabled(false);
    if (immediate)
        game_.postEvent(HudEvents::Hide(true));
}

void GameScriptContext::enableInventory()
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    Gamecore::Model* model = findLoggedModel();
    if (!model)
        return;
    Gamecore::Inventory& inventory = model->getInventory();
    if (inventory.isEnabled())
        return;
    // The callback is queued ahead of the show request and keeps that order. The flag between them
    // is set directly, so both handlers already see an enabled inventory. A call on an enabled
    // inventory returns earlier, which keeps the callback to real off-to-on changes.
    game_.postEvent(FsmEvents::Callbacks::HudInventoryEnabled());
    inventory.setEnabled(true);
    game_.postEvent(HudEvents::ShowInventory(false));
}

void GameScriptContext::disableInventory()
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    Gamecore::Model* model = findLoggedModel();
    if (!model)
        return;
    Gamecore::Inventory& inventory = model->getInventory();
    if (!inventory.isEnabled())
        return;
    // Switching off has no callback counterpart: only the hide request is posted, here and in the
    // journal and hint bottle versions.
    inventory.setEnabled(false);
    game_.postEvent(HudEvents::HideInventory(false));
}

void GameScriptContext::enableJournal()
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    Gamecore::Model* model = findLoggedModel();
    if (!model)
        return;
    Gamecore::JournalBase& journal = model->getJournal();
    if (journal.isEnabled())
        return;
    game_.postEvent(FsmEvents::Callbacks::HudJournalEnabled());
    journal.setEnabled(true);
    game_.postEvent(HudEvents::ShowJournal(false));
}

void GameScriptContext::disableJournal()
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    Gamecore::Model* model = findLoggedModel();
    if (!model)
        return;
    Gamecore::JournalBase& journal = model->getJournal();
    if (!journal.isEnabled())
        return;
    journal.setEnabled(false);
    game_.postEvent(HudEvents::HideJournal(false));
}

void GameScriptContext::enableHintBottle()
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    Gamecore::Model* model = findLoggedModel();
    if (!model || model->isHintBottleEnabled())
        return;
    game_.postEvent(FsmEvents::Callbacks::HudHintsEnabled());
    model->setHintBottleEnabled(true);
    game_.postEvent(HudEvents::ShowHints(false));
}

void GameScriptContext::disableHintBottle()
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    Gamecore::Model* model = findLoggedModel();
    if (!model || !model->isHintBottleEnabled())
        return;
    model->setHintBottleEnabled(false);
    game_.postEvent(HudEvents::HideHints(false));
}

void GameScriptContext::setCursorItemVisible(bool visible)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    // No model is consulted and no previous value compared, so repeated calls with the same value
    // each post an event.
    game_.postEvent(FsmEvents::CursorItemVisible(visible));
}

int GameScriptContext::isInMinigame(lua_State* luaState)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    const std::optional<Gamecore::Section*> section = findLocationSection();
    // Two kinds of nothing are kept apart: an empty optional means no location is active, while a
    // null pointer inside it means a location is active but no section has been entered. The first
    // answers false here, before the argument is even looked at.
    if (!section)
    {
        lua_pushboolean(luaState, 0);
        return 1;
    }
    // lua_isstring also accepts numbers, since Lua converts them to text. On a bad argument no
    // value is returned, which the script sees as nil and so as false in a condition.
    if (!lua_isstring(luaState, 1))
    {
        ORB_LOG_ERROR("%s", invalidArguments);
        return 0;
    }
    // A null section falls through as a null minigame, so the answer is false without a separate
    // branch.
    const Gamecore::Sections::Minigame* minigame = *section ? (*section)->getMinigame() : nullptr;
    const bool named = minigame && minigame->getDesc().getName() == ScriptBinding::textAt(luaState, 1);
    lua_pushboolean(luaState, named ? 1 : 0);
    return 1;
}

// ---- the scripted puzzle ----

void GameScriptContext::startScriptPuzzle(const std::string& objectPath, const std::string& progressVarName,
                                          float fillTime)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    // Written as a negated comparison so that NaN is refused along with zero and negatives; a
    // plain "<= 0" test would let NaN through to the division below.
    if (!(fillTime > 0.0f))
    {
        ORB_LOG_ERROR("Invalid fill time %f (must be > 0)", static_cast<double>(fillTime));
        return;
    }
    Gamecore::Model* model = findLoggedModel();
    if (!model)
        return;
    const Gamecore::Sections::ExploreObject* object = getLoggedExploreObject(objectPath);
    if (!object)
        return;
    // The model receives a fill rate, not a duration: a fill time of 20 becomes 0.05. The object's
    // full path is stored as the identity that endScriptPuzzle later compares against.
    model->startScriptedPuzzle(object->getFullPath(), progressVarName, 1.0f / fillTime);
    // Only a missing variable is set to zero. An existing one is kept, so a puzzle that was
    // started before resumes from its saved progress.
    if (!model->getVariable(progressVarName))
        model->setVariable(progressVarName, Gamecore::VariableVal(0.0f));
    // Scripts store numbers as text: the progress they saved counts as its number.
    const auto progress = static_cast<float>(Gamecore::readNumberVariable(*model, progressVarName));
    // The panel is shown first and then given its starting progress; both events are queued in
    // this order.
    game_.postEvent(HudEvents::ShowPuzzle(false));
    game_.postEvent(HudEvents::UpdateSkipPuzzleProgress(progress));
}

void GameScriptContext::endScriptPuzzle(const std::string& objectPath)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    Gamecore::Model* model = findLoggedModel();
    if (!model)
        return;
    const Gamecore::Sections::ExploreObject* object = getLoggedExploreObject(objectPath);
    if (!object)
        return;
    const std::optional<std::string>& running = model->getScriptedPuzzleCallbackObject();
    // Only the object that started the puzzle can end it; a call for another object, or with no
    // puzzle running, is silently ignored. Comparing full paths lets a relative path match as long
    // as it resolves to the same object.
    if (!running || *running != object->getFullPath())
        return;
    model->endScriptedPuzzle();
    game_.postEvent(HudEvents::HidePuzzle(false));
    // The panel took the inventory's place; without this the bar stayed away
    // until the section changed, and items given meanwhile never landed.
    game_.postEvent(LocationEvents::RefreshHudExclusiveSection(0.0f));
}

// ---- cutscenes ----

void GameScriptContext::startCutscene(const std::string& cutscenePath)
{
    startCutscene(cutscenePath, false);
}

void GameScriptContext::startCutscene(const std::string& cutscenePath, bool atOnce)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    // The path is resolved now, against the script that is running, because a posted event may be
    // handled after that script has finished.
    const GameEvents::StartCutscene event(makeAbsoluteResourcePath(cutscenePath.c_str(), getCurrentScriptName()));
    // With atOnce the machine handles the event before the script's next line runs; otherwise it
    // waits in the queue.
    if (atOnce)
        game_.getFsm().processEvent(event);
    else
        game_.postEvent(event);
}

void GameScriptContext::finishCutscene(bool runSkipScript)
{
    // This writes a log line for the call itself, where the prefix macro only labels other
    // messages. The name is typed by hand, so renaming the function means changing this text too.
    ORB_LOG_INFO(functionPrefix, getCurrentScriptName().c_str(), "FsmStates::GameScriptContext::finishCutscene");
    game_.postEvent(CutsceneEvents::FinishCutscene(runSkipScript));
}

std::uint32_t GameScriptContext::getCutsceneSubtitlesIndex()
{
    std::uint32_t index = 0;
    std::uint32_t count = 0;
    // The event carries pointers to these locals, so it must be processed on the spot; posting it
    // would leave the pointers dangling once the function returns. If nothing fills them in, the
    // script gets 0.
    game_.getFsm().processEvent(CutsceneEvents::GetSubtitlesInfo(&index, &count));
    return index;
}

std::uint32_t GameScriptContext::getNumCutsceneSubtitles()
{
    std::uint32_t index = 0;
    std::uint32_t count = 0;
    // The same synchronous query as getCutsceneSubtitlesIndex, keeping the other half of the
    // answer.
    game_.getFsm().processEvent(CutsceneEvents::GetSubtitlesInfo(&index, &count));
    return count;
}

void GameScriptContext::moveToNextCutsceneSubtitles()
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    game_.postEvent(CutsceneEvents::MoveToNextSubtitles());
}

bool GameScriptContext::isTextAutoAdvanceEnabled()
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    // The setting is read from the root and not from the model, so the answer doesn't depend on a
    // game being loaded.
    return game_.getRoot().isTextAutoAdvanceEnabled();
}

// ---- the tutorial ----

bool GameScriptContext::isTutorialEnabled()
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    Gamecore::Model* model = findLoggedModel();
    if (!model)
        return false;
    // Written out as the failed check's logged text has it; the model exists here.
    ORB_CHECK(game_.getModel().getTutorial().isEnabled() == game_.getModel().getJournal().getTutorial().isEnabled());
    return model->getTutorial().isEnabled();
}

void GameScriptContext::setTutorialEnabled(bool allowed)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    Gamecore::Model* model = findLoggedModel();
    if (!model)
        return;
    // The model's tutorial and the journal's own one hold separate flags, and isTutorialEnabled
    // checks that they agree, so they must be changed together.
    model->getTutorial().setEnabled(allowed);
    model->getJournal().getTutorial().setEnabled(allowed);
}

void GameScriptContext::showInfoTutorial(float x, float y, const std::string& textId, const std::string& closeScript)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    showInfoStep(InfoStep::Plain, x, y, textId, closeScript);
}

void GameScriptContext::showInfoJournalTutorial(float x, float y, const std::string& textId,
                                                const std::string& closeScript)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    showInfoStep(InfoStep::JournalButton, x, y, textId, closeScript);
}

void GameScriptContext::showInfoHintBottleTutorial(float x, float y, const std::string& textId,
                                                   const std::string& closeScript)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    showInfoStep(InfoStep::HintButton, x, y, textId, closeScript);
}

// Has no log prefix of its own, so its messages carry the name of the script function that called
// it.
void GameScriptContext::showInfoStep(InfoStep step, float x, float y, const std::string& textId,
                                     const std::string& closeScript)
{
    Gamecore::Model* model = findLoggedModel();
    if (!model)
        return;
    Gamecore::Tutorial& tutorial = model->getTutorial();
    if (!tutorial.isEnabled())
    {
        ORB_LOG_INFO("%s", tutorialsDisabled);
        return;
    }
    // An empty closeScript means no script at all and must stay an empty optional; resolving it
    // would hand the tutorial a path built from nothing.
    std::optional<std::string> script;
    if (!closeScript.empty())
        script = makeAbsoluteResourcePath(closeScript.c_str(), getCurrentScriptName());
    const CrcString text(textId);
    switch (step)
    {
    case InfoStep::Plain:
        tutorial.activate(toPixel(x), toPixel(y), text, script, std::nullopt, false);
        break;
    case InfoStep::JournalButton:
        tutorial.activateJournalInfo(toPixel(x), toPixel(y), text, script, std::nullopt);
        break;
    case InfoStep::HintButton:
        tutorial.activateHintBottleInfo(toPixel(x), toPixel(y), text, script, std::nullopt);
        break;
    }
    // Posted after the switch, so the refresh finds the new step already stored in the tutorial.
    game_.postEvent(GameplayEvents::RefreshTutorial());
}

void GameScriptContext::showObjectTutorial(const std::string& objectPath, float x, float y, const std::string& textId)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    Gamecore::Model* model = findLoggedModel();
    if (!model)
        return;
    // Checked before the object lookup, so with tutorials off a bad path is not reported.
    if (!model->getTutorial().isEnabled())
    {
        ORB_LOG_INFO("%s", tutorialsDisabled);
        return;
    }
    const Gamecore::Sections::ExploreObject* object = getLoggedExploreObject(objectPath);
    if (!object)
        return;
    // The model records which object the step points at, while the tutorial holds position and
    // text; both must be in place before the refresh is handled.
    model->setTutorialObject(object);
    model->getTutorial().activateObject(toPixel(x), toPixel(y), CrcString(textId), std::nullopt);
    game_.postEvent(GameplayEvents::RefreshTutorial());
}

void GameScriptContext::closeTutorial()
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    game_.postEvent(GameplayEvents::ForceCloseTutorial());
}

// ---- hints ----

void GameScriptContext::enableHintAutoRefill()
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    Gamecore::Model* model = findLoggedModel();
    if (!model)
        return;
    // Only a flag in the model changes; no event is posted.
    model->setHintAutoRefill(true);
}

void GameScriptContext::disableHintAutoRefill()
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    Gamecore::Model* model = findLoggedModel();
    if (!model)
        return;
    model->setHintAutoRefill(false);
}

void GameScriptContext::forceRefillHint()
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    Gamecore::Model* model = findLoggedModel();
    if (!model)
        return;
    // A progress of 1 counts as full and needs no request. At 0.4, say, the flag is raised, but
    // the progress itself is not changed here.
    if (model->getHintProgress() < 1.0f)
        model->setForcedHintRefill(true);
}

// ---- the end ----

void GameScriptContext::openSurveyScreen()
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    if (game_.getRoot().getConfig().edition_ != Edition::Survey)
        return;
    // Development mode keeps the saved game and leaves saving allowed. Otherwise both steps are
    // needed: after the deletion alone, a later save could write the game back.
    if (!GlobalConfig::instance().devMode_)
    {
        game_.deleteSavedGame();
        game_.setSavingAllowed(false);
    }
    game_.postEvent(FsmEvents::OpenSurveyScreen());
}

void GameScriptContext::endGame()
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    // The end is queued, so the rest of the calling script still runs.
    game_.postEvent(GameEvents::EndGame());
}
}
