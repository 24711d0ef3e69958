/*
 * Reads where tooltips go from an owner's cursor elements and answers lookups by cursor id. Both
 * loaders hand each visited cursor to readCursor(), which fills two maps, one for the ordinary
 * tooltip and one for the reactive one. The getters only read these maps and return a default
 * placement where there is no entry.
 */
#include "game/src/spec/cursor_tooltip_settings.h"

#include "game/src/fsm/cursor_file.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <cstring>

namespace FsmStates
{
namespace
{
struct AlignWord
{
    const char* word;
    std::int32_t align;
};

// Each axis has its own words but shares the numbers, so "right" and "bottom" both give 2. A word
// of the other axis, such as "top" in align_h, is not recognized.
constexpr AlignWord horizontalWords[] = {{"left", CursorTooltipPlacement::alignStart},
                                         {"right", CursorTooltipPlacement::alignEnd},
                                         {"center", CursorTooltipPlacement::alignCenter}};
constexpr AlignWord verticalWords[] = {{"top", CursorTooltipPlacement::alignStart},
                                       {"bottom", CursorTooltipPlacement::alignEnd},
                                       {"center", CursorTooltipPlacement::alignCenter}};

// False for a word the list does not hold, which leaves align as it was.
template <std::size_t N>
bool readAlign(const char* text, const AlignWord (&words)[N], std::int32_t& align)
{
    // The match is exact, so "Left" is not found.
    for (const AlignWord& word : words)
    {
        if (std::strcmp(text, word.word) == 0)
        {
            align = word.align;
            return true;
        }
    }
    return false;
}
}

CursorTooltipSettings CursorTooltipSettings::loadSpecificCursorSettings(const std::string& owner)
{
    // Starts with empty maps, so if no cursor is visited, lookups give the default placement.
    CursorTooltipSettings settings;
    CursorFile::visit(owner, [&](const TiXmlElement& cursor) { settings.readCursor(owner, cursor); });
    return settings;
}

CursorTooltipSettings CursorTooltipSettings::parse(const std::string& owner, const std::string& filePath,
                                                   std::string_view text)
{
    CursorTooltipSettings settings;
    CursorFile::visit(owner, filePath, text, [&](const TiXmlElement& cursor) { settings.readCursor(owner, cursor); });
    return settings;
}

void CursorTooltipSettings::readCursor(const std::string& owner, const TiXmlElement& cursor)
{
    const CrcString id(TiXmlExt::readAttrChecked<std::string>(&cursor, "id"));
    const auto read = [&](const char* tag, Placements& placements) {
        // Only the first child with the tag is read. Without one no entry is made, and later
        // lookups fall back to the default.
        const TiXmlElement* element = cursor.FirstChildElement(tag);
        if (!element)
            return;
        // A fresh placement for each element keeps defaults for what it leaves out: x="12"
        // align_h="right" gives offset 12, 0 with alignH 2 and alignV 0.
        CursorTooltipPlacement placement;
        loadCursorTooltipSettings(owner, *element, placement);
        // The first cursor of an id keeps its entry.
        placements.emplace(id, placement);
    };
    read("tooltip", cursorTooltip_);
    read("reactive_tooltip", reactiveTooltip_);
}

void CursorTooltipSettings::loadCursorTooltipSettings(const std::string& owner, const TiXmlElement& element,
                                                      CursorTooltipPlacement& placement)
{
    placement.offsetX = TiXmlExt::readAttr(&element, "x", 0.0f);
    placement.offsetY = TiXmlExt::readAttr(&element, "y", 0.0f);
    const char* horizontal = TiXmlExt::attributeText(&element, "align_h");
    // A missing attribute is no error. An unknown word is logged and the alignment stays as the
    // caller set it, so the rest of the element still counts.
    if (horizontal && !readAlign(horizontal, horizontalWords, placement.alignH))
        ORB_LOG_ERROR("%s::loadCursorTooltipSettings(): unrecognized horizontal align type '%s'", owner.c_str(),
                      horizontal);
    const char* vertical = TiXmlExt::attributeText(&element, "align_v");
    if (vertical && !readAlign(vertical, verticalWords, placement.alignV))
        ORB_LOG_ERROR("%s::loadCursorTooltipSettings(): unrecognized vertical align type '%s'", owner.c_str(),
                      vertical);
}

CursorTooltipPlacement CursorTooltipSettings::find(const Placements& placements, const CrcString& cursor)
{
    const auto it = placements.find(cursor);
    return it == placements.end() ? CursorTooltipPlacement() : it->second;
}

CursorTooltipPlacement CursorTooltipSettings::getCursorTooltipSettings(const std::optional<CrcString>& cursor) const
{
    // Without a cursor this gives the default at once and doesn't try the fallback cursor that the
    // reactive getter uses.
    return cursor ? find(cursorTooltip_, *cursor) : CursorTooltipPlacement();
}

CursorTooltipPlacement CursorTooltipSettings::getReactiveTooltipSettings(const std::optional<CrcString>& cursor) const
{
    // The fallback applies only when no cursor is given. A cursor that is given but has no entry
    // gets the default placement, not the fallback's.
    return find(reactiveTooltip_, cursor.value_or(CrcString(reactiveFallbackCursor)));
}
}
