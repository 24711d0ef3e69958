/*
 * Runs a tutorial pop-up from the entry of its state until its region returns to the closed state.
 * The constructor loads the layout, finds the widgets, fills in the step's text and places frame
 * and arrow; if a widget or the step is missing it posts EventGotoClosed instead. After that the
 * reactions pass input, time and drawing to the pop-up's own GUI. The step itself stays in the
 * model's record, so closing starts by dropping it there, and a refresh that finds it gone leaves
 * the state.
 */
#include "game/src/fsm/tutorial/tutorial_opened_base.h"

#include "game/src/fsm/fsm_game_script_context.h"
#include "game/src/fsm/game_base.h"
#include "game/src/fsm/gameplay.h"
#include "game/src/fsm/layout_loading.h"
#include "game/src/fsm/tutorial/tutorial_closed.h"
#include "game/src/fsm/tutorial/tutorial_closed_journal.h"
#include "game/src/fsm/tutorial/tutorial_placement.h"
#include "game/src/gamecore/journal_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/tutorial.h"
#include "game/src/localization/string_base.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/image.h"
#include "engine/internals/engine/gui/label.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera.h"
#include "fini/fsm.h"
#include "fini/state_cast.h"
#include "fini/state_desc.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <optional>
#include <string>

namespace FsmStates
{
namespace
{
Gamecore::Tutorial& tutorialOf(Gamecore::Model& model, bool journal)
{
    return journal ? model.getJournal().getTutorial() : model.getTutorial();
}
}

TutorialOpenedBase::TutorialOpenedBase(const char* layout, bool journal)
    : game_(Fini::requireAncestor<GameBase>(*this)), model_(game_.getModel()), journal_(journal),
      tutorial_(tutorialOf(model_, journal)), gameplay_(journal ? nullptr : Fini::findAncestor<Gameplay>(*this))
{
    if (gameplay_)
        gameplay_->setTutorialPopup(this);
    guiManager_ = loadLayoutAtOnce(layout);
    findWidgets();
    if (!frame_ || !arrow_ || !prompt_)
    {
        ORB_LOG_ERROR("Gui components missing");
        // Without this the refresh that TutorialClosed posts on entry would find the same step and
        // open the same broken pop-up again and again.
        tutorial_.resetActive();
        // A constructor cannot return a transition, so it posts an event whose reaction makes it.
        postEvent(EventGotoClosed());
        return;
    }
    if (!tutorial_.getActive())
    {
        ORB_LOG_ERROR("Tutorial is not active");
        postEvent(EventGotoClosed());
        return;
    }
    prompt_->setTextId(StringBase::instance()->getString(tutorial_.getActive()->textId_));
    place();
}

TutorialOpenedBase::~TutorialOpenedBase()
{
    // Gameplay holds a plain pointer, which must not outlive the pop-up. For the journal gameplay_
    // is null and nothing was registered.
    if (gameplay_)
        gameplay_->setTutorialPopup(nullptr);
}

void TutorialOpenedBase::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<TutorialOpenedBase, GameplayEvents::RefreshTutorial, GameplayEvents::ForceCloseTutorial,
                       EventGotoClosed, FsmEvents::MouseEvent, FsmEvents::KeyboardEvent, FsmEvents::UpdateCursor,
                       FsmEvents::UpdateCursorTooltip, FsmEvents::Update, FsmEvents::Render>(desc);
}

bool TutorialOpenedBase::isOver(int x, int y) const
{
    // The constructor hands this object to Gameplay before the layout is loaded, so guiManager_
    // can still be null here.
    return guiManager_ && guiManager_->getRootWidget().pickWidget(x, y, false) != nullptr;
}

void TutorialOpenedBase::findWidgets()
{
    Gui::Widget& root = guiManager_->getRootWidget();
    frame_ = root.findWidget(CrcString(frameId), false);
    // The cast gives null for a widget of another type, so the constructor treats a wrong type
    // like a missing widget.
    arrow_ = dynamic_cast<Gui::Image*>(root.findWidget(CrcString(arrowId), false));
    prompt_ = dynamic_cast<Gui::Label*>(root.findWidget(CrcString(promptId), false));
}

void TutorialOpenedBase::place()
{
    // Needs an active step and all three widgets; the constructor calls this only after checking
    // both.
    const Gamecore::Tutorial::Active& step = *tutorial_.getActive();
    const TutorialPlacement placement = TutorialPlacement::of(step);
    arrow_->setPosition(placement.arrowX, placement.arrowY);
    // A hidden arrow is still placed and turned, and the frame keeps its distance from the target
    // all the same.
    arrow_->setVisible(!step.arrowHidden_);
    arrow_->setRotation(placement.arrowRotation);
    frame_->setPosition(placement.frameX, placement.frameY);
}

void TutorialOpenedBase::finishStep()
{
    // A copy, because the step is dropped before its script runs. It stays empty without a step,
    // and then no script is run.
    std::optional<std::string> closeScript;
    if (const auto& step = tutorial_.getActive())
        closeScript = step->closeScript_;
    // Dropped first, its object too: the script may show the next step.
    tutorial_.resetActive();
    // The tutorial object goes with the main tutorial's step, so finishing a journal step leaves
    // it alone.
    if (!journal_)
        model_.setTutorialObject(nullptr);
    if (closeScript)
        game_.getScriptContext().executeLuaScriptReference(*closeScript);
}

Fini::Result TutorialOpenedBase::gotoClosed()
{
    return journal_ ? transit<TutorialClosedJournal>() : transit<TutorialClosed>();
}

Fini::Result TutorialOpenedBase::react(const GameplayEvents::RefreshTutorial&)
{
    // A new step waits until this one's pop-up has closed.
    if (tutorial_.getActive())
        return Fini::Result::handled();
    // The step was dropped without this state closing itself, for example by ForceCloseTutorial.
    return gotoClosed();
}

// Drops the step without running its close script, unlike finishStep. The state is not left here:
// the posted refresh comes back to this class, finds no step and goes to the closed state.
Fini::Result TutorialOpenedBase::react(const GameplayEvents::ForceCloseTutorial&)
{
    if (!journal_)
        model_.setTutorialObject(nullptr);
    tutorial_.resetActive();
    postEvent(GameplayEvents::RefreshTutorial());
    return Fini::Result::handled();
}

Fini::Result TutorialOpenedBase::react(const EventGotoClosed&)
{
    return gotoClosed();
}

Fini::Result TutorialOpenedBase::react(const FsmEvents::MouseEvent& event)
{
    // Input the GUI does not use is reported as unhandled, so that other states can still take it.
    return guiManager_->onMouseEvent(event.kind, event.x, event.y, 0) ? Fini::Result::handled()
                                                                      : Fini::Result::unhandled();
}

Fini::Result TutorialOpenedBase::react(const FsmEvents::KeyboardEvent& event)
{
    return guiManager_->onKeyEvent(event.kind, event.key) ? Fini::Result::handled() : Fini::Result::unhandled();
}

// Feeds the pointer's position to the GUI as a move. The idle cursor is set before the GUI is
// asked, so it is written even when the answer is unhandled.
Fini::Result TutorialOpenedBase::react(const FsmEvents::UpdateCursor& event)
{
    *event.cursor = CrcString("idle");
    return guiManager_->onMouseEvent(FsmEvents::MouseEvent::Move, event.x, event.y, 0) ? Fini::Result::handled()
                                                                                       : Fini::Result::unhandled();
}

// Tooltip requests reach the location and the HUD first.
Fini::Result TutorialOpenedBase::react(const FsmEvents::UpdateCursorTooltip& event)
{
    // Over the pop-up their answer is wiped; anywhere else it is left as they gave it.
    return isOver(event.x, event.y) ? hideTooltip(event) : Fini::Result::unhandled();
}

Fini::Result TutorialOpenedBase::hideTooltip(const FsmEvents::UpdateCursorTooltip& event)
{
    event.tooltip->reset();
    event.text->clear();
    return Fini::Result::handled();
}

Fini::Result TutorialOpenedBase::react(const FsmEvents::Update& event)
{
    guiManager_->update(event.dt);
    // Unhandled, so that time goes on for the other states too.
    return Fini::Result::unhandled();
}

Fini::Result TutorialOpenedBase::react(const FsmEvents::Render&)
{
    // A zero time step: time is advanced in the reaction to Update, not while drawing.
    guiManager_->getRootWidget().update(0.0f, true);
    // The clear has to come before the camera draws; it is skipped when no render system exists.
    if (RenderSystem* renderSystem = RenderSystem::existingInstance())
        renderSystem->clear(2, 0, 1.0f, std::nullopt);
    if (SceneCamera* camera = guiManager_->getScene().getCamera())
        camera->render(1.0f);
    return Fini::Result::unhandled();
}
}
