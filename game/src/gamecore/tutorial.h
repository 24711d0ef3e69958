#pragma once

#include "engine/internals/math/vector2.h"
#include "engine/internals/serialize/serializable.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Gamecore
{
// A tutorial record: whether the player allows tutorials, and the step shown now.
class Tutorial final : public Serializable
{
public:
    // One tutorial step.
    struct Active final : public Serializable
    {
        enum Kind : std::int32_t
        {
            Object = 0,
            Information = 2,
        };

        // Out of line: clang cannot default-construct a nested class with member
        // initialisers from inside the enclosing class.
        Active();

        std::int32_t kind_ = Object;
        // The target point in logical screen pixels.
        std::uint32_t x_ = 0;
        std::uint32_t y_ = 0;
        std::optional<Vector2> anchor_;
        bool arrowHidden_ = false;
        CrcString textId_{""};
        // A script reference, already resolved against the requesting script.
        std::optional<std::string> closeScript_;
        bool journalButtonAllowed_ = false;
        bool hintButtonAllowed_ = false;

        void serialize(SerializeArchive& arc) override;
    };

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    const std::optional<Active>& getActive() const { return active_; }
    void resetActive() { active_.reset(); }

    // Each form replaces every field of a stored step, both button flags included.
    // An information step.
    void activate(std::uint32_t x, std::uint32_t y, const CrcString& textId,
                  const std::optional<std::string>& closeScript, const std::optional<Vector2>& anchor,
                  bool arrowHidden);
    // Information steps that leave the journal button, or the hint button, usable.
    void activateJournalInfo(std::uint32_t x, std::uint32_t y, const CrcString& textId,
                             const std::optional<std::string>& closeScript, const std::optional<Vector2>& anchor);
    void activateHintBottleInfo(std::uint32_t x, std::uint32_t y, const CrcString& textId,
                                const std::optional<std::string>& closeScript, const std::optional<Vector2>& anchor);
    // A step pointing at an explore object, with its arrow shown and no close script.
    void activateObject(std::uint32_t x, std::uint32_t y, const CrcString& textId,
                        const std::optional<Vector2>& anchor);

    void serialize(SerializeArchive& arc) override;

private:
    bool enabled_ = true;
    std::optional<Active> active_;
};
}
