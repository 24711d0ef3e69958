#pragma once

#include "engine/internals/engine/gui/renderable_resource.h"

#include <cstdint>
#include <optional>
#include <string>

class TiXmlElement;

namespace Gui
{
// One look of a progress indicator, keyed by a progress value. Fields left
// empty keep the widget's own values. Views compare by their key alone.
struct ProgressIndicatorView
{
    uint32_t progress_ = 0;
    RenderableResourcePtr picture_;
    std::optional<int32_t> x_;
    std::optional<int32_t> y_;
    std::optional<float> z_;
    std::optional<uint32_t> width_;
    std::optional<uint32_t> height_;
    std::optional<float> rotation_; // radians
    std::optional<float> alpha_;
    std::optional<float> scale_;
    std::optional<float> pivotX_;
    std::optional<float> pivotY_;
    std::optional<float> texLeft_;
    std::optional<float> texTop_;
    std::optional<float> texRight_;
    std::optional<float> texBottom_;

    bool operator==(const ProgressIndicatorView& other) const { return progress_ == other.progress_; }
    bool operator<(const ProgressIndicatorView& other) const { return progress_ < other.progress_; }

    // A "view" element; throws the reader's exceptions.
    static ProgressIndicatorView fromXml(const TiXmlElement& element, const std::string& layoutPath);

    // The blend for a progress between the two keys: the nearer picture,
    // and fields both views have mixed linearly.
    static ProgressIndicatorView lerp(uint32_t progress, const ProgressIndicatorView& pv1,
                                      const ProgressIndicatorView& pv2);
};
}
