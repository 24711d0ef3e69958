#pragma once

#include "engine/internals/engine/gui/renderable_widget.h"
#include "engine/internals/engine/gui/renderable_widget_core_bubble.h"

namespace Gui
{
// A speech bubble drawn by its own core; layout element "bubble". It lays
// itself out again at once whenever it is refreshed, so its size and the
// place of its pointer are right in the same frame.
class Bubble : public RenderableWidget
{
public:
    Bubble(GuiManager& manager, const std::optional<CrcString>& id);
    ~Bubble() override;

    void load(const TiXmlElement& element, const std::string& layoutPath) override;

    RenderableWidgetCoreBubble& getBubbleCore() const;
    unsigned getAnchor() const { return getBubbleCore().getAnchor(); }
    void setAnchor(unsigned anchor);
    unsigned getOrigin() const { return getBubbleCore().getOrigin(); }
    void setOrigin(unsigned origin);

protected:
    void updateImpl(float seconds, bool refresh) override;

private:
    void loadTextures(const TiXmlElement& textures, const std::string& layoutPath);
    void loadPointerSettings(const TiXmlElement& pointer, unsigned anchor);
    void refreshNow();
};
}
