/*
 * Clips the cursor from construction on and lifts the clip whenever a frame passes without
 * noteCursorUpdate.
 */
#include "game/src/fsm/location/puzzles/cursor_clip.h"

#include "engine/internals/engine/render_wnd.h"

namespace FsmStates::LocationStates::Puzzles
{
CursorClip::CursorClip(RenderWnd& window, const Rect& rect) : window_(window), rect_(rect)
{
    apply();
}

CursorClip::~CursorClip()
{
    release();
}

void CursorClip::update()
{
    if (cursorUpdateMissed_)
        release();
    else if (!applied_)
        apply();
    // Assumes a miss: unless noteCursorUpdate clears this first, the next update releases the
    // clip.
    cursorUpdateMissed_ = true;
}

void CursorClip::apply()
{
    window_.setCursorClipRect(rect_.left_, rect_.top_, rect_.right_, rect_.bottom_);
    applied_ = true;
}

void CursorClip::release()
{
    if (!applied_)
        return;
    window_.clearCursorClipRect();
    window_.updateCursorClipping();
    applied_ = false;
}
}
