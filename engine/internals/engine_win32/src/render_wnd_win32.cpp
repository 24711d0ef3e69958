/*
 * Turns platform window events into the notifications of the render window and carries out its
 * cursor and window requests. processMessages polls the events, finds the object each belongs to
 * through a property stored on the platform window, and hands it to handleEvent. Mouse moves are
 * held back and merged, then sent before any button event or at the end of the pump. The cursor
 * clip is kept as a rectangle and applied again per frame, so it can be suspended without being
 * lost. Entering full screen saves the placement that leaving it restores, so the two calls must
 * come in pairs.
 */
#include "engine/internals/engine_win32/render_wnd_win32.h"

#include "engine/internals/callback/timer.h"
#include "engine/internals/engine/render_system.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/physfs_ext.h"
#include "platform/window/display.h"
#include "platform/window/png_icon.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace
{
constexpr const char* windowProperty = "WNDPTR";

// Icon resources are pictures of the data folder, named by their id.
void loadIcon(Platform::Window& window, uint32_t iconId)
{
    // Id 101, for example, reads "/engine/icons/101.png". A picture that is absent or does not
    // decode leaves the window's icon as it was, without an error.
    const std::string path = "/engine/icons/" + std::to_string(iconId) + ".png";
    std::size_t size = 0;
    std::unique_ptr<std::uint8_t[]> bytes = PhysFsExt::bufferFromFile(path.c_str(), size);
    if (!bytes)
        return;
    std::vector<uint8_t> rgba;
    uint32_t width = 0;
    uint32_t height = 0;
    if (Platform::decodePngRgba(bytes.get(), size, rgba, width, height))
        window.setIcon(rgba, width, height);
}
}

RenderWndWin32::RenderWndWin32(const std::wstring& title, int32_t x, int32_t y, uint32_t width, uint32_t height,
                               uint32_t iconId)
    : RenderWnd(width, height)
{
    Platform::Window::Options options;
    options.title = PhysFsExt::wstringToUtf8(title.c_str());
    options.className = WindowClassName;
    options.x = x;
    options.y = y;
    options.width = width;
    options.height = height;
    std::string error;
    window_ = Platform::Window::create(options, &error);
    // Throwing from the constructor means the destructor does not run, which matters because it
    // uses window_ without a null test.
    if (!window_)
    {
        const std::string text = "Failed to register window class: " + error;
        ORB_LOG_ERROR("%s", text.c_str());
        throw std::runtime_error(text);
    }
    // processMessages gets from an event's window id back to this object through this property, so
    // events reach handleEvent only once it is set.
    window_->setProperty(windowProperty, this);

    const Platform::DisplayMode desktop = Platform::desktopDisplayMode();
    const Platform::Window::Placement placement = window_->placement();
    // Centres the window, overriding x and y, only when it is smaller than the desktop both ways:
    // a 1024x768 placement on a 1280x1024 desktop moves to (128;128). The test also keeps both
    // differences above zero.
    if (placement.width < desktop.width && placement.height < desktop.height)
        window_->moveTo(static_cast<int32_t>((desktop.width - placement.width) / 2),
                        static_cast<int32_t>((desktop.height - placement.height) / 2));
    ORB_LOG_INFO("Created window \"%ls\" at (%d;%d) with size (%d;%d)", title.c_str(), x, y, width, height);
    loadIcon(*window_, iconId);
}

RenderWndWin32::~RenderWndWin32()
{
    if (clipRectScreen_)
        window_->confineCursor(std::nullopt);
    // Clearing the property makes processMessages skip events still queued for this window instead
    // of calling a destroyed object.
    window_->setProperty(windowProperty, nullptr);
}

bool RenderWndWin32::fitsWorkArea() const
{
    const Platform::Window::FrameExtents frame = window_->frameExtents();
    const Platform::WorkArea area = Platform::workArea();
    // The frame is added to the logical size and the comparison is strict: 1024 logical pixels
    // with borders of 4 and 4 need a work area wider than 1032.
    return logicalWidth_ + frame.left + frame.right < area.width &&
           logicalHeight_ + frame.top + frame.bottom < area.height;
}

bool RenderWndWin32::isMinimized() const
{
    return window_->isMinimized();
}

bool RenderWndWin32::beforeRenderStagesImpl()
{
    // Repeating the clip before rendering brings back a confinement lost since the last frame, and
    // is also how a suspended clip resumes.
    if (clipRectScreen_ && !clipSuspended_)
        window_->confineCursor(clipRectScreen_);
    return true;
}

void RenderWndWin32::processMessages()
{
    std::vector<Platform::WindowEvent> events;
    Platform::pollWindowEvents(events);
    for (const Platform::WindowEvent& event : events)
    {
        // The poll is not limited to this window, so events are passed on to their own objects. Id
        // 0 names no window and goes to whichever window is pumping.
        auto* window = event.windowId == 0
                           ? this
                           : static_cast<RenderWndWin32*>(Platform::Window::propertyOf(event.windowId, windowProperty));
        if (window != nullptr)
            window->handleEvent(event);
    }

    // A frame with a move reports it as a move; a frame without one reports only where the pointer
    // stands, so handlers still learn the position when the window moved and the pointer did not.
    if (pendingMouseMove_)
    {
        flushMouseMove();
        return;
    }
    const auto position =
        movedUnderStillPointer_ ? window_->cursorPositionOnDisplay() : window_->cursorPositionOverWindow();
    // Negative coordinates lie left of or above the client area and would wrap when made unsigned:
    // -1 would become 4294967295.
    if (position && position->first >= 0 && position->second >= 0)
        notifyMousePosition(static_cast<uint32_t>(position->first), static_cast<uint32_t>(position->second));
}

void RenderWndWin32::flushMouseMove()
{
    if (!pendingMouseMove_)
        return;
    // The position is copied and the pending move cleared before the handlers run, so a flush made
    // from inside a handler finds nothing to send twice.
    const auto [x, y] = *pendingMouseMove_;
    pendingMouseMove_.reset();
    notifyMouseMove(x, y);
}

// Compares the buttons believed down with those the move event says are held. One that is missing
// from the mask was released where this window got no event, so its release is reported at x, y.
// The pending move goes out first, and clearing the flag keeps later moves from reporting the
// release again.
void RenderWndWin32::releaseButtonsUpIn(uint32_t heldButtons, uint32_t x, uint32_t y)
{
    using Button = Platform::WindowEvent::Button;
    if (leftDown_ && (heldButtons & Button::Left) == 0)
    {
        flushMouseMove();
        leftDown_ = false;
        notifyLeftUp(x, y);
    }
    if (middleDown_ && (heldButtons & Button::Middle) == 0)
    {
        flushMouseMove();
        middleDown_ = false;
        notifyMiddleUp(x, y);
    }
    if (rightDown_ && (heldButtons & Button::Right) == 0)
    {
        flushMouseMove();
        rightDown_ = false;
        notifyRightUp(x, y);
    }
}

void RenderWndWin32::applyClientSize()
{
    const Platform::Window::Size size = window_->clientSize();
    // A minimised window has no client area; its size is no size to lay out by.
    if (size.width == 0 || size.height == 0)
        return;
    setWindowSize(size.width, size.height);
    ORB_LOG_DEBUG("Window resized (%dx%d)", size.width, size.height);
    inSizeMove_ = false;
    // The frame timer is set running and reset once the new size is in place, as the resize may
    // have interrupted the frames.
    if (Timer* timer = Timer::frameTimer())
    {
        timer->paused = false;
        timer->reset();
    }
}

void RenderWndWin32::updateCursorShape()
{
    // The arrow is hidden only when the window is active, the pointer is inside and the system
    // cursor is not in use; if one of these fails, it shows.
    Platform::SystemCursor::setArrow(!(active_ && cursorInClient_ && !isSystemCursor()));
}

void RenderWndWin32::handleEvent(const Platform::WindowEvent& event)
{
    using Kind = Platform::WindowEvent::Kind;
    using Button = Platform::WindowEvent::Button;
    switch (event.kind)
    {
    case Kind::KeyDown:
        notifyKeyDown(event.key);
        break;
    case Kind::KeyUp:
        notifyKeyUp(event.key);
        break;
    case Kind::Char:
        notifyChar(event.character);
        break;
    case Kind::MouseMove:
        // Overwriting the earlier position is what merges moves: 10,10 then 30,35 leaves only
        // 30,35 to be sent.
        pendingMouseMove_ = std::make_pair(event.x, event.y);
        movedUnderStillPointer_ = false;
        // Positions beyond the window's size are not remembered, so a later leave reports the last
        // point inside.
        if (event.x < windowWidth_ && event.y < windowHeight_)
        {
            lastMouseX_ = event.x;
            lastMouseY_ = event.y;
        }
        // Must follow the storing of the move, since a release found here flushes it and so
        // arrives after the move that revealed it.
        releaseButtonsUpIn(event.buttons, event.x, event.y);
        // No event kind for entering is handled, so the first move after a leave marks the pointer
        // as inside.
        if (!cursorInClient_)
        {
            cursorInClient_ = true;
            updateCursorShape();
        }
        break;
    case Kind::ButtonDown:
    case Kind::ButtonUp:
    {
        // Sending the held move first keeps the order in which things happened: the handler sees
        // the pointer arrive before the press.
        flushMouseMove();
        const bool down = event.kind == Kind::ButtonDown;
        // For a press or release this field holds the one button that changed, while for a move it
        // is a mask of all held buttons.
        switch (event.buttons)
        {
        case Button::Left:
            leftDown_ = down;
            down ? notifyLeftDown(event.x, event.y) : notifyLeftUp(event.x, event.y);
            break;
        case Button::Middle:
            middleDown_ = down;
            down ? notifyMiddleDown(event.x, event.y) : notifyMiddleUp(event.x, event.y);
            break;
        case Button::Right:
            rightDown_ = down;
            down ? notifyRightDown(event.x, event.y) : notifyRightUp(event.x, event.y);
            break;
        default:
            break;
        }
        break;
    }
    case Kind::MouseLeave:
        cursorInClient_ = false;
        updateCursorShape();
        notifyMouseLeave(lastMouseX_, lastMouseY_);
        break;
    case Kind::FocusGained:
        setActive(true);
        updateCursorShape();
        break;
    case Kind::FocusLost:
        setActive(false);
        updateCursorShape();
        break;
    case Kind::Resized:
    case Kind::Minimized:
    case Kind::Restored:
        if (!inSizeMove_)
            applyClientSize();
        break;
    case Kind::CloseRequest:
        // The handlers can refuse the close, and then nothing happens. Otherwise the render
        // system, if there is one, is asked to close the window.
        if (notifyCloseRequest())
            if (RenderSystem* renderSystem = RenderSystem::instance())
                renderSystem->closeWindow(this);
        break;
    }
}

void RenderWndWin32::enableCursorClipping(bool enable)
{
    if (!clipRectScreen_)
        return;
    // Suspending frees the cursor at once but keeps the rectangle. Enabling only clears the flag,
    // and beforeRenderStagesImpl confines the cursor again on the next frame.
    if (enable)
        clipSuspended_ = false;
    else
    {
        window_->confineCursor(std::nullopt);
        clipSuspended_ = true;
    }
}

void RenderWndWin32::setCursorPosition(uint32_t x, uint32_t y)
{
    window_->warpCursor(static_cast<int32_t>(x), static_cast<int32_t>(y));
}

void RenderWndWin32::showCursor(bool show)
{
    Platform::SystemCursor::show(show);
}

void RenderWndWin32::clipCursor(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    clipRectScreen_ = Platform::Window::Rect{left, top, right, bottom};
    window_->confineCursor(clipRectScreen_);
}

void RenderWndWin32::unclipCursor()
{
    // The rectangle has to go as well, or the next frame would confine the cursor again.
    clipRectScreen_.reset();
    window_->confineCursor(std::nullopt);
}

void RenderWndWin32::setClientSize(uint32_t width, uint32_t height)
{
    window_->setClientSize(width, height);
}

void RenderWndWin32::returnToFullscreen()
{
    window_->returnToFullscreen();
}

void RenderWndWin32::prepareWindowForFullscreenImpl(uint32_t width, uint32_t height)
{
    ORB_LOG_INFO("RenderWndWin32::prepareWindowForFullscreen: (%dx%d)", width, height);
    // The placement must be read before the switch, while it is still that of the windowed state.
    saveState();
    window_->setFullscreen(true);
    movedUnderStillPointer_ = true;
}

void RenderWndWin32::restoreWindowAfterFullscreenImpl(uint32_t width, uint32_t height)
{
    restoreState(width, height);
    movedUnderStillPointer_ = true;
}

void RenderWndWin32::setSystemCursorVisible(bool visible)
{
    // With the pointer outside, the request is dropped here; updateCursorShape settles the arrow
    // when the pointer comes back.
    if (cursorInClient_)
        Platform::SystemCursor::setArrow(visible);
}

void RenderWndWin32::saveState()
{
    // Only one placement is held, so a second save without a restore between would overwrite the
    // windowed one.
    ORB_CHECK(!savedState_);
    savedState_ = window_->placement();
}

void RenderWndWin32::restoreState(uint32_t width, uint32_t height)
{
    ORB_CHECK(savedState_);
    // Full screen is left first so that the placement applies to an ordinary window. Emptying
    // savedState_ at the end allows the next saveState.
    window_->setFullscreen(false);
    if (savedState_)
        window_->restorePlacement(*savedState_, width, height);
    savedState_.reset();
}
