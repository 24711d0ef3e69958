/*
 * Loads a location's XML into named sections, keeps their saved state, and steers which section
 * views are loaded as the player moves. A load cuts foreign edition blocks from the text, parses
 * the rest, builds the sections and then applies a waiting archive, since records are matched to
 * sections by name. Loading, reloading and saving run under the load lock, while archiveLock_
 * guards the waiting archive. Priorities work through resource groups: each section with a group
 * has its view loaded or unloaded through it. Destroying a section goes through its resource, if
 * it has one, because a loader thread may still be using it.
 */
#include "game/src/gamecore/location_base.h"

#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/minigame.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/puzzle_desc_base.h"
#include "game/src/gamecore/section.h"
#include "game/src/gamecore/section_resource.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/externals/rs/resource_system.h"
#include "engine/externals/rs/thread_groups_scope.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serializer.h"
#include "game/src/snd/music_playlist.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext_exceptions.h"

#include <boost/core/demangle.hpp>
#include <physfs.h>
#include <tinyxml.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <typeinfo>
#include <utility>

namespace Gamecore
{
namespace
{
// Priorities of the player's location (lower loads first).
constexpr std::uint32_t playerSectionPriority = 0;
// Across both sets the order is 0, 4, 6, 7, 8: what a neighbour's main section leads to (6) loads
// before sections of the player's own location that its main section does not lead to (7).
constexpr std::uint32_t reachableSectionPriority = 4;
constexpr std::uint32_t otherSectionPriority = 7;
// Priorities of a neighbour the player's location leads to.
constexpr std::uint32_t neighbourReachableSectionPriority = 6;
constexpr std::uint32_t neighbourSectionPriority = 8;

struct EditionBlock
{
    int edition;
    const char* begin;
    const char* end;
};

// Maps an edition number to its markers. The markers are XML comments, so those of the kept
// edition can stay in the text without disturbing the parser. An edition number not listed here,
// such as 3, gets all four kinds of block cut.
constexpr std::array<EditionBlock, 4> editionBlocks{{
    {0, "<!--orig-begin-->", "<!--orig-end-->"},
    {1, "<!--ce-begin-->", "<!--ce-end-->"},
    {2, "<!--free-begin-->", "<!--free-end-->"},
    {4, "<!--scr-begin-->", "<!--scr-end-->"},
}};

std::optional<std::string> readWholeFile(const std::string& path)
{
    PHYSFS_File* file = PHYSFS_openRead(path.c_str());
    if (!file)
        return std::nullopt;
    std::string text;
    char buffer[4096];
    PHYSFS_sint64 count = 0;
    // PHYSFS_readBytes gives 0 at the end of the file and a negative count on an error, so the
    // sign after the loop tells the two apart. A file that fails halfway yields nothing rather
    // than a truncated text.
    while ((count = PHYSFS_readBytes(file, buffer, sizeof(buffer))) > 0)
        text.append(buffer, static_cast<std::size_t>(count));
    const bool failed = count < 0;
    PHYSFS_close(file);
    if (failed)
        return std::nullopt;
    return text;
}

// Unloads what only the group holds and gives the group back.
void unloadGroup(const Rs::Group& group)
{
    Rs::ResourceSystem& system = Rs::ResourceSystem::instance();
    // Unload first, while the mask still belongs to this group; after the release it is no longer
    // ours to use.
    system.unloadGroups(group.mask_);
    system.releaseGroup(group);
}

// Removes every block of the edition; false (logged) when one is unclosed.
bool cutEditionBlocks(std::string& text, const EditionBlock& block)
{
    const std::string_view begin = block.begin;
    const std::string_view end = block.end;
    std::size_t position = 0;
    while ((position = text.find(begin, position)) != std::string::npos)
    {
        // The first end marker closes the block, so blocks of one edition cannot nest. In
        // "a<!--ce-begin-->b<!--ce-end-->c", position is 1 and closing 17; the erase takes 17 + 13
        // - 1 = 29 characters and leaves "ac". The next search resumes at the cut.
        const std::size_t closing = text.find(end, position + begin.size());
        if (closing == std::string::npos)
        {
            ORB_LOG_ERROR("Can't find ending define '%s'", block.end);
            return false;
        }
        text.erase(position, closing + end.size() - position);
    }
    return true;
}
}

// name_ is derived from path_, not from the moved-from argument, which relies on path_ being
// declared first. A path "locations/hall.xml" gives the name "hall", which also names the saved
// archive.
LocationBase::LocationBase(std::string path, Model& model)
    : path_(std::move(path)), name_(std::filesystem::path(path_).stem().string()), model_(model)
{
}

LocationBase::~LocationBase()
{
    // Letting the map destroy the sections would bypass their resources; clear() hands them over
    // properly. It calls into the model, which therefore has to outlive the location.
    clear();
}

void LocationBase::resourceChanged(const std::string& /*path*/)
{
    // Only announces the change; reloading is left to the listeners.
    reloadListeners_.processCallbacks(&LocationReloadCallback::onLocationReload);
}

std::unique_ptr<TiXmlDocument> LocationBase::loadLocationXml(const std::string& path, int edition)
{
    std::optional<std::string> text = readWholeFile(path);
    if (!text)
    {
        ORB_LOG_ERROR("Can't find location xml file '%s'", path.c_str());
        return nullptr;
    }
    // Cutting happens on the raw text before parsing, so a block may hold any fragment as long as
    // the remainder is well-formed. The kept edition's blocks are not checked for a missing end
    // marker.
    for (const EditionBlock& block : editionBlocks)
        if (block.edition != edition && !cutEditionBlocks(*text, block))
            return nullptr;

    auto document = std::make_unique<TiXmlDocument>(path.c_str());
    if (!TiXmlExt::parseDocument(*document, *text))
    {
        ORB_LOG_ERROR("Error while parsing xml file '%s': '%s'", path.c_str(), document->ErrorDesc());
        return nullptr;
    }
    return document;
}

void LocationBase::loadFromXmlFile()
{
    LoggerPrefix prefix("%s", path_.c_str());
    // Dropped before the file is read, so a missing or broken file does not leave the previous
    // neighbours and music behind.
    neighbours_.clear();
    musicPlaylist_.reset();
    const std::unique_ptr<TiXmlDocument> document = loadLocationXml(path_, model_.getEdition());
    if (!document)
        return;

    const TiXmlElement* root = document->FirstChildElement("location");
    if (!root)
    {
        ORB_LOG_ERROR("Can't find root tag '%s'", "location");
        return;
    }
    if (const TiXmlElement* music = root->FirstChildElement("music_playlist"))
        musicPlaylist_ =
            MusicPlaylist::create(makeAbsoluteResourcePath(TiXmlExt::attributeTextChecked(music, "src"), path_));
    if (const TiXmlElement* list = root->FirstChildElement("neighbours"))
        for (const TiXmlElement* location = list->FirstChildElement("location"); location;
             location = location->NextSiblingElement("location"))
            neighbours_.emplace_back(TiXmlExt::attributeTextChecked(location, "name"));

    try
    {
        // The order matters: restoring looks sections up by name, so they must exist by then. A
        // damaged archive fails the whole load, but it has already been taken out of
        // pendingArchive_, so the next attempt goes ahead without it.
        loadSections(*TiXmlExt::getFirstChildChecked(root, "sections"));
        loadSpecXml(*root);
        restoreFromPendingArchive();
    }
    catch (...)
    {
        // A later attempt starts from nothing rather than meeting these as duplicates.
        clear();
        throw;
    }
    // Set last, so that a load that returned early or threw does not count as loaded.
    loaded_ = true;
}

void LocationBase::loadSections(const TiXmlElement& list)
{
    for (const TiXmlElement* referring = list.FirstChildElement(); referring;
         referring = referring->NextSiblingElement())
    {
        const std::string tag = referring->Value();
        const TiXmlElement* element = referring;
        std::string file = path_;
        // Owns the tree that element may point into, so it has to live until the section has been
        // built from it.
        std::unique_ptr<TiXmlDocument> sectionDocument;
        if (const char* src = TiXmlExt::attributeText(referring, "src"))
        {
            file = makeAbsoluteResourcePath(src, path_);
            LoggerPrefix srcPrefix("%s", src);
            // With a src, the root element of that file, bearing the same tag, replaces the
            // referring one, and the section's name and type are then read from there. If it
            // cannot be found, the error is logged and the referring element is used instead.
            sectionDocument = TiXmlExt::loadDocumentFromFile(file.c_str());
            if (const TiXmlElement* own = sectionDocument ? sectionDocument->FirstChildElement(tag.c_str()) : nullptr)
                element = own;
            else
                ORB_LOG_ERROR("Can't find root tag '%s'", tag.c_str());
        }
        std::string name = TiXmlExt::attributeTextChecked(element, "name");

        if (tag == "main_explore")
        {
            // A second main section is skipped and loading goes on, whereas an unknown tag or
            // mini-game type aborts the load.
            if (mainSection_)
            {
                ORB_LOG_ERROR("%s::loadConfig: main explore section is already set",
                              boost::core::demangle(typeid(*this).name()).c_str());
                continue;
            }
            addSection(std::make_unique<Sections::Explore>(*element, *this, false, std::move(name), file), true);
        }
        else if (tag == "explore")
        {
            addSection(std::make_unique<Sections::Explore>(*element, *this, true, std::move(name), path_));
        }
        else if (tag == "minigame")
        {
            const std::string type = TiXmlExt::attributeTextChecked(element, "type");
            const PuzzleDescBase* desc = PuzzleDescBase::find(type);
            if (!desc)
            {
                ORB_LOG_ERROR("Unknown minigame type '%s'", type.c_str());
                throw TiXmlExt::Exception();
            }
            addSection(std::make_unique<Sections::Minigame>(*element, *this, std::move(name), path_, *desc, model_));
        }
        else
        {
            ORB_LOG_ERROR("Unknown section type '%s'", tag.c_str());
            throw TiXmlExt::Exception();
        }
    }
}

void LocationBase::reload()
{
    // loadFromXmlFile() expects this lock to be held and does not take it; std::mutex is not
    // recursive, so locking again further down would deadlock.
    const std::lock_guard lock(loadLock_);
    ResourceUpdateCallback::disconnectAll();
    // A section the file still has keeps its resource group: unloading the
    // group would free pictures that its new view, built on a loader thread
    // meanwhile, is already bound to.
    std::map<std::string, Rs::Group> keptGroups;
    for (const auto& [name, section] : sections_)
    {
        if (const std::optional<Rs::Group>& group = section->getResourceGroup())
            keptGroups.emplace(name, *group);
        // Detached from its group, the section can go through clear() without the group being
        // unloaded.
        section->setResourceGroup(std::nullopt);
    }
    clear();
    model_.resetCurrentSectionName();
    try
    {
        loadFromXmlFile();
    }
    catch (...)
    {
        // The failed load left no section to give the groups to, so they are released here rather
        // than leaked.
        for (const auto& [name, group] : keptGroups)
            unloadGroup(group);
        throw;
    }
    for (const auto& [name, group] : keptGroups)
    {
        // Sections are matched by name. If the file could not be read, none is found and each kept
        // group is unloaded.
        if (Section* section = getSection(name))
            section->setResourceGroup(group);
        else
            unloadGroup(group);
    }
}

void LocationBase::save(Serializer& serializer)
{
    const std::lock_guard lock(loadLock_);
    // Writing now would replace good saved state with an empty section list.
    if (!loaded_)
        return;
    const SerializeArchivePtr arc = serializer.getSaveArchive(name_, archiveVersion);
    ORB_CHECK(arc);
    if (arc)
        serialize(*arc);
}

bool LocationBase::receiveLoadArchive(Serializer& serializer)
{
    const std::lock_guard lock(archiveLock_);
    // Replaces an archive still waiting from before, even when the new one is null. The result is
    // true only when an archive stays behind for the load; it is false when there is none or it
    // was applied at once.
    pendingArchive_ = serializer.getLoadArchive(name_, archiveVersion);
    if (!loaded_ || !pendingArchive_)
        return pendingArchive_ != nullptr;
    const SerializeArchivePtr arc = std::move(pendingArchive_);
    restoreFrom(*arc);
    return false;
}

void LocationBase::restoreFromPendingArchive()
{
    const std::lock_guard lock(archiveLock_);
    // Read once: an archive that does not read is not tried again.
    if (const SerializeArchivePtr arc = std::move(pendingArchive_))
        restoreFrom(*arc);
}

void LocationBase::restoreFrom(SerializeArchive& arc)
{
    try
    {
        serialize(arc);
    }
    catch (...)
    {
        ORB_LOG_ERROR("the saved state of location '%s' does not read", path_.c_str());
        // The model is told before the exception goes on, so the damage is recorded whatever the
        // caller does with it.
        model_.markSavedArchiveDamaged();
        throw;
    }
}

void LocationBase::serialize(SerializeArchive& arc)
{
    LoggerPrefix prefix("%s::serialize() (location '%s')", boost::core::demangle(typeid(*this).name()).c_str(),
                        path_.c_str());
    // The record is a section count followed by name and section pairs. Loading goes by the stored
    // names, not by position, so sections may have been added or removed since the save: one
    // without a record keeps its fresh state.
    std::uint32_t count = static_cast<std::uint32_t>(sections_.size());
    arc % count;
    if (arc.isSaving())
    {
        for (const auto& [name, section] : sections_)
        {
            // The archive reads and writes through the same operator, which needs a modifiable
            // string; the map's key is const.
            std::string savedName = name;
            arc % savedName % *section;
        }
        return;
    }
    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::string name;
        arc % name;
        if (Section* section = getSection(name))
        {
            arc % *section;
            continue;
        }
        ORB_LOG_WARNING("could not load section '%s' - no such section found", name.c_str());
        // The unknown section's data must still be passed over, or the next name would be read
        // from the middle of it.
        arc.skip();
    }
}

bool LocationBase::hasNeighbour(const LocationBase& other, unsigned maxDistance) const
{
    ORB_CHECK(maxDistance > 0);
    // The neighbours to follow are gathered under this location's lock and
    // followed after it is let go, so that no thread holds two load locks.
    std::vector<const LocationBase*> reachable;
    {
        const std::unique_lock lock = lockUnlessMainThread();
        if (!loaded_)
            return false;
        for (const std::string& name : neighbours_)
        {
            // A neighbour matches when its name occurs anywhere in the other location's path.
            if (other.getPath().find(name) != std::string::npos)
                return true;
            if (maxDistance <= 1)
                continue;
            // Deeper search follows only neighbours that can be entered from here now. With
            // maxDistance 2, the direct neighbours are compared first, then the neighbours of each
            // reachable one are compared with distance 1, where the recursion stops. The falling
            // distance also ends the search when locations neighbour each other in a circle.
            const LocationBase* neighbour = model_.findLocation(name);
            if (neighbour && canLeadTo(neighbour->getPath()))
                reachable.push_back(neighbour);
        }
    }
    return std::any_of(reachable.begin(), reachable.end(),
                       [&](const LocationBase* neighbour) { return neighbour->hasNeighbour(other, maxDistance - 1); });
}

std::unique_lock<std::mutex> LocationBase::lockUnlessMainThread() const
{
    // On the main thread the returned lock is not held, so callers must not take owning it for
    // granted.
    std::unique_lock lock(loadLock_, std::defer_lock);
    if (!model_.isMainThread())
        lock.lock();
    return lock;
}

bool LocationBase::canLeadTo(const std::string& locationPath) const
{
    for (const auto& [name, section] : sections_)
        if (const Sections::Explore* explore = section->getExplore();
            explore && explore->hasObjectLeadingToLocation(locationPath))
            return true;
    return false;
}

bool LocationBase::mainSectionLeadsTo(const std::string& sectionName) const
{
    // Without a main section, or when it is not an explore, nothing counts as reachable.
    const Sections::Explore* mainExplore = mainSection_ ? mainSection_->getExplore() : nullptr;
    return mainExplore && mainExplore->hasObjectLeadingToSection(sectionName);
}

Section& LocationBase::addSection(std::unique_ptr<Section> section, bool isMain)
{
    if (isMain && mainSection_)
    {
        ORB_LOG_ERROR("%s::loadConfig: main explore section is already set",
                      boost::core::demangle(typeid(*this).name()).c_str());
        return *mainSection_;
    }
    // The name is claimed with an empty pointer first, so section is still usable for the message
    // if the name is taken. In that case the existing section is returned, the new one dies with
    // the parameter, and the main section stays unchanged.
    const auto [it, inserted] = sections_.try_emplace(section->getName(), nullptr);
    if (!inserted)
    {
        ORB_LOG_ERROR("Gamecore::Explore: trying to add a section with the same name '%s'", section->getName().c_str());
        return *it->second;
    }
    it->second = std::move(section);
    if (isMain)
        mainSection_ = it->second.get();
    return *it->second;
}

Section* LocationBase::getSection(const std::string& name) const
{
    const auto found = sections_.find(name);
    return found != sections_.end() ? found->second.get() : nullptr;
}

Section* LocationBase::getMainSection() const
{
    ORB_CHECK(mainSection_);
    return mainSection_;
}

void LocationBase::updateSectionsPriorities(const std::optional<std::string>& preferredSection)
{
    const LocationBase* current = model_.findLocation(model_.getCurrentLocationName());
    if (!current)
    {
        ORB_LOG_ERROR("Can't update sections' priorities, because current location is not set");
        return;
    }
    // Where the player can go is unknown until that location has loaded, so the present priorities
    // are left alone.
    if (!current->isLoaded())
        return;

    // Three cases follow: the player is here, the player is in a location near this one, or the
    // player is too far away for any view to be kept.
    if (current == this)
    {
        const std::optional<std::string>& playerSectionName =
            preferredSection ? preferredSection : model_.getCurrentSectionName();
        // The caller's preferred section wins over the model's current one; a missing or unknown
        // name falls back to the main section.
        const Section* playerSection = playerSectionName ? getSection(*playerSectionName) : nullptr;
        if (!playerSection)
            playerSection = mainSection_;
        for (const auto& [name, section] : sections_)
        {
            std::uint32_t priority = otherSectionPriority;
            if (section.get() == playerSection)
                priority = playerSectionPriority;
            else if (mainSectionLeadsTo(name))
                priority = reachableSectionPriority;
            updateSectionPriority(*section, priority);
        }
        return;
    }

    if (current->hasNeighbour(*this, model_.getLocationNeighboursToLoadMaxDistance()))
    {
        // canLeadTo() takes no lock itself, so this relies on the main thread or on current's load
        // lock being held. A neighbour that cannot be entered yet keeps only its main section's
        // view, at priority 8.
        const bool reachable = current->canLeadTo(path_);
        for (const auto& [name, section] : sections_)
        {
            if (reachable)
                updateSectionPriority(*section, mainSectionLeadsTo(name) ? neighbourReachableSectionPriority
                                                                         : neighbourSectionPriority);
            else if (section.get() == mainSection_)
                updateSectionPriority(*section, neighbourSectionPriority);
            else
                unloadSection(*section, false);
        }
        return;
    }

    // Only groups and views go; the sections stay in the map with their state, which also keeps
    // this loop's iterators valid.
    for (const auto& [name, section] : sections_)
        unloadSection(*section, false);
}

void LocationBase::updateSectionPriority(Section& section, std::uint32_t priority)
{
    Rs::ResourceSystem& system = Rs::ResourceSystem::instance();
    // A copy, so the new priority has to be stored back into the section below. An existing group
    // is reused and merely gets another priority.
    std::optional<Rs::Group> group = section.getResourceGroup();
    if (!group)
    {
        group = system.createGroup();
        if (!group)
            ORB_LOG_ERROR("Can't aquire resource group. Not enough resource groups!!!");
    }
    if (group)
    {
        system.setGroupPriority(*group, priority);
        group->priority_ = priority;
        section.setResourceGroup(group);
    }

    // The scope must still be open when the load is requested. Without a group the mask is 0 and
    // the view is requested all the same. The location's path is part of the resource name, as in
    // "hall.xml:desk", so equally named sections of two locations stay apart.
    Rs::ThreadGroupsScope scope(group ? group->mask_ : 0);
    const boost::intrusive_ptr<Rs::Resource> resource =
        model_.findOrCreateResource(CrcString(path_ + ":" + section.getName()));
    model_.loadResourceAsync(*resource);
}

void LocationBase::unloadSection(Section& section, bool destroy)
{
    if (const std::optional<Rs::Group>& group = section.getResourceGroup())
    {
        unloadGroup(*group);
        section.setResourceGroup(std::nullopt);
    }
    if (!destroy)
        return;

    // The map is keyed by the name the section had in addSection(), so that name must not change
    // while it is held here.
    const auto found = sections_.find(section.getName());
    ORB_CHECK(found != sections_.end() && found->second.get() == &section);
    if (found == sections_.end() || found->second.get() != &section)
        return;
    // Taken out of the map before the erase, which would otherwise destroy the section that the
    // rest of this method still uses.
    std::unique_ptr<Section> owned = std::move(found->second);
    sections_.erase(found);
    if (mainSection_ == &section)
        mainSection_ = nullptr;

    SectionResource* resource = section.getResource();
    if (!resource)
        return; // owned destroys it here
    // The resource destroys the section once the resource system lets it go,
    // after any view work on a loader thread has ended.
    const boost::intrusive_ptr<Rs::Resource> keep(resource);
    // Ownership moves to the resource before its removal is requested; keep holds the resource
    // alive across both calls.
    resource->dropSection(std::move(owned));
    model_.removeResourceAsync(*resource);
}

void LocationBase::clear()
{
    ORB_LOG_DEBUG("unloading all sections of location '%s'", path_.c_str());
    // Each pass erases the first entry, so the loop starts from begin() again instead of advancing
    // an iterator that has become invalid.
    while (!sections_.empty())
        unloadSection(*sections_.begin()->second, true);
    neighbours_.clear();
    mainSection_ = nullptr;
    loaded_ = false;
}

void LocationBase::update(float dt)
{
    // Sections are updated in name order, the order of the map.
    for (const auto& [name, section] : sections_)
        section->updateSection(dt);
}
}
