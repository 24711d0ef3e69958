#pragma once

#include "engine/internals/callback/callback.h"
#include "engine/internals/engine/final_render_object.h"
#include "engine/internals/engine/input_handler.h"
#include "engine/internals/engine/mesh_index_data.h"
#include "engine/internals/engine/render_stage.h"
#include "engine/internals/intrusive_ptr/intrusive_ptr_base.h"
#include "engine/internals/math/rect.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class RenderSystem;
class Texture;
class TextureFramePlain;

// The platform-independent half of a window. The game draws in a fixed
// logical resolution; the window maps that picture and the mouse between
// logical and window pixels. In full screen the stages draw into the texture
// "global_render_target", which the final render object then shows on the
// back buffer with black bars or stretched.
class RenderWnd : public virtual IntrusivePtrBase, public CallbackSystem<InputHandler>
{
public:
    RenderWnd(uint32_t width, uint32_t height);
    ~RenderWnd() override;
    RenderWnd(const RenderWnd&) = delete;
    RenderWnd& operator=(const RenderWnd&) = delete;

    // How windows make their final render object. Installed at start-up,
    // before the first window is created; without one a window cannot show
    // its full-screen picture.
    static void setFinalRenderObjectFactory(FinalRenderObject::Factory factory);

    void initRenderToTexture();
    void addRenderStage(std::shared_ptr<RenderStage> stage);
    void clearRenderStages();

    void update(float dt);
    void render();

    std::pair<uint32_t, uint32_t> transformToLogicalSpace(uint32_t x, uint32_t y) const;
    std::pair<uint32_t, uint32_t> transformToWindowSpace(uint32_t x, uint32_t y) const;
    uint32_t getRenderAreaWidth() const;
    uint32_t getRenderAreaHeight() const;
    void reinitRenderToWindowSettings();
    void adjustRenderObjectSize();

    // A logical rectangle the cursor must stay in; see clearCursorClipRect.
    void setCursorClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void clearCursorClipRect();
    void updateCursorClipping();

    // The client size after a resize (window pixels). A zero size (a
    // minimised window) is not a size and is ignored.
    void setWindowSize(uint32_t width, uint32_t height);
    void setActive(bool active);

    // Notifications from the platform window, in window pixels.
    void notifyChar(uint32_t code);
    void notifyKeyDown(uint32_t key);
    void notifyKeyUp(uint32_t key);
    void notifyMouseMove(uint32_t x, uint32_t y);
    void notifyMousePosition(uint32_t x, uint32_t y);
    void notifyLeftDown(uint32_t x, uint32_t y);
    void notifyLeftUp(uint32_t x, uint32_t y);
    void notifyRightDown(uint32_t x, uint32_t y);
    void notifyRightUp(uint32_t x, uint32_t y);
    void notifyMiddleDown(uint32_t x, uint32_t y);
    void notifyMiddleUp(uint32_t x, uint32_t y);
    void notifyMouseLeave(uint32_t x, uint32_t y);
    // Sends the close request; true when no handler vetoed it.
    bool notifyCloseRequest();

    uint32_t getLogicalWidth() const { return logicalWidth_; }
    uint32_t getLogicalHeight() const { return logicalHeight_; }
    uint32_t getWindowWidth() const { return windowWidth_; }
    uint32_t getWindowHeight() const { return windowHeight_; }
    float getAspectRatio() const { return aspectRatio_; }
    uint32_t getMouseX() const { return mouseX_; }
    uint32_t getMouseY() const { return mouseY_; }
    bool isActive() const { return active_; }
    TextureFramePlain* getRenderTargetFrame() const { return renderTargetFrame_.get(); }
    // Whether the stages draw into the render-target texture, which is then
    // shown scaled on the back buffer, rather than into the back buffer.
    bool drawsThroughTexture() const;
    const FinalRenderObject* getFinalRenderObject() const { return finalRenderObject_.get(); }
    const std::optional<Rect>& getDefaultClipRect() const { return defaultClipRect_; }
    const std::optional<Rect>& getClipRect() const { return clipRect_; }
    // Changes the stored size only (the render system, switching full screen).
    void assignWindowSize(uint32_t width, uint32_t height)
    {
        windowWidth_ = width;
        windowHeight_ = height;
    }

    // --- the platform's part ---------------------------------------------
    virtual bool fitsWorkArea() const = 0;
    virtual bool isMinimized() const = 0;
    virtual bool isInSizeMove() const = 0;
    // Prepares the frame; the stages run only when it returns true.
    virtual bool beforeRenderStagesImpl() = 0;
    // Finishes and presents the frame.
    virtual void afterRenderStagesImpl() = 0;
    virtual void setBackBufferRenderTargetImpl() = 0;
    virtual void processMessages() = 0;
    virtual void enableCursorClipping(bool enable) = 0;
    virtual void setCursorPosition(uint32_t x, uint32_t y) = 0;
    virtual void showCursor(bool show) = 0;
    virtual void clipCursor(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    virtual void unclipCursor() = 0;
    virtual void setClientSize(uint32_t width, uint32_t height) = 0;
    // Covers the display again when something took the full-screen window
    // out of full screen while it was inactive.
    virtual void returnToFullscreen() = 0;
    virtual void prepareWindowForFullscreenImpl(uint32_t width, uint32_t height) = 0;
    virtual void restoreWindowAfterFullscreenImpl(uint32_t width, uint32_t height) = 0;
    virtual void setSystemCursorVisible(bool visible) = 0;

    bool inputEnabled_ = true;
    uint32_t inputLockCount_ = 0;
    // Two triangles of a quad (0, 2, 1, 2, 3, 1); meshes with exactly these
    // indices share the window's quad index buffer.
    MeshIndexData quadIndices_;
    bool closeAccepted_ = true;

    // The picture keeps 4:3 with bars rather than filling the screen; a
    // change shows after adjustRenderObjectSize.
    bool isKeepAspectRatio() const { return keepAspectRatio_; }
    void setKeepAspectRatio(bool keep) { keepAspectRatio_ = keep; }
    // The system arrow shows over the window instead of the game's cursor.
    bool isSystemCursor() const { return systemCursorVisible_; }
    void showSystemCursor(bool show);

protected:
    bool inputOpen() const { return inputEnabled_ && inputLockCount_ == 0; }
    // Bounds test, logical transform and memory of the position, then the call.
    template <class Method>
    void notifyMouse(Method method, uint32_t x, uint32_t y);
    std::pair<uint32_t, uint32_t> offsetOfPicture() const;
    void clearBars(RenderSystem& renderSystem);

    uint32_t logicalWidth_;
    uint32_t logicalHeight_;
    uint32_t windowWidth_;
    uint32_t windowHeight_;
    float aspectRatio_ = 4.0f / 3.0f;
    uint32_t mouseX_ = 0;
    uint32_t mouseY_ = 0;
    std::vector<std::shared_ptr<RenderStage>> renderStages_;
    bool active_ = true;
    boost::intrusive_ptr<Texture> renderTargetTexture_;
    boost::intrusive_ptr<TextureFramePlain> renderTargetFrame_;
    std::unique_ptr<FinalRenderObject> finalRenderObject_;
    std::optional<float> deactivateTimer_;
    std::optional<Rect> defaultClipRect_;
    std::optional<Rect> clipRect_;
    bool clipUpdatePending_ = false;

private:
    // The texture's pixels exist only while frames are drawn through it.
    void matchRenderTargetToUse();
    void attachEmptyRenderTarget();
    void makeRenderTarget();

    bool keepAspectRatio_ = true;
    bool systemCursorVisible_ = false;
    uint32_t targetWidth_ = 0;
    uint32_t targetHeight_ = 0;
    bool targetMade_ = false;
};
