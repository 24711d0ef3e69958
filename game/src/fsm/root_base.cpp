#include "fsm/root_base.h"

#include "fsm/menu_events.h"
#include "pc/log_file.h"

#include "callback/timer.h"
#include "callback/timer_boost.h"
#include "engine/final_render_object2d.h"
#include "engine/main_loop_state.h"
#include "engine/render_stage.h"
#include "engine/render_wnd.h"
#include "engine/texture_man.h"
#include "engine_dx/render_system_dx.h"
#include "fini/fsm.h"
#include "fini/rule_functor.h"
#include "logger/global_config.h"
#include "logger/logger.h"
#include "logger/logger_client_cout.h"
#include "logger/logger_client_file.h"
#include "platform/system/paths.h"
#include "sound_al/sound_system_al.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <thread>

namespace FsmStates
{
namespace
{
namespace Key
{
constexpr uint32_t shift = 16;
constexpr uint32_t control = 17;
constexpr uint32_t alt = 18;
constexpr uint32_t numpadMultiply = 106;
constexpr uint32_t f1 = 112;
constexpr uint32_t f4 = 115;
}

// Sends the render event when the window draws its stages.
class FsmRenderStage : public RenderStage
{
public:
    explicit FsmRenderStage(Fini::Fsm& fsm) : fsm_(fsm) {}
    void execute() override { fsm_.processEvent(FsmEvents::Render()); }

private:
    Fini::Fsm& fsm_;
};

// Sends the render-to-texture event before any window draws.
class FsmRenderToTextureStage : public FrameRenderStage
{
public:
    explicit FsmRenderToTextureStage(Fini::Fsm& fsm) : fsm_(fsm) {}
    void execute() override { fsm_.processEvent(FsmEvents::RenderToTexture()); }

private:
    Fini::Fsm& fsm_;
};

bool rendererIsFullScreen()
{
    return RenderSystem::instance()->getFullscreenWindow() != nullptr;
}
}

bool RootBase::slowRender_ = false;

RootBase::RootBase(const wchar_t* windowTitle, std::unique_ptr<FsmConfig> config) : config_(std::move(config))
{
    postEvent(EventInit());
    connectLoggers();
    FinalRenderObject2d::install();
    RenderSystemDX::initialize(windowTitle);
    Timer::setFrameTimer(std::make_unique<TimerBoost>());

    RenderSystem* renderSystem = RenderSystem::instance();
    renderSystem->addFrameRenderStage(std::make_shared<FsmRenderToTextureStage>(getFsm()));
    RenderWnd* window = renderSystem->getWindow(0);
    window->clearRenderStages();
    window->addRenderStage(std::make_shared<RenderStageSetWindowRenderTarget>());
    window->addRenderStage(std::make_shared<RenderStageClear>(3, 0, 1.0f));
    window->addRenderStage(std::make_shared<FsmRenderStage>(getFsm()));
    window->add(*this);

    config_->initialize();
}

RootBase::~RootBase()
{
    RenderSystem::instance()->closeAllWindows();
    RenderSystemDX::shutdown();
}

void RootBase::connectLoggers()
{
    const GlobalConfig& options = GlobalConfig::instance();
    if (options.devMode_ && options.logsEnabled_)
        Logger::instance().connect(new LoggerClientCout(), LogLevel::Notice);
    if (!options.logsEnabled_)
        return;
    const std::filesystem::path file =
        LogFile::choose(Platform::executableFolder(), LogFile::nameFor(std::time(nullptr)), std::cerr);
    if (!file.empty())
        Logger::instance().connect(new LoggerClientFile(file.c_str()), LogLevel::Debug);
}

void RootBase::declare(Fini::StateDesc& desc)
{
    // The three regions exist before, or without, their states: the rules route to each.
    desc.region(regionCount - 1);
    Fini::addReactions<RootBase, EventInit, FsmEvents::Update, FsmEvents::Render, FsmEvents::Quit,
                       FsmEvents::ForceClearCursorParticles>(desc);
    Fini::addRoute<FsmEvents::Update, &RootBase::routeUpdate>(desc);
    Fini::addRoute<FsmEvents::Render, &RootBase::routeRender>(desc);
    Fini::addRoute<FsmEvents::KeyboardEvent, &RootBase::routeInput>(desc);
    Fini::addRoute<FsmEvents::MouseEvent, &RootBase::routeInput>(desc);
    Fini::addRoute<FsmEvents::UpdateCursor, &RootBase::routeInput>(desc);
    Fini::addRoute<FsmEvents::UpdateCursorTooltip, &RootBase::routeInput>(desc);
    Fini::addRoute<FsmEvents::DragAndDrop, &RootBase::routeInput>(desc);
}

std::optional<unsigned> RootBase::routeUpdate(unsigned i, const Fini::Event& event)
{
    if (event.isHandled())
        return std::nullopt;
    if (systemDialogActive_)
        return i == 0 ? std::optional<unsigned>(systemDialogRegion) : std::nullopt;
    return i < regionCount ? std::optional<unsigned>(i) : std::nullopt;
}

std::optional<unsigned> RootBase::routeRender(unsigned i, const Fini::Event& event)
{
    if (renderSuspended_ || event.isHandled())
        return std::nullopt;
    return i < regionCount ? std::optional<unsigned>(i) : std::nullopt;
}

std::optional<unsigned> RootBase::routeInput(unsigned i, const Fini::Event& event)
{
    if (inputSuspended_ || event.isHandled())
        return std::nullopt;
    return i < regionCount ? std::optional<unsigned>(regionCount - 1 - i) : std::nullopt;
}

void RootBase::processFrame(float dt)
{
    if (!active_ && autoPause())
        dt = 0.0f;
    if (TextureMan* textures = TextureMan::instance())
        textures->updateInstances(dt);
    Fini::Fsm& fsm = getFsm();

    ORB_CHECK(!processingUpdate_);
    processingUpdate_ = true;
    fsm.processEvent(FsmEvents::Update(dt));
    ORB_CHECK(!processingUpdate_);
    fsm.processEvent(EventDummy());

    ORB_CHECK(!processingRender_);
    processingRender_ = true;
    RenderSystem::instance()->update(dt);
    ORB_CHECK(!processingRender_);
    fsm.processEvent(EventDummy());

    if (RenderSystem::instance()->getWindowCount() > 0)
        RenderSystem::instance()->getWindow(0)->processMessages();
    fsm.processEvent(EventDummy());
}

void RootBase::requestQuit()
{
    postEvent(FsmEvents::Quit());
}

void RootBase::switchToNextTextInputKeyboardLayout()
{
    const std::vector<std::string>& layouts = config_->keyboardLayouts_;
    if (layouts.empty())
        return;
    keyboardLayoutIndex_ = (keyboardLayoutIndex_ + 1) % layouts.size();
    ORB_LOG_INFO("Keyboard layout switched to %s", layouts[keyboardLayoutIndex_].c_str());
}

Fini::Result RootBase::react(const EventInit&)
{
    // The start-up requirements check comes with the root's services.
    return Fini::Result::handled();
}

Fini::Result RootBase::react(const FsmEvents::Update& event)
{
    advancePendingDrag(event.dt);
    updateCursor();
    ORB_CHECK(processingUpdate_);
    processingUpdate_ = false;
    if (inputResumeCountdown_ && --*inputResumeCountdown_ <= 0)
    {
        inputResumeCountdown_.reset();
        inputSuspended_ = false;
    }
    return Fini::Result::handled();
}

Fini::Result RootBase::react(const FsmEvents::Render&)
{
    ORB_CHECK(processingRender_);
    processingRender_ = false;
    if (slowRender_ && GlobalConfig::instance().devMode_)
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return Fini::Result::handled();
}

Fini::Result RootBase::react(const FsmEvents::Quit&)
{
    MainLoopState::instance().quit_ = true;
    return Fini::Result::handled();
}

Fini::Result RootBase::react(const FsmEvents::ForceClearCursorParticles&)
{
    // No cursor has particles until the cursor set is read.
    return Fini::Result::handled();
}

void RootBase::onChar(RenderWnd&, uint32_t code)
{
    if (isScreensaver())
    {
        requestQuit();
        return;
    }
    getFsm().processEvent(FsmEvents::KeyboardEvent(FsmEvents::KeyboardEvent::Char, static_cast<int>(code)));
}

void RootBase::onKeyDown(RenderWnd&, uint32_t key)
{
    onKey(FsmEvents::KeyboardEvent::KeyDown, key);
}

void RootBase::onKeyUp(RenderWnd&, uint32_t key)
{
    onKey(FsmEvents::KeyboardEvent::KeyUp, key);
}

void RootBase::onKey(int kind, uint32_t key)
{
    if (isScreensaver())
    {
        requestQuit();
        return;
    }
    const bool down = kind == FsmEvents::KeyboardEvent::KeyDown;
    if (key < keyDown_.size())
        keyDown_[key] = down;
    if (down)
    {
        if (key == Key::numpadMultiply && GlobalConfig::instance().devMode_)
            slowRender_ = !slowRender_;
        else if (key == Key::f1 && keyDown_[Key::control])
            SoundSystemAL::instance().dumpPlayingSounds();
        else if (key == Key::f4 && keyDown_[Key::alt])
            requestQuit();
    }
    else if ((key == Key::shift && keyDown_[Key::control]) ||
             ((key == Key::control || key == Key::alt) && keyDown_[Key::shift]))
        switchToNextTextInputKeyboardLayout();
    getFsm().processEvent(FsmEvents::KeyboardEvent(kind, static_cast<int>(key)));
}

void RootBase::onMouseMove(RenderWnd&, uint32_t x, uint32_t y)
{
    onMouse(FsmEvents::MouseEvent::Move, x, y);
}

void RootBase::onMousePosition(RenderWnd&, uint32_t x, uint32_t y)
{
    onMouse(FsmEvents::MouseEvent::Hover, x, y);
}

void RootBase::onLeftButtonDown(RenderWnd&, uint32_t x, uint32_t y)
{
    leftButtonDown_ = true;
    onMouse(FsmEvents::MouseEvent::LeftPress, x, y);
}

void RootBase::onLeftButtonUp(RenderWnd&, uint32_t x, uint32_t y)
{
    leftButtonDown_ = false;
    onMouse(FsmEvents::MouseEvent::LeftRelease, x, y);
}

void RootBase::onRightButtonDown(RenderWnd&, uint32_t x, uint32_t y)
{
    rightButtonDown_ = true;
    onMouse(FsmEvents::MouseEvent::RightPress, x, y);
}

void RootBase::onRightButtonUp(RenderWnd&, uint32_t x, uint32_t y)
{
    rightButtonDown_ = false;
    onMouse(FsmEvents::MouseEvent::RightRelease, x, y);
}

void RootBase::onMiddleButtonDown(RenderWnd&, uint32_t x, uint32_t y)
{
    onMouse(FsmEvents::MouseEvent::MiddlePress, x, y);
}

void RootBase::onMiddleButtonUp(RenderWnd&, uint32_t x, uint32_t y)
{
    onMouse(FsmEvents::MouseEvent::MiddleRelease, x, y);
}

void RootBase::onMouseLeave(RenderWnd&, uint32_t x, uint32_t y)
{
    onMouse(FsmEvents::MouseEvent::Leave, x, y);
}

void RootBase::onMouse(int kind, uint32_t x, uint32_t y)
{
    using Mouse = FsmEvents::MouseEvent;
    mousePos_ = Vector2(static_cast<float>(x), static_cast<float>(y));
    if (!screensaverOrigin_ && rendererIsFullScreen())
        screensaverOrigin_ = mousePos_;
    if (isScreensaver())
    {
        if (screensaverOrigin_ && (mousePos_ - *screensaverOrigin_).lengthSquared() > screensaverMoveLimitSquared)
            requestQuit();
        return;
    }
    const int ix = static_cast<int>(x);
    const int iy = static_cast<int>(y);
    Fini::Fsm& fsm = getFsm();
    switch (kind)
    {
    case Mouse::LeftPress:
    {
        bool accepted = false;
        fsm.processEvent(FsmEvents::DragAndDrop(ix, iy, &accepted));
        if (accepted)
            pendingDrag_ = PendingDrag{mousePos_};
        else
            pendingDrag_.reset();
        break;
    }
    case Mouse::LeftRelease:
    case Mouse::Leave:
        if (pendingDrag_)
        {
            if (pendingDrag_->pressReleased)
                fsm.processEvent(Mouse(Mouse::LeftPress, ix, iy));
            pendingDrag_.reset();
        }
        break;
    case Mouse::Move:
        if (pendingDrag_ && !pendingDrag_->moved &&
            config_->dragMoveThresholdSquared_ <= (mousePos_ - pendingDrag_->start).lengthSquared())
            pendingDrag_->moved = true;
        break;
    default:
        break;
    }
    fsm.processEvent(Mouse(kind, ix, iy));
}

void RootBase::advancePendingDrag(float dt)
{
    if (!pendingDrag_ || pendingDrag_->pressReleased)
        return;
    pendingDrag_->elapsed += dt;
    const float delay = pendingDrag_->moved ? config_->dragDefaultDelay_ : config_->dragNoMoveDelay_;
    if (delay <= pendingDrag_->elapsed)
    {
        getFsm().processEvent(FsmEvents::MouseEvent(FsmEvents::MouseEvent::LeftRelease,
                                                    static_cast<int>(pendingDrag_->start.x),
                                                    static_cast<int>(pendingDrag_->start.y)));
        pendingDrag_->pressReleased = true;
    }
}

void RootBase::onActiveChanged(RenderWnd&, bool active)
{
    if (!active)
    {
        inputSuspended_ = true;
        inputResumeCountdown_.reset();
        renderSuspended_ = rendererIsFullScreen();
        if (autoPause())
            postEvent(MenuStates::Events::OpenOptions());
    }
    else
    {
        inputResumeCountdown_ = inputResumeUpdates;
        renderSuspended_ = false;
    }
    active_ = active;
}

void RootBase::onCloseRequest(RenderWnd& window)
{
    requestQuit();
    window.closeAccepted_ = false;
}

void RootBase::updateCursor()
{
    const int x = static_cast<int>(mousePos_.x);
    const int y = static_cast<int>(mousePos_.y);
    Fini::Fsm& fsm = getFsm();
    std::optional<CrcString> cursor;
    fsm.processEvent(FsmEvents::UpdateCursor(x, y, &cursor));
    setCursor(cursor);
    std::optional<CrcString> tooltip;
    std::string text;
    fsm.processEvent(FsmEvents::UpdateCursorTooltip(x, y, &tooltip, &text));
    fsm.processEvent(TopmostBubbleEvents::SetCursorTooltip(std::move(tooltip), std::move(text)));
}

void RootBase::setCursor(const std::optional<CrcString>& cursor)
{
    const std::pair<bool, bool> buttons{leftButtonDown_, rightButtonDown_};
    if (cursor == currentCursor_ && buttons == cursorButtons_)
        return;
    if (cursor && currentCursor_ && !(*cursor == *currentCursor_))
        postEvent(FsmEvents::CursorChanged());
    currentCursor_ = cursor;
    cursorButtons_ = buttons;
}
}
