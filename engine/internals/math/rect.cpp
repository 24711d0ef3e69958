/*
 * Sets and queries a rectangle by its four edges, checking their order after storing them and
 * again on each query, since the public fields can change in between. Left 2 and right 2 make a
 * one-column rectangle that contains x = 2.
 */
#include "engine/internals/math/rect.h"

#include "engine/internals/logger/logger.h"

Rect::Rect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
    : left_(left), top_(top), right_(right), bottom_(bottom)
{
    ORB_CHECK(left_ <= right_);
    ORB_CHECK(top_ <= bottom_);
}

void Rect::setByCoords(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
{
    left_ = left;
    top_ = top;
    right_ = right;
    bottom_ = bottom;
    ORB_CHECK(left_ <= right_);
    ORB_CHECK(top_ <= bottom_);
}

bool Rect::contains(std::int32_t x, std::int32_t y) const
{
    ORB_CHECK(left_ <= right_);
    ORB_CHECK(top_ <= bottom_);
    return left_ <= x && x <= right_ && top_ <= y && y <= bottom_;
}
