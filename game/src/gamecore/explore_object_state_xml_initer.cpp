/*
 * Builds a node tree from a copied XML element, for the view and, when there is a mask child, for
 * the mask through the same buildView. Scenes are attached first, then the object the element
 * itself describes, then the object2d children and last the lightning ones. A reader exception
 * ends the building early but the root is still returned.
 */
#include "game/src/gamecore/explore_object_state_xml_initer.h"

#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/scene_object2d.h"
#include "game/src/helpers/lightning_noise_defaults.h"
#include "game/src/helpers/scene_helpers.h"
#include "game/src/helpers/scene_loader.h"
#include "engine/internals/particle/lightning.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext_exceptions.h"

#include <tinyxml.h>

namespace Gamecore::Sections
{
namespace
{
SceneObject2d& addObject2d(SceneNode& root, const TiXmlElement& element, const char* name, const std::string& path)
{
    SceneObject2d* object = root.getScene().createObject2d(CrcString(name));
    // Attached before it is filled, so an object whose reading throws is already part of the tree.
    root.attachChild(*object);
    Helpers::fillPropertiesFromXml(element, *object, path);
    return *object;
}

void addLightning(SceneNode& root, const TiXmlElement& element)
{
    // The required attributes are all read before the node is created, so a missing one throws
    // without leaving a lightning behind.
    const float sourceX = TiXmlExt::readAttrChecked<float>(&element, "sourcex");
    const float sourceY = TiXmlExt::readAttrChecked<float>(&element, "sourcey");
    const float targetX = TiXmlExt::readAttrChecked<float>(&element, "targetx");
    const float targetY = TiXmlExt::readAttrChecked<float>(&element, "targety");
    const float width = TiXmlExt::readAttrChecked<float>(&element, "width");
    const float sectionLength = TiXmlExt::readAttrChecked<float>(&element, "sec_length");
    const float z = TiXmlExt::readAttr<float>(&element, "z", 0.0f);
    Lightning* lightning =
        Lightning::create(root.getScene(), Helpers::DefaultLightningNoise, CrcString("<loaded_lightning>"));
    lightning->setSource(Vector2(sourceX, sourceY));
    lightning->setTarget(Vector2(targetX, targetY));
    lightning->setWidth(width);
    lightning->setSectionLength(sectionLength);
    lightning->setPosition(Vector3(0.0f, 0.0f, z));
    lightning->setDirty();
    root.attachChild(*lightning);
}

SceneNode* buildView(Scene& scene, const TiXmlElement& element, const std::string& path)
{
    SceneNode* root = scene.createNode(CrcString("_state_root"));
    try
    {
        Helpers::attachScenesFromXml(nullptr, element, *root, path);

        SceneObject2d& implicit = addObject2d(*root, element, "<implicit_obj2d>", path);
        // An element that only groups children gives its own object neither texture nor animation
        // slots, and that object is dropped again.
        if (!implicit.hasTexture() && implicit.getAnimationController().getSlots().empty())
            implicit.markForDestruction();

        // One try block covers all children: if the second of three object2d elements throws, the
        // third and every lightning are skipped.
        for (const TiXmlElement* child = element.FirstChildElement("object2d"); child;
             child = child->NextSiblingElement("object2d"))
        {
            const std::string name = TiXmlExt::readAttr<std::string>(child, "name", "<loaded_object2d>");
            addObject2d(*root, *child, name.c_str(), path);
        }
        for (const TiXmlElement* child = element.FirstChildElement("lightning"); child;
             child = child->NextSiblingElement("lightning"))
            addLightning(*root, *child);
    }
    catch (const TiXmlExt::Exception&)
    {
        // The reader has logged what was missing; the view keeps what was built.
    }
    return root;
}
}

// The element is copied, so the views can be built after the section's document is gone.
ExploreObjectStateXmlIniter::ExploreObjectStateXmlIniter(const TiXmlElement& element, std::string sectionFile)
    : element_(std::make_unique<TiXmlElement>(element)), sectionFile_(std::move(sectionFile))
{
}

// Defined here because the header only declares TiXmlElement, and unique_ptr needs the full type
// to delete it.
ExploreObjectStateXmlIniter::~ExploreObjectStateXmlIniter() = default;

SceneNode* ExploreObjectStateXmlIniter::initState(Scene& scene)
{
    return buildView(scene, *element_, sectionFile_);
}

SceneNode* ExploreObjectStateXmlIniter::initMask(Scene& scene)
{
    const TiXmlElement* mask = element_->FirstChildElement("mask");
    return mask ? buildView(scene, *mask, sectionFile_) : nullptr;
}
}
