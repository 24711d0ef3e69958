#pragma once

#include "game/src/gamecore/journal_base.h"
#include "engine/internals/math/vector2.h"
#include "game/src/spec/journal/gamecore/maps/map.h"
#include "game/src/spec/journal/gamecore/maps/map_id.h"
#include "game/src/spec/journal/journal_tutorial_stage.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Gamecore
{
// The product's journal: the four maps, the story notes collected, the
// current chapter's goals, what the journal shows and opens with, the marks
// the player has not looked at, the goals still to be announced, the
// journal-update effect's request and the tutorial's progress. The lists
// hold names; types and texts come from the maps' configurations. A loaded
// game keeps only entries today's maps know, and indexes within their lists.
class Journal : public JournalBase
{
public:
    // One marker of one map; equal when both the id and the name (case
    // counts) are.
    struct MapMarkerDef final : Serializable
    {
        MapMarkerDef() = default;
        MapMarkerDef(int mapId, std::string markerName) : mapId_(mapId), markerName_(std::move(markerName)) {}

        bool operator==(const MapMarkerDef& other) const
        {
            return mapId_ == other.mapId_ && markerName_ == other.markerName_;
        }

        void serialize(SerializeArchive& arc) override;

        int mapId_ = 0;
        std::string markerName_;
    };

    // Builds the four maps, each reading its file.
    explicit Journal();
    ~Journal() override;

    // The id must be 0 to 3; another one is a failed check and gives map 0.
    Map& getMap(int id);
    const Map& getMap(int id) const;

    // For goal markers of the map's configuration; an unknown name throws.
    void pushNewGoal(int mapId, const std::string& goalName);
    // False, leaving the outputs alone, when no goal waits.
    bool popNewGoal(int& mapId, std::string& goalName);

    // Marks the pair unread, then appends it unless it is listed already.
    void onAddStorylineElement(int mapId, const std::string& name);
    void onAddGoal(int mapId, const std::string& name);
    // Leaves the current goal index for refreshCurrentGoalIndex.
    void removeCurrentChapterGoal(int mapId, const std::string& name);
    // The index must be below the list's size.
    void getStorylineElement(unsigned index, int& mapId, std::string& name) const;
    void getCurrentChapterGoal(unsigned index, int& mapId, std::string& name) const;
    std::optional<unsigned> findStorylineElement(int mapId, const std::string& name) const;
    // Keeps the current goal when asked and it is still active; otherwise the
    // latest goal still active, else the last one.
    void refreshCurrentGoalIndex(bool keepCurrent);

    void addUnreadMarker(int mapId, const std::string& name);
    void removeUnreadMarker(int mapId, const std::string& name);
    void removeUnreadGoals();
    bool isUnreadMarker(int mapId, const std::string& name) const;
    bool hasUnreadGoals() const;
    bool hasUnreadStory() const;
    bool getFirstUnreadStory(int& mapId, std::string& name) const;

    bool isTutorialFinished(JournalTutorialStage stage) const;
    void onCloseTutorial(JournalTutorialStage stage);

    std::deque<MapMarkerDef>& getNewGoals() { return newGoals_; }
    std::vector<MapMarkerDef>& getStoryline() { return storyline_; }
    std::vector<MapMarkerDef>& getCurrentChapterGoals() { return currentChapterGoals_; }
    std::vector<MapMarkerDef>& getUnreadMarkers() { return unreadMarkers_; }

    unsigned getCurrentGoalIndex() const { return currentGoalIndex_; }
    void setCurrentGoalIndex(unsigned index) { currentGoalIndex_ = index; }
    unsigned getCurrentStoryIndex() const { return currentStoryIndex_; }
    void setCurrentStoryIndex(unsigned index) { currentStoryIndex_ = index; }
    int getCurrentMode() const { return currentMode_; }
    void setCurrentMode(int mode) { currentMode_ = mode; }

    bool isJournalUpdateVfxRequested() const { return journalUpdateVfxRequested_; }
    void setJournalUpdateVfxRequested(bool requested) { journalUpdateVfxRequested_ = requested; }
    const std::optional<Vector2>& getJournalUpdateVfxPos() const { return journalUpdateVfxPos_; }
    void setJournalUpdateVfxPos(std::optional<Vector2> pos) { journalUpdateVfxPos_ = pos; }

    bool hasUnreadMaps() const { return unreadMaps_; }
    void setUnreadMaps(bool unread) { unreadMaps_ = unread; }

    bool isUpdateVfxRequested() const override { return journalUpdateVfxRequested_; }
    std::uint32_t getNewGoalCount() const override { return static_cast<std::uint32_t>(newGoals_.size()); }

protected:
    void serializeDerived(SerializeArchive& arc) override;

private:
    bool isValidMapId(int mapId) const;
    // The marker's type, or none (logged) when its map has no such marker.
    std::optional<MapMarkerType> findMarkerType(const MapMarkerDef& marker) const;
    bool hasUnreadOfType(MapMarkerType type) const;
    void serializeNewGoals(SerializeArchive& arc);
    // Drops entries no map knows, and clamps the mode and the indexes.
    void fitLoaded();
    std::string className() const;

    std::array<std::unique_ptr<Map>, 4> maps_;
    bool journalUpdateVfxRequested_ = false;
    std::optional<Vector2> journalUpdateVfxPos_;
    std::deque<MapMarkerDef> newGoals_;
    std::vector<MapMarkerDef> storyline_;
    std::vector<MapMarkerDef> currentChapterGoals_;
    std::array<bool, JT_Last + 1> tutorialFinished_{};
    int currentMode_ = 0;
    unsigned currentGoalIndex_ = 0;
    unsigned currentStoryIndex_ = 0;
    std::vector<MapMarkerDef> unreadMarkers_;
    bool unreadMaps_ = false;
};
}
