/*
 * Builds one section of a location from its XML element and runs its view. The constructor reads
 * the settings and gathers the resources of the section's scripts into resourcePack_. Later
 * initView creates the scene and loads that pack, updateSection drives the scene once the resource
 * group is loaded, and deinitView takes it down. A loader thread may tear the view down while the
 * main thread uses it, so the view's flags are kept under lock_. initView and deinitView must
 * alternate, beginning with initView.
 */
#include "game/src/gamecore/section.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_node.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/script_context.h"
#include "game/src/gamecore/script_reference.h"
#include "game/src/helpers/scene_helpers.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/externals/rs/resource_system.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "game/src/snd/music_playlist.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <algorithm>

namespace Gamecore
{
namespace
{
constexpr int screenWidth = 1024;
constexpr int screenHeight = 768;
// Each dependency bit except these two, so a script that names another section or location does
// not add it to this section's pack.
constexpr unsigned sectionScriptDependencies = ~unsigned(ScriptContext::DT_Section | ScriptContext::DT_Location);

// The match is exact and case-sensitive. An empty result lets the caller log the text and keep the
// mode it already has.
std::optional<int> parseContentMode(const std::string& text)
{
    if (text == "location")
        return Section::CM_Location;
    if (text == "fullscreen")
        return Section::CM_FullScreen;
    if (text == "inset")
        return Section::CM_Inset;
    return std::nullopt;
}
}

// A section that may not choose its mode stays at CM_Location; otherwise it starts as
// CM_FullScreen and the element may change that.
Section::Section(const TiXmlElement& element, LocationBase& location, bool contentModesAllowed, std::string name,
                 std::string file)
    : location_(location), name_(std::move(name)), file_(std::move(file)), contentModesAllowed_(contentModesAllowed),
      contentMode_(contentModesAllowed ? CM_FullScreen : CM_Location)
{
    if (const TiXmlElement* hint = element.FirstChildElement("hint_unavailable_message"))
        if (const char* id = TiXmlExt::attributeText(hint, "id"))
            hintUnavailableMessage_ = CrcString(id);
    // Cloned because initView needs it long after this call, when the caller's element may be
    // gone.
    if (const TiXmlElement* scenes = element.FirstChildElement("scenes"))
        scenesElement_.reset(static_cast<TiXmlElement*>(scenes->Clone()));

    // The loader's name, in case the element's own cannot be read.
    const std::string loaderName = name_;
    // A failed read does not stop construction: the section keeps what was read up to that point
    // and the defaults for the rest, so the order inside readElement decides what survives.
    try
    {
        readElement(element);
    }
    catch (const TiXmlExt::Exception&)
    {
        ORB_LOG_ERROR("Error while parsing base section '%s' in file '%s'", loaderName.c_str(), file_.c_str());
    }
}

Section::~Section() = default;

void Section::readElement(const TiXmlElement& element)
{
    // Read first, so that messages logged further down carry the element's own name.
    name_ = TiXmlExt::readAttrChecked<std::string>(&element, "name");

    if (contentModesAllowed_)
        if (const char* mode = TiXmlExt::attributeText(&element, "content_mode"))
        {
            if (const std::optional<int> parsed = parseContentMode(mode))
                contentMode_ = *parsed;
            else
                ORB_LOG_ERROR("Can't recognize section content mode '%s' while loading section '%s'", mode,
                              name_.c_str());
        }

    // Reached only when content modes are allowed, since the mode cannot become CM_Inset
    // otherwise. The rectangle's four attributes are then required, while both paths are optional.
    if (contentMode_ == CM_Inset)
    {
        const TiXmlElement* inset = TiXmlExt::getFirstChildChecked(&element, "inset_rect");
        const int x = TiXmlExt::readAttrChecked<int>(inset, "x");
        const int y = TiXmlExt::readAttrChecked<int>(inset, "y");
        const int width = TiXmlExt::readAttrChecked<int>(inset, "width");
        const int height = TiXmlExt::readAttrChecked<int>(inset, "height");
        // Clamps the corner first and measures the size from it, so the edges stay on the screen:
        // x 900 with width 200 gives left 900 and right 1024, a scene 124 wide.
        rect_.left = std::clamp(x, 0, screenWidth);
        rect_.top = std::clamp(y, 0, screenHeight);
        rect_.right = std::clamp(rect_.left + width, 0, screenWidth);
        rect_.bottom = std::clamp(rect_.top + height, 0, screenHeight);
        if (const TiXmlElement* gui = element.FirstChildElement("inset_gui_path"))
            insetGuiPath_ = TiXmlExt::readAttrChecked<std::string>(gui, "src");
        if (const TiXmlElement* backScene = element.FirstChildElement("inset_back_scene_path"))
            insetBackScenePath_ = TiXmlExt::readAttrChecked<std::string>(backScene, "src");
    }

    if (const TiXmlElement* extra = element.FirstChildElement("extra_resource_dependencies"))
        for (const TiXmlElement* child = extra->FirstChildElement(); child; child = child->NextSiblingElement())
        {
            // Other tags are passed over without a message.
            const std::string tag = child->ValueStr();
            if (tag == "dir")
                resourcePack_.addDirectory(TiXmlExt::readAttrChecked<std::string>(child, "src"),
                                           TiXmlExt::readAttrChecked<bool>(child, "recursive"));
            else if (tag == "file")
                resourcePack_.addFile(TiXmlExt::readAttrChecked<std::string>(child, "src"));
        }

    if (const TiXmlElement* scripts = element.FirstChildElement("scripts"))
    {
        // Pairs each tag with the member it fills, so one loop serves the three scripts. A missing
        // tag leaves its member unset.
        const std::pair<const char*, std::optional<std::string>*> slots[] = {
            {"on_first_enter", &onFirstEnterScript_},
            {"on_enter", &onEnterScript_},
            {"on_exit", &onExitScript_},
        };
        ScriptContext& context = location_.getModel().getScriptContext();
        for (const auto& [tag, script] : slots)
        {
            const TiXmlElement* child = scripts->FirstChildElement(tag);
            if (!child)
                continue;
            *script = makeAbsoluteResourcePath(TiXmlExt::attributeTextChecked(child, "src"), file_);
            std::string source;
            // The member keeps the whole reference for running, while the scan gets just the file:
            // /scripts/door.lua#onOpen is scanned as /scripts/door.lua. Without an object and
            // without locations, the scan's result is one the context may keep and reuse. An
            // unreadable script adds nothing to the pack, but its reference stays set.
            if (context.prepareFullScriptSource(**script, source))
                context.parseScriptForDependencies(source, ScriptReference::split(**script).file, nullptr,
                                                   resourcePack_, sectionScriptDependencies);
        }
    }

    if (const TiXmlElement* music = element.FirstChildElement("music_playlist"))
        musicPlaylist_ =
            MusicPlaylist::create(makeAbsoluteResourcePath(TiXmlExt::attributeTextChecked(music, "src"), file_));
}

void Section::serialize(SerializeArchive& arc)
{
    // The one value archived here; the settings come from the XML at construction.
    arc % firstEntryDone_;
}

void Section::initView()
{
    ORB_LOG_DEBUG("Section::initView() (location '%s', section '%s')", location_.getPath().c_str(), name_.c_str());
    ORB_CHECK(!this->isViewInited());
    {
        // The lock is held just for the flag, not for the long build that follows, so
        // updateSection can take it meanwhile and return early on viewInited_.
        std::lock_guard lock(lock_);
        viewBuilding_ = true;
    }

    scene_ = std::make_unique<Scene2d>(name_, static_cast<std::uint32_t>(rect_.right - rect_.left),
                                       static_cast<std::uint32_t>(rect_.bottom - rect_.top));
    SceneNode* environment = scene_->createNode(CrcString(name_ + "_environment"));
    scene_->getWorld().attachChild(*environment);
    // The XML scenes hang below the environment node and the pack's load is called before
    // initScene, so the derived section can build on both.
    if (scenesElement_)
        Helpers::attachScenesFromXml(nullptr, *scenesElement_, *environment, file_);
    resourcePack_.load();
    initScene(scene_->getWorld());

    // The flags change together under one lock, and onViewInited runs before it is released, so no
    // update can come in between.
    std::lock_guard lock(lock_);
    viewInited_ = true;
    ++viewGeneration_;
    viewBuilding_ = false;
    onViewInited();
}

void Section::deinitView()
{
    ORB_CHECK(this->isViewInited());
    // The whole teardown under the lock: the main thread may be changing
    // objects of this view.
    std::lock_guard lock(lock_);
    viewInited_ = false;
    // Makes the next view wait for its resources again instead of inheriting this one's state.
    ready_ = false;
    // Runs while scene_ still exists, so the derived section can let go of its nodes before they
    // are destroyed.
    deinitScene();
    scene_.reset();
}

bool Section::isViewInited() const
{
    std::lock_guard lock(lock_);
    return viewInited_;
}

// Goes up by one with each finished build, so a caller that kept the number can tell a rebuilt
// view from the one it knew, which isViewInited alone cannot show.
std::uint32_t Section::getViewGeneration() const
{
    std::lock_guard lock(lock_);
    return viewGeneration_;
}

bool Section::isViewBuilding() const
{
    std::lock_guard lock(lock_);
    return viewBuilding_;
}

// False without a resource group, which also keeps updateSection from updating the scene.
bool Section::isLoaded() const
{
    return resourceGroup_ && Rs::ResourceSystem::instance().areGroupsLoaded(resourceGroup_->mask_);
}

void Section::updateSection(float dt)
{
    // Held through the update: a loader thread tearing the view down waits.
    std::lock_guard lock(lock_);
    if (!viewInited_)
        return;
    // Once true it stays so until deinitView, which saves asking the resource system each frame.
    if (!ready_)
        ready_ = isLoaded();
    if (!ready_)
        return;
    // The scene moves first, so the section's own update sees its state for this frame.
    scene_->update(dt);
    update(dt);
}

// The section keeps ownership; the pointer is good until deinitView resets the scene.
Scene2d* Section::getScene() const
{
    ORB_CHECK(scene_);
    return scene_.get();
}
}
