/*
 * Provides the text widget behind the "label_ex" element, whose text can fade in or out character
 * by character. The constructor gives the base label a scene node made by createTextEx, and
 * getTextExNode relies on that when it casts the node back. Loading runs the plain label's load
 * first, then reads an optional characterwise_fade child and starts the fade on that node.
 */
#include "engine/internals/engine/gui/label_ex.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/widget_factory.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_text_ex.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

namespace Gui
{
namespace
{
const WidgetFactory::Registration labelExRegistration("label_ex", &WidgetFactory::create<LabelEx>);

SceneTextEx& createNode(GuiManager& manager, const std::optional<CrcString>& id)
{
    return *manager.getScene().createTextEx(id ? *id : CrcString(""));
}

// In double, so 20 ms is the nearest float to 0.02 s, not one above it.
float secondsFromMs(float ms)
{
    return float(double(ms) * 0.001);
}
} // namespace

LabelEx::LabelEx(GuiManager& manager, const std::optional<CrcString>& id) : Label(manager, id, createNode(manager, id))
{
}

SceneTextEx& LabelEx::getTextExNode() const
{
    // The cast is unchecked; it holds because the constructor passes Label a SceneTextEx and
    // nothing else.
    return static_cast<SceneTextEx&>(getTextNode());
}

void LabelEx::load(const TiXmlElement& element, const std::string& layoutPath)
{
    // A template is read as a plain label's: its fade is not started.
    const bool fromTemplate = isLoadingTemplate();
    Label::load(element, layoutPath);
    if (fromTemplate)
        return;
    const TiXmlElement* fade = element.FirstChildElement("characterwise_fade");
    if (!fade)
        return;
    // Once the fade element exists, its direction and both times go through the checked reader;
    // only "paused" has a default.
    const bool fadeIn = TiXmlExt::readAttrChecked<bool>(fade, "in");
    const float timePerChar = secondsFromMs(TiXmlExt::readAttrChecked<float>(fade, "time_per_char_ms"));
    const float nextCharDelay = secondsFromMs(TiXmlExt::readAttrChecked<float>(fade, "next_char_delay_ms"));
    SceneTextEx& node = getTextExNode();
    if (fadeIn)
        node.startCharacterwiseFadeIn(timePerChar, nextCharDelay);
    else
        node.startCharacterwiseFadeOut(timePerChar, nextCharDelay);
    if (TiXmlExt::readAttr<bool>(fade, "paused", false))
        node.setCharacterwiseFadePaused(true);
}
}
