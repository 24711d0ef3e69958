#pragma once

#include "fsm/fsm_config.h"
#include "fsm/fsm_events.h"

#include "engine/input_handler.h"
#include "fini/ex/abstract_state.h"
#include "fini/reaction.h"
#include "math/vector2.h"
#include "pc/frame_processor.h"
#include "tinyxml_ext/crc_string.h"

#include <array>
#include <memory>
#include <optional>
#include <utility>

namespace FsmStates
{
// The shared part of the top state: it owns the render system and its window
// for as long as the game runs, turns every window notification into an event
// processed at once, runs the frame step and routes its events to its three
// regions (0 system and game, 1 system dialog, 2 survey). The product's top
// state completes it.
class RootBase : public Fini::Ex::AbstractState<RootBase>, public InputHandler, public FrameProcessor
{
public:
    // Posted by the constructor.
    struct EventInit : Fini::EventTyped<EventInit>
    {
    };
    // An event nothing reacts to: sending it lets the events posted outside
    // any dispatch run.
    struct EventDummy : Fini::EventTyped<EventDummy>
    {
    };

    static constexpr unsigned regionCount = 3;
    static constexpr unsigned systemDialogRegion = 1;
    // How many updates after the window became active input is still dropped.
    static constexpr int inputResumeUpdates = 2;
    // A mouse move farther than this from the first full-screen position ends the screensaver.
    static constexpr float screensaverMoveLimitSquared = 400.0f;

    static void declare(Fini::StateDesc& desc);

    ~RootBase() override;

    void processFrame(float dt) override;
    // Lets the game prepare, then posts the quit event.
    void requestQuit();

    const FsmConfig& getConfig() const { return *config_; }
    bool isActive() const { return active_; }
    bool isInputSuspended() const { return inputSuspended_; }
    bool isRenderSuspended() const { return renderSuspended_; }
    // Set and cleared by the system dialog's states.
    void setSystemDialogActive(bool active) { systemDialogActive_ = active; }
    const std::optional<CrcString>& getCurrentCursor() const { return currentCursor_; }
    bool isKeyDown(unsigned key) const { return key < keyDown_.size() && keyDown_[key]; }
    // Which text-input keyboard layout of the configuration is in use.
    std::size_t getKeyboardLayoutIndex() const { return keyboardLayoutIndex_; }
    void switchToNextTextInputKeyboardLayout();

    Fini::Result react(const EventInit& event);
    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const FsmEvents::Render& event);
    Fini::Result react(const FsmEvents::Quit& event);
    Fini::Result react(const FsmEvents::ForceClearCursorParticles& event);

    void onChar(RenderWnd& window, uint32_t code) override;
    void onKeyDown(RenderWnd& window, uint32_t key) override;
    void onKeyUp(RenderWnd& window, uint32_t key) override;
    void onMouseMove(RenderWnd& window, uint32_t x, uint32_t y) override;
    void onMousePosition(RenderWnd& window, uint32_t x, uint32_t y) override;
    void onLeftButtonDown(RenderWnd& window, uint32_t x, uint32_t y) override;
    void onLeftButtonUp(RenderWnd& window, uint32_t x, uint32_t y) override;
    void onRightButtonDown(RenderWnd& window, uint32_t x, uint32_t y) override;
    void onRightButtonUp(RenderWnd& window, uint32_t x, uint32_t y) override;
    void onMiddleButtonDown(RenderWnd& window, uint32_t x, uint32_t y) override;
    void onMiddleButtonUp(RenderWnd& window, uint32_t x, uint32_t y) override;
    void onMouseLeave(RenderWnd& window, uint32_t x, uint32_t y) override;
    void onActiveChanged(RenderWnd& window, bool active) override;
    void onCloseRequest(RenderWnd& window) override;

protected:
    // Opens the window with that title and loads the configuration.
    RootBase(const wchar_t* windowTitle, std::unique_ptr<FsmConfig> config);

private:
    // A left press that some state took as the start of a drag.
    struct PendingDrag
    {
        Vector2 start;
        float elapsed = 0.0f;
        bool moved = false;
        bool pressReleased = false;
    };

    void connectLoggers();
    bool isScreensaver() const { return config_->edition_ == Edition::Screensaver; }
    bool autoPause() const { return config_->autoPauseEnabled_; }
    void onKey(int kind, uint32_t key);
    void onMouse(int kind, uint32_t x, uint32_t y);
    void advancePendingDrag(float dt);
    void updateCursor();
    void setCursor(const std::optional<CrcString>& cursor);

    std::optional<unsigned> routeUpdate(unsigned i, const Fini::Event& event);
    std::optional<unsigned> routeRender(unsigned i, const Fini::Event& event);
    std::optional<unsigned> routeInput(unsigned i, const Fini::Event& event);

    std::unique_ptr<FsmConfig> config_;
    std::array<bool, 256> keyDown_{};
    bool leftButtonDown_ = false;
    bool rightButtonDown_ = false;
    Vector2 mousePos_;
    std::optional<PendingDrag> pendingDrag_;
    std::optional<Vector2> screensaverOrigin_;
    bool active_ = true;
    bool inputSuspended_ = false;
    std::optional<int> inputResumeCountdown_;
    bool renderSuspended_ = false;
    bool systemDialogActive_ = false;
    bool processingUpdate_ = false;
    bool processingRender_ = false;
    std::optional<CrcString> currentCursor_;
    // Left and right button as last applied to the cursor.
    std::pair<bool, bool> cursorButtons_{false, false};
    std::size_t keyboardLayoutIndex_ = 0;
    // Numpad multiply with the development switch: every frame sleeps a while.
    static bool slowRender_;
};
}
