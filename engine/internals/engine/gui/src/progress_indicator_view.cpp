/*
 * Reads one view of a progress indicator from XML and blends two of them for a progress in
 * between. Apart from the progress number, fields are optional, and an empty one means that the
 * view has no say in that property. Blending keeps this rule: a property is mixed only if both
 * views give it and is otherwise left empty.
 */
#include "engine/internals/engine/gui/progress_indicator_view.h"

#include "engine/internals/engine/gui/src/layout_attributes.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/resource_path.h"

#include <cmath>

namespace Gui
{
namespace
{
template <class T>
std::optional<float> mixed(const std::optional<T>& a, const std::optional<T>& b, float t)
{
    // One side alone is not enough: a value given by a single view drops out of the blend.
    if (!a || !b)
        return std::nullopt;
    // With a = 100, b = 200 and t = 0.25 this gives 75 + 50 = 125.
    return (1.0f - t) * float(*a) + t * float(*b);
}

std::optional<int32_t> roundedHalfAway(const std::optional<float>& value)
{
    if (!value)
        return std::nullopt;
    // lround takes halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    return int32_t(std::lround(*value));
}

template <class T>
T roundNonNegative(float t)
{
    ORB_CHECK(t >= T(0));
    // Negative values end as 0 here, because they have no unsigned counterpart.
    return t < 0.0f ? T(0) : T(std::lround(t));
}

std::optional<uint32_t> roundedSize(const std::optional<float>& value)
{
    if (!value)
        return std::nullopt;
    return roundNonNegative<uint32_t>(*value);
}
} // namespace

ProgressIndicatorView ProgressIndicatorView::fromXml(const TiXmlElement& element, const std::string& layoutPath)
{
    using LayoutAttributes::readOptional;
    ProgressIndicatorView view;
    view.progress_ = LayoutAttributes::readRequired<uint32_t>(element, "progress");
    if (const std::optional<std::string> source = readOptional<std::string>(element, "src"))
        view.picture_ = RenderableResource::create(makeAbsoluteResourcePath(source->c_str(), layoutPath));
    view.x_ = readOptional<int32_t>(element, "x");
    view.y_ = readOptional<int32_t>(element, "y");
    view.z_ = readOptional<float>(element, "z");
    view.width_ = readOptional<uint32_t>(element, "width");
    view.height_ = readOptional<uint32_t>(element, "height");
    // Stored in radians, so 90 degrees becomes about 1.5708.
    if (const std::optional<float> degrees = readOptional<float>(element, "rotationZ"))
        view.rotation_ = *degrees * LayoutAttributes::kRadiansPerDegree;
    view.alpha_ = readOptional<float>(element, "alpha");
    view.scale_ = readOptional<float>(element, "scale");
    view.pivotX_ = readOptional<float>(element, "pivot_x");
    view.pivotY_ = readOptional<float>(element, "pivot_y");
    view.texLeft_ = readOptional<float>(element, "tex_left");
    view.texTop_ = readOptional<float>(element, "tex_top");
    view.texRight_ = readOptional<float>(element, "tex_right");
    view.texBottom_ = readOptional<float>(element, "tex_bottom");
    return view;
}

ProgressIndicatorView ProgressIndicatorView::lerp(uint32_t progress, const ProgressIndicatorView& pv1,
                                                  const ProgressIndicatorView& pv2)
{
    // The progress must lie strictly between the two views. That keeps the divisor below from
    // being zero and t between 0 and 1, and stops the unsigned differences from wrapping.
    ORB_CHECK((pv1.progress_ < progress) && (pv2.progress_ > progress));
    // For views at 10 and 20, a progress of 13 gives t = 3 / 10 = 0.3.
    const float t = float(progress - pv1.progress_) / float(pv2.progress_ - pv1.progress_);

    ProgressIndicatorView result;
    result.progress_ = progress;
    // Pictures cannot be mixed, so they switch halfway; at exactly 0.5 the second view's picture
    // is already used, even if it is null.
    result.picture_ = t < 0.5f ? pv1.picture_ : pv2.picture_;
    result.x_ = roundedHalfAway(mixed(pv1.x_, pv2.x_, t));
    result.y_ = roundedHalfAway(mixed(pv1.y_, pv2.y_, t));
    result.z_ = mixed(pv1.z_, pv2.z_, t);
    result.width_ = roundedSize(mixed(pv1.width_, pv2.width_, t));
    result.height_ = roundedSize(mixed(pv1.height_, pv2.height_, t));
    result.rotation_ = mixed(pv1.rotation_, pv2.rotation_, t);
    result.alpha_ = mixed(pv1.alpha_, pv2.alpha_, t);
    result.scale_ = mixed(pv1.scale_, pv2.scale_, t);
    result.pivotX_ = mixed(pv1.pivotX_, pv2.pivotX_, t);
    result.pivotY_ = mixed(pv1.pivotY_, pv2.pivotY_, t);
    result.texLeft_ = mixed(pv1.texLeft_, pv2.texLeft_, t);
    result.texTop_ = mixed(pv1.texTop_, pv2.texTop_, t);
    result.texRight_ = mixed(pv1.texRight_, pv2.texRight_, t);
    result.texBottom_ = mixed(pv1.texBottom_, pv2.texBottom_, t);
    return result;
}
}
