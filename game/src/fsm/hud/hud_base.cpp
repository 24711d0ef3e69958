/*
 * Stands between the root's events and the HUD sections: each root event is answered by processing
 * a HUD event at once, inside the same call, and turning what came of it into a handled or
 * unhandled result. Input works by elimination: a shared flag is raised before the HUD event goes
 * out, and only an event that comes back here untaken lowers it. Showing, hiding and re-entry are
 * posted to the queue instead. Update advances the layout before the sections get their turn, and
 * Render draws it before they draw.
 */
#include "game/src/fsm/hud/hud_base.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/gameplay_events.h"
#include "game/src/fsm/layout_loading.h"
#include "game/src/fsm/menu_events.h"
#include "game/src/fsm/root_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/helpers/game_helpers.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera.h"
#include "fini/fsm.h"
#include "fini/reaction.h"
#include "fini/rule_functor.h"
#include "fini/state_cast.h"
#include "fini/state_desc.h"
#include "engine/internals/logger/logger.h"

#include <boost/core/demangle.hpp>

#include <array>
#include <typeinfo>

namespace FsmStates
{
namespace
{
const CrcString pauseButtonId("pause_button");
const CrcString journalButtonId("button_journal");
const CrcString hintButtonId("hint_button");
const CrcString idleCursor("idle");
}

// The applied visibility starts from the model's switch, and shown_ starts true, so the first
// Update posts neither Show nor Hide unless something changed in between. The layout must be
// loaded before the callbacks are registered and the widget pointers looked up.
HudBase::HudBase()
    : root_(Fini::requireAncestor<RootBase>(*this)), game_(Fini::requireAncestor<GameBase>(*this)),
      model_(game_.getModel()), appliedVisible_(model_.isHudEnabled()), guiManager_(loadLayoutAtOnce(layout, guiName))
{
    // Posted before the sections' own first events: sections that open by
    // default show and are hidden again before the first frame.
    if (!isShownAndEnabled())
        postEvent(HudEvents::HideAllOpenSections(true));
    guiManager_->addManagerCallback(*this);
    auto pause = [this] { onPauseButtonClicked(); };
    guiManager_->addWidgetEventCallback(pauseButtonId, *new Gui::WidgetClickReaction<decltype(pause)>(pause), true);
    refreshWidgetPointers();
}

// Defined here because the header only forward-declares the GUI manager, and the unique_ptr that
// owns it needs the complete type to delete it.
HudBase::~HudBase() = default;

void HudBase::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<HudBase, FsmEvents::Update, FsmEvents::Render, FsmEvents::MouseEvent, FsmEvents::KeyboardEvent,
                       FsmEvents::UpdateCursor, FsmEvents::UpdateCursorTooltip, FsmEvents::DragAndDrop,
                       HudEvents::LockInput, HudEvents::Show, HudEvents::Hide, HudEvents::PostUpdate,
                       HudEvents::MouseEvent, HudEvents::KeyboardEvent, HudEvents::UpdateCursor,
                       HudEvents::UpdateCursorTooltip, HudEvents::DragAndDrop, EventReinit>(desc);

    // The root's input reaches the sections only as the HUD's own events.
    Fini::addRoute<FsmEvents::MouseEvent, &HudBase::routeNowhere>(desc);
    Fini::addRoute<FsmEvents::KeyboardEvent, &HudBase::routeNowhere>(desc);
    Fini::addRoute<FsmEvents::UpdateCursor, &HudBase::routeNowhere>(desc);
    Fini::addRoute<FsmEvents::UpdateCursorTooltip, &HudBase::routeNowhere>(desc);
    Fini::addRoute<FsmEvents::DragAndDrop, &HudBase::routeNowhere>(desc);
    // These five visit the regions one after another until a section handles the event. Each also
    // has a reaction above, which is how an event that no section took is noticed.
    Fini::addRoute<HudEvents::KeyboardEvent, &HudBase::routeInput>(desc);
    Fini::addRoute<HudEvents::MouseEvent, &HudBase::routeInput>(desc);
    Fini::addRoute<HudEvents::UpdateCursor, &HudBase::routeInput>(desc);
    Fini::addRoute<HudEvents::UpdateCursorTooltip, &HudBase::routeInput>(desc);
    Fini::addRoute<HudEvents::DragAndDrop, &HudBase::routeInput>(desc);
}

std::optional<unsigned> HudBase::routeNowhere(unsigned)
{
    return std::nullopt;
}

// Step i runs from 0 to regionCount - 1, and getInputRegion may reorder the visits. If the section
// visited at step 3 handles the event, step 4 sees isHandled and ends the routing; an event nobody
// handles ends at step 10.
std::optional<unsigned> HudBase::routeInput(unsigned i, const Fini::Event& event)
{
    if (event.isHandled() || i >= regionCount)
        return std::nullopt;
    return getInputRegion(i);
}

bool HudBase::isShownAndEnabled() const
{
    return shown_ && model_.isHudEnabled();
}

std::string HudBase::className() const
{
    // The descriptor knows the product's class while the HUD is still being built.
    const Fini::StateDesc* desc = getDescriptor();
    // Without a descriptor, typeid inside the constructor names only HudBase, since the derived
    // part does not exist yet.
    return boost::core::demangle(desc ? desc->getTypeName() : typeid(*this).name());
}

// Logs a missing widget and returns null, so callers must be ready for a null pointer.
Gui::Widget* HudBase::findWidget(const CrcString& id) const
{
    Gui::Widget* widget = guiManager_->getRootWidget().findWidget(id, false);
    if (!widget)
        ORB_LOG_ERROR("%s - widget \"%s\" not found!", className().c_str(), id.text.c_str());
    return widget;
}

// The cached pointers belong to the current layout's widget tree, so this has to run again after
// each reload.
void HudBase::refreshWidgetPointers()
{
    pauseButton_ = findWidget(pauseButtonId);
    journalButton_ = findWidget(journalButtonId);
    hintButton_ = findWidget(hintButtonId);
}

bool HudBase::isOverWidget(int x, int y) const
{
    return guiManager_->getRootWidget().pickWidget(x, y, false) != nullptr;
}

void HudBase::onGuiReloaded(Gui::GuiManager&)
{
    refreshWidgetPointers();
    // Posted from the next frame: a section told of the same reload may run
    // the machine's queue at once, and re-entering the HUD destroys the GUI
    // manager that is still calling its observers.
    reinitPending_ = true;
}

void HudBase::onWidgetEvent(Gui::GuiManager&, Gui::CommonEvent event, Gui::WidgetType type)
{
    Helpers::postGuiCallbackEvent(type, *this, event);
}

void HudBase::onPauseButtonClicked()
{
    if (!isShownAndEnabled())
        return;
    // The Escape that closes the options must not reach the sections.
    escapeGuard_ = true;
    postEvent(MenuStates::Events::OpenOptions());
}

// ---- frame ----

Fini::Result HudBase::react(const FsmEvents::Update& event)
{
    if (reinitPending_)
    {
        reinitPending_ = false;
        // The re-entry is posted first, so that the section states are initialised for the new HUD
        // and not for the one being left.
        postEvent(EventReinit());
        postEvent(GameplayEvents::InitHudSectionStates());
    }
    // The guard holds while the pause menu is active and until Escape is up afterwards. If Escape
    // closes the menu and stays down for five more frames, the guard lasts those five frames and
    // drops on the first Update that finds the key released.
    if (game_.isPauseMenuActive())
        escapeGuard_ = true;
    else if (escapeGuard_ && !root_.isKeyDown(escapeKey))
        escapeGuard_ = false;

    // The scripts' HUD switch reaches the sections here, animated.
    const bool visible = isShownAndEnabled();
    if (visible != appliedVisible_)
    {
        if (visible)
            postEvent(HudEvents::Show(false));
        else
            postEvent(HudEvents::Hide(false));
        appliedVisible_ = visible;
    }

    guiManager_->update(event.dt);
    getFsm().processEvent(HudEvents::PostUpdate(event.dt));
    return Fini::Result::unhandled();
}

Fini::Result HudBase::react(const FsmEvents::Render&)
{
    // The time step is zero because Update has already advanced the layout by this frame's time.
    guiManager_->getRootWidget().update(0.0f, true);
    // A scene without a camera draws no layout, but the sections still get their Render event.
    if (SceneCamera* camera = guiManager_->getScene().getCamera())
        camera->render(1.0f);
    getFsm().processEvent(HudEvents::Render());
    return Fini::Result::unhandled();
}

// ---- input ----

Fini::Result HudBase::react(const FsmEvents::MouseEvent& event)
{
    // A hidden or disabled HUD leaves input unhandled, so it stays available to others.
    if (!isShownAndEnabled())
        return Fini::Result::unhandled();
    const bool guiHandled = guiManager_->onMouseEvent(event.kind, event.x, event.y, event.reserved);
    // Assume a section takes the event; fallThrough clears the flag if the event gets back to the
    // HUD. The flag is shared by all input kinds, so it must be set right before processEvent and
    // read right after it.
    sectionConsumed_ = true;
    // The sections see the mouse event even when the layout took it, with guiHandled telling them
    // so.
    getFsm().processEvent(HudEvents::MouseEvent(event.kind, event.x, event.y, event.reserved, guiHandled));
    return guiHandled || sectionConsumed_ ? Fini::Result::handled() : Fini::Result::unhandled();
}

Fini::Result HudBase::react(const FsmEvents::KeyboardEvent& event)
{
    if (!isShownAndEnabled())
        return Fini::Result::unhandled();
    if (escapeGuard_ && event.key == escapeKey)
        return Fini::Result::handled();
    // Unlike mouse events, a key the layout takes is not offered to the sections.
    if (guiManager_->onKeyEvent(event.kind, event.key))
        return Fini::Result::handled();
    sectionConsumed_ = true;
    getFsm().processEvent(HudEvents::KeyboardEvent(event.kind, event.key));
    return sectionConsumed_ ? Fini::Result::handled() : Fini::Result::unhandled();
}

Fini::Result HudBase::react(const FsmEvents::UpdateCursor& event)
{
    if (!isShownAndEnabled())
        return Fini::Result::unhandled();
    const bool overHud = isOverWidget(event.x, event.y);
    // Set before the sections are asked, so that a section can still replace the idle cursor
    // through the same pointer.
    if (overHud)
        *event.cursor = idleCursor;
    sectionConsumed_ = true;
    getFsm().processEvent(HudEvents::UpdateCursor(event.x, event.y, event.cursor, overHud));
    return overHud || sectionConsumed_ ? Fini::Result::handled() : Fini::Result::unhandled();
}

Fini::Result HudBase::react(const FsmEvents::UpdateCursorTooltip& event)
{
    if (!isShownAndEnabled())
        return Fini::Result::unhandled();
    const bool overHud = isOverWidget(event.x, event.y);
    if (overHud)
    {
        // Clears the tooltip and claims ownership first; a section processed below can overwrite
        // both.
        event.tooltip->reset();
        *event.text = ownerName;
    }
    sectionConsumed_ = true;
    getFsm().processEvent(HudEvents::UpdateCursorTooltip(event.x, event.y, event.tooltip, event.text));
    return overHud || sectionConsumed_ ? Fini::Result::handled() : Fini::Result::unhandled();
}

Fini::Result HudBase::react(const FsmEvents::DragAndDrop& event)
{
    if (!isShownAndEnabled())
        return Fini::Result::unhandled();
    const bool overHud = isOverWidget(event.x, event.y);
    sectionConsumed_ = true;
    // The HUD event carries only a pointer to the root's event, which is valid here because
    // processing ends before this call returns.
    getFsm().processEvent(HudEvents::DragAndDrop(&event));
    return overHud || sectionConsumed_ ? Fini::Result::handled() : Fini::Result::unhandled();
}

// Reports handled so that the HUD's own event stops here, while the lowered flag tells the waiting
// input reaction that no section took it.
Fini::Result HudBase::fallThrough()
{
    sectionConsumed_ = false;
    return Fini::Result::handled();
}

Fini::Result HudBase::react(const HudEvents::MouseEvent&)
{
    return fallThrough();
}

Fini::Result HudBase::react(const HudEvents::KeyboardEvent&)
{
    return fallThrough();
}

Fini::Result HudBase::react(const HudEvents::UpdateCursor&)
{
    return fallThrough();
}

Fini::Result HudBase::react(const HudEvents::UpdateCursorTooltip&)
{
    return fallThrough();
}

Fini::Result HudBase::react(const HudEvents::DragAndDrop&)
{
    return fallThrough();
}

Fini::Result HudBase::react(const HudEvents::PostUpdate&)
{
    return Fini::Result::handled();
}

// ---- lock, show and hide ----

Fini::Result HudBase::react(const HudEvents::LockInput& event)
{
    // Locks nest by counting: two locks need two releases before the layout takes full input
    // again.
    if (event.flags)
    {
        ++lockInput_;
        // The flags of the last lock decide which buttons stay usable.
        std::array<Gui::Widget*, 3> usable{pauseButton_, nullptr, nullptr};
        // The pause button holds slot 0 and the others are packed behind it without gaps. Flags of
        // 4 put the hint button in slot 1 with a count of 2; flags of 6 fill all three slots.
        std::size_t count = 1;
        if (*event.flags & HudEvents::LockInput::keepJournalButton)
            usable[count++] = journalButton_;
        if (*event.flags & HudEvents::LockInput::keepHintButton)
            usable[count++] = hintButton_;
        guiManager_->setInputFilter(lockInput_ == 0, usable.data(), count);
        return Fini::Result::handled();
    }

    // A release without a lock is a sender's fault; counting below zero
    // would leave the next lock without effect.
    ORB_CHECK(lockInput_ > 0);
    if (lockInput_ <= 0)
        return Fini::Result::handled();
    // Only the release that brings the count to zero lifts the filter; an earlier one leaves it as
    // it was.
    if (--lockInput_ == 0)
        guiManager_->setInputFilter(true, &pauseButton_, 1);
    return Fini::Result::handled();
}

Fini::Result HudBase::react(const HudEvents::Show& event)
{
    // Recorded even when the model has the HUD switched off; the sections are told only if it is
    // on.
    shown_ = true;
    if (model_.isHudEnabled())
        postEvent(HudEvents::ShowAllOpenSections(event.immediate));
    return Fini::Result::handled();
}

Fini::Result HudBase::react(const HudEvents::Hide& event)
{
    shown_ = false;
    postEvent(HudEvents::HideAllOpenSections(event.immediate));
    return Fini::Result::handled();
}

Fini::Result HudBase::react(const EventReinit&)
{
    // A transition to the HUD's own descriptor leaves this state and enters the same one again,
    // which loads the layout anew.
    return transit(getDescriptor());
}
}
