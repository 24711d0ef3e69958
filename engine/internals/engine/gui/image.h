#pragma once

#include "engine/internals/engine/gui/renderable_widget.h"

namespace Gui
{
// A drawn picture that can keep its pivot in its middle and repeat its
// texture over its size instead of stretching it. Repeats show only where
// the node's material wraps texture coordinates.
class Image : public RenderableWidget
{
public:
    enum AutoPivot : int
    {
        AP_None = 0,
        AP_HorizontalCenter = 1,
        AP_VerticalCenter = 2,
        AP_Center = 3,
    };

    Image(GuiManager& manager, const std::optional<CrcString>& id);
    ~Image() override;

    void load(const TiXmlElement& element, const std::string& layoutPath) override;

    int getAutoPivot() const { return autoPivot_; }
    void setAutoPivot(int flags);
    void setTiling(bool enabled);
    // Pixels the repeated texture is shifted by; only a tiled image refreshes.
    void setTilingOffset(int x, int y);

protected:
    void updateImpl(float seconds, bool refresh) override;

private:
    void applyAutoPivot();
    void applyTexCoords();

    int autoPivot_ = AP_None;
    bool tiling_ = false;
    int tilingOffsetX_ = 0;
    int tilingOffsetY_ = 0;
};
}
