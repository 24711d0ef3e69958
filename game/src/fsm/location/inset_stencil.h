#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace FsmStates::LocationStates
{
// The mask that clips an inset section, as the inset's layout names it in
// its "inset_stencil" element.
struct InsetStencil
{
    // Absolute; the layout names it relative to itself.
    std::string texturePath;
    unsigned width = 0;
    unsigned height = 0;

    // From the layout file at path; none (the cause logged) when it cannot be
    // read or names no complete mask.
    static std::optional<InsetStencil> load(const std::string& path);
    // The same from the layout's text.
    static std::optional<InsetStencil> parse(std::string_view text, const std::string& path);
};
}
