/*
 * Base for widgets that draw something: it connects the widget's properties with a core that owns
 * the drawing and with a hidden mask object used for hit tests. Setters store a value and ask for
 * a refresh, and updateImpl later carries pivot, size and alpha over to the core. The same update
 * runs the drag timer that the mouse button starts, which decides whether a press ends as a click
 * or a drag. Loading applies a template, then the common properties, then those read by loadXml.
 */
#include "engine/internals/engine/gui/renderable_widget.h"

#include "engine/internals/engine/animation_set_man.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/renderable_resource.h"
#include "engine/internals/engine/gui/renderable_widget_core2d.h"
#include "engine/internals/math/vector2.h"
#include "engine/internals/engine/gui/widget_factory.h"
#include "engine/internals/engine/material.h"
#include "engine/internals/engine/material_man.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <algorithm>

namespace Gui
{
namespace
{
RenderableWidgetCore* makeCore(GuiManager& manager, const std::optional<CrcString>& id, RenderableWidgetCore* core)
{
    // A core supplied by a derived widget is used as it is; otherwise a 2D one is made, named
    // after the id or left unnamed.
    return core ? core : new RenderableWidgetCore2d(id ? id->text : std::string(), manager.getScene());
}

std::string resolvedSource(const TiXmlElement& element, const std::string& layoutPath)
{
    return makeAbsoluteResourcePath(TiXmlExt::readAttrChecked<std::string>(&element, "src").c_str(), layoutPath);
}
} // namespace

RenderableWidget::RenderableWidget(GuiManager& manager, const std::optional<CrcString>& id, RenderableWidgetCore* core)
    : Widget(manager, id, nullptr), core_(makeCore(manager, id, core)),
      mask_(manager.getScene().createObject2d(CrcString(kMaskName)))
{
    // Widget was constructed with a null node, since the core that provides the node is created
    // only after the base.
    setSceneNode(&core_->getSceneNode());
    // Never drawn, but its texels are hit-tested.
    mask_->setVisible(false);
    mask_->setPickableOverride(true);
    // As a child of the core's node, the mask follows the widget when it moves.
    core_->getSceneNode().attachChild(*mask_);
}

RenderableWidget::~RenderableWidget()
{
    // The core goes first, while the other members and the Widget base still exist.
    core_.reset();
}

RenderableWidgetCore& RenderableWidget::getCore() const
{
    ORB_CHECK(core_);
    return *core_;
}

void RenderableWidget::load(const TiXmlElement& element, const std::string& layoutPath)
{
    loadTemplate(*this, element, layoutPath);
    loadCommonXml(element, layoutPath);
    loadXml(element, layoutPath);
}

void RenderableWidget::updateImpl(float seconds, bool refresh)
{
    Widget::updateImpl(seconds, refresh);
    // The pivot is passed on at every update, not just on a refresh, and the mask must share it to
    // stay aligned with the picture.
    core_->setPivot(pivotX_, pivotY_);
    const Vector2 pivot(static_cast<float>(pivotX_), static_cast<float>(pivotY_));
    if (mask_->getPivot().x != pivot.x || mask_->getPivot().y != pivot.y)
        mask_->setPivot(pivot);
    ORB_CHECK(!isVisible() || core_->isVisible());

    // Storing the measured sizes below must not ask for a refresh in turn, or an auto-sized widget
    // could keep refreshing itself.
    setRefreshLock(true);
    if (isAutoWidth())
    {
        core_->setAutoWidth();
        // An automatic size is measured at every update, because the content may change size
        // without a refresh.
        storeWidth(core_->getWidth());
    }
    else if (refresh)
    {
        // A negative field becomes 0; cast directly to unsigned, -5 would turn into a huge width.
        core_->setWidth(unsigned(std::max(getWidthField(), 0)));
    }
    if (isAutoHeight())
    {
        core_->setAutoHeight();
        storeHeight(core_->getHeight());
    }
    else if (refresh)
    {
        core_->setHeight(unsigned(std::max(getHeightField(), 0)));
    }
    setRefreshLock(false);

    if (refresh)
        core_->setAlpha(alpha_);

    // A running timer means that the button is down and the press is still undecided. With 0.25 s
    // left and updates of 0.1 s, it falls to 0.15, then 0.05, and the third update starts the
    // drag.
    if (dragTimer_ > 0.0f)
    {
        ORB_CHECK(isDragAndDropEnabled());
        if (seconds < dragTimer_)
        {
            dragTimer_ -= seconds;
        }
        else
        {
            // Set to zero before the handlers run, so that releasing the button afterwards no
            // longer counts as a click.
            dragTimer_ = 0.0f;
            onDragImpl();
            getGuiManager().onWidgetDrag(*this, autoMove_);
        }
    }
}

bool RenderableWidget::isPointInside(int x, int y) const
{
    // Once the mask has a texture it decides alone; the core's shape is not asked.
    if (mask_->hasTexture())
        return mask_->hitTest(float(x), float(y));
    return core_->isPointInside(x, y);
}

int RenderableWidget::getWidth() const
{
    // This is the size of the content, which may differ from the width set on the widget; that one
    // is getWidthField.
    return core_->getContentWidth();
}

int RenderableWidget::getHeight() const
{
    return core_->getContentHeight();
}

void RenderableWidget::extendBoundingRect(int& left, int& top, int& right, int& bottom) const
{
    int offsetX = 0;
    int offsetY = 0;
    // The corner is the content offset less the pivot, plus the positions of the widget and all
    // its parents. With offset 0, pivot 10, x 50 and a parent at x 100, left becomes 140. Scale
    // and rotation play no part.
    core_->getContentOffset(offsetX, offsetY);
    int l = offsetX - pivotX_;
    int t = offsetY - pivotY_;
    for (const Widget* widget = this; widget; widget = widget->getParent())
    {
        l += widget->getX();
        t += widget->getY();
    }
    const int r = l + (isAutoWidth() ? getWidth() : getWidthField());
    const int b = t + (isAutoHeight() ? getHeight() : getHeightField());
    // A rectangle without area counts as empty and is replaced, not joined. A caller can therefore
    // start from all zeros without pulling the point (0, 0) into the result.
    if (left < right && top < bottom)
    {
        left = std::min(left, l);
        top = std::min(top, t);
        right = std::max(right, r);
        bottom = std::max(bottom, b);
    }
    else
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
}

bool RenderableWidget::onLeftButtonDown(int x, int y)
{
    // Does not start a drag yet, only the countdown in updateImpl.
    if (dragEnabled_)
        dragTimer_ = dragStartTime_;
    return true;
}

bool RenderableWidget::onLeftButtonUp(int x, int y)
{
    // A click, unless the timer has run out on a draggable widget: then the press has already
    // become a drag.
    if (!dragEnabled_ || dragTimer_ > 0.0f)
        finishClick(getWidgetType());
    return true;
}

void RenderableWidget::finishClick(std::optional<WidgetType> type)
{
    // The state's observers may destroy the widget.
    const Liveness::Watch self = watchLiveness();
    onClickImpl();
    if (!self.isAlive())
        return;
    // Stops the countdown, so the press cannot become a drag after its release. It touches a
    // member and so must stay behind the check above.
    dragTimer_ = 0.0f;
    notifyClick(type);
}

void RenderableWidget::notifyClick(std::optional<WidgetType> type)
{
    getGuiManager().onWidgetClick(*this, type);
}

void RenderableWidget::setAlpha(float alpha)
{
    storeAndRefresh(alpha_, std::clamp(alpha, 0.0f, 1.0f));
    Widget::setAlpha(alpha);
}

void RenderableWidget::setPivot(int x, int y)
{
    if (x != pivotX_ || y != pivotY_)
    {
        pivotX_ = x;
        pivotY_ = y;
        raiseNeedsRefresh();
    }
}

void RenderableWidget::setTexture(TextureInst* texture)
{
    // Instances are compared, not textures: a new instance of the same texture counts as a change
    // and starts afresh.
    if (texture != core_->getTexture())
    {
        core_->setTexture(texture);
        raiseNeedsRefresh();
    }
}

void RenderableWidget::setMaskWidth(unsigned width)
{
    mask_->setWidth(float(width));
}

void RenderableWidget::setMaskHeight(unsigned height)
{
    mask_->setHeight(float(height));
}

void RenderableWidget::playAnimationSet(AnimationSet<SceneNode>* set, bool clearFirst,
                                        AnimationSetCallback<SceneNode>* callback, float startTime)
{
    AnimationController<SceneNode>& controller = getSceneNode().getAnimationController();
    // Clearing comes before the null check, so a null set with clearFirst simply removes whatever
    // is playing.
    if (clearFirst)
        controller.removeAllAnimationSets();
    if (!set)
        return;
    controller.addAnimationSet(set->createInst(getSceneNode(), callback), 1.0f);
    controller.playAnimationSet(set, false);
    // Evaluated at once, so the node takes the pose of startTime without waiting for the next
    // update.
    controller.evaluateAnimation(set, startTime);
}

void RenderableWidget::skipAnimationToEnd(const CrcString& name)
{
    // A name without an entry on the node is ignored.
    if (SceneNode::AnimationEntry* entry = getSceneNode().findAnimationSetEntry(name))
        entry->instance->setTime(entry->instance->getLength());
}

void RenderableWidget::replaceResource(const RenderableResource* oldResource, const RenderableResource* newResource)
{
    // Removal has to come first: removing a texture clears whichever one is set, so the other
    // order would wipe out the new picture.
    if (oldResource)
        oldResource->removeFrom(*this);
    if (newResource)
        newResource->applyTo(*this);
}

void RenderableWidget::loadXml(const TiXmlElement& element, const std::string& layoutPath)
{
    using TiXmlExt::attributeText;
    using TiXmlExt::readAttr;
    if (const TiXmlElement* position = element.FirstChildElement("position"))
        if (attributeText(position, "force_round_xy"))
            getSceneNode().setRoundWorldXY(readAttr<bool>(position, "force_round_xy", true));

    // Giving one coordinate sets both, the missing one to 0; giving neither leaves the pivot
    // alone.
    if (const TiXmlElement* pivot = element.FirstChildElement("pivot"))
        if (attributeText(pivot, "x") || attributeText(pivot, "y"))
            setPivot(readAttr<int>(pivot, "x", 0), readAttr<int>(pivot, "y", 0));

    // Each edge is set only if it is given, so the others keep what a template may have set.
    if (const TiXmlElement* coords = element.FirstChildElement("tex_coords"))
    {
        if (attributeText(coords, "left"))
            core_->setTexCoordsLeft(readAttr<float>(coords, "left", 0.0f));
        if (attributeText(coords, "top"))
            core_->setTexCoordsTop(readAttr<float>(coords, "top", 0.0f));
        if (attributeText(coords, "right"))
            core_->setTexCoordsRight(readAttr<float>(coords, "right", 1.0f));
        if (attributeText(coords, "bottom"))
            core_->setTexCoordsBottom(readAttr<float>(coords, "bottom", 1.0f));
    }

    if (const TiXmlElement* material = element.FirstChildElement("material"))
    {
        const std::string source = resolvedSource(*material, layoutPath);
        boost::intrusive_ptr<Material> loaded = MaterialMan::instance()->loadResource(source);
        // A material that fails to load, or is already in use, leaves the core unchanged.
        if (loaded && loaded.get() != core_->getMaterial())
            core_->setMaterial(*loaded);
    }

    if (const TiXmlElement* mask = element.FirstChildElement("mask"))
    {
        const std::string source = resolvedSource(*mask, layoutPath);
        mask_->setTexture(TextureMan::instance()->loadResource(source)->createInst().get());
        if (attributeText(mask, "width"))
            setMaskWidth(readAttr<unsigned>(mask, "width", 0));
        if (attributeText(mask, "height"))
            setMaskHeight(readAttr<unsigned>(mask, "height", 0));
        // The offset is relative to the widget's node. Unlike the sizes it is always written, so a
        // mask element without offsets puts the mask at (0, 0).
        mask_->setPosition(
            Vector3(float(readAttr<int>(mask, "offset_x", 0)), float(readAttr<int>(mask, "offset_y", 0)), 0.0f));
    }

    if (const TiXmlElement* alpha = element.FirstChildElement("alpha"))
        setAlpha(TiXmlExt::readAttrChecked<float>(alpha, "value"));

    for (const TiXmlElement* animset = element.FirstChildElement("animset"); animset;
         animset = animset->NextSiblingElement("animset"))
    {
        const std::string source = resolvedSource(*animset, layoutPath);
        const AnimationSetMan::SetPtr set = AnimationSetMan::instance()->loadAnimationSet(source);
        // Nothing is cleared here, so all listed sets play together, each starting from its own
        // "disp" time.
        playAnimationSet(set.get(), false, nullptr, readAttr<float>(animset, "disp", 0.0f));
    }
}
}
