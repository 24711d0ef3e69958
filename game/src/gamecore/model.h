#pragma once

#include "game/src/gamecore/cutscene.h"
#include "game/src/gamecore/inventory.h"
#include "game/src/gamecore/journal_base.h"
#include "game/src/gamecore/message_box_data.h"
#include "game/src/gamecore/tutorial.h"
#include "game/src/gamecore/variable_val.h"
#include "game/src/gamecore/world_hint_target.h"
#include "engine/externals/rs/resource_man.h"
#include "engine/internals/serialize/serializable.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

class Serializer;

namespace Gamecore
{
namespace Sections
{
class ExploreObject;
}
class DriftingHintTarget;
class LocationBase;
class ScriptContext;
class SectionResource;

// The root of a game in progress: the locations of a game folder by name,
// the resource manager of their sections ("location path:section name"),
// the game's records and the switches the HUD, scripts and locations share.
// Locations load on a background thread, outward from the player's.
class Model : public Rs::ResourceMan, public Serializable
{
public:
    using WorldHintTarget = Gamecore::WorldHintTarget;

    using LocationFactory = std::function<std::unique_ptr<LocationBase>(const std::string& path, Model& model)>;
    using JournalFactory = std::function<std::unique_ptr<JournalBase>()>;

    // Reads "game_config.xml" of the folder and finds its location files.
    Model(std::string rootPath, int edition);
    ~Model() override;

    // Creates the resource of "location path:section name"; the section is
    // looked up when the resource is created.
    Rs::Resource* createResource(const CrcString& name) override;

    // Puts the current location on the loading thread (two entries at most).
    // While saved archives wait for their locations the thread goes on through
    // every location, so that damage in any of them is found before play.
    void initialize(ScriptContext& scriptContext);
    bool isInitialized() const { return initialized_; }

    // The round whose searchable objects drift, when the game has one.
    virtual DriftingHintTarget* getDriftingHintTarget() { return nullptr; }
    ScriptContext& getScriptContext() const;

    // Takes a location in; it is found by the file stem of its path.
    LocationBase& addLocation(std::unique_ptr<LocationBase> location);
    // By the file stem of name; none (without logging or loading) when there is none.
    LocationBase* findLocation(const std::string& name) const;
    // The same, logging "Location not found: %s" when there is none, and
    // loading the location at once when it is not loaded yet; none when
    // that load fails (which marks loading as failed).
    LocationBase* getLocation(const std::string& name);
    // In name order.
    void forEachLocation(const std::function<void(LocationBase&)>& visitor) const;

    const std::string& getRootPath() const { return rootPath_; }
    int getEdition() const { return edition_; }
    bool isPlayable() const { return playable_; }
    bool isPauseable() const { return pauseable_; }
    const std::string& getStartLocation() const { return startLocation_; }

    // The player's location, by file stem.
    void setCurrentLocationName(const std::string& name);
    const std::string& getCurrentLocationName() const { return currentLocationName_; }
    const std::optional<std::string>& getCurrentSectionName() const { return currentSectionName_; }
    void setCurrentSectionName(const std::string& name) { currentSectionName_ = name; }
    void resetCurrentSectionName() { currentSectionName_.reset(); }
    const std::optional<std::string>& getPreviousSectionName() const { return previousSectionName_; }
    void setPreviousSectionName(const std::string& name) { previousSectionName_ = name; }
    void resetPreviousSectionName() { previousSectionName_.reset(); }

    // "object", "section.object" or "location.section.object"; the short
    // forms are relative to the context object, else to the player.
    Sections::ExploreObject* getExploreObjectByPath(const std::string& path,
                                                    const Sections::ExploreObject* context = nullptr);

    std::optional<VariableVal> getVariable(const std::string& name) const;
    void setVariable(const std::string& name, const VariableVal& value);
    void removeVariable(const std::string& name);

    void setWorldHintTarget(const std::string& objectFullPath, const std::string& stateName);
    const std::optional<WorldHintTarget>& getWorldHintTarget() const { return worldHintTarget_; }
    void resetWorldHintTarget() { worldHintTarget_.reset(); }

    void startScriptedPuzzle(const std::string& fullPath, const std::string& progressVarName, float fillSpeed);
    void endScriptedPuzzle();
    float getScriptedPuzzleProgressFillSpeed() const;
    const std::string& getScriptedPuzzleProgressVarName() const;
    const std::optional<std::string>& getScriptedPuzzleCallbackObject() const { return scriptedPuzzleCallbackObject_; }

    void setTutorialObject(const Sections::ExploreObject* object);
    const std::optional<std::string>& getTutorialObject() const { return tutorialObject_; }

    void pushMessage(const MessageBoxData& message) { messages_.push_back(message); }
    const MessageBoxData& getFirstMessage() const;
    void popMessage();
    std::size_t getMessageCount() const { return messages_.size(); }

    void setLastDialogAnswer(std::int32_t answer) { lastDialogAnswer_ = answer; }
    const std::optional<std::int32_t>& getLastDialogAnswer() const { return lastDialogAnswer_; }

    // The loading screen of the location's resource group; none outside groups.
    std::optional<std::string> getLoadingGui(const std::string& locationName) const;

    // Starts the loading thread unless one runs, everything is loaded or
    // loading is forbidden.
    void loadLocations(std::optional<unsigned> maxCount = std::nullopt);
    // Waits for the loading thread; with forbid, no new one starts.
    void stopLoadLocations(bool forbid);
    // Waits until the loading thread has gone through its queue.
    void finishLoadLocations();
    bool isLoadingLocations() const { return loadingLocations_; }
    // While the loading thread that initialize started hands the locations
    // their saved archives.
    bool isReadingSavedArchives() const { return readingSavedArchives_; }
    bool areAllLocationsLoaded() const { return allLocationsLoaded_; }
    void markLoadingFailed() { loadingFailed_ = true; }
    bool isLoadingFailed() const { return loadingFailed_; }
    // Set, by any thread, when a location's saved archive does not read: the
    // saved game is damaged, not the game's files.
    void markSavedArchiveDamaged() { savedArchiveDamaged_ = true; }
    bool isSavedArchiveDamaged() const { return savedArchiveDamaged_; }
    // False when the folder's game_config.xml is missing or damaged: the
    // game's own files are at fault, whatever the save holds.
    bool isGameConfigRead() const { return gameConfigRead_; }

    // On the thread that made the model, the game's main thread.
    bool isMainThread() const { return std::this_thread::get_id() == mainThread_; }

    unsigned getLocationNeighboursToLoadMaxDistance() const { return neighbourDistance_; }
    void setLocationNeighboursToLoadMaxDistance(unsigned maxDistance);

    // Recomputes the section priorities of every loaded location, in name
    // order, unless loading failed.
    void updateSectionsPriorities(const std::optional<std::string>& preferredSection = std::nullopt);

    // Updates the current location's sections, then the per-frame hook.
    void update(float dt);

    // Switches.
    bool isHudEnabled() const { return hudEnabled_; }
    void setHudEnabled(bool enabled) { hudEnabled_ = enabled; }
    bool isHintBottleEnabled() const { return hintBottleEnabled_; }
    void setHintBottleEnabled(bool enabled) { hintBottleEnabled_ = enabled; }
    bool isHintAutoRefill() const { return hintAutoRefill_; }
    void setHintAutoRefill(bool enabled) { hintAutoRefill_ = enabled; }
    bool isForcedHintRefill() const { return forcedHintRefill_; }
    void setForcedHintRefill(bool enabled) { forcedHintRefill_ = enabled; }
    float getHintProgress() const { return hintProgress_; }
    void setHintProgress(float progress);
    std::int32_t getPauseCount() const { return pauseCount_; }
    void raisePauseCount() { ++pauseCount_; }
    void lowerPauseCount();
    std::uint32_t getScreenEffect() const { return screenEffect_; }
    void setScreenEffect(std::uint32_t effect) { screenEffect_ = effect; }
    bool isInputLocked() const { return inputLocked_; }
    void setInputLocked(bool locked) { inputLocked_ = locked; }

    Inventory& getInventory() const { return *inventory_; }
    JournalBase& getJournal() const { return *journal_; }
    Tutorial& getTutorial() const { return *tutorial_; }
    Cutscene& getCutscene() const { return *cutscene_; }

    // The model's record; loading throws TiXmlExt::Exception when the saved
    // game was made after loading had failed.
    void serialize(SerializeArchive& arc) override;
    // One archive per loaded location.
    void saveLocations(Serializer& serializer);
    // Hands every location its archive: applied at once or when it loads.
    // A record that does not read marks the saved archive damaged and throws.
    void loadLocationArchives(Serializer& serializer);
    // Stops loading, then deletes every location's archive of the current profile.
    void deleteLocationArchives(Serializer& serializer);

protected:
    // The same, with the locations made by createLocation and the journal by
    // createJournal (a bare JournalBase without one).
    Model(std::string rootPath, int edition, const LocationFactory& createLocation,
          const JournalFactory& createJournal = {});

    // Per frame, after the current location.
    virtual void onUpdate(float /*dt*/) {}

private:
    void readGameConfig(const LocationFactory& createLocation);
    void scanLocations(const std::string& folder, int levels, const LocationFactory& createLocation);
    void loadLocationsThread(std::optional<unsigned> maxCount);
    // Loads under the location's load lock unless loaded meanwhile; throws what the load throws.
    static void loadLocationLocked(LocationBase& location);
    // On the loading thread: loads unless an earlier attempt failed, and remembers a failure.
    void loadUnlessUnloadable(LocationBase& location);
    bool isWaitingToLoad(const LocationBase& location) const;

    const std::thread::id mainThread_ = std::this_thread::get_id();
    std::string rootPath_;
    int edition_;
    bool playable_ = true;
    bool pauseable_ = false;
    bool initialized_ = false;
    bool gameConfigRead_ = false;
    std::string startLocation_;
    std::atomic<bool> loadingFailed_ = false;
    std::atomic<bool> savedArchiveDamaged_ = false;
    // Some location holds a saved archive it takes when it loads.
    bool savedArchivesPending_ = false;
    std::atomic<bool> readingSavedArchives_ = false;
    std::atomic<bool> allLocationsLoaded_ = false;
    std::atomic<bool> loadingLocations_ = false;
    std::atomic<bool> stopRequested_ = false;
    bool loadingForbidden_ = false;
    std::deque<LocationBase*> loadQueue_;
    // Locations the loading thread failed to load; it does not take them again.
    std::set<const LocationBase*> unloadable_;
    std::thread loadingThread_;
    unsigned neighbourDistance_ = 1;

    std::int32_t pauseCount_ = 0;
    bool hudEnabled_ = true;
    bool hintBottleEnabled_ = false;
    bool hintAutoRefill_ = false;
    bool forcedHintRefill_ = false;
    float hintProgress_ = 0.0f;
    std::optional<WorldHintTarget> worldHintTarget_;
    std::unique_ptr<Inventory> inventory_;
    std::uint32_t screenEffect_ = 0;
    std::string currentLocationName_;
    std::optional<std::string> currentSectionName_;
    std::optional<std::string> previousSectionName_;
    std::map<std::string, VariableVal> variables_;
    std::vector<MessageBoxData> messages_;
    std::optional<std::int32_t> lastDialogAnswer_;
    std::unique_ptr<JournalBase> journal_;
    std::unique_ptr<Tutorial> tutorial_;
    std::unique_ptr<Cutscene> cutscene_;
    std::optional<std::string> tutorialObject_;
    bool inputLocked_ = false;
    std::optional<std::string> scriptedPuzzleCallbackObject_;
    std::string scriptedPuzzleVarName_;
    float scriptedPuzzleFillSpeed_ = 0.0f;

    ScriptContext* scriptContext_ = nullptr;
    std::vector<std::string> loadingGuis_;
    std::map<std::string, std::size_t> locationGroups_;
    std::map<std::string, std::unique_ptr<LocationBase>> locations_;
};
}
