#pragma once

#include "engine/internals/engine/gui/widget.h"

#include <memory>
#include <optional>

class SceneNode;
class SceneObject2d;
class TextureInst;
template <class Node>
class AnimationSet;
template <class Node>
class AnimationSetCallback;

namespace Gui
{
class RenderableResource;
class RenderableWidgetCore;

// The base of every widget that draws: a core owns the drawn node; on top
// come a pivot, an opacity, an optional hit-test mask, the click rule and
// the press-and-hold start of dragging.
class RenderableWidget : public Widget
{
public:
    static constexpr const char* kMaskName = "__gui_renderable_widget_mask__";

    // Without a core, a 2D quad named after the id is made.
    RenderableWidget(GuiManager& manager, const std::optional<CrcString>& id, RenderableWidgetCore* core = nullptr);
    ~RenderableWidget() override;

    void extendBoundingRect(int& left, int& top, int& right, int& bottom) const override;
    RenderableWidget* getRenderableWidget() override { return this; }
    bool isPointInside(int x, int y) const override;
    int getWidth() const override;
    int getHeight() const override;
    bool onLeftButtonDown(int x, int y) override;
    bool onLeftButtonUp(int x, int y) override;
    virtual void onClickImpl() {}
    virtual void onDragImpl() {}

    // Loads the template, the common part and the renderable attributes.
    void load(const TiXmlElement& element, const std::string& layoutPath) override;
    // The attributes every drawn widget shares; classes call it after the common part.
    void loadXml(const TiXmlElement& element, const std::string& layoutPath);

    RenderableWidgetCore& getCore() const;
    float getAlpha() const { return alpha_; }
    void setAlpha(float alpha) override;
    int getPivotX() const { return pivotX_; }
    int getPivotY() const { return pivotY_; }
    void setPivot(int x, int y);
    void setTexture(TextureInst* texture);
    SceneObject2d& getMask() const { return *mask_; }
    void setMaskWidth(unsigned width);
    void setMaskHeight(unsigned height);
    bool isDragAndDropEnabled() const { return dragEnabled_; }
    void setDragAndDropEnabled(bool enabled) { dragEnabled_ = enabled; }
    float getDragStartTime() const { return dragStartTime_; }
    bool isAutoMove() const { return autoMove_; }
    void setAutoMove(bool enabled) { autoMove_ = enabled; }
    void setDragStartTime(float seconds) { dragStartTime_ = seconds; }

    // Adds the set to the node's controller with weight 1, starts it once
    // and shows it at startTime; none only clears when asked to.
    void playAnimationSet(AnimationSet<SceneNode>* set, bool clearFirst, AnimationSetCallback<SceneNode>* callback,
                          float startTime);
    void skipAnimationToEnd(const CrcString& name);

    // Takes the old picture off, then puts the new one on.
    void replaceResource(const RenderableResource* oldResource, const RenderableResource* newResource);

    void finishClick(std::optional<WidgetType> type);
    void notifyClick(std::optional<WidgetType> type);

protected:
    void updateImpl(float seconds, bool refresh) override;

private:
    std::unique_ptr<RenderableWidgetCore> core_;
    int pivotX_ = 0;
    int pivotY_ = 0;
    float alpha_ = 1.0f;
    bool dragEnabled_ = false;
    bool autoMove_ = false;
    float dragStartTime_ = 0.1f;
    SceneObject2d* mask_;
    float dragTimer_ = 0.0f;
};
}
