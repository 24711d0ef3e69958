/*
 * Lets a layout place a lightning bolt as a widget. The widget's constructor makes a core, which
 * creates the bolt node in the manager's scene and forwards texture, material and alpha to it.
 * Loading then passes each child element it finds on to that bolt, and leaves the bolt's value
 * alone where the element is absent.
 */
#include "game/src/engine_ext/lightning_widget.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/widget_factory.h"
#include "engine/internals/engine/material_inst.h"
#include "engine/internals/engine/mesh_component.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/particle/lightning.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <tinyxml.h>

namespace
{
constexpr const char* kCoreName = "Gui::RenderableWidgetCoreSpecial<Lightning>";

// The curve a bolt of a layout starts with, and the defaults of "curve".
constexpr NoiseFunction::Settings kWidgetNoise{0.0f, 0.1f, 0.9f, -0.1f, 0.1f};

Vector2 readPoint(const TiXmlElement& element)
{
    return {TiXmlExt::readAttr<float>(&element, "x", 0.0f), TiXmlExt::readAttr<float>(&element, "y", 0.0f)};
}

// Each missing attribute falls back by itself: a curve with just amp="0.2" keeps the damping of
// 0.9 and the limits of -0.1 and 0.1. Without a curve the result is kWidgetNoise unchanged.
NoiseFunction::Settings readNoise(const TiXmlElement& settings)
{
    NoiseFunction::Settings noise = kWidgetNoise;
    if (const TiXmlElement* curve = settings.FirstChildElement("curve"))
    {
        noise.start = TiXmlExt::readAttr<float>(curve, "start", kWidgetNoise.start);
        noise.amplitude = TiXmlExt::readAttr<float>(curve, "amp", kWidgetNoise.amplitude);
        noise.damping = TiXmlExt::readAttr<float>(curve, "dump", kWidgetNoise.damping);
        noise.min = TiXmlExt::readAttr<float>(curve, "min", kWidgetNoise.min);
        noise.max = TiXmlExt::readAttr<float>(curve, "max", kWidgetNoise.max);
    }
    return noise;
}
} // namespace

namespace Gui
{
// node_ is a plain reference, so the core does not delete the bolt, and the bolt must outlive the
// core.
RenderableWidgetCoreSpecial<Lightning>::RenderableWidgetCoreSpecial(Scene& scene, const std::string& name)
    : node_(*Lightning::create(scene, kWidgetNoise, CrcString(name)))
{
}

SceneNode& RenderableWidgetCoreSpecial<Lightning>::getSceneNode() const
{
    return node_;
}

void RenderableWidgetCoreSpecial<Lightning>::setPivot(int x, int y)
{
    // A zero pivot passes silently, because the pivot is applied again on every frame and would
    // otherwise fill the log.
    if (x != 0 || y != 0)
        ORB_LOG_ERROR("%s: non-zero pivot is not supported for this node type!", kCoreName);
}

void RenderableWidgetCoreSpecial<Lightning>::logTexCoordsUnsupported() const
{
    ORB_LOG_ERROR("%s: setting texture coords is not supported!", kCoreName);
}

void RenderableWidgetCoreSpecial<Lightning>::setTexCoordsLeft(float)
{
    logTexCoordsUnsupported();
}

void RenderableWidgetCoreSpecial<Lightning>::setTexCoordsTop(float)
{
    logTexCoordsUnsupported();
}

void RenderableWidgetCoreSpecial<Lightning>::setTexCoordsRight(float)
{
    logTexCoordsUnsupported();
}

void RenderableWidgetCoreSpecial<Lightning>::setTexCoordsBottom(float)
{
    logTexCoordsUnsupported();
}

void RenderableWidgetCoreSpecial<Lightning>::getContentOffset(int& x, int& y) const
{
    x = 0;
    y = 0;
}

void RenderableWidgetCoreSpecial<Lightning>::setTexture(TextureInst* texture)
{
    node_.setTexture(texture);
}

TextureInst* RenderableWidgetCoreSpecial<Lightning>::getTexture() const
{
    return node_.getTexture();
}

void RenderableWidgetCoreSpecial<Lightning>::setMaterial(Material& material)
{
    node_.setMaterial(material);
}

// Gives null when the bolt has no mesh component or its first subset has no material.
Material* RenderableWidgetCoreSpecial<Lightning>::getMaterial() const
{
    const MeshComponent* component = node_.getMeshComponent();
    const MaterialInst* inst = component ? component->getSubsetMaterial(0) : nullptr;
    return inst ? inst->getMaterial() : nullptr;
}

void RenderableWidgetCoreSpecial<Lightning>::setAlpha(float alpha)
{
    node_.setRenderableOpacityRecursive(alpha);
}
}

namespace GuiExt
{
// A widget without an id gives its bolt an empty name.
Lightning::Lightning(Gui::GuiManager& manager, const std::optional<CrcString>& id)
    : Gui::RenderableWidget(
          manager, id,
          new Gui::RenderableWidgetCoreSpecial<::Lightning>(manager.getScene(), id ? id->text : std::string()))
{
}

Lightning::~Lightning() = default;

::Lightning& Lightning::getBolt() const
{
    // The cast holds because the constructor hands the base class a core of exactly this type.
    return static_cast<Gui::RenderableWidgetCoreSpecial<::Lightning>&>(getCore()).getNode();
}

void Lightning::load(const TiXmlElement& element, const std::string& layoutPath)
{
    // The template must come first: the element's own values are written after it and so replace
    // the template's.
    Gui::loadTemplate(*this, element, layoutPath);
    loadCommonXml(element, layoutPath);
    ::Lightning& bolt = getBolt();
    if (const TiXmlElement* target = element.FirstChildElement("target"))
        bolt.setTarget(readPoint(*target));
    if (const TiXmlElement* source = element.FirstChildElement("source"))
        bolt.setSource(readPoint(*source));
    // An attribute left out of a present size element is set to 10, not kept. If a template set a
    // section length of 25, a size with just width="30" puts it back to 10.
    if (const TiXmlElement* size = element.FirstChildElement("size"))
    {
        bolt.setWidth(TiXmlExt::readAttr<float>(size, "width", 10.0f));
        bolt.setSectionLength(TiXmlExt::readAttr<float>(size, "section_length", 10.0f));
    }
    if (const TiXmlElement* time = element.FirstChildElement("time"))
        bolt.setFlickerSpeed(TiXmlExt::readAttr<float>(time, "mul", 1.0f));
    if (const TiXmlElement* settings = element.FirstChildElement("init_settings"))
        bolt.setNoiseSettings(readNoise(*settings));
    // Unlike the attributes above, value has no default: its absence makes the whole layout fail
    // to load. The same goes for src below.
    if (const TiXmlElement* alpha = element.FirstChildElement("alpha"))
        setAlpha(TiXmlExt::readAttrChecked<float>(alpha, "value"));
    if (const TiXmlElement* texture = element.FirstChildElement("texture"))
    {
        const std::string source = TiXmlExt::readAttrChecked<std::string>(texture, "src");
        const std::string path = makeAbsoluteResourcePath(source.c_str(), layoutPath);
        // The new instance is held by a temporary that ends with this statement, so the bolt has
        // to take its own reference in setTexture().
        bolt.setTexture(TextureMan::instance()->loadResource(path)->createInst().get());
    }
}
}

void registerLightningWidget()
{
    Gui::WidgetFactory::set("lightning", &Gui::WidgetFactory::create<GuiExt::Lightning>);
}
