#pragma once

#include "engine/internals/callback/callback.h"
#include "game/src/gamecore/location_reload_callback.h"
#include "engine/externals/rs/resource_update_callback.h"
#include "engine/internals/serialize/serializable.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/noncopyable.hpp>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class MusicPlaylist;
class SerializeArchive;
class Serializer;
class TiXmlDocument;
class TiXmlElement;

namespace Gamecore
{
class Model;
class Section;

// One place of the game world, read from its location file: its sections
// by name, its neighbours and music, the loading priorities of its sections'
// views relative to where the player is, and the saved state of its
// sections (restored at once, or at the end of the load when it arrives
// first).
class LocationBase : public ResourceUpdateCallback, public Serializable, private boost::noncopyable
{
public:
    // The version of the archive, named after the location, it saves into.
    static constexpr std::int32_t archiveVersion = 32;

    // Nothing is read yet.
    LocationBase(std::string path, Model& model);
    ~LocationBase() override;

    // Tells the reload listeners.
    void resourceChanged(const std::string& path) override;

    // Reads the file and cuts out the blocks of every other edition than
    // edition; none (logged) when the file is missing, a block is unclosed
    // or the rest does not parse.
    static std::unique_ptr<TiXmlDocument> loadLocationXml(const std::string& path, int edition);
    // Reads the location file and builds the sections; the caller holds the
    // load lock. A missing or broken file leaves the location not loaded; an
    // unknown section kind or mini-game throws TiXmlExt::Exception.
    void loadFromXmlFile();
    // Drops the file watches, clears, forgets the model's current section and
    // loads again, all under the load lock. Sections the file still has keep
    // their resource groups; the groups of the others are unloaded.
    void reload();

    // Saves into the archive named after the location; a location that is not
    // loaded leaves its old archive as it was.
    void save(Serializer& serializer);
    // Keeps the location's load archive; restores from it at once when the
    // location is loaded, otherwise at the end of its load: whether it waits
    // for the load. A record that does not read marks the model's saved
    // archive damaged and throws.
    bool receiveLoadArchive(Serializer& serializer);
    // The sections' records, in name order.
    void serialize(SerializeArchive& arc) override;

    const std::vector<std::string>& getNeighbours() const { return neighbours_; }
    // Whether other is a neighbour, or (with maxDistance above 1) a neighbour
    // of a neighbour this location can currently lead to, and so on. Only
    // loaded locations count. Any thread: off the main thread each location
    // is read under its load lock.
    bool hasNeighbour(const LocationBase& other, unsigned maxDistance) const;
    // Whether an explore object that is not changing state leads to the
    // location in its current state's scripts. On the main thread, or under
    // the load lock.
    bool canLeadTo(const std::string& locationPath) const;

    const boost::intrusive_ptr<MusicPlaylist>& getMusicPlaylist() const { return musicPlaylist_; }

    CallbackSystem<LocationReloadCallback>& getReloadListeners() { return reloadListeners_; }

    // The location file's absolute path.
    const std::string& getPath() const { return path_; }
    // The file name without folder and extension.
    const std::string& getName() const { return name_; }
    Model& getModel() const { return model_; }

    // Takes a section in; a second one of the same name is logged and
    // destroyed. The first "main_explore" becomes the main section.
    Section& addSection(std::unique_ptr<Section> section, bool isMain = false);
    Section* getSection(const std::string& name) const;
    // Checks "mainSection_".
    Section* getMainSection() const;
    template <class F>
    void forEachSection(F&& function) const
    {
        for (const auto& [name, section] : sections_)
            function(*section);
    }
    bool isLoaded() const { return loaded_; }
    void setLoaded(bool loaded) { loaded_ = loaded; }

    // Recomputes the loading priorities of this location's sections from
    // the player's position (lower loads first).
    void updateSectionsPriorities(const std::optional<std::string>& preferredSection = std::nullopt);
    // Gives the section a resource group of this priority and requests its
    // view in that group's scope.
    void updateSectionPriority(Section& section, std::uint32_t priority);
    // Releases the section's group, which unloads its view; with destroy the
    // section goes too (through its resource when one stands for it).
    void unloadSection(Section& section, bool destroy);
    // Unloads and destroys every section and forgets the neighbours; the
    // location counts as not loaded.
    void clear();

    void update(float dt);

    // Held while the location loads, reloads or saves, and by other threads
    // than the main one while they read it; the main thread alone clears or
    // reloads a loaded location, so it reads one without the lock. Lock
    // order: a location's load lock before its sections' view locks.
    std::mutex& getLoadLock() { return loadLock_; }

protected:
    // The product's location reads its own attributes from the root element.
    virtual void loadSpecXml(const TiXmlElement& /*root*/) {}

private:
    void loadSections(const TiXmlElement& list);
    void restoreFromPendingArchive();
    void restoreFrom(SerializeArchive& arc);
    bool mainSectionLeadsTo(const std::string& sectionName) const;
    std::unique_lock<std::mutex> lockUnlessMainThread() const;

    std::string path_;
    std::string name_;
    Model& model_;
    std::map<std::string, std::unique_ptr<Section>> sections_;
    Section* mainSection_ = nullptr;
    std::vector<std::string> neighbours_;
    boost::intrusive_ptr<MusicPlaylist> musicPlaylist_;
    CallbackSystem<LocationReloadCallback> reloadListeners_;
    std::atomic<bool> loaded_ = false;
    mutable std::mutex loadLock_;
    std::mutex archiveLock_;
    boost::intrusive_ptr<SerializeArchive> pendingArchive_;
};
}
