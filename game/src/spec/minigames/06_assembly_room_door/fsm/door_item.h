#pragma once

#include "engine/internals/math/vector2.h"
#include "engine/internals/math/vector3.h"

#include <cstddef>

namespace FsmStates::LocationStates::Puzzles::AssemblyRoomDoor
{
// One part on a door row, as data: the scene mirrors its place and its two
// views (the normal one, and the half-transparent highlight over it while
// the item is selected).
struct DoorItem
{
    void showNormal()
    {
        normalShown_ = true;
        highlightShown_ = false;
    }
    void showSelected()
    {
        normalShown_ = true;
        highlightShown_ = true;
    }
    void hideViews()
    {
        normalShown_ = false;
        highlightShown_ = false;
    }

    // Two items pair when their ids are equal.
    int itemId_ = 0;
    bool selectable_ = true;
    // Left-door rows slide toward +x, right-door rows toward -x.
    bool onLeftDoor_ = true;
    // Names the item's two scene objects for whoever shows them.
    std::size_t viewKey_ = 0;
    Vector3 position_;
    // Of the normal view, for its centre.
    Vector2 size_;
    bool normalShown_ = true;
    bool highlightShown_ = false;
};
}
