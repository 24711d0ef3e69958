/*
 * Drives the inventory bar by keeping three things in step: a damped spring holding a scroll
 * position in pixels, the model's first visible slot, and the slot widgets. Each update moves the
 * spring, derives the first slot from it, requests a refresh when that slot changes, and shifts
 * the row by the remaining pixels. Refreshing then maps each slot key plus the first visible slot
 * to an item. The widgets have to be bound before the first refresh, and an active InventoryOpen
 * child supplies the real answer on whether the bar is fully open.
 */
#include "game/src/fsm/hud/inventory_base.h"

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/fsm_picked_inventory_items.h"
#include "game/src/fsm/gameplay.h"
#include "game/src/fsm/gameplay_events.h"
#include "game/src/fsm/hud/hud_base.h"
#include "game/src/fsm/layout_loading.h"
#include "game/src/fsm/root_base.h"
#include "game/src/gamecore/inventory.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/reversible_widget_movement_damped.h"

#include "engine/internals/engine/gui/checkbox.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/image.h"
#include "engine/internals/engine/gui/label.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/engine/material.h"
#include "engine/internals/engine/material_man.h"
#include "fini/fsm.h"
#include "fini/reaction.h"
#include "fini/state_cast.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/math/vector3.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace FsmStates::HudStates
{
namespace
{
using PickedMode = PickedInventoryItem::Mode;

// A spring driven by extreme settings may leave the range of pixels, or of numbers.
std::int32_t inventoryPixels(double value)
{
    // std::clamp would hand NaN straight through, since its comparisons are all false, and
    // converting NaN to an integer is undefined.
    if (std::isnan(value))
        return 0;
    // A double holds both limits of int32 exactly, so the clamped value always fits the cast,
    // which then cuts the fraction toward zero.
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(value, lowest, highest));
}

float inventorySign(float value)
{
    return value > 0.0f ? 1.0f : value < 0.0f ? -1.0f : 0.0f;
}
}

// Members are initialised in the order the header declares them, so hud_ comes first and the
// settings and inventory are reached through it. The settings are kept as references into the
// configuration.
InventoryBase::InventoryBase()
    : hud_(Fini::requireAncestor<HudBase>(*this)), panelSettings_(hud_.getRoot().getConfig().hud_),
      inventory_(hud_.getModel().getInventory()), scrollSettings_(panelSettings_),
      scroll_(scrollSettings_.inventoryScroll.stiffness, scrollSettings_.inventoryScroll.damping,
              scrollSettings_.inventoryScroll.mass),
      // The bar outlives the location whose groups a plain load would join.
      normalMaterial_(loadAtOnce([] { return MaterialMan::instance()->loadResource(normalMaterial); })),
      grayMaterial_(loadAtOnce([] { return MaterialMan::instance()->loadResource(grayMaterial); }))
{
}

// Defined here because the header only forward-declares Material, which the intrusive_ptr members
// have to release.
InventoryBase::~InventoryBase() = default;

void InventoryBase::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<InventoryBase, HudEvents::MouseEvent, HudEvents::PreparePosForInventoryItem,
                       HudEvents::RefreshInventory, HudEvents::IsInventoryFullyOpen,
                       HudEvents::ShowInventoryIfAutoHidden>(desc);
}

PickedInventoryItems& InventoryBase::getPickedItems() const
{
    return Fini::requireAncestor<Gameplay>(*this).getPickedItems();
}

// ---- binding ----

std::unique_ptr<Gamecore::ReversibleAnimation> InventoryBase::initGuiImpl()
{
    // A missing widget is logged and its pointer stays null, so the bar goes on without it;
    // isOverPanel and update test for that.
    const std::string name = className();
    slotsGroup_ = findWidget(slotsGroupName);
    if (!slotsGroup_)
        ORB_LOG_ERROR("%s: group \"%s\" not found!", name.c_str(), slotsGroupName);
    panel_ = findWidget(panelName);
    if (!panel_)
        ORB_LOG_ERROR("%s: group \"%s\" not found!", name.c_str(), panelName);

    // dynamic_cast turns null into null, so an absent widget and one of another type end in the
    // same error. The box takes its first state from the inventory, which holds the setting.
    autoHideCheckBox_ = dynamic_cast<Gui::CheckBox*>(findWidget(autoHideCheckBoxName));
    if (autoHideCheckBox_)
        autoHideCheckBox_->setChecked(inventory_.isAutoHide());
    else
        ORB_LOG_ERROR("%s: checkbox \"%s\" not found!", name.c_str(), autoHideCheckBoxName);

    bindSlots();
    if (slots_.empty())
        ORB_LOG_ERROR("%s: no inventory slots found!", name.c_str());

    // The bar starts fully hidden; the open state shows it.
    std::unique_ptr<Gamecore::ReversibleAnimation> hider = createHider();
    // The hider's forward direction hides: progress 0 is the shown panel, which is how
    // InventoryOpen reads it. createHider is virtual and may return null.
    if (hider)
        hider->play(true, true);
    return hider;
}

// Builds the key map that refreshSlots depends on. With five numbered slots the keys run from -1
// (pre) through 0 to 4 and on to 5 (post), so adding a key to the first visible slot gives the
// item index for the outer slots too.
void InventoryBase::bindSlots()
{
    slots_.clear();
    const float fadeSpeed = panelSettings_.inventoryItemsReplaceFadeSpeed;
    if (std::optional<InventorySlot> pre = findSlot("pre", fadeSpeed))
        slots_.emplace(preSlotKey, *pre);
    std::int32_t count = 0;
    // Counting stops at the first number without a full set of widgets: with 0, 1 and 3 present,
    // only 0 and 1 are bound.
    while (std::optional<InventorySlot> slot = findSlot(std::to_string(count), fadeSpeed))
        slots_.emplace(count++, *slot);
    visibleSlotCount_ = count;
    if (std::optional<InventorySlot> post = findSlot("post", fadeSpeed))
        slots_.emplace(visibleSlotCount_, *post);
}

std::optional<InventorySlot> InventoryBase::findSlot(const std::string& suffix, float fadeSpeed) const
{
    auto* frame = dynamic_cast<Gui::Image*>(findWidget(("inventory_slot_frame_" + suffix).c_str()));
    auto* item = dynamic_cast<Gui::Image*>(findWidget(("inventory_slot_" + suffix).c_str()));
    auto* count = dynamic_cast<Gui::Label*>(findWidget(("inventory_slot_count_" + suffix).c_str()));
    if (!frame || !item || !count)
        return std::nullopt;
    return InventorySlot(*frame, *item, *count, fadeSpeed);
}

std::unique_ptr<Gamecore::ReversibleAnimation> InventoryBase::createHider()
{
    const FsmConfigValues::Spring& spring = panelSettings_.inventoryPanel;
    // The slide is an offset from the shown place, not a target: visible 700 and hidden 800 give
    // 100 in y.
    const Vector3 slide(0.0f, panelSettings_.inventoryPanelY.hidden - panelSettings_.inventoryPanelY.visible, 0.0f);
    return std::make_unique<Gamecore::ReversibleWidgetMovementDamped>(slide, panel_, spring.stiffness, spring.damping,
                                                                      spring.mass, spring.eps, spring.timeMul, true);
}

void InventoryBase::onGuiInitialized()
{
    // Runs once the slots are bound, so the row begins at the first item with the spring at rest.
    refreshSlots(true);
}

bool InventoryBase::isOverPanel(int x, int y) const
{
    // Picks the widget under the point and climbs its parents, so a button on the panel counts as
    // the panel, while a picked widget outside the panel's tree does not.
    if (!panel_)
        return false;
    for (const Gui::Widget* widget = getGui().getRootWidget().pickWidget(x, y, false); widget;
         widget = widget->getParent())
        if (widget == panel_)
            return true;
    return false;
}

// ---- the row ----

void InventoryBase::refreshSlots(bool resetScroll)
{
    if (resetScroll)
    {
        // The spring and the model's first slot are reset together; otherwise the next update
        // would derive the old slot from the old position and scroll back.
        scroll_.reset(0.0f, 0.0f);
        inventory_.setFirstVisibleSlot(0);
    }
    // Starts as false and is filled in by whichever state answers. The event is processed at once
    // rather than posted, because the loop below needs the answer.
    bool fullyOpen = false;
    getFsm().processEvent(HudEvents::IsInventoryFullyOpen(&fullyOpen));

    const PickedInventoryItems& picked = getPickedItems();
    const std::int64_t first = inventory_.getFirstVisibleSlot();
    const std::int64_t itemCount = std::int64_t(inventory_.getSlotCount());
    for (auto& [key, slot] : slots_)
    {
        // With the first visible slot at 0, the pre slot gives index -1 and is treated as empty,
        // as is an index at or past the item count.
        const std::int64_t index = first + key;
        const bool found = index >= 0 && index < itemCount;
        bool shown = false;
        PickedMode mode = PickedMode::PIM_Unknown;
        if (found)
        {
            const Gamecore::InventoryItemDescription& description = inventory_.getActiveItemDescription(index);
            mode = picked.getItemMode(inventory_.getActiveItemName(index));
            // A flying picture stands for a found item or a combination's part.
            shown = mode == PickedMode::PIM_Unknown || mode == PickedMode::PIM_Picked ||
                    (mode == PickedMode::PIM_Replacement && fullyOpen);
            if (mode == PickedMode::PIM_Replacement)
                slot.fadeOut();
            else
                slot.showPicture(description.getInventoryImage());

            if (const std::optional<std::uint32_t>& maxCount = description.getMaxCount())
            {
                // With 3 of 5 pieces collected and the third still flying, the slot shows "2/5". A
                // first piece in flight leaves the slot hidden, since there is nothing earlier to
                // show.
                std::int64_t collected = inventory_.getActiveItemCount(index).value_or(0);
                // The newest piece is still flying in.
                if (collected > 1 && mode == PickedMode::PIM_Found)
                {
                    shown = true;
                    --collected;
                }
                slot.setCountText(std::to_wstring(collected) + L"/" + std::to_wstring(*maxCount));
            }
            else
                slot.setCountText(L"");
        }
        // The numbered slots keep their frames when empty.
        if (key < 0 || key >= visibleSlotCount_)
            slot.getFrame().setVisible(shown);
        // The picture is hidden in an empty slot, so such a slot may keep its former material
        // below.
        slot.getItem().setVisible(shown);
        if (found)
            slot.setMaterial(mode == PickedMode::PIM_Picked ? *grayMaterial_ : *normalMaterial_);
    }
}

// Steps are added to the target, not to the current position, so quick clicks add up: with a cell
// size of 80, two steps from 0 aim at 160 even if the row has barely moved.
void InventoryBase::scroll(float steps)
{
    postEvent(FsmEvents::Callbacks::InventoryScroll(inventoryPixels(steps)));
    scroll_.setTarget(scroll_.getTarget() + steps * float(scrollSettings_.inventoryCellSize));
    onScrolled(steps);
}

void InventoryBase::update(float dt)
{
    const FsmConfigValues::Spring& spring = scrollSettings_.inventoryScroll;
    // Settings are handed over again each frame, so the spring follows the configuration's current
    // values.
    scroll_.setSpring(spring.stiffness, spring.damping, spring.mass);
    scroll_.update(dt * spring.timeMul);

    const std::int32_t cellSize = scrollSettings_.inventoryCellSize;
    const float position = scroll_.getPosition();
    // Adding half a pixel away from zero before the cast rounds to the nearest pixel. A spring
    // settling at 79.6 with cells of 80 becomes 80 and yields slot 1, where plain truncation would
    // stay on slot 0.
    const std::int32_t rounded = inventoryPixels(position + 0.5f * inventorySign(position));
    // The cell size must not be zero. Division cuts toward zero, so a position slightly left of
    // the start still gives slot 0.
    const std::int32_t first = rounded / cellSize;
    // A negative slot is never stored; beyond the left end the old first slot stays and only the
    // pixel offset grows.
    if (first >= 0 && first != inventory_.getFirstVisibleSlot())
    {
        inventory_.setFirstVisibleSlot(first);
        postEvent(HudEvents::RefreshInventory(false));
    }
    pullBackFromEnds(cellSize);

    // The part of the position not covered by whole slots. At 200 with cells of 80 the first slot
    // is 2 and the offset 40, so the group sits at x -40.
    const std::int32_t offset =
        inventoryPixels(double(position) - double(inventory_.getFirstVisibleSlot()) * double(cellSize));
    if (slotsGroup_ && slotsGroup_->getX() != -offset)
        slotsGroup_->setPosition(-offset, slotsGroup_->getY());
    onScrollOffsetChanged(offset);
}

void InventoryBase::pullBackFromEnds(std::int32_t cellSize)
{
    const float position = scroll_.getPosition();
    const float halfCell = float(cellSize / 2);
    // A left step at the start aims one cell out, and the target returns to 0 once the row has
    // moved half a cell. With cells of 80 the target is -80 and turns back at -40, giving a short
    // bounce.
    if (scroll_.getTarget() <= -float(cellSize) && position <= -halfCell)
        scroll_.setTarget(0.0f);
    // The last useful first slot: 10 items in 6 slots give 4, so with cells of 80 the row may rest
    // at 320 at most. Fewer items than slots give 0.
    const std::int64_t last = std::max<std::int64_t>(0, std::int64_t(inventory_.getSlotCount()) - visibleSlotCount_);
    const float top = float(double(cellSize) * double(last));
    if (scroll_.getTarget() > top && position > top + halfCell)
        scroll_.setTarget(top);
}

void InventoryBase::postUpdate(float dt)
{
    for (auto& [key, slot] : slots_)
        slot.updateFade(dt);
}

void InventoryBase::onAnimate(bool show, bool immediate)
{
    if (immediate)
    {
        if (show)
            postEvent(FsmEvents::Callbacks::InventoryForceOpen());
        else
            postEvent(FsmEvents::Callbacks::InventoryForceClose());
    }
    else if (show)
        postEvent(FsmEvents::Callbacks::InventoryOpening());
    else
        postEvent(FsmEvents::Callbacks::InventoryClosing());
}

// Called from InventoryOpen's update, so wake time passes only while that state is active. The
// timer's presence, not its value, is what isWaking reports.
void InventoryBase::runWakeTimer(float dt)
{
    if (wakeTimer_)
    {
        *wakeTimer_ -= dt;
        if (*wakeTimer_ < 0.0f)
            wakeTimer_.reset();
    }
}

// ---- reactions ----

Fini::Result InventoryBase::react(const HudEvents::MouseEvent& event)
{
    // Wherever the cursor is: the carried item goes back to the bar.
    if (event.kind == FsmEvents::MouseEvent::RightRelease && getPickedItems().isHeldItemShown())
    {
        // The argument false returns the carried item, in contrast to the true that InventoryOpen
        // sends on closing.
        postEvent(GameplayEvents::DropInventoryItem(false));
        return Fini::Result::handled();
    }
    return Fini::Result::unhandled();
}

Fini::Result InventoryBase::react(const HudEvents::PreparePosForInventoryItem& event)
{
    std::optional<std::int64_t> index;
    for (std::size_t i = 0; i < inventory_.getSlotCount() && !index; ++i)
        if (inventory_.getActiveItemName(i) == event.itemName)
            index = std::int64_t(i);
    // Without numbered slots no slot can take the item: the asker falls back.
    if (!index || visibleSlotCount_ == 0)
        return Fini::Result::handled();

    // Finds the smallest scroll that brings the item into view. With 5 slots and first slot 0,
    // item 7 gives a new first slot of 3 and lands in slot 4; an item left of the view becomes the
    // first.
    const std::int64_t first = inventory_.getFirstVisibleSlot();
    std::int64_t newFirst = first;
    if (*index < first)
        newFirst = *index;
    else if (*index >= first + visibleSlotCount_)
        newFirst = *index - visibleSlotCount_ + 1;
    if (newFirst != first)
    {
        scroll_.setTarget(float(double(scrollSettings_.inventoryCellSize) * double(newFirst)));
        if (event.startsScrolling)
            *event.startsScrolling = true;
    }

    // The slot is looked up for the row as it will stand after scrolling, not as it stands now.
    const auto slot = slots_.find(std::int32_t(*index - newFirst));
    if (slot != slots_.end() && event.position)
    {
        float x = 0.0f;
        float y = 0.0f;
        for (const Gui::Widget* widget = &slot->second.getItem(); widget; widget = widget->getParent())
        {
            x += float(widget->getX());
            y += float(widget->getY());
        }
        *event.position = std::array<float, 3>{x, y, 0.0f};
    }
    return Fini::Result::handled();
}

Fini::Result InventoryBase::react(const HudEvents::RefreshInventory& event)
{
    refreshSlots(event.resetScroll);
    return Fini::Result::handled();
}

Fini::Result InventoryBase::react(const HudEvents::IsInventoryFullyOpen& event)
{
    // The answer while no open child gives its own; refreshSlots then leaves items under
    // replacement hidden.
    if (event.answer)
        *event.answer = false;
    return Fini::Result::handled();
}

Fini::Result InventoryBase::react(const HudEvents::ShowInventoryIfAutoHidden&)
{
    // A repeated request restarts the full time instead of adding to it.
    wakeTimer_ = panelSettings_.inventoryPanelWakeFromAutohideTime;
    return Fini::Result::handled();
}
}
