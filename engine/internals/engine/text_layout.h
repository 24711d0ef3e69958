#pragma once

// Where laid-out text sits in its box; the values are those of layout files.
enum TextAlignHor : int
{
    TAH_Left = 0,
    TAH_Center = 1,
    TAH_Right = 2,
};

enum TextAlignVert : int
{
    TAV_Top = 0,
    TAV_Center = 1,
    TAV_Bottom = 2,
};

// One laid-out line: its characters are [first, first + count) of the text,
// the newline that ends it not included.
struct LineInfo
{
    unsigned first = 0;
    unsigned count = 0;
    float width = 0.0f;
};
