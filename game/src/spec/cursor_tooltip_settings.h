#pragma once

#include "game/src/spec/cursor_tooltip_placement.h"

#include "engine/internals/tinyxml_ext/crc_string.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

class TiXmlElement;

namespace FsmStates
{
// The tooltip placements of the cursors, read once from "cursors/cursors.xml":
// a cursor's "tooltip" places the automatic cursor tooltip, its
// "reactive_tooltip" the reactive-text tooltip. Failures are logged under the
// owner's name; what was read before them stays.
class CursorTooltipSettings
{
public:
    // The cursor the reactive tooltip is placed for while none shows.
    static constexpr const char* reactiveFallbackCursor = "idle";

    static CursorTooltipSettings loadSpecificCursorSettings(const std::string& owner);
    // As loaded, from the text of a file at that path.
    static CursorTooltipSettings parse(const std::string& owner, const std::string& filePath, std::string_view text);
    // Changes only what the element's attributes name.
    static void loadCursorTooltipSettings(const std::string& owner, const TiXmlElement& element,
                                          CursorTooltipPlacement& placement);

    // The default placement for no cursor or one without an entry.
    CursorTooltipPlacement getCursorTooltipSettings(const std::optional<CrcString>& cursor) const;
    CursorTooltipPlacement getReactiveTooltipSettings(const std::optional<CrcString>& cursor) const;

private:
    using Placements = std::map<CrcString, CursorTooltipPlacement>;

    static CursorTooltipPlacement find(const Placements& placements, const CrcString& cursor);
    void readCursor(const std::string& owner, const TiXmlElement& cursor);

    Placements cursorTooltip_;
    Placements reactiveTooltip_;
};
}
