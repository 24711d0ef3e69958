#pragma once

#include "game/src/fsm/fsm_game_script_context.h"

#include <optional>
#include <string>

namespace Gamecore
{
class Journal;
class Map;
class SpecModel;
}

namespace FsmStates
{
// The product's script context: after the game's functions it registers the
// product's (the HUD's side panels, the journal's maps, markers and goals,
// Velto's messages, the hint bottle's interference, chapters, the gray
// effect, the ether and the pipes), and names the emotion of
// showVeltoMessage as a resource for the dependency scan. The functions act
// on the model the game holds at the moment of the call and tell the
// screens through posted events.
class SpecGameScriptContext : public GameScriptContext
{
public:
    explicit SpecGameScriptContext(GameBase& game);

    void registerScriptInterface(lua_State* luaState) override;
    void registerDependentFunctions() override;

    // The HUD's side panels and the journal's maps, markers and goals
    // (spec_game_script_context_journal.cpp).
    void enableHudSides();
    void disableHudSides();
    void enableMap(const std::string& mapName);
    void disableMap(const std::string& mapName);
    bool isMapEnabled(const std::string& mapName);
    void addKnownMapLocation(const std::string& mapName, const std::string& locationName);
    bool isMapLocationKnown(const std::string& mapName, const std::string& locationName);
    void addMapMarker(const std::string& mapName, const std::string& markerName);
    void addMapMarker(const std::string& mapName, const std::string& markerName, bool silent);
    void removeMapMarker(const std::string& mapName, const std::string& markerName);
    void removeMapMarker(const std::string& mapName, const std::string& markerName, bool removeFromChapter);
    bool isMapMarkerActive(const std::string& mapName, const std::string& markerName);
    void removeAllMapGoalMarkers(const std::string& mapName);
    void playJournalUpdateVfx();
    void playJournalUpdateVfx(float x, float y);
    void debug_clearAllMapMarkers();
    void debug_addMapMarkers(float start, float quantity);
    void debug_enableAllMapLocations();
    void hideCurrentNewGoalNotification();
    void startNewChapter();

    // Velto's messages, the hint bottle's interference, the gray effect, the
    // ether and the pipes (spec_game_script_context_effects.cpp).
    void showVeltoMessage(const std::string& emotion, const std::string& text);
    void showVeltoMessage(const std::string& emotion, const std::string& text, std::string script);
    void enableHintBottleInterference();
    void disableHintBottleInterference();
    void playGrayscaleSplashFx();
    void playGrayscaleSplashFx(float splash);
    void enableGrayVisualEffect(bool on);
    void onEtherSymbolClick(unsigned int symbol);
    void resetEther();
    void skipEther();
    bool pz26_isPipeSolved(const std::string& sectionName, float index);

protected:
    // From the picked items of the gameplay state around the active location.
    std::optional<std::string> findItemAtCursor() const override;
    // The current section of the active location state.
    std::optional<Gamecore::Section*> findLocationSection() const override;

private:
    // Null, logged, between games.
    Gamecore::SpecModel* findSpecModel() const;
    // The journal of the model, null between games.
    Gamecore::Journal* findJournal() const;
    // The named map; null for "none" and for a name that is no map's (logged).
    Gamecore::Map* findMap(const std::string& mapName) const;
    // The number truncated toward zero, or none (logged under what) when it
    // is not finite or lies beyond an int.
    static std::optional<int> truncatedNumber(float number, const char* what);
};
}
