/*
 * Sets up rendering for the state machine and drives it through each frame. The constructor hooks
 * two stages into the render system that send the drawing events, so states draw when the render
 * system calls them, not when the frame step does. processFrame sends the update, lets the render
 * system draw and then handles window messages, with a dummy event after each part to run what was
 * posted meanwhile. Two flags, set before an event is due and cleared by the root's reactions,
 * check that the update and render events got as far as the root.
 */
#include "root_base.h"

#include "log_file.h"

#include "callback/timer.h"
#include "callback/timer_boost.h"
#include "engine/final_render_object2d.h"
#include "engine/main_loop_state.h"
#include "engine/render_stage.h"
#include "engine/render_wnd.h"
#include "engine/texture_man.h"
#include "engine_dx/render_system_dx.h"
#include "fini/fsm.h"
#include "fini/state_registration.h"
#include "logger/global_config.h"
#include "logger/logger.h"
#include "logger/logger_client_cout.h"
#include "logger/logger_client_file.h"
#include "platform/system/paths.h"

#include <ctime>
#include <filesystem>
#include <iostream>

namespace FsmStates
{
namespace
{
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

const Fini::StateRegistration<RootBase> rootRegistration;
}

RootBase::RootBase()
{
    connectLoggers();
    // Installed before the render system is created on the next line.
    FinalRenderObject2d::install();
    RenderSystemDX::initialize(L"Orbelline");
    Timer::setFrameTimer(std::make_unique<TimerBoost>());

    RenderSystem* renderSystem = RenderSystem::instance();
    // This stage belongs to the whole frame and not to a window, so textures are ready before a
    // window's stages use them.
    renderSystem->addFrameRenderStage(std::make_shared<FsmRenderToTextureStage>(getFsm()));
    RenderWnd* window = renderSystem->getWindow(0);
    // The window's own stages are replaced by these three, which run in the order they are added:
    // the target is set and cleared before the states draw, or the clear would wipe their picture.
    window->clearRenderStages();
    window->addRenderStage(std::make_shared<RenderStageSetWindowRenderTarget>());
    window->addRenderStage(std::make_shared<RenderStageClear>(3, 0, 1.0f));
    window->addRenderStage(std::make_shared<FsmRenderStage>(getFsm()));
    // Registers this state as an input handler of the window, which is how onCloseRequest gets
    // called.
    window->add(*this);
}

RootBase::~RootBase()
{
    // The windows go first, while the render system that holds them still exists.
    RenderSystem::instance()->closeAllWindows();
    RenderSystemDX::shutdown();
}

// The file needs only the logging flag, the console the developer flag as well: "/log" alone gives
// just the file.
void RootBase::connectLoggers()
{
    const GlobalConfig& config = GlobalConfig::instance();
    if (config.devMode_ && config.logsEnabled_)
        Logger::instance().connect(new LoggerClientCout(), LogLevel::Notice);
    if (!config.logsEnabled_)
        return;
    const std::filesystem::path file =
        LogFile::choose(Platform::executableFolder(), LogFile::nameFor(std::time(nullptr)), std::cerr);
    // An empty path means that no place was writable; choose has already said so on the error
    // stream.
    if (!file.empty())
        Logger::instance().connect(new LoggerClientFile(file.c_str()), LogLevel::Debug);
}

void RootBase::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<RootBase, FsmEvents::Update, FsmEvents::Render, FsmEvents::Quit>(desc);
}

void RootBase::processFrame(float dt)
{
    if (TextureMan* textures = TextureMan::instance())
        textures->updateInstances(dt);
    Fini::Fsm& fsm = getFsm();
    // Stays true if the event never gets to the root's reaction, and the check after the send then
    // fails.
    processingUpdate_ = true;
    fsm.processEvent(FsmEvents::Update(dt));
    ORB_CHECK(!processingUpdate_);
    // Runs the events posted during the update, so that state changes they cause are done before
    // drawing starts.
    fsm.processEvent(EventDummy());
    processingRender_ = true;
    // Draws the window, and through FsmRenderStage sends the render event that clears the flag.
    RenderSystem::instance()->update(dt);
    ORB_CHECK(!processingRender_);
    processingRender_ = false;
    fsm.processEvent(EventDummy());
    // The count is asked first because window 0 may not exist any more.
    if (RenderSystem::instance()->getWindowCount() > 0)
        RenderSystem::instance()->getWindow(0)->processMessages();
    fsm.processEvent(EventDummy());
}

Fini::Result RootBase::react(const FsmEvents::Update&)
{
    processingUpdate_ = false;
    // Unhandled, since the root only notes that the event came by.
    return Fini::Result::unhandled();
}

Fini::Result RootBase::react(const FsmEvents::Render&)
{
    processingRender_ = false;
    return Fini::Result::unhandled();
}

Fini::Result RootBase::react(const FsmEvents::Quit&)
{
    // Only raises the flag; the main loop reads it in its next step, so the current frame is
    // finished first.
    MainLoopState::instance().quit_ = true;
    return Fini::Result::handled();
}

void RootBase::onCloseRequest(RenderWnd& window)
{
    getFsm().processEvent(FsmEvents::Quit());
    // The window stays open for now: the machine decides about quitting, and the destructor closes
    // the window.
    window.closeAccepted_ = false;
}
}
