#pragma once

#include <cstdint>

// An integer rectangle whose edges all belong to it. Edges out of order are
// reported and kept as given; such a rectangle contains no point.
struct Rect
{
    std::int32_t left_ = 0;
    std::int32_t top_ = 0;
    std::int32_t right_ = 0;
    std::int32_t bottom_ = 0;

    Rect() = default;
    Rect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);

    bool operator==(const Rect&) const = default;

    void setByCoords(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
    bool contains(std::int32_t x, std::int32_t y) const;
};
