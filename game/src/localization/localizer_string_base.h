#pragma once

#include "engine/internals/engine/gui/localizer.h"

#include <string>

// The GUI's localizer over the string table: every "$(id)$" in a layout text
// becomes the table's text of that id, expanded in turn.
class LocalizerStringBase : public Gui::Localizer
{
public:
    std::wstring localize(const std::string& key) override;

    // The narrow text with its references expanded. A reference met again
    // inside its own expansion is left as it stands, and expansion stops
    // before maxReplacements references or a text longer than
    // maxExpandedLength (texts referring to others many times over); both
    // are logged.
    static std::string expandReferences(std::string text);

    static constexpr int maxReplacements = 1000;
    static constexpr std::size_t maxExpandedLength = std::size_t{64} * 1024;
};
