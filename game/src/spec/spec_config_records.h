#pragma once

#include "engine/internals/math/vector2.h"
#include "engine/internals/math/vector3.h"
#include "game/src/spec/journal/gamecore/maps/map_marker_type.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The records of the product's configuration, each at its default; they
// compare equal field by field. Colours
// are ARGB words; paths are absolute virtual paths unless a field says
// otherwise.

inline constexpr const char* systemFontPath = "/engine/fonts/system";
// The font manager answers this one with its default font.
inline constexpr const char* defaultFontPath = "/font/engine/system";

// The looks of one subtype of map marker: its button's pictures and pivot.
struct MapMarkerSubtypeConfig
{
    std::string normal;
    std::string hover;
    std::string clicked;
    std::string mask;
    std::int32_t pivotX = 0;
    std::int32_t pivotY = 0;
    bool operator==(const MapMarkerSubtypeConfig&) const = default;
};

struct JournalConfig
{
    float openCloseSpeed = 1.0f;
    float switchModeSpeed = 1.0f;
    // Indexed by marker type; within a type the index is the subtype id.
    std::array<std::vector<MapMarkerSubtypeConfig>, Gamecore::mapMarkerTypeCount> markerSubtypes;
    bool operator==(const JournalConfig&) const = default;
};

struct HintsLampConfig
{
    float fadeTime = 1.0f;
    float particlesSwitchTime = 1.0f;
    bool operator==(const HintsLampConfig&) const = default;
};

struct TextFontConfig
{
    std::string fontPath;
    std::uint32_t color = 0xFFFFFFFF;
    bool drawBorder = false;
    std::uint32_t borderColor = 0;
    bool operator==(const TextFontConfig&) const = default;
};

struct InventoryTooltipConfig
{
    TextFontConfig font{systemFontPath, 0xFFFFFFFF, false, 0xFFFF0000};
    std::int32_t textOffset[2] = {0, 0};
    std::int32_t imageCenterOffset[2] = {0, 0};
    float showDelay = 0.0f; // seconds
    bool operator==(const InventoryTooltipConfig&) const = default;
};

struct CursorTooltipConfig
{
    struct Clip
    {
        float left = 0.0f;
        float top = 0.0f;
        float right = 1024.0f;
        float bottom = 768.0f;
        bool operator==(const Clip&) const = default;
    };

    TextFontConfig font{systemFontPath, 0xFFFFFFFF, false, 0xFFFF0000};
    float showDelay = 0.0f; // seconds
    float mouseMovePixelThresholdSquared = 1.0f;
    float minTimeRepeatable = 0.0f;    // seconds
    float minTimeNonRepeatable = 0.0f; // seconds
    std::optional<float> autoHideDelay;
    Clip clip; // logical screen pixels
    std::optional<float> defaultWidth;
    bool operator==(const CursorTooltipConfig&) const = default;
};

// One effect played where a flight ends.
struct FlyVfxParticle
{
    float z = 0.0f;
    bool zeroPos = false;
    std::string path;
    float runTime = 0.0f; // seconds
    bool operator==(const FlyVfxParticle&) const = default;
};

struct FlyVfxConfig
{
    std::string particlePath;
    float moveTime = 1.0f; // seconds
    Vector2 startPosition{0.0f, 768.0f};
    float directShotMinX = 0.0f;
    float directShotMaxY = 768.0f;
    float catmullRomExtraPointsOffset = 0.0f;
    std::vector<FlyVfxParticle> finalVfx;
    bool operator==(const FlyVfxConfig&) const = default;
};

struct TransitHintsVfxConfig
{
    // Left, up-left, up, up-right, right, down-right, down, down-left.
    std::array<std::string, 8> textures;
    float z = 0.0f;
    float appearMaxScale = 1.0f;
    float appearSpeed = 1.0f;
    float disappearSpeed = 1.0f;
    float disappearDelay = 0.0f;
    bool operator==(const TransitHintsVfxConfig&) const = default;
};

struct ReactiveTextsConfig
{
    Vector3 startPosition;
    float maxWidth = 1024.0f;
    TextFontConfig font{systemFontPath, 0xFFFFFFFF, false, 0};
    std::uint32_t maxVisible = 1;
    float verticalStride = 0.0f;
    float strideTime = 0.1f;    // seconds
    float appearingTime = 0.1f; // seconds
    Vector3 velocity;           // per second
    float charactersOffsetStartTime = 0.0f;
    float charactersOffsetFrequency = 50.0f;
    float charactersOffsetAmplitude = 0.0f;
    float charactersOffsetSpeedX = 1.0f;
    float hidingDelay = 1.0f; // seconds
    float hidingTime = 1.0f;  // seconds
    float hidingFinalScale = 0.0f;
    bool operator==(const ReactiveTextsConfig&) const = default;
};

struct MouseReactivesConfig
{
    TextFontConfig font{defaultFontPath, 0xFFFFFFFF, true, 0xFF000000};
    Vector2 mouseDisplace{30.0f, -30.0f};
    float showTime = 3.0f; // seconds
    bool operator==(const MouseReactivesConfig&) const = default;
};

struct NotificationTextConfig
{
    float offsetY = 0.0f;
    TextFontConfig font{systemFontPath, 0xFFFFFFFF, false, 0};
    bool operator==(const NotificationTextConfig&) const = default;
};

struct NewGoalNotificationConfig
{
    Vector2 center;
    float headerToNameOffsetX = 0.0f;
    NotificationTextConfig name;
    NotificationTextConfig header;
    float appearingTime = 0.1f;
    float hidingDelay = 1.0f;    // seconds
    float hidingMinDelay = 0.0f; // seconds
    float hidingTime = 1.0f;     // seconds
    float hidingFinalScale = 0.0f;
    bool operator==(const NewGoalNotificationConfig&) const = default;
};

struct HintBottleTextConfig
{
    std::string fontPath = defaultFontPath; // as written in the file
    Vector3 position;
    float showTime = 1.0f; // seconds
    bool operator==(const HintBottleTextConfig&) const = default;
};
