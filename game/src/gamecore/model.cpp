/*
 * Reads a game folder's configuration, registers its location files by file stem and loads them on
 * one background thread, while it also keeps the player's position, variables, messages and
 * switches. The constructor fills the location map; initialize then queues the current location
 * and starts the thread, which works outward through neighbours. getLocation can load a location
 * at once on its caller's thread, under the same per-location lock the loading thread takes. The
 * queue and the set of failed locations belong to the loading thread while it runs, and atomic
 * flags report its progress.
 */
#include "game/src/gamecore/model.h"

#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/section.h"
#include "game/src/gamecore/section_resource.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_containers.h"
#include "engine/internals/serialize/serializer.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext_exceptions.h"

#include <boost/core/demangle.hpp>
#include <physfs.h>

#include <filesystem>
#include <string_view>
#include <typeinfo>

namespace Gamecore
{
namespace
{
// As std::filesystem::path's stem, without building a path: the hint search
// looks locations up by name many times a request.
std::string fileStem(std::string_view name)
{
    // Only the last path component counts, and only its last dot cuts: "maps/cellar.loc" gives
    // "cellar" and "a.b.loc" gives "a.b". A leading dot is no extension, so ".loc" stays whole. A
    // name that is already a plain stem comes back unchanged.
    const std::size_t slash = name.rfind('/');
    const std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
    if (file == "." || file == "..")
        return std::string(file);
    const std::size_t dot = file.rfind('.');
    return std::string(dot == std::string_view::npos || dot == 0 ? file : file.substr(0, dot));
}

std::string className(const Model& model)
{
    return boost::core::demangle(typeid(model).name());
}

bool isFile(const std::string& path)
{
    // A path that cannot be looked up counts as no file, so scanLocations then tries it as a
    // folder, gets nothing from it and goes on.
    PHYSFS_Stat stat;
    return PHYSFS_stat(path.c_str(), &stat) != 0 && stat.filetype != PHYSFS_FILETYPE_DIRECTORY;
}
}

Model::Model(std::string rootPath, int edition)
    : Model(std::move(rootPath), edition,
            [](const std::string& path, Model& model) { return std::make_unique<LocationBase>(path, model); })
{
}

Model::Model(std::string rootPath, int edition, const LocationFactory& createLocation,
             const JournalFactory& createJournal)
    : rootPath_(std::move(rootPath)), edition_(edition), inventory_(std::make_unique<Inventory>()),
      journal_(createJournal ? createJournal() : std::make_unique<JournalBase>()),
      tutorial_(std::make_unique<Tutorial>()), cutscene_(std::make_unique<Cutscene>())
{
    // Runs in the body, when the members are set, because the location factory is handed *this.
    // The part of a derived class does not exist yet at this point, so a factory must not rely on
    // it.
    readGameConfig(createLocation);
}

Model::~Model()
{
    // Comes first because the thread walks locations_ and the queue, and destroying a std::thread
    // that is still joinable ends the program.
    stopLoadLocations(true);
    // Section resources go first, here and at once: their views are torn
    // down while the locations and sections they refer to still exist, and
    // the sections are then destroyed directly with their locations. They
    // are unlinked beforehand, since a loader thread may hold the last
    // reference to a resource for a moment after it was removed.
    // Resources of dropped sections have left the map already.
    forEachResource([](Rs::Resource& resource) {
        if (Section* section = static_cast<SectionResource&>(resource).getSection())
            section->setResource(nullptr);
    });
    removeAllResourcesNow();
    locations_.clear();
}

void Model::readGameConfig(const LocationFactory& createLocation)
{
    // A missing or damaged file is logged and leaves gameConfigRead_ false. Values read before the
    // failure stay set, and the location scan is reached only when the whole configuration was
    // read.
    const std::string configPath = rootPath_ + "/game_config.xml";
    LoggerPrefix prefix("Game init from '%s'", configPath.c_str());
    const std::unique_ptr<TiXmlDocument> document = TiXmlExt::loadDocumentFromFile(configPath.c_str());
    if (!document)
    {
        ORB_LOG_ERROR("Can't parse xml");
        return;
    }
    try
    {
        const TiXmlElement* config = document->FirstChildElement("game_config");
        if (!config)
            throw TiXmlExt::ElementException(configPath, "game_config");
        playable_ = TiXmlExt::readAttr<int>(config, "playable", 1) != 0;
        startLocation_ =
            TiXmlExt::attributeTextChecked(TiXmlExt::getFirstChildChecked(config, "start_location"), "src");
        // The player begins in the start location; loading a saved game later overwrites this name
        // in serialize.
        currentLocationName_ = fileStem(startLocation_);
        pauseable_ = config->FirstChildElement("pauseable") != nullptr;
        if (const TiXmlElement* groups = config->FirstChildElement("resources_groups"))
        {
            for (const TiXmlElement* group = groups->FirstChildElement("group"); group;
                 group = group->NextSiblingElement("group"))
            {
                loadingGuis_.push_back(
                    makeAbsoluteResourcePath(TiXmlExt::attributeTextChecked(group, "loading_gui"), configPath));
                // Taken after the push, so it is the position of the screen just added: the third
                // group gets index 2. Each location of the group maps to that index.
                const std::size_t groupIndex = loadingGuis_.size() - 1;
                const TiXmlElement* locations = TiXmlExt::getFirstChildChecked(group, "locations");
                for (const TiXmlElement* location = locations->FirstChildElement("location"); location;
                     location = location->NextSiblingElement("location"))
                {
                    const std::string path =
                        makeAbsoluteResourcePath(TiXmlExt::attributeTextChecked(location, "src"), configPath);
                    // The first group to name a location keeps it; a later mention is only logged.
                    // Locations are compared by stem, so two files with the same stem in different
                    // folders count as one.
                    if (!locationGroups_.try_emplace(fileStem(path), groupIndex).second)
                        ORB_LOG_ERROR("Location '%s' already present in resource groups", path.c_str());
                }
            }
        }
        // Two levels cover the root folder and its direct subfolders: "root/a.loc" and
        // "root/x/a.loc" are found, "root/x/y/a.loc" is not.
        scanLocations(rootPath_, 2, createLocation);
        gameConfigRead_ = true;
    }
    catch (const TiXmlExt::Exception&)
    {
        ORB_LOG_ERROR("Error while reading xml");
    }
}

void Model::scanLocations(const std::string& folder, int levels, const LocationFactory& createLocation)
{
    if (levels <= 0)
        return;
    char** entries = PHYSFS_enumerateFiles(folder.c_str());
    if (!entries)
        return;
    for (char** entry = entries; *entry; ++entry)
    {
        const std::string path = folder + "/" + *entry;
        if (!isFile(path))
            scanLocations(path, levels - 1, createLocation);
        else if (std::filesystem::path(path).extension() == ".loc")
            locations_[fileStem(path)] = createLocation(path, *this);
    }
    PHYSFS_freeList(entries);
}

Rs::Resource* Model::createResource(const CrcString& name)
{
    return new SectionResource(*this, name);
}

void Model::initialize(ScriptContext& scriptContext)
{
    ORB_CHECK(!initialized_);
    ORB_CHECK(!scriptContext_);
    scriptContext_ = &scriptContext;
    LocationBase* lastEnteredLocation = findLocation(currentLocationName_);
    ORB_CHECK(lastEnteredLocation);
    if (lastEnteredLocation)
        loadQueue_.push_back(lastEnteredLocation);
    if (savedArchivesPending_)
    {
        // Set before the thread starts, because the thread clears it when it ends; set afterwards,
        // it could overwrite that and stay true for good.
        readingSavedArchives_ = true;
        loadLocations();
        // No thread started: nothing reads them.
        if (!loadingLocations_)
            readingSavedArchives_ = false;
    }
    else
    {
        // Two entries are the current location and the next one in the queue, normally a
        // neighbour; the rest waits for a later loadLocations call.
        loadLocations(2);
    }
    initialized_ = true;
}

ScriptContext& Model::getScriptContext() const
{
    ORB_CHECK(scriptContext_);
    return *scriptContext_;
}

LocationBase& Model::addLocation(std::unique_ptr<LocationBase> location)
{
    // Read before the pointer moves into the map. findLocation searches by stem, so a name with a
    // folder or an extension would not be found again. try_emplace leaves an existing entry alone,
    // so for a duplicate name the lookup yields the earlier location.
    const std::string name = location->getName();
    const auto [it, inserted] = locations_.try_emplace(name, std::move(location));
    ORB_CHECK(inserted);
    return *it->second;
}

LocationBase* Model::findLocation(const std::string& name) const
{
    const auto found = locations_.find(fileStem(name));
    return found != locations_.end() ? found->second.get() : nullptr;
}

LocationBase* Model::getLocation(const std::string& name)
{
    LocationBase* location = findLocation(name);
    if (!location)
    {
        ORB_LOG_ERROR("Location not found: %s", name.c_str());
        return nullptr;
    }
    try
    {
        // May wait while the loading thread holds this location's lock.
        loadLocationLocked(*location);
    }
    catch (...)
    {
        // As on the loading thread: the game cannot go on reliably.
        ORB_LOG_ERROR("Location '%s' failed to load", location->getPath().c_str());
        markLoadingFailed();
        return nullptr;
    }
    return location;
}

void Model::loadLocationLocked(LocationBase& location)
{
    // The first check spares loaded locations the lock. The second, under the lock, is needed
    // because another thread may have finished the load while this one waited; without it the file
    // would be read twice.
    if (location.isLoaded())
        return;
    const std::lock_guard lock(location.getLoadLock());
    if (!location.isLoaded())
        location.loadFromXmlFile();
}

void Model::forEachLocation(const std::function<void(LocationBase&)>& visitor) const
{
    for (const auto& [name, location] : locations_)
        visitor(*location);
}

void Model::setCurrentLocationName(const std::string& name)
{
    currentLocationName_ = fileStem(name);
}

Sections::ExploreObject* Model::getExploreObjectByPath(const std::string& path, const Sections::ExploreObject* context)
{
    std::vector<std::string> components;
    std::size_t start = 0;
    // Splits at the first two dots at most, so "a.b.c.d" becomes "a", "b" and "c.d": further dots
    // belong to the object name.
    while (components.size() < 2)
    {
        const std::size_t dot = path.find('.', start);
        if (dot == std::string::npos)
            break;
        components.push_back(path.substr(start, dot - start));
        start = dot + 1;
    }
    components.push_back(path.substr(start));

    // The context wins over the player's position. Without a context the current location is
    // loaded here if needed. Its absence matters only to the short forms, since a three-part path
    // names its own location.
    LocationBase* location = context ? &context->getSection().getLocation() : getLocation(currentLocationName_);
    if (!location && components.size() < 3)
    {
        ORB_LOG_ERROR("Current location '%s' is invalid", currentLocationName_.c_str());
        return nullptr;
    }
    Section* section = nullptr;
    if (context)
        section = &context->getSection();
    else if (location && currentSectionName_)
        section = location->getSection(*currentSectionName_);
    // A single component has nothing but this default section to be looked up in; the longer forms
    // replace the default below.
    if (!section && components.size() == 1)
    {
        ORB_LOG_ERROR("We don't have current section, so short path '%s' is not valid", path.c_str());
        return nullptr;
    }
    if (components.size() == 2)
        section = location->getSection(components[0]);
    else if (components.size() == 3)
    {
        LocationBase* named = getLocation(components[0]);
        if (!named)
            return nullptr;
        section = named->getSection(components[1]);
    }
    // An unknown section, or one without an explore part, gives null without a log entry here, so
    // callers must check the result.
    Sections::Explore* explore = section ? section->getExplore() : nullptr;
    return explore ? explore->getObject(components.back()) : nullptr;
}

std::optional<VariableVal> Model::getVariable(const std::string& name) const
{
    const auto found = variables_.find(name);
    if (found == variables_.end())
        return std::nullopt;
    return found->second;
}

void Model::setVariable(const std::string& name, const VariableVal& value)
{
    variables_.insert_or_assign(name, value);
}

void Model::removeVariable(const std::string& name)
{
    variables_.erase(name);
}

void Model::setWorldHintTarget(const std::string& objectFullPath, const std::string& stateName)
{
    const Sections::ExploreObject* object = getExploreObjectByPath(objectFullPath, nullptr);
    ORB_CHECK_AS(object, "getExploreObjectByPath(objectFullPath, NULL)");
    const Sections::ExploreObjectState* state = object ? object->getCurrentState() : nullptr;
    ORB_CHECK_AS(state, "getExploreObjectByPath(objectFullPath, NULL)->getCurrentState()");
    // Without an object in a current state the earlier hint target is left as it was.
    if (!state)
        return;
    ORB_CHECK_AS(state->getName() == stateName,
                 "getExploreObjectByPath(objectFullPath, NULL)->getCurrentState()->getName() == stateName");
    worldHintTarget_.emplace(objectFullPath, stateName);
}

void Model::startScriptedPuzzle(const std::string& fullPath, const std::string& progressVarName, float fillSpeed)
{
    // Either no scripted puzzle is running or the same object starts again, which just replaces
    // the variable name and the speed. A different object needs endScriptedPuzzle first.
    ORB_CHECK(!scriptedPuzzleCallbackObject_ || (*scriptedPuzzleCallbackObject_ == fullPath));
    scriptedPuzzleCallbackObject_ = fullPath;
    scriptedPuzzleVarName_ = progressVarName;
    scriptedPuzzleFillSpeed_ = fillSpeed;
}

void Model::endScriptedPuzzle()
{
    scriptedPuzzleCallbackObject_.reset();
    scriptedPuzzleVarName_.clear();
    scriptedPuzzleFillSpeed_ = 0.0f;
}

float Model::getScriptedPuzzleProgressFillSpeed() const
{
    ORB_CHECK(scriptedPuzzleCallbackObject_);
    return scriptedPuzzleFillSpeed_;
}

const std::string& Model::getScriptedPuzzleProgressVarName() const
{
    ORB_CHECK(scriptedPuzzleCallbackObject_);
    return scriptedPuzzleVarName_;
}

void Model::setTutorialObject(const Sections::ExploreObject* object)
{
    // Keeps the full path, not the pointer, so the record does not depend on the object's lifetime
    // and can be saved as text.
    if (object)
        tutorialObject_ = object->getFullPath();
    else
        tutorialObject_.reset();
}

const MessageBoxData& Model::getFirstMessage() const
{
    ORB_CHECK(!messages_.empty());
    return messages_.front();
}

void Model::popMessage()
{
    ORB_CHECK(!messages_.empty());
    // Messages leave from the front, in the order they were pushed. A reference obtained from
    // getFirstMessage is invalid after this.
    if (!messages_.empty())
        messages_.erase(messages_.begin());
}

std::optional<std::string> Model::getLoadingGui(const std::string& locationName) const
{
    const auto found = locationGroups_.find(fileStem(locationName));
    if (found == locationGroups_.end())
        return std::nullopt;
    // The index is in range because readGameConfig adds a group's screen before it maps locations
    // to it, and nothing here removes screens.
    return loadingGuis_[found->second];
}

void Model::loadLocations(std::optional<unsigned> maxCount)
{
    if (loadingLocations_)
        return;
    if (allLocationsLoaded_)
    {
        if (loadingThread_.joinable())
            loadingThread_.join();
        return;
    }
    // A thread that has finished its work is still joinable, and assigning a new std::thread over
    // a joinable one ends the program. The join returns quickly, since loadingLocations_ is
    // already false.
    if (loadingThread_.joinable())
        loadingThread_.join();
    if (loadingForbidden_)
    {
        ORB_LOG_WARNING(
            "%s::loadLocations() - can't start loading locations because it is forbidden now (exiting game?",
            className(*this).c_str());
        return;
    }
    // Raised before the thread exists, so that callers see loading at once and the thread's own
    // clearing of the flag cannot be overwritten.
    loadingLocations_ = true;
    loadingThread_ = std::thread(&Model::loadLocationsThread, this, maxCount);
}

void Model::stopLoadLocations(bool forbid)
{
    if (forbid)
        loadingForbidden_ = true;
    // The thread looks at the request only after it has finished a location, so this can wait for
    // a whole load. The request is taken back after the join, or the next thread would stop after
    // its first entry; loadingForbidden_, once set, stays set.
    if (loadingThread_.joinable())
    {
        stopRequested_ = true;
        loadingThread_.join();
        stopRequested_ = false;
    }
    ORB_CHECK(!loadingLocations_);
}

void Model::finishLoadLocations()
{
    if (loadingThread_.joinable())
        loadingThread_.join();
}

void Model::loadLocationsThread(std::optional<unsigned> maxCount)
{
    try
    {
        while (!loadQueue_.empty())
        {
            // Counts the entries taken, not the loads: an entry that is loaded already uses up one
            // too. Entries left when the count runs out stay queued for the next run.
            if (maxCount)
            {
                if (*maxCount == 0)
                    break;
                --*maxCount;
            }
            // Entries leave at the back and neighbours join at the front, so nearer locations load
            // first. From A with neighbours B and C the queue becomes C, B; B is taken next, and
            // its neighbour D lines up behind C. A location can be queued twice by two neighbours,
            // and the second turn finds it loaded.
            LocationBase& taken = *loadQueue_.back();
            loadQueue_.pop_back();
            loadUnlessUnloadable(taken);
            for (const auto& [name, location] : locations_)
                if (isWaitingToLoad(*location) && taken.hasNeighbour(*location, neighbourDistance_))
                    loadQueue_.push_front(location.get());
            if (stopRequested_)
            {
                ORB_LOG_WARNING("*** STOPPED GAME LOADING ***");
                readingSavedArchives_ = false;
                loadingLocations_ = false;
                return;
            }
            // Once the neighbours run out, locations that no chain of neighbours reached are
            // added. They are pushed in name order but taken from the back, so the last name loads
            // first. The loop ends when this finds nothing waiting.
            if (loadQueue_.empty())
                for (const auto& [name, location] : locations_)
                    if (isWaitingToLoad(*location))
                        loadQueue_.push_back(location.get());
        }
    }
    catch (...)
    {
        // The exception must not leave the thread function, which would end the program, so the
        // failure is passed on as a flag.
        markLoadingFailed();
    }
    allLocationsLoaded_ = loadQueue_.empty();
    if (allLocationsLoaded_)
        ORB_LOG_WARNING("*** GAME MODEL COMPLETELY LOADED ***");
    readingSavedArchives_ = false;
    // Cleared last: whoever sees it false can rely on the other flags being final, as initialize
    // and loadLocations do.
    loadingLocations_ = false;
}

// A location whose file is missing or damaged would otherwise come back to
// the queue for as long as the thread runs.
void Model::loadUnlessUnloadable(LocationBase& location)
{
    if (unloadable_.contains(&location))
        return;
    try
    {
        loadLocationLocked(location);
    }
    catch (...)
    {
        // Recorded before the exception goes on to end this run, so that a later run does not try
        // the same location again.
        unloadable_.insert(&location);
        throw;
    }
    // A load can also return without an exception and still leave the location unloaded;
    // unrecorded, it would count as waiting and be queued again and again.
    if (!location.isLoaded())
        unloadable_.insert(&location);
}

bool Model::isWaitingToLoad(const LocationBase& location) const
{
    return !location.isLoaded() && !unloadable_.contains(&location);
}

void Model::setLocationNeighboursToLoadMaxDistance(unsigned maxDistance)
{
    ORB_CHECK(maxDistance >= 1);
    neighbourDistance_ = maxDistance;
}

void Model::updateSectionsPriorities(const std::optional<std::string>& preferredSection)
{
    // After a failure locations may be incomplete, so priorities keep their last values.
    if (loadingFailed_)
        return;
    for (const auto& [name, location] : locations_)
        if (location->isLoaded())
            location->updateSectionsPriorities(preferredSection);
}

void Model::update(float dt)
{
    // Until initialize has run, neither the location nor the onUpdate hook is called. Afterwards
    // the hook runs even when the current name matches no location.
    if (!isInitialized())
        return;
    // The current name is a file stem already.
    if (const auto found = locations_.find(currentLocationName_); found != locations_.end())
        found->second->update(dt);
    onUpdate(dt);
}

void Model::setHintProgress(float progress)
{
    ORB_CHECK(progress >= 0.0f);
    ORB_CHECK(progress <= 1.0f);
    hintProgress_ = progress;
}

void Model::lowerPauseCount()
{
    // Lowering at zero does nothing, so an unmatched call cannot cancel a later raise: lower, then
    // raise, gives 1, not 0.
    if (pauseCount_ > 0)
        --pauseCount_;
}

void Model::serialize(SerializeArchive& arc)
{
    // The flag goes through a plain local because the member is atomic, and a loaded value only
    // decides whether to throw. It stands first so that such a record is refused before other
    // state of the model changes.
    bool loadingFailed = loadingFailed_;
    arc % loadingFailed;
    if (arc.isLoading() && loadingFailed)
        throw TiXmlExt::Exception();
    // From here on the order is the record's layout for saving and loading alike; both directions
    // run the same statements, so a change affects existing saves.
    arc % pauseCount_ % hudEnabled_ % hintBottleEnabled_ % hintAutoRefill_ % forcedHintRefill_ % hintProgress_;
    serializeOptional(arc, worldHintTarget_);
    arc % *inventory_ % screenEffect_ % currentLocationName_;
    serializeOptional(arc, currentSectionName_);
    serializeOptional(arc, previousSectionName_);
    serializeMapContainer(arc, variables_);
    serializePlainContainer(arc, messages_);
    serializeOptional(arc, lastDialogAnswer_);
    arc % *journal_ % *tutorial_ % *cutscene_;
    serializeOptional(arc, tutorialObject_);
    arc % inputLocked_;
    serializeOptional(arc, scriptedPuzzleCallbackObject_);
    arc % scriptedPuzzleVarName_ % scriptedPuzzleFillSpeed_;
}

void Model::saveLocations(Serializer& serializer)
{
    for (const auto& [name, location] : locations_)
        location->save(serializer);
}

void Model::loadLocationArchives(Serializer& serializer)
{
    // Has to come before initialize, which reads savedArchivesPending_ to choose between loading
    // every location and just two entries. One location that keeps its archive for later is enough
    // to set it.
    for (const auto& [name, location] : locations_)
        if (location->receiveLoadArchive(serializer))
            savedArchivesPending_ = true;
}

void Model::deleteLocationArchives(Serializer& serializer)
{
    // Loading stops even when there is no current profile and nothing gets deleted. Passing false
    // lets loadLocations start it again afterwards.
    stopLoadLocations(false);
    if (!serializer.getCurrentProfileIndex())
        return;
    for (const auto& [name, location] : locations_)
        serializer.deleteArchive(name);
}
}
