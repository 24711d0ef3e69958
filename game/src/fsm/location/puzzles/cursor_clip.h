#pragma once

#include "engine/internals/math/rect.h"

class RenderWnd;

namespace FsmStates::LocationStates::Puzzles
{
// Holds the cursor in a rectangle while a mini-game's piece is carried, for as long
// as the location keeps asking for the cursor: a frame without that question
// (a dialog or the menu on top) lets it go until the next one. Released when
// destroyed.
class CursorClip
{
public:
    CursorClip(RenderWnd& window, const Rect& rect);
    ~CursorClip();
    CursorClip(const CursorClip&) = delete;
    CursorClip& operator=(const CursorClip&) = delete;

    void noteCursorUpdate() { cursorUpdateMissed_ = false; }
    // Once a frame.
    void update();

private:
    void apply();
    void release();

    RenderWnd& window_;
    Rect rect_;
    bool cursorUpdateMissed_ = false;
    bool applied_ = false;
};
}
