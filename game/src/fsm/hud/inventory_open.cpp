/*
 * Handles the inventory bar while it is in play: clicks and hovering on slots, the scroll buttons,
 * the auto-hide box, and showing or hiding the panel. Construction posts an event whose handling
 * attaches the widget callbacks, and destruction detaches them. Callbacks turn a slot number into
 * an item at the moment they run and post gameplay events, while scrolling and sliding go through
 * the enclosing bar section. Each update decides whether the panel should show and otherwise
 * counts down to hiding it.
 */
#include "game/src/fsm/hud/inventory_open.h"

#include "game/src/fsm/fsm_picked_inventory_items.h"
#include "game/src/fsm/gameplay_events.h"
#include "game/src/fsm/hud/hud_base.h"
#include "game/src/fsm/hud/inventory_closed.h"
#include "game/src/fsm/root_base.h"
#include "game/src/gamecore/inventory.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/reversible_animation.h"

#include "engine/internals/engine/gui/gui_callbacks.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/widget.h"
#include "fini/reaction.h"
#include "fini/state_cast.h"
#include "fini/state_registration.h"
#include "engine/internals/logger/logger.h"

#include <cmath>
#include <string>

namespace FsmStates::HudStates
{
namespace
{
const Fini::StateRegistration<InventoryOpen> inventoryOpenRegistration;

// Tells one open state's EventInit from a later one's.
std::int32_t inventoryOpenCounter = 0;

// These names have to match those InventoryBase::findSlot looks up, or the callbacks would be
// attached to ids without a widget.
CrcString inventorySlotId(std::int32_t slot)
{
    return CrcString("inventory_slot_" + std::to_string(slot));
}

CrcString inventorySlotFrameId(std::int32_t slot)
{
    return CrcString("inventory_slot_frame_" + std::to_string(slot));
}
}

InventoryOpen::InventoryOpen()
    : hud_(Fini::requireAncestor<HudBase>(*this)), inventorySection_(getSection()),
      panelSettings_(hud_.getRoot().getConfig().hud_), inventory_(hud_.getModel().getInventory()),
      autoHideTimer_(panelSettings_.inventoryPanelHideTime), initId_(++inventoryOpenCounter)
{
    // Attaching waits until this event is handled. If the bar is closed and reopened before then,
    // the new state sees the id of the old one, for example 1 against its own 2, and ignores it.
    postEvent(EventInit(initId_));
}

InventoryOpen::~InventoryOpen()
{
    // The callbacks capture this, so they have to be gone before the state is.
    detachGuiCallbacks();
}

void InventoryOpen::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<InventoryOpen, EventInit, FsmEvents::Update, HudEvents::IsInventoryFullyOpen,
                       HudEvents::DragAndDrop>(desc);
}

// ---- callbacks ----

void InventoryOpen::attachGuiCallbacks()
{
    ORB_CHECK(!callbacksAttached_);
    callbacksAttached_ = true;
    Gui::GuiManager& gui = hud_.getGui();
    auto left = [this] { onScrollLeftClicked(); };
    // No pointer to the reaction object is kept here; detachGuiCallbacks reaches it again only
    // through the widget id.
    gui.addWidgetEventCallback(CrcString(InventoryBase::scrollLeftButtonName),
                               *new Gui::WidgetClickReaction<decltype(left)>(left), true);
    auto right = [this] { onScrollRightClicked(); };
    gui.addWidgetEventCallback(CrcString(InventoryBase::scrollRightButtonName),
                               *new Gui::WidgetClickReaction<decltype(right)>(right), true);
    auto autoHide = [this] { onAutoHideChanged(); };
    gui.addWidgetEventCallback(CrcString(InventoryBase::autoHideCheckBoxName),
                               *new Gui::WidgetChangedReaction<decltype(autoHide)>(autoHide), true);

    // The count is remembered so that detaching covers exactly the slots attached here, even if
    // the section's count differs by then.
    attachedSlotCount_ = inventorySection_.getVisibleSlotCount();
    for (std::int32_t i = 0; i < attachedSlotCount_; ++i)
    {
        const CrcString slot = inventorySlotId(i);
        // Captures the slot number, not the item, because scrolling changes which item a slot
        // shows; onSlotClicked looks it up at the time of the click.
        auto click = [this, i] { onSlotClicked(i); };
        gui.addWidgetEventCallback(slot, *new Gui::WidgetClickReaction<decltype(click)>(click), true);
        auto enter = [this, i](const CrcString& id) { onMouseEnterInventoryItemSlot(id, i); };
        gui.addWidgetEventCallback(slot, *new Gui::WidgetMouseEnterReaction<decltype(enter)>(enter), true);
        auto leave = [this, i] { onMouseLeaveInventoryItemSlot(i); };
        gui.addWidgetEventCallback(slot, *new Gui::WidgetMouseLeaveReaction<decltype(leave)>(leave), true);
        auto frame = [this] { onSlotFrameClicked(); };
        gui.addWidgetEventCallback(inventorySlotFrameId(i), *new Gui::WidgetClickReaction<decltype(frame)>(frame),
                                   true);
    }
}

void InventoryOpen::detachGuiCallbacks()
{
    Gui::GuiManager& gui = hud_.getGui();
    gui.removeWidgetEventCallbacks(CrcString(InventoryBase::scrollLeftButtonName));
    gui.removeWidgetEventCallbacks(CrcString(InventoryBase::scrollRightButtonName));
    gui.removeWidgetEventCallbacks(CrcString(InventoryBase::autoHideCheckBoxName));
    for (std::int32_t i = 0; i < attachedSlotCount_; ++i)
    {
        gui.removeWidgetEventCallbacks(inventorySlotId(i));
        gui.removeWidgetEventCallbacks(inventorySlotFrameId(i));
    }
    attachedSlotCount_ = 0;
    callbacksAttached_ = false;
    hoveredItem_.reset();
}

Fini::Result InventoryOpen::react(const EventInit& event)
{
    if (event.id != initId_)
        return Fini::Result::unhandled();
    attachGuiCallbacks();
    return Fini::Result::handled();
}

// With the first visible slot at 4, slot 2 means item 6. If only 6 items are held, that is past
// the end and the result is empty, so callers ignore blank slots.
std::optional<std::size_t> InventoryOpen::itemIndexAt(std::int32_t slot) const
{
    const std::int64_t index = std::int64_t(inventory_.getFirstVisibleSlot()) + slot;
    if (index < 0 || index >= std::int64_t(inventory_.getSlotCount()))
        return std::nullopt;
    return std::size_t(index);
}

// Posts the leave event only if a hover is recorded, and clears the record, so repeated calls send
// it once.
void InventoryOpen::leaveHoveredItem()
{
    if (!hoveredItem_)
        return;
    hoveredItem_.reset();
    postEvent(GameplayEvents::MouseLeaveInventoryItem());
}

void InventoryOpen::onSlotClicked(std::int32_t slot)
{
    const std::optional<std::size_t> index = itemIndexAt(slot);
    if (!index)
        return;
    const std::string& name = inventory_.getActiveItemName(*index);
    // The order of the tests matters: an item that can't be picked only reports the click, one
    // already held goes back, and anything else is picked up.
    if (!inventory_.getActiveItemDescription(*index).isPickable())
    {
        postEvent(GameplayEvents::NonPickableInventoryItemClick(name));
        return;
    }
    if (inventorySection_.getPickedItems().getHeldItemState(name))
    {
        postEvent(GameplayEvents::DropInventoryItem(false));
        return;
    }
    // The leave event is posted ahead of the pick, so the hover ends before the item is taken.
    leaveHoveredItem();
    postEvent(GameplayEvents::PickInventoryItem(name));
}

void InventoryOpen::onSlotFrameClicked()
{
    // Numbered slots keep their frames when empty, so the carried item can be put back by clicking
    // a blank slot as well.
    postEvent(GameplayEvents::DropInventoryItem(false));
}

void InventoryOpen::onMouseEnterInventoryItemSlot(const CrcString& id, std::int32_t slotNumber)
{
    const std::optional<std::size_t> index = itemIndexAt(slotNumber);
    if (!index)
        return;
    const std::string& name = inventory_.getActiveItemName(*index);
    // Only an item resting in the bar can be hovered; one that is picked, flying in or being
    // replaced has another mode.
    if (inventorySection_.getPickedItems().getItemMode(name) != PickedInventoryItem::PIM_Unknown)
        return;
    hoveredItem_ = name;
    Gui::Widget* widget = hud_.getGui().getRootWidget().findWidget(id, false);
    const bool slot = widget != nullptr;
    ORB_CHECK(slot);
    if (!slot)
        return;
    // Widget coordinates are relative to the parent, so adding them up to the root gives the
    // slot's place on the whole GUI.
    int x = 0;
    int y = 0;
    for (const Gui::Widget* w = widget; w; w = w->getParent())
    {
        x += w->getX();
        y += w->getY();
    }
    postEvent(GameplayEvents::MouseEnterInventoryItem(name, x, y, widget->getWidth(), widget->getHeight()));
}

void InventoryOpen::onMouseLeaveInventoryItemSlot(std::int32_t slot)
{
    const std::optional<std::size_t> index = itemIndexAt(slot);
    // An empty hoveredItem_ never equals a name, so leaving a slot whose item was not hovered
    // posts nothing.
    if (index && hoveredItem_ == inventory_.getActiveItemName(*index))
        leaveHoveredItem();
}

void InventoryOpen::onScrollLeftClicked()
{
    // The hover has to end before the row moves: afterwards the slot may hold another item, and
    // onMouseLeaveInventoryItemSlot would no longer match the recorded name.
    leaveHoveredItem();
    inventorySection_.scroll(-1.0f);
}

void InventoryOpen::onScrollRightClicked()
{
    leaveHoveredItem();
    inventorySection_.scroll(1.0f);
}

void InventoryOpen::onAutoHideChanged()
{
    // The new value is the inventory's own flag inverted; the check box widget is not read.
    const bool autoHide = !inventory_.isAutoHide();
    inventory_.setAutoHide(autoHide);
    inventorySection_.onAutoHideChanged();
    // With the cursor on the panel the bar stays as it is, and the regular update hides it later.
    // Elsewhere it reacts at once: turning auto-hide on slides it away, turning it off brings it
    // back.
    if (isMouseOverPanel())
        return;
    inventorySection_.animate(!autoHide, false);
}

// ---- showing and hiding ----

bool InventoryOpen::isMouseOverPanel() const
{
    const Vector2& mouse = hud_.getRoot().getMousePos();
    return inventorySection_.isOverPanel(int(mouse.x), int(mouse.y));
}

// The tests run from strongest to weakest. A hidden or disabled HUD or inventory overrules
// everything; next, auto-hide being off or a running wake time shows the bar; only then does the
// cursor count, over the panel or in the active area.
bool InventoryOpen::shouldShow()
{
    if (!hud_.isShownAndEnabled() || !inventory_.isEnabled())
        return false;
    if (!inventory_.isAutoHide() || inventorySection_.isWaking())
        return true;
    if (isMouseOverPanel())
        return true;
    const Vector2& mouse = hud_.getRoot().getMousePos();
    const int x = int(mouse.x);
    const int y = int(mouse.y);
    const FsmConfigValues::Rect& area = panelSettings_.inventoryPanelActiveRect;
    // All four edges belong to the area, so a cursor exactly on the border still shows the bar.
    return x >= area.left && x <= area.right && y >= area.top && y <= area.bottom;
}

void InventoryOpen::onClose()
{
    // Every picked item vanishes with the bar.
    postEvent(GameplayEvents::DropInventoryItem(true));
}

Fini::Result InventoryOpen::react(const FsmEvents::Update& event)
{
    // Runs before the HUD check, so wake time also passes while the HUD is not shown.
    inventorySection_.runWakeTimer(event.dt);
    if (!hud_.isShownAndEnabled())
    {
        // With the timer at zero, no countdown is left over when the HUD returns: the bar is
        // either shown by shouldShow or left alone.
        autoHideTimer_ = 0.0f;
        return Fini::Result::unhandled();
    }
    if (shouldShow())
    {
        // Refilled on every frame that wants the bar shown, so the full delay starts only when the
        // last reason to show it ends.
        autoHideTimer_ = panelSettings_.inventoryPanelHideTime;
        inventorySection_.animate(true, false);
    }
    else if (autoHideTimer_ > 0.0f)
    {
        autoHideTimer_ -= event.dt;
        // Reached once per countdown, on the frame that crosses zero; after that the branch above
        // is skipped until the timer is refilled.
        if (autoHideTimer_ <= 0.0f)
            inventorySection_.animate(false, false);
    }
    return Fini::Result::unhandled();
}

Fini::Result InventoryOpen::react(const HudEvents::IsInventoryFullyOpen& event)
{
    if (event.answer)
    {
        // Progress 0 means the panel has no slide left. Without a hider the bar can't be hidden by
        // one and counts as fully open.
        Gamecore::ReversibleAnimation* hider = inventorySection_.getHider();
        *event.answer = !hider || hider->getProgress() == 0.0f;
    }
    return Fini::Result::handled();
}

Fini::Result InventoryOpen::react(const HudEvents::DragAndDrop& event)
{
    // A drop on the panel is claimed here, and one elsewhere is left unhandled. The accepted
    // pointer is optional, so the drop is handled even when nobody asks for the answer.
    if (!event.source || !inventorySection_.isOverPanel(event.source->x, event.source->y))
        return Fini::Result::unhandled();
    if (event.source->accepted)
        *event.source->accepted = true;
    return Fini::Result::handled();
}
}
