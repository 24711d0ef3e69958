#pragma once

#include "math/vector2.h"
#include "tinyxml_ext/crc_string.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace FsmStates
{
// One cursor as "cursors/cursors.xml" describes it; paths are absolute.
struct CursorDesc
{
    CrcString id{std::string()};
    std::string src;
    std::optional<std::string> srcPressed;
    Vector2 hotspot;
    // Only when both pressed coordinates are given.
    std::optional<Vector2> hotspotPressed;
    std::optional<std::string> pickedItemEffect;
    std::vector<std::string> particles;
};

// Reads the cursor list of the game. Every failure is logged under the
// reader's name ("<owner>::initCursor()") and leaves the cursors read before it.
class CursorFile
{
public:
    static constexpr const char* path = "/cursors/cursors.xml";

    static std::vector<CursorDesc> read(const std::string& owner);
    // As read, from the text of a file at that path.
    static std::vector<CursorDesc> parse(const std::string& owner, const std::string& filePath, std::string_view text);
};
}
