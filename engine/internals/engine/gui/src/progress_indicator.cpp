/*
 * Draws a widget whose look depends on a progress number, using a sorted list of views that each
 * override some of its properties. Setting the state only records the number and asks for a
 * refresh; the next refreshing update picks or blends a view through chooseView and hands it to
 * applyView. There the widget's own properties serve as defaults for what the view leaves out, and
 * the result is written to the widget, its core and its scene node. The picture last applied is
 * remembered, so that it is not restarted needlessly.
 */
#include "engine/internals/engine/gui/progress_indicator.h"

#include "engine/internals/engine/gui/gui_exceptions.h"
#include "engine/internals/engine/gui/renderable_widget_core.h"
#include "engine/internals/engine/gui/src/layout_attributes.h"
#include "engine/internals/engine/gui/widget_factory.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/math/quaternion.h"
#include "engine/internals/math/vector2.h"
#include "engine/internals/math/vector3.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Gui
{
namespace
{
const WidgetFactory::Registration progressIndicatorRegistration("progress", &WidgetFactory::create<ProgressIndicator>);

// The index of a name is cast straight to ViewChoice, so the order here must follow the
// enumerators.
constexpr const char* kViewChoiceNames[] = {"none", "own", "nearest", "nearest_below", "nearest_above", "lerp"};

ProgressIndicator::ViewChoice viewChoiceNamed(const std::string& name)
{
    for (int i = 0; i < int(std::size(kViewChoiceNames)); ++i)
        if (name == kViewChoiceNames[i])
            return ProgressIndicator::ViewChoice(i);
    throw ExceptionXml_BadValueFormat();
}
} // namespace

ProgressIndicator::ProgressIndicator(GuiManager& manager, const std::optional<CrcString>& id)
    : RenderableWidget(manager, id)
{
}

ProgressIndicator::~ProgressIndicator() = default;

void ProgressIndicator::load(const TiXmlElement& element, const std::string& layoutPath)
{
    using LayoutAttributes::readOptional;
    using LayoutAttributes::readRequired;
    loadTemplate(*this, element, layoutPath);
    loadCommonXml(element, layoutPath);
    loadXml(element, layoutPath);

    if (const TiXmlElement* file = element.FirstChildElement("file"))
    {
        const std::string source = readRequired<std::string>(*file, "src");
        // The own picture is shown at once and also kept, as the fallback for views that bring no
        // picture.
        ownPicture_ = RenderableResource::create(makeAbsoluteResourcePath(source.c_str(), layoutPath));
        ownPicture_->applyTo(*this);
        shownPicture_ = ownPicture_;
    }

    if (const TiXmlElement* views = element.FirstChildElement("views"))
    {
        setViewChoice(viewChoiceNamed(readOptional<std::string>(*views, "default").value_or("none")));
        for (const TiXmlElement* view = views->FirstChildElement("view"); view; view = view->NextSiblingElement("view"))
            addProgressView(ProgressIndicatorView::fromXml(*view, layoutPath));
    }

    if (const TiXmlElement* state = element.FirstChildElement("state"))
        setState(readRequired<uint32_t>(*state, "progress"));
}

void ProgressIndicator::setState(uint32_t progress)
{
    if (progress == progress_)
        return;
    // Storing the outgoing number guarantees a mismatch with the new one, and that mismatch makes
    // updateImpl choose again. It also holds for several changes between refreshes: going from 3
    // to 7 and back to 3 leaves 7 stored against 3.
    chosenForProgress_ = progress_;
    progress_ = progress;
    raiseNeedsRefresh();
}

void ProgressIndicator::setViewChoice(ViewChoice choice)
{
    storeAndRefresh(viewChoice_, choice);
}

void ProgressIndicator::addProgressView(const ProgressIndicatorView& view)
{
    // No two equal views may be added.
    ORB_CHECK(std::find(progressViews_.begin(), progressViews_.end(), view) == progressViews_.end());
    progressViews_.push_back(view);
    // chooseView depends on this order: it takes the first view for the lowest progress, the last
    // for the highest, and neighbours as the bounds of a gap.
    std::sort(progressViews_.begin(), progressViews_.end());
    raiseNeedsRefresh();
}

std::optional<ProgressIndicatorView> ProgressIndicator::chooseView() const
{
    if (progressViews_.empty())
        return std::nullopt;
    const uint32_t p = progress_;
    const ViewChoice choice = viewChoice_;
    const bool nearest = choice == VC_Nearest;
    const bool lerp = choice == VC_Lerp;
    // Progress at or before the first view. With views at 10, 20 and 30, a progress of 5 gives the
    // view at 10; nearest_below is left out, as nothing lies below.
    if ((nearest || choice == VC_NearestAbove || lerp) && progressViews_.front().progress_ >= p)
        return progressViews_.front();
    // The mirror case: with the same views, 35 gives the view at 30, and nearest_above is left
    // out.
    if ((nearest || choice == VC_NearestBelow || lerp) && progressViews_.back().progress_ <= p)
        return progressViews_.back();
    // An exact match wins under every choice, so the gap search below deals only with numbers
    // strictly between two views.
    for (const ProgressIndicatorView& view : progressViews_)
        if (view.progress_ == p)
            return view;
    for (size_t i = 0; i + 1 < progressViews_.size(); ++i)
    {
        const ProgressIndicatorView& below = progressViews_[i];
        const ProgressIndicatorView& above = progressViews_[i + 1];
        if (!(below.progress_ < p && p < above.progress_))
            continue;
        switch (choice)
        {
        case VC_Nearest:
            // A tie goes to the lower view: between 10 and 20, 15 gives 10 and 16 gives 20. The
            // strict bounds checked above keep both unsigned differences from wrapping.
            return p - below.progress_ <= above.progress_ - p ? below : above;
        case VC_NearestBelow:
            return below;
        case VC_NearestAbove:
            return above;
        case VC_Lerp:
            return ProgressIndicatorView::lerp(p, below, above);
        default:
            break;
        }
        break;
    }
    ORB_NOENTRY();
    return std::nullopt;
}

void ProgressIndicator::updateImpl(float seconds, bool refresh)
{
    if (!refresh)
        return;
    // The stored number is empty until a view has been chosen. If chooseView finds none, it is not
    // updated, so the next refresh tries again.
    if (!chosenForProgress_ || *chosenForProgress_ != progress_)
    {
        currentView_ = chooseView();
        if (currentView_)
            chosenForProgress_ = progress_;
    }
    // Runs on every refresh, even with an unchanged view, because the widget's own properties may
    // have changed.
    applyView(currentView_);
}

bool ProgressIndicator::isShowing(const RenderableResource& picture) const
{
    if (picture.getKind() == RenderableResource::TextureKind)
    {
        // Textures are compared by the resource behind the shown instance, since applyTo makes a
        // new instance each time and instances would never match.
        const TextureInst* shown = getCore().getTexture();
        return shown && &shown->getTextureResource() == &picture.getTexture();
    }
    // An animation set is compared by identity with the picture applied last.
    return &picture == shownPicture_.get();
}

void ProgressIndicator::applyView(const std::optional<ProgressIndicatorView>& view)
{
    int x = getX();
    int y = getY();
    float z = getZ();
    // An empty width or height means that the core sizes itself.
    std::optional<uint32_t> width;
    if (!isAutoWidth())
        width = uint32_t(std::max(getWidthField(), 0));
    std::optional<uint32_t> height;
    if (!isAutoHeight())
        height = uint32_t(std::max(getHeightField(), 0));
    float rotation = getRotation();
    float pivotX = float(getPivotX());
    float pivotY = float(getPivotY());
    float alpha = getAlpha();
    float scale = getScale();
    // With the choice "none" the own picture is not a fallback. A null picture does not clear
    // anything; the one already shown stays.
    RenderableResourcePtr picture = viewChoice_ == VC_None ? nullptr : ownPicture_;

    if (view)
    {
        if (view->picture_)
            picture = view->picture_;
        x = view->x_.value_or(x);
        y = view->y_.value_or(y);
        z = view->z_.value_or(z);
        rotation = view->rotation_.value_or(rotation);
        alpha = view->alpha_.value_or(alpha);
        scale = view->scale_.value_or(scale);
        pivotX = view->pivotX_.value_or(pivotX);
        pivotY = view->pivotY_.value_or(pivotY);
        // A picture of the view's own without a size shows at the picture's size.
        if (view->width_ || view->picture_)
            width = view->width_;
        if (view->height_ || view->picture_)
            height = view->height_;
        RenderableWidgetCore& core = getCore();
        // An edge the view does not give is not reset; the core keeps the coordinate it has.
        if (view->texLeft_)
            core.setTexCoordsLeft(*view->texLeft_);
        if (view->texTop_)
            core.setTexCoordsTop(*view->texTop_);
        if (view->texRight_)
            core.setTexCoordsRight(*view->texRight_);
        if (view->texBottom_)
            core.setTexCoordsBottom(*view->texBottom_);
    }

    // Applying a picture again would restart it and ask for another refresh.
    if (picture && !isShowing(*picture))
    {
        picture->applyTo(*this);
        shownPicture_ = picture;
    }

    setPosition(x, y, z);

    RenderableWidgetCore& core = getCore();
    SceneNode& node = getSceneNode();
    const Vector3 position(float(x), float(y), z);
    // Position, rotation and scale are compared exactly first, so the node is not written to when
    // nothing has changed.
    const Vector3& current = node.getPosition();
    if (current.x != position.x || current.y != position.y || current.z != position.z)
        node.setPosition(position);
    if (width)
        core.setWidth(*width);
    else
        core.setAutoWidth();
    if (height)
        core.setHeight(*height);
    else
        core.setAutoHeight();
    setRotation(rotation);
    // A turn by an angle about z has the quaternion (0, 0, sin(angle/2), cos(angle/2)); a quarter
    // turn gives about (0, 0, 0.707, 0.707).
    const float half = rotation * 0.5f;
    const Quaternion turn(0.0f, 0.0f, std::sin(half), std::cos(half));
    const Quaternion& currentTurn = node.getRotation();
    if (currentTurn.x != turn.x || currentTurn.y != turn.y || currentTurn.z != turn.z || currentTurn.w != turn.w)
        node.setRotation(turn);
    core.setAlpha(alpha);
    if (node.getScale() != scale)
        node.setScale(scale);
    // A 2D object takes the pivot with its fraction, which blended views can produce. Otherwise
    // the core gets whole numbers, cut toward zero: 2.5 becomes 2.
    if (SceneObject2d* quad = node.asObject2d())
    {
        const Vector2& currentPivot = quad->getPivot();
        if (currentPivot.x != pivotX || currentPivot.y != pivotY)
            quad->setPivot(Vector2(pivotX, pivotY));
    }
    else
    {
        core.setPivot(int(pivotX), int(pivotY));
    }
}
}
