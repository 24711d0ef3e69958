/*
 * Runs a window whose picture has a logical size of its own. In full screen at another size, the
 * stages draw into a texture that a final render object stretches onto the window, with bars where
 * aspect ratios differ; otherwise they draw straight into the window. The same placement maps
 * mouse positions from window pixels to logical ones, and clip rectangles the other way.
 * initRenderToTexture must run before the texture path can be used, and update drives cursor
 * clipping and the delayed report of a lost focus.
 */
#include "engine/internals/engine/render_wnd.h"

#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_frame_plain.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/math/scalar_functions.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t quadIndexList[] = {0, 2, 1, 2, 3, 1};
// Counted down by dt in update; a focus loss shorter than this is not reported to the handlers.
constexpr float deactivationDelay = 0.5f;

RenderWnd* fullscreenWindow()
{
    RenderSystem* renderSystem = RenderSystem::existingInstance();
    return renderSystem != nullptr ? renderSystem->getFullscreenWindow() : nullptr;
}

FinalRenderObject::Factory& finalRenderObjectFactory()
{
    static FinalRenderObject::Factory factory;
    return factory;
}

// Half away from zero; a negative value is a failed check.
uint32_t roundU(float t)
{
    ORB_CHECK(t >= 0.0f);
    return static_cast<uint32_t>(std::round(t));
}
}

RenderWnd::RenderWnd(uint32_t width, uint32_t height)
    : logicalWidth_(width), logicalHeight_(height), windowWidth_(width), windowHeight_(height)
{
    quadIndices_.setIndices(quadIndexList, 6);
}

RenderWnd::~RenderWnd()
{
    deactivateTimer_.reset();
    defaultClipRect_.reset();
    clipRect_.reset();
    // The final render object was made with a reference to the target texture, so it goes before
    // the texture does.
    finalRenderObject_.reset();
    renderTargetFrame_.reset();
    renderTargetTexture_.reset();
    renderStages_.clear();
}

// Takes effect the next time reinitRenderToWindowSettings runs; a final render object that already
// exists is left as it is.
void RenderWnd::setFinalRenderObjectFactory(FinalRenderObject::Factory factory)
{
    finalRenderObjectFactory() = std::move(factory);
}

void RenderWnd::initRenderToTexture()
{
    renderTargetTexture_ = TextureMan::instance()->createTexture("global_render_target");
    attachEmptyRenderTarget();
    windowWidth_ = logicalWidth_;
    windowHeight_ = logicalHeight_;
    aspectRatio_ = 4.0f / 3.0f;
    reinitRenderToWindowSettings();
}

// The stage must not be null, as it is given its window here. Stages execute in the order they
// were added.
void RenderWnd::addRenderStage(std::shared_ptr<RenderStage> stage)
{
    stage->window = this;
    renderStages_.push_back(std::move(stage));
}

void RenderWnd::clearRenderStages()
{
    renderStages_.clear();
}

// Width in window pixels of the picture inside the window. If the window is wider than the
// picture's aspect ratio, the height decides: at 4:3 a 1920x1080 window gives 1080 * 4 / 3 = 1440.
uint32_t RenderWnd::getRenderAreaWidth() const
{
    if (fullscreenWindow() == nullptr || !renderTargetFrame_)
        return windowWidth_;
    const float width = static_cast<float>(windowWidth_);
    const float height = static_cast<float>(windowHeight_);
    const float windowAspect = width / height;
    const auto area = static_cast<uint32_t>(aspectRatio_ < windowAspect ? height * aspectRatio_ : width);
    // At least one pixel, because transformToLogicalSpace divides by this value.
    return std::max(area, 1u);
}

uint32_t RenderWnd::getRenderAreaHeight() const
{
    if (fullscreenWindow() == nullptr || !renderTargetFrame_)
        return windowHeight_;
    const float width = static_cast<float>(windowWidth_);
    const float height = static_cast<float>(windowHeight_);
    const float windowAspect = width / height;
    const auto area = static_cast<uint32_t>(aspectRatio_ > windowAspect ? width / aspectRatio_ : height);
    return std::max(area, 1u);
}

void RenderWnd::update(float dt)
{
    if (finalRenderObject_)
        finalRenderObject_->update(dt);

    if (fullscreenWindow() == nullptr)
    {
        defaultClipRect_.reset();
        updateCursorClipping();
    }
    else
    {
        const uint32_t areaWidth = getRenderAreaWidth();
        const uint32_t areaHeight = getRenderAreaHeight();
        uint32_t offsetX = 0;
        uint32_t offsetY = 0;
        if (renderTargetFrame_)
        {
            ORB_CHECK(finalRenderObject_);
            offsetX = areaWidth < windowWidth_ ? (windowWidth_ - areaWidth) / 2 : 0;
            offsetY = areaHeight < windowHeight_ ? (windowHeight_ - areaHeight) / 2 : 0;
        }
        defaultClipRect_ = Rect(static_cast<int32_t>(offsetX), static_cast<int32_t>(offsetY),
                                static_cast<int32_t>(offsetX + areaWidth), static_cast<int32_t>(offsetY + areaHeight));
        updateCursorClipping();
        // A minimised full-screen window counts as having lost the focus; setActive clears
        // active_, so this happens once per loss.
        if (active_ && isMinimized())
            setActive(false);
    }

    if (deactivateTimer_)
    {
        *deactivateTimer_ -= dt;
        // Strictly below zero: with dt 0.25 the delay goes 0.25, 0, -0.25, so the handlers are
        // told on the third update.
        if (*deactivateTimer_ < 0.0f)
        {
            processCallbacks(&InputHandler::onActiveChanged, *this, false);
            deactivateTimer_.reset();
            clipUpdatePending_ = true;
        }
    }

    // The request stays pending while an active window is being moved or resized, and is carried
    // out once that ends.
    if (clipUpdatePending_ && !(active_ && !isMinimized() && isInSizeMove()))
    {
        updateCursorClipping();
        clipUpdatePending_ = false;
    }
}

bool RenderWnd::drawsThroughTexture() const
{
    // At the logical size the picture would be copied pixel for pixel: the
    // stages draw straight into the window instead.
    return renderTargetFrame_ && fullscreenWindow() != nullptr &&
           (windowWidth_ != logicalWidth_ || windowHeight_ != logicalHeight_);
}

void RenderWnd::attachEmptyRenderTarget()
{
    renderTargetFrame_ = RenderSystem::instance()->createTextureFramePlain("global_render_target");
    if (TextureCore* core = renderTargetTexture_->getCore())
    {
        core->clearFrames();
        core->addFrame(renderTargetFrame_.get(), 0.0f);
    }
    targetMade_ = false;
}

// Keeps the target in step with its use: it is made when render first needs the texture, and
// replaced by an empty frame when the window returns to the logical size or leaves full screen.
void RenderWnd::matchRenderTargetToUse()
{
    if (!renderTargetFrame_ || drawsThroughTexture() == targetMade_)
        return;
    if (targetMade_)
        attachEmptyRenderTarget();
    else
        makeRenderTarget();
}

void RenderWnd::makeRenderTarget()
{
    // With alpha: a software rasteriser stretches only such pictures on its
    // fast path. The copy to the window does not blend, so it shows the same
    // colours.
    renderTargetFrame_->updateCommon(TU_RenderTarget, targetWidth_, targetHeight_, TF_A8R8G8B8, nullptr, 0);
    targetMade_ = true;
}

void RenderWnd::render()
{
    matchRenderTargetToUse();
    // A false result skips only the stages; the copy to the window and afterRenderStagesImpl still
    // run.
    if (beforeRenderStagesImpl())
        for (const auto& stage : renderStages_)
            stage->execute();
    RenderSystem* renderSystem = RenderSystem::instance();
    if (renderSystem != nullptr && drawsThroughTexture())
    {
        setBackBufferRenderTargetImpl();
        if (finalRenderObject_)
        {
            clearBars(*renderSystem);
            finalRenderObject_->render();
        }
        else
            renderSystem->clear(1, 0, 1.0f, std::nullopt);
    }
    afterRenderStagesImpl();
}

void RenderWnd::clearBars(RenderSystem& renderSystem)
{
    // The opaque picture covers the rest, so the bars are cleared with the
    // whole window: a software rasteriser clears a whole target as it is,
    // but builds a shader for the first clear of a part of it.
    const auto [offsetX, offsetY] = offsetOfPicture();
    // The sizes are tested too because offsets are cut to whole pixels: a 4:3 picture in a
    // 1441x1080 window leaves a single column, whose half gives offset 0 although the area is only
    // 1440 wide.
    if (offsetX == 0 && offsetY == 0 && getRenderAreaWidth() >= windowWidth_ && getRenderAreaHeight() >= windowHeight_)
        return;
    renderSystem.setViewport(0, 0, windowWidth_, windowHeight_);
    renderSystem.clear(1, 0, 1.0f, std::nullopt);
}

// Fits the largest rectangle of the wanted aspect ratio into the logical size and builds a new
// final render object for it. Keeping 4:3 in 1280x720 gives a 960x720 target at x = (1280 - 960) /
// 2 = 160; otherwise the target takes the whole logical size.
void RenderWnd::reinitRenderToWindowSettings()
{
    if (!renderTargetFrame_)
        return;
    aspectRatio_ =
        keepAspectRatio_ ? 4.0f / 3.0f : static_cast<float>(logicalWidth_) / static_cast<float>(logicalHeight_);
    ORB_CHECK(logicalWidth_ > 0);
    ORB_CHECK(logicalHeight_ > 0);
    const float logicalAspect = static_cast<float>(logicalWidth_) / static_cast<float>(logicalHeight_);
    uint32_t width = logicalWidth_;
    uint32_t height = logicalHeight_;
    if (aspectRatio_ < logicalAspect)
        width = roundU(static_cast<float>(logicalHeight_) * aspectRatio_);
    else
        height = roundU(static_cast<float>(logicalWidth_) / aspectRatio_);
    ORB_LOG_INFO("Reiniting target texture to %dx%d", width, height);
    // Remembered even while no target exists, for a later makeRenderTarget; one that is already
    // made is resized at once.
    targetWidth_ = width;
    targetHeight_ = height;
    if (targetMade_)
        makeRenderTarget();

    finalRenderObject_.reset();
    const FinalRenderObject::Factory& factory = finalRenderObjectFactory();
    if (!factory)
        return;
    const Vector3 position(std::floor(static_cast<float>(logicalWidth_ - width) * 0.5f),
                           std::floor(static_cast<float>(logicalHeight_ - height) * 0.5f), 0.0f);
    finalRenderObject_ = factory(logicalWidth_, logicalHeight_, *renderTargetTexture_, position);
}

// Places the picture in logical units, so each window length is scaled by logical / window. With
// 800x600 logical, keeping the aspect ratio in 1920x1080, the picture is 1440 pixels wide: x = 240
// * 800 / 1920 = 100, width 600, height 600.
void RenderWnd::adjustRenderObjectSize()
{
    ORB_CHECK(logicalWidth_ > 0);
    ORB_CHECK(logicalHeight_ > 0);
    if (!renderTargetFrame_)
        return;
    if (!finalRenderObject_)
    {
        ORB_LOG_ERROR("RenderWnd: no final render object factory was installed before the window was made; "
                      "the full-screen picture cannot be shown");
        return;
    }
    const float logicalWidth = static_cast<float>(logicalWidth_);
    const float logicalHeight = static_cast<float>(logicalHeight_);
    const float width = static_cast<float>(windowWidth_);
    const float height = static_cast<float>(windowHeight_);
    if (!keepAspectRatio_)
    {
        // Taking the window's own ratio makes the render area the whole window, which matches the
        // stretched picture.
        aspectRatio_ = width / height;
        finalRenderObject_->place(Vector3(0.0f, 0.0f, 0.0f), logicalWidth, logicalHeight);
    }
    else
    {
        const float aspect = logicalWidth / logicalHeight;
        aspectRatio_ = aspect;
        const float scaleX = logicalWidth / width;
        const float scaleY = logicalHeight / height;
        if (width / height > aspect)
        {
            const float pictureWidth = height * aspect;
            finalRenderObject_->place(Vector3((width - pictureWidth) * 0.5f * scaleX, 0.0f, 0.0f),
                                      pictureWidth * scaleX, height * scaleY);
        }
        else
        {
            const float pictureHeight = width / aspect;
            finalRenderObject_->place(Vector3(0.0f, (height - pictureHeight) * 0.5f * scaleY, 0.0f), width * scaleX,
                                      pictureHeight * scaleY);
        }
    }
}

// Turns the object's logical position into whole window pixels: x = 100 of 800 in a window 1920
// wide gives 240. Callers must make sure that finalRenderObject_ exists.
std::pair<uint32_t, uint32_t> RenderWnd::offsetOfPicture() const
{
    const Vector3& position = finalRenderObject_->getPosition();
    const auto offsetX =
        static_cast<uint32_t>(static_cast<float>(windowWidth_) * position.x / static_cast<float>(logicalWidth_));
    const auto offsetY =
        static_cast<uint32_t>(static_cast<float>(windowHeight_) * position.y / static_cast<float>(logicalHeight_));
    return {offsetX, offsetY};
}

// Removes the picture's offset, then scales from the render area to the logical size. With 800x600
// in 1920x1080, x = 960 gives 960 - 240 = 720, and 800 * 720 / 1440 = 400. A point on a bar lands
// on the nearest edge; the far edge gives 800, one past the last column.
std::pair<uint32_t, uint32_t> RenderWnd::transformToLogicalSpace(uint32_t x, uint32_t y) const
{
    if (fullscreenWindow() == nullptr || !renderTargetFrame_)
        return {x, y};
    ORB_CHECK(finalRenderObject_);
    ORB_CHECK(logicalWidth_ > 0);
    ORB_CHECK(logicalHeight_ > 0);
    if (finalRenderObject_ == nullptr || logicalWidth_ == 0 || logicalHeight_ == 0)
        return {x, y};
    const auto [offsetX, offsetY] = offsetOfPicture();
    const uint32_t areaWidth = getRenderAreaWidth();
    const uint32_t areaHeight = getRenderAreaHeight();
    // Signed 64-bit, so that a point left of the picture goes negative and is clamped to 0 instead
    // of wrapping around.
    const auto dx = static_cast<uint64_t>(
        std::clamp<int64_t>(static_cast<int64_t>(x) - static_cast<int64_t>(offsetX), 0, areaWidth));
    const auto dy = static_cast<uint64_t>(
        std::clamp<int64_t>(static_cast<int64_t>(y) - static_cast<int64_t>(offsetY), 0, areaHeight));
    return {static_cast<uint32_t>(logicalWidth_ * dx / areaWidth),
            static_cast<uint32_t>(logicalHeight_ * dy / areaHeight)};
}

// Inverse of transformToLogicalSpace without the clamping: 400 gives 240 + 1440 * 400 / 800 = 960.
// Both divisions round down, so a round trip may lose a pixel.
std::pair<uint32_t, uint32_t> RenderWnd::transformToWindowSpace(uint32_t x, uint32_t y) const
{
    if (fullscreenWindow() == nullptr || !renderTargetFrame_ || finalRenderObject_ == nullptr)
        return {x, y};
    const auto [offsetX, offsetY] = offsetOfPicture();
    const uint64_t areaWidth = getRenderAreaWidth();
    const uint64_t areaHeight = getRenderAreaHeight();
    return {offsetX + static_cast<uint32_t>(areaWidth * x / logicalWidth_),
            offsetY + static_cast<uint32_t>(areaHeight * y / logicalHeight_)};
}

// Takes logical coordinates and keeps window pixels, converted with the window size at the time of
// the call. Negative values become 0 because the conversion takes unsigned ones.
void RenderWnd::setCursorClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    const auto [windowLeft, windowTop] =
        transformToWindowSpace(static_cast<uint32_t>(std::max(left, 0)), static_cast<uint32_t>(std::max(top, 0)));
    const auto [windowRight, windowBottom] =
        transformToWindowSpace(static_cast<uint32_t>(std::max(right, 0)), static_cast<uint32_t>(std::max(bottom, 0)));
    clipRect_ = Rect(static_cast<int32_t>(windowLeft), static_cast<int32_t>(windowTop),
                     static_cast<int32_t>(windowRight), static_cast<int32_t>(windowBottom));
    updateCursorClipping();
}

void RenderWnd::clearCursorClipRect()
{
    clipRect_.reset();
    updateCursorClipping();
}

// A rectangle set by the caller wins over the full-screen default. An inactive, minimised or
// moving window releases the cursor.
void RenderWnd::updateCursorClipping()
{
    if (active_ && !isMinimized() && !isInSizeMove())
    {
        if (clipRect_)
            clipCursor(clipRect_->left_, clipRect_->top_, clipRect_->right_, clipRect_->bottom_);
        else if (defaultClipRect_)
            clipCursor(defaultClipRect_->left_, defaultClipRect_->top_, defaultClipRect_->right_,
                       defaultClipRect_->bottom_);
        else
            unclipCursor();
    }
    else
        unclipCursor();
}

// Zero and unchanged sizes are ignored. The members and the picture's placement change before
// setClientSize and the handlers run, so a nested call with the same size returns at once and
// handlers convert coordinates with the new size.
void RenderWnd::setWindowSize(uint32_t width, uint32_t height)
{
    if (width == 0 || height == 0 || (width == windowWidth_ && height == windowHeight_))
        return;
    windowWidth_ = width;
    windowHeight_ = height;
    adjustRenderObjectSize();
    setClientSize(width, height);
    processCallbacks(&InputHandler::onWindowResized, *this);
}

void RenderWnd::showSystemCursor(bool show)
{
    systemCursorVisible_ = show;
    setSystemCursorVisible(show);
}

// active_ changes at once, but a loss is reported only when the countdown in update runs out.
void RenderWnd::setActive(bool active)
{
    active_ = active;
    // An inactive full-screen window is not minimised (that would take it out
    // of full screen): it stays shown under the window that took the focus.
    if (active)
    {
        if (fullscreenWindow() == this)
            returnToFullscreen();
        if (deactivateTimer_)
        {
            // The loss was not reported yet, so the return is not either: away for 0.2 and back,
            // the handlers hear nothing.
            deactivateTimer_.reset();
            return;
        }
        processCallbacks(&InputHandler::onActiveChanged, *this, true);
        clipUpdatePending_ = true;
        return;
    }
    // A repeated loss does not restart the running countdown.
    if (!deactivateTimer_)
        deactivateTimer_ = deactivationDelay;
}

void RenderWnd::notifyChar(uint32_t code)
{
    if (inputOpen())
        processCallbacks(&InputHandler::onChar, *this, code);
}

void RenderWnd::notifyKeyDown(uint32_t key)
{
    if (inputOpen())
        processCallbacks(&InputHandler::onKeyDown, *this, key);
}

void RenderWnd::notifyKeyUp(uint32_t key)
{
    if (inputOpen())
        processCallbacks(&InputHandler::onKeyUp, *this, key);
}

// Shared path of the mouse events; method picks the handler. Points outside the window are
// dropped, including negative ones, which are huge once unsigned. The logical position is stored
// even while inputOpen() is false.
template <class Method>
void RenderWnd::notifyMouse(Method method, uint32_t x, uint32_t y)
{
    if (x >= windowWidth_ || y >= windowHeight_)
        return;
    std::tie(mouseX_, mouseY_) = transformToLogicalSpace(x, y);
    if (inputOpen())
        processCallbacks(method, *this, mouseX_, mouseY_);
}

void RenderWnd::notifyMouseMove(uint32_t x, uint32_t y)
{
    notifyMouse(&InputHandler::onMouseMove, x, y);
}

void RenderWnd::notifyMousePosition(uint32_t x, uint32_t y)
{
    notifyMouse(&InputHandler::onMousePosition, x, y);
}

void RenderWnd::notifyLeftDown(uint32_t x, uint32_t y)
{
    notifyMouse(&InputHandler::onLeftButtonDown, x, y);
}

void RenderWnd::notifyLeftUp(uint32_t x, uint32_t y)
{
    notifyMouse(&InputHandler::onLeftButtonUp, x, y);
}

void RenderWnd::notifyRightDown(uint32_t x, uint32_t y)
{
    notifyMouse(&InputHandler::onRightButtonDown, x, y);
}

void RenderWnd::notifyRightUp(uint32_t x, uint32_t y)
{
    notifyMouse(&InputHandler::onRightButtonUp, x, y);
}

void RenderWnd::notifyMiddleDown(uint32_t x, uint32_t y)
{
    notifyMouse(&InputHandler::onMiddleButtonDown, x, y);
}

void RenderWnd::notifyMiddleUp(uint32_t x, uint32_t y)
{
    notifyMouse(&InputHandler::onMiddleButtonUp, x, y);
}

void RenderWnd::notifyMouseLeave(uint32_t x, uint32_t y)
{
    const auto [logicalX, logicalY] = transformToLogicalSpace(x, y);
    processCallbacks(&InputHandler::onMouseLeave, *this, logicalX, logicalY);
}

// Starts from consent: the answer is true unless closeAccepted_ is cleared while the handlers run.
bool RenderWnd::notifyCloseRequest()
{
    closeAccepted_ = true;
    processCallbacks(&InputHandler::onCloseRequest, *this);
    return closeAccepted_;
}
