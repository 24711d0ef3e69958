#pragma once

#include "engine/internals/math/vector2.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TiXmlElement;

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
    // Called for each "cursor" element in document order; it may throw the
    // XML readers' exceptions, which end the walk.
    using CursorVisitor = std::function<void(const TiXmlElement& cursor)>;

    static constexpr const char* path = "/cursors/cursors.xml";

    static std::vector<CursorDesc> read(const std::string& owner);
    // As read, from the text of a file at that path.
    static std::vector<CursorDesc> parse(const std::string& owner, const std::string& filePath, std::string_view text);

    // The walk under both: other readers of the file take what they need of each cursor.
    static void visit(const std::string& owner, const CursorVisitor& visitor);
    static void visit(const std::string& owner, const std::string& filePath, std::string_view text,
                      const CursorVisitor& visitor);
};
}
