#pragma once

#include "game/src/helpers/resource_pack.h"
#include "engine/externals/rs/group.h"
#include "engine/internals/serialize/serializable.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/noncopyable.hpp>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class MusicPlaylist;
class Scene2d;
class SceneNode;
class TiXmlElement;

namespace Gamecore
{
class LocationBase;
class SectionResource;

namespace Sections
{
class Explore;
class Minigame;
}

// One screen of a location: its main view, another explore view, a
// close-up or a mini-game. It owns the section's view, a 2D scene built from
// its scenes element; the view is built and torn down on the resource
// system's loader thread by the section's resource while the main thread
// updates the section only when the view is ready.
class Section : public Serializable, private boost::noncopyable
{
public:
    enum ContentMode
    {
        CM_Location = 0,
        CM_FullScreen = 1,
        CM_Inset = 2,
    };

    struct Rect
    {
        int left = 0;
        int top = 0;
        int right = 1024;
        int bottom = 768;
        bool operator==(const Rect&) const = default;
    };

    // Reads the common part of the element; errors are logged and the
    // section keeps what it had read.
    Section(const TiXmlElement& element, LocationBase& location, bool contentModesAllowed, std::string name,
            std::string file);
    virtual ~Section();

    // The first-entry-done flag.
    void serialize(SerializeArchive& arc) override;

    virtual Sections::Explore* getExplore() { return nullptr; }
    virtual Sections::Minigame* getMinigame() { return nullptr; }

    // Builds and tears down the view, on the thread that runs the resource's
    // loading iteration.
    void initView();
    void deinitView();
    bool isViewInited() const;
    // Counts the views built: a holder of nodes tells a rebuilt view from the
    // one its nodes were made in.
    std::uint32_t getViewGeneration() const;
    // A loader thread is building the view: its nodes are not to be touched.
    bool isViewBuilding() const;
    // The section has a group and every resource of it has loaded.
    bool isLoaded() const;
    // Once a frame: nothing until the view is ready, then the scene and the
    // kind's own update.
    void updateSection(float dt);

    // Checks "scene_".
    Scene2d* getScene() const;
    // Held by the main thread while it uses or changes the view, and by the
    // loader thread while it publishes or tears the view down. Recursive:
    // object scripts run from the section's update may change objects.
    std::recursive_mutex& getViewLock() const { return lock_; }

    LocationBase& getLocation() const { return location_; }
    const std::string& getName() const { return name_; }
    const std::string& getFile() const { return file_; }
    int getContentMode() const { return contentMode_; }
    // False for the location's main view, which has no content mode of its own.
    bool areContentModesAllowed() const { return contentModesAllowed_; }
    const Rect& getRect() const { return rect_; }
    const std::string& getInsetGuiPath() const { return insetGuiPath_; }
    const std::optional<std::string>& getInsetBackScenePath() const { return insetBackScenePath_; }
    const std::optional<std::string>& getOnFirstEnterScript() const { return onFirstEnterScript_; }
    const std::optional<std::string>& getOnEnterScript() const { return onEnterScript_; }
    const std::optional<std::string>& getOnExitScript() const { return onExitScript_; }
    const boost::intrusive_ptr<MusicPlaylist>& getMusicPlaylist() const { return musicPlaylist_; }
    const std::optional<CrcString>& getHintUnavailableMessage() const { return hintUnavailableMessage_; }
    Helpers::ResourcePack& getResourcePack() { return resourcePack_; }
    bool isFirstEntryDone() const { return firstEntryDone_; }
    void setFirstEntryDone(bool done) { firstEntryDone_ = done; }
    bool isSceneDrawnByMinigame() const { return sceneDrawnByMinigame_; }
    void setSceneDrawnByMinigame(bool drawn) { sceneDrawnByMinigame_ = drawn; }

    // The location's bookkeeping of the section's group and resource.
    const std::optional<Rs::Group>& getResourceGroup() const { return resourceGroup_; }
    void setResourceGroup(std::optional<Rs::Group> group) { resourceGroup_ = group; }
    SectionResource* getResource() const { return resource_; }
    void setResource(SectionResource* resource) { resource_ = resource; }

protected:
    // The kind builds and tears down its part of the view.
    virtual void initScene(SceneNode& /*root*/) {}
    virtual void deinitScene() {}
    // Per-frame work of the kind, once the view is ready.
    virtual void update(float /*dt*/) {}
    // Called under the view lock once the view is built: the kind shows
    // what the main thread changed while it was being built.
    virtual void onViewInited() {}

private:
    void readElement(const TiXmlElement& element);

    LocationBase& location_;
    std::string name_;
    std::string file_;
    std::optional<std::string> onFirstEnterScript_;
    std::optional<std::string> onEnterScript_;
    std::optional<std::string> onExitScript_;
    bool firstEntryDone_ = false;
    boost::intrusive_ptr<MusicPlaylist> musicPlaylist_;
    bool contentModesAllowed_;
    int contentMode_;
    Rect rect_;
    std::string insetGuiPath_;
    std::optional<std::string> insetBackScenePath_;
    std::unique_ptr<TiXmlElement> scenesElement_;
    std::unique_ptr<Scene2d> scene_;
    std::optional<Rs::Group> resourceGroup_;
    SectionResource* resource_ = nullptr;
    bool viewInited_ = false;
    std::uint32_t viewGeneration_ = 0;
    bool viewBuilding_ = false;
    bool ready_ = false;
    mutable std::recursive_mutex lock_;
    Helpers::ResourcePack resourcePack_;
    std::optional<CrcString> hintUnavailableMessage_;
    bool sceneDrawnByMinigame_ = false;
};
}
