/*
 * Shows whole 3D scenes, with particle effects hung on their nodes, as a widget of the 2D GUI.
 * Loading turns each scene element into a path, an animation name and a list of particle entries,
 * and attach3dScene copies the scene's nodes under the widget's own node. Only then can
 * attachParticles run, because it looks for its targets among the copied nodes. Hit tests cast a
 * ray through the GUI scene's camera against the same subtree, and a refresh spreads the widget's
 * alpha over it.
 */
#include "engine/internals/engine/gui/object3d.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/src/layout_attributes.h"
#include "engine/internals/engine/gui/widget_factory.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera_ortho.h"
#include "engine/internals/engine/scene_man.h"
#include "engine/internals/engine/scene_picking.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"
#include "engine/internals/particle/scene_utils.h"
#include "engine/internals/physfs_ext/resource_path.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <tinyxml.h>

namespace Gui
{
namespace
{
const WidgetFactory::Registration object3dRegistration("object3d", &WidgetFactory::create<Object3d>);

constexpr const char* kObject3dClassName = "Gui::Object3d";

// "particles" children of an element, resolved against the layout path.
void readParticles(const TiXmlElement& element, const std::optional<CrcString>& nodeName, const std::string& layoutPath,
                   std::vector<Object3d::ParticlesEntry>& out)
{
    using LayoutAttributes::readOptional;
    using LayoutAttributes::readRequired;
    // Entries are appended, so one list can gather the effects of several elements, each keeping
    // the node name it was read with.
    for (const TiXmlElement* particles = element.FirstChildElement("particles"); particles;
         particles = particles->NextSiblingElement("particles"))
    {
        const std::string source = readRequired<std::string>(*particles, "src");
        out.push_back({nodeName, makeAbsoluteResourcePath(source.c_str(), layoutPath),
                       readOptional<float>(*particles, "presim").value_or(0.0f)});
    }
}
} // namespace

Object3d::Object3d(GuiManager& manager, const std::optional<CrcString>& id) : Widget(manager, id) {}

Object3d::~Object3d() = default;

void Object3d::load(const TiXmlElement& element, const std::string& layoutPath)
{
    // The template goes first, so that values given by the element itself are written last.
    loadTemplate(*this, element, layoutPath);
    loadCommonXml(element, layoutPath);
    if (const TiXmlElement* scenes = element.FirstChildElement("scenes"))
        for (const TiXmlElement* scene = scenes->FirstChildElement("scene"); scene;
             scene = scene->NextSiblingElement("scene"))
            loadScene(*scene, layoutPath);
    // Without a ray_cast element the flag keeps the value it had; with one, the attribute is
    // required.
    if (const TiXmlElement* rayCast = element.FirstChildElement("ray_cast"))
        ignoreTextures_ = LayoutAttributes::readRequired<bool>(*rayCast, "ignore_textures");
}

void Object3d::loadScene(const TiXmlElement& scene, const std::string& layoutPath)
{
    using LayoutAttributes::readOptional;
    using LayoutAttributes::readRequired;
    const std::string source = readRequired<std::string>(scene, "src");
    const std::string animName = readOptional<std::string>(scene, "anim_name").value_or("anim");
    const bool playLooped = readOptional<bool>(scene, "play_looped").value_or(false);
    const bool noHideMasks = readOptional<bool>(scene, "no_hide_masks").value_or(false);

    std::vector<ParticlesEntry> particles;
    if (const TiXmlElement* connected = scene.FirstChildElement("connected_particles"))
    {
        // Entries read here carry no node name, which attachParticles takes as "every node
        // matching the pattern" and not as an error.
        if (const TiXmlElement* automatic = connected->FirstChildElement("nodes_auto"))
            readParticles(*automatic, std::nullopt, layoutPath, particles);
        for (const TiXmlElement* node = connected->FirstChildElement("node"); node;
             node = node->NextSiblingElement("node"))
            readParticles(*node, CrcString(readRequired<std::string>(*node, "name").c_str()), layoutPath, particles);
    }
    attach3dScene(makeAbsoluteResourcePath(source.c_str(), layoutPath), CrcString(animName.c_str()), playLooped,
                  noHideMasks, particles);
}

void Object3d::attach3dScene(const std::string& scenePath, const CrcString& animName, bool playLooped, bool noHideMasks,
                             const std::vector<ParticlesEntry>& particles)
{
    // A missing scene manager, like a scene that does not load, leaves the widget empty without
    // failing the layout.
    SceneMan* scenes = SceneMan::instance();
    if (!scenes)
        return;
    boost::intrusive_ptr<ResourceScene> resource = scenes->loadResource(scenePath);
    if (!resource || !resource->scene)
        return;
    // The animation sets are linked on a temporary clone, so the loaded resource's scene stays as
    // it was. The clone is destroyed on return; what remains is the second copy, made below from
    // its world node into the GUI scene.
    const std::unique_ptr<Scene> copy(Scene::clone(*resource->scene));
    // Links the sets under the name the layout chose, the same name that starts the looped
    // playback below.
    copy->getWorld().linkAnimationSetsRecursive(CrcString(SceneMan::ColladaAnimationName), animName);

    Scene& guiScene = getGuiManager().getScene();
    SceneNode* clone = copy->getWorld().clone(guiScene);
    SceneNode* parent = &getSceneNode();
    if (noHideMasks)
    {
        // Hiding of mask nodes passes over subtrees under a node named "!".
        SceneNode* unmasked = guiScene.createNode(CrcString("!"));
        parent->attachChild(*unmasked);
        parent = unmasked;
    }
    // From here on, parent is either the widget's node or the "!" node just put under it.
    parent->attachChild(*clone);
    if (playLooped)
        clone->playAnimationSetRecursive(animName, true);
    // The search starts at this scene's clone, so a node name is not looked up in other scenes of
    // the same widget.
    attachParticles(*clone, particles);
}

void Object3d::attachParticles(SceneNode& root, const std::vector<ParticlesEntry>& particles)
{
    std::vector<SceneNode*> targets;
    for (const ParticlesEntry& entry : particles)
    {
        // The list is reused between entries; without the clearing, an effect would also land on
        // the nodes of the entries before it.
        targets.clear();
        if (entry.nodeName)
        {
            // A name that is not found is logged and leaves the target list empty, so the entry is
            // skipped and the rest still load.
            if (SceneNode* node = root.findNode(*entry.nodeName))
                targets.push_back(node);
            else
                ORB_LOG(3, "%s: can't find node \"%s\" for particles!", kObject3dClassName,
                        entry.nodeName->text.c_str());
        }
        else
        {
            root.collectNodesMatching("_", targets);
        }
        for (SceneNode* target : targets)
        {
            // Loaded once per target and not once per entry, because each attached component is
            // released to its node and cannot be shared.
            std::unique_ptr<ParticleMesh::Component> component =
                SceneUtils::loadParticlesComponent(entry.source.c_str(), entry.presim);
            if (component)
                target->attachComponent(component.release());
            else
                ORB_LOG(3, "%s: failed to load particles from \"%s\"!", kObject3dClassName, entry.source.c_str());
        }
    }
}

bool Object3d::isPointInside(int x, int y) const
{
    const Scene2d& scene = getGuiManager().getScene();
    const int width = int(scene.getWidth());
    const int height = int(scene.getHeight());
    // Both sizes are divisors below, so an empty scene counts as no hit.
    if (width <= 0 || height <= 0)
        return false;
    // Maps pixels to the range -1 to 1 around the centre, with y turned to point up. In an 800 by
    // 600 scene, pixel (0, 0) becomes (-1, 1) and pixel (400, 300) becomes (0, 0).
    const float nx = float(x - width / 2) * 2.0f / float(width);
    const float ny = float(y - height / 2) * -2.0f / float(height);
    Vector3 origin;
    Vector3 direction;
    ScenePicking::screenToRay(nx, ny, *scene.getOrthoCamera(), origin, direction);
    // Any node hit below the widget's node counts, at whatever distance, since the limit is the
    // largest float.
    return ScenePicking::pickNearestNode(origin, direction, getSceneNode(), std::numeric_limits<float>::max(), true,
                                         ignoreTextures_) != nullptr;
}

void Object3d::updateImpl(float seconds, bool refresh)
{
    Widget::updateImpl(seconds, refresh);
    // The clamp applies to what the nodes receive; alpha_ itself is left alone. The subtree is
    // walked only on a refresh.
    if (refresh)
        getSceneNode().setRenderableOpacityRecursive(std::clamp(alpha_, 0.0f, 1.0f));
}
}
