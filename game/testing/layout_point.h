#pragma once

#include "engine/internals/engine/gui/widget.h"

namespace Harness
{
// A widget's place on the logical screen: its position summed with its ancestors'.
struct LayoutPoint
{
    int x;
    int y;
};

inline LayoutPoint layoutPosition(const Gui::Widget& widget)
{
    LayoutPoint point{0, 0};
    for (const Gui::Widget* w = &widget; w; w = w->getParent())
    {
        point.x += w->getX();
        point.y += w->getY();
    }
    return point;
}

inline LayoutPoint middleOf(const Gui::Widget& widget)
{
    const LayoutPoint corner = layoutPosition(widget);
    return {corner.x + widget.getWidth() / 2, corner.y + widget.getHeight() / 2};
}
}
