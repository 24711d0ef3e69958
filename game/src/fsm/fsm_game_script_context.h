#pragma once

#include "game/src/gamecore/script_context.h"

#include "engine/internals/logger/logger.h"

#include <cstdint>
#include <optional>
#include <string>

// Opens a game function: its messages carry "<script>: <qualified name>()",
// the name cut out of the function's own signature so that it cannot drift
// from the function. The _ARGS form takes a format of its own whose first two
// fields are the script and the name, followed by the rest of its arguments.
#define ORB_SCRIPT_FUNCTION_PREFIX() ORB_SCRIPT_FUNCTION_PREFIX_ARGS(functionPrefix)
#define ORB_SCRIPT_FUNCTION_PREFIX_ARGS(format, ...)                                                                   \
    static constexpr ::LoggerDetail::FunctionName orbScriptFunctionName_(__PRETTY_FUNCTION__);                         \
    const LoggerPrefix orbScriptFunctionPrefix_((format), getCurrentScriptName().c_str(),                              \
                                                orbScriptFunctionName_.text __VA_OPT__(, ) __VA_ARGS__)

namespace Gamecore
{
class MessageBoxData;
class Model;
class Section;
}

namespace GameplayEvents
{
enum class ItemSource : int;
}

namespace FsmStates
{
class GameBase;

// The game's side of the Lua interface: it fills every new Lua state with
// math, string and base, the game functions and the `global` table, and
// tells the dependency scan which calls name resources. Typed functions are
// members with C++ parameters, matched by the binder against the Lua
// arguments; hand-read functions take the Lua state and read their
// arguments themselves, never raising. While it lives it is the instance
// the hand-read functions reach.
class GameScriptContext : public Gamecore::ScriptContext
{
public:
    // The one live context; the hand-read functions are plain C functions.
    static GameScriptContext* scriptContextInstance;

    explicit GameScriptContext(GameBase& game);
    ~GameScriptContext() override;

    void registerScriptInterface(lua_State* luaState) override;
    void registerDependentFunctions() override;
    // Copies the journal's update flag and new-goal count once per update.
    void refreshCachedState() override;
    // Lets getObjectVar(this, "name") stand for the object's variable.
    void preprocessDependentArg(std::string& argument, const std::string& scriptPath,
                                const Gamecore::Sections::ExploreObject* contextObject) override;
    // The rewriting itself; it needs no game.
    static void substituteObjectVar(std::string& argument, const Gamecore::Sections::ExploreObject* contextObject);
    // The model's root path, "/", the name and ".loc", each only when missing.
    std::string resolveLocationPath(const std::string& locationName) override;

    GameBase& getGame() const { return game_; }
    // Null between games.
    Gamecore::Model* findModel() const;
    // The same, logging "no game model" when there is none: for the functions
    // that cannot act without one.
    Gamecore::Model* findLoggedModel() const;

    bool isJournalUpdatePending() const { return journalUpdatePending_; }
    std::uint32_t getQueuedNewGoals() const { return queuedNewGoals_; }

    // Resolves a script's object path against the object whose script runs
    // on this thread; logs "Can't find object" and gives null when none.
    Gamecore::Sections::ExploreObject* getLoggedExploreObject(const std::string& path) const;

    // The two directions of the `global` bridge. The offset is 0 for
    // getGlobalVar/setGlobalVar and 1 for the table's metamethods, whose
    // first argument is the table. Reading pushes exactly one value.
    void writeGlobalVarToLua(lua_State* luaState, int offset) const;
    void readGlobalVarFromLua(lua_State* luaState, int offset) const;
    int getGlobalVarForTable(lua_State* luaState);
    int setGlobalVarForTable(lua_State* luaState);

    // Objects, timers, cursor and states (fsm_game_script_context_objects.cpp).
    void gotoState(const std::string& objectPath, const std::string& stateName);
    void forceGotoState(const std::string& objectPath, const std::string& stateName);
    int startTimer(lua_State* luaState);
    int discardTimer(lua_State* luaState);
    void discardAllTimers(const std::string& objectPath);
    bool hasTimer(const std::string& objectPath, const std::string& timerName);
    int setCursor(lua_State* luaState);
    int setTooltip(lua_State* luaState);
    int isInState(lua_State* luaState);
    int getStateName(lua_State* luaState);
    bool isAnyObjectHintAvailable();
    bool isMouseOverObject(const std::string& objectPath);

    // Inventory, particle effects, topmost animations and fades
    // (fsm_game_script_context_inventory.cpp).
    int addInventoryItem(lua_State* luaState);
    int addInventoryItemFromMouse(lua_State* luaState);
    int addInventoryItemFromMessageBox(lua_State* luaState);
    int removeInventoryItem(lua_State* luaState);
    int isItemInInventory(lua_State* luaState);
    int wasItemInInventory(lua_State* luaState);
    int isInventoryItemAssembled(lua_State* luaState);
    int getActiveInventoryItem(lua_State* luaState);
    int pickInventoryItem(lua_State* luaState);
    int dropInventoryItem(lua_State* luaState);
    int playParticleFx(lua_State* luaState);
    int playParticleFxSet(lua_State* luaState);
    void playTopmostAnimset(float x, float y, const std::string& animsetPath);
    void fadeIn();
    void fadeIn(float seconds);
    void fadeIn(float seconds, const std::string& texture);
    void fadeIn(float seconds, const std::string& texture, const std::string& material);
    void fadeIn(const std::string& texture);
    void fadeIn(const std::string& texture, const std::string& material);
    void fadeInLoc();
    void fadeInLoc(float seconds);
    void fadeInLoc(float seconds, const std::string& texture);
    void fadeInLoc(float seconds, const std::string& texture, const std::string& material);
    void fadeInLoc(const std::string& texture);
    void fadeInLoc(const std::string& texture, const std::string& material);
    void fadeOut();
    void fadeOut(float seconds);
    void fadeOut(float seconds, const std::string& texture);
    void fadeOut(float seconds, const std::string& texture, const std::string& material);
    void fadeOut(const std::string& texture);
    void fadeOut(const std::string& texture, const std::string& material);
    void fadeOutLoc();
    void fadeOutLoc(float seconds);
    void fadeOutLoc(float seconds, const std::string& texture);
    void fadeOutLoc(float seconds, const std::string& texture, const std::string& material);
    void fadeOutLoc(const std::string& texture);
    void fadeOutLoc(const std::string& texture, const std::string& material);

    // Sections, locations, hidden-object rounds, control locks and pause
    // (fsm_game_script_context_sections.cpp).
    int gotoSection(lua_State* luaState);
    int gotoLocation(lua_State* luaState);
    bool isInSection(const std::string& sectionName);
    bool isInLocation(const std::string& locationName);
    void startHobRound(const std::string& sectionName, const std::string& roundId);
    void notifyHobObjectClicked(const std::string& objectPath);
    void notifyHobObjectFound(const std::string& objectPath);
    void setHobObjectOverlapped(const std::string& groupName, const std::string& targetName);
    void clearHobObjectOverlapped(const std::string& groupName, const std::string& targetName);
    // The body of the two above; reports each missing link and refreshes the HUD's list all the same.
    void helper_HobObjectOverlapped(const std::string& groupName, const std::string& targetName, bool overlapped);
    int lockControls(lua_State* luaState);
    int unlockControls(lua_State* luaState);
    void pauseGame();
    void unpauseGame();

    // Reactive texts, tooltips, message boxes and strings
    // (fsm_game_script_context_messages.cpp).
    int showReactiveText(lua_State* luaState);
    void showReactiveTextInMousePos(const std::string& textId);
    int showReactiveTooltip(lua_State* luaState);
    int forceHideAllReactives(lua_State* luaState);
    int messageBox(lua_State* luaState);
    void messageBoxYesNo(const std::string& textId, const std::string& script);
    void messageBoxYesNo(const std::string& textId, const std::string& script, bool removeOnOpen);
    int messageBoxPicture(lua_State* luaState);
    std::string getLastDialogResult();
    int getStringNextIndex(lua_State* luaState);

    // Sound, music and variables (fsm_game_script_context_sound.cpp).
    int playSfx(lua_State* luaState);
    int playEnvSfx(lua_State* luaState);
    int isSfxPlaying(lua_State* luaState);
    int stopSfx(lua_State* luaState);
    int playLoopedSound(lua_State* luaState);
    int stopLoopedSound(lua_State* luaState);
    bool isLoopedSoundPlaying(const std::string& soundName);
    void playNamedMusicPlaylist(const std::string& playerName, const std::string& playlistPath);
    void stopNamedMusicPlaylist(const std::string& playerName);
    int setGlobalVar(lua_State* luaState);
    int getGlobalVar(lua_State* luaState);
    void setObjectVar(const std::string& objectPath, const std::string& name, const std::string& value);
    std::string getObjectVar(const std::string& objectPath, const std::string& name);
    int include(lua_State* luaState);

    // The HUD's switches, the item at the cursor, the scripted puzzle,
    // cutscenes, the tutorial, hints, the survey screen and the end of the
    // game (fsm_game_script_context_flow.cpp).
    void enableHud(bool immediate);
    void disableHud(bool immediate);
    void enableInventory();
    void disableInventory();
    void enableJournal();
    void disableJournal();
    void enableHintBottle();
    void disableHintBottle();
    void setCursorItemVisible(bool visible);
    int isInMinigame(lua_State* luaState);
    void startScriptPuzzle(const std::string& objectPath, const std::string& progressVarName, float fillTime);
    void endScriptPuzzle(const std::string& objectPath);
    void startCutscene(const std::string& cutscenePath);
    void startCutscene(const std::string& cutscenePath, bool atOnce);
    void finishCutscene(bool runSkipScript);
    std::uint32_t getCutsceneSubtitlesIndex();
    std::uint32_t getNumCutsceneSubtitles();
    void moveToNextCutsceneSubtitles();
    bool isTextAutoAdvanceEnabled();
    bool isTutorialEnabled();
    void setTutorialEnabled(bool allowed);
    void showInfoTutorial(float x, float y, const std::string& textId, const std::string& closeScript);
    void showInfoJournalTutorial(float x, float y, const std::string& textId, const std::string& closeScript);
    void showInfoHintBottleTutorial(float x, float y, const std::string& textId, const std::string& closeScript);
    void showObjectTutorial(const std::string& objectPath, float x, float y, const std::string& textId);
    void closeTutorial();
    void enableHintAutoRefill();
    void disableHintAutoRefill();
    void forceRefillHint();
    void openSurveyScreen();
    void endGame();

    // Registered as logWarning and print; writes only with "/dev"
    // (fsm_game_script_context.cpp).
    void logWarning(const std::string& text);

protected:
    // The log prefix of a game function (script, qualified name) and the
    // complaints of hand-read functions about their arguments.
    static constexpr const char* functionPrefix = "%s: %s()";
    static constexpr const char* invalidParameters = "used with invalid parameters!";
    static constexpr const char* invalidArguments = "called with invalid arguments";

    // The body of playSfx and playEnvSfx.
    int playSfxImpl(lua_State* luaState, bool environment);

    // The name of the item held at the cursor in the active location, none
    // without one. The shell knows no location; the product's context does.
    virtual std::optional<std::string> findItemAtCursor() const { return std::nullopt; }
    // The active location's current section (null before one is entered);
    // none while no location is active.
    virtual std::optional<Gamecore::Section*> findLocationSection() const { return std::nullopt; }

private:
    void takeWholeHobTarget(Gamecore::Model& model, const std::string& objectPath);
    enum class FadeDirection
    {
        In,
        Out,
    };
    // The gameplay fade covers the whole screen, the location's its view.
    enum class FadeTarget
    {
        Gameplay,
        Location,
    };
    // The body of addInventoryItemFromMouse and addInventoryItemFromMessageBox.
    int addFlyingInventoryItem(lua_State* luaState, GameplayEvents::ItemSource source);
    // Queues the box and asks the location to show it.
    void queueMessageBox(const Gamecore::MessageBoxData& message);
    // The body of the three inventory questions.
    int askInventory(lua_State* luaState, bool (*question)(const Gamecore::Model& model, const std::string& item));
    // Which buttons an information step of the tutorial leaves usable.
    enum class InfoStep
    {
        Plain,
        JournalButton,
        HintButton,
    };
    // The body of the three information steps.
    void showInfoStep(InfoStep step, float x, float y, const std::string& textId, const std::string& closeScript);
    // The body of the twenty-four fade overloads.
    void fade(FadeDirection direction, FadeTarget target, std::optional<float> seconds,
              std::optional<std::string> texture, std::optional<std::string> material) const;

    GameBase& game_;
    bool journalUpdatePending_ = false;
    std::uint32_t queuedNewGoals_ = 0;
};
}
