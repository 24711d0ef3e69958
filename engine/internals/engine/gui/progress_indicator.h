#pragma once

#include "engine/internals/engine/gui/progress_indicator_view.h"
#include "engine/internals/engine/gui/renderable_widget.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Gui
{
// Shows a progress value by one of its views, keyed by progress numbers of
// the caller's scale; between two keys it takes one of them or blends both.
class ProgressIndicator : public RenderableWidget
{
public:
    enum ViewChoice : int
    {
        VC_None = 0,
        VC_Own = 1,
        VC_Nearest = 2,
        VC_NearestBelow = 3,
        VC_NearestAbove = 4,
        VC_Lerp = 5,
    };

    ProgressIndicator(GuiManager& manager, const std::optional<CrcString>& id);
    ~ProgressIndicator() override;

    void load(const TiXmlElement& element, const std::string& layoutPath) override;

    uint32_t getState() const { return progress_; }
    void setState(uint32_t progress);
    ViewChoice getViewChoice() const { return viewChoice_; }
    void setViewChoice(ViewChoice choice);
    void addProgressView(const ProgressIndicatorView& view);
    const std::vector<ProgressIndicatorView>& getProgressViews() const { return progressViews_; }
    const std::optional<ProgressIndicatorView>& getCurrentView() const { return currentView_; }

    std::optional<ProgressIndicatorView> chooseView() const;
    // Puts the view, over the widget's own values, on display.
    void applyView(const std::optional<ProgressIndicatorView>& view);

protected:
    // Replaces the renderable widget's update: sizes come from the views.
    void updateImpl(float seconds, bool refresh) override;

private:
    bool isShowing(const RenderableResource& picture) const;

    ViewChoice viewChoice_ = VC_None;
    RenderableResourcePtr ownPicture_;
    std::vector<ProgressIndicatorView> progressViews_;
    std::optional<ProgressIndicatorView> currentView_;
    uint32_t progress_ = 0;
    std::optional<uint32_t> chosenForProgress_;
    // The picture last put on, so that refreshes do not put it on again.
    RenderableResourcePtr shownPicture_;
};
}
