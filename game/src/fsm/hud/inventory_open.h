#pragma once

#include "game/src/fsm/fsm_config.h"
#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/hud/hud_events.h"
#include "game/src/fsm/hud/section_open_base.h"
#include "game/src/spec/hud/inventory.h"

#include "fini/event.h"
#include "fini/ex/state_impl.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Gamecore
{
class Inventory;
}

namespace FsmStates
{
class HudBase;
}

namespace FsmStates::HudStates
{
class InventoryClosed;

// The inventory bar in play: its slots take the item to the cursor or put
// it back, its buttons scroll the row, its check box switches auto-hide, and
// while auto-hide is on the bar hides once the cursor has left it for a while.
// Closing it drops the carried item at once.
class InventoryOpen : public Fini::Ex::State<
                          Inventory, InventoryOpen, 0,
                          ExclusiveSectionOpenBase<HudEvents::HideInventory, InventoryOpen, InventoryClosed, Inventory>>
{
public:
    // Attaches the widget callbacks of the open state whose id it carries.
    struct EventInit : Fini::EventTyped<EventInit>
    {
        explicit EventInit(std::int32_t id) : id(id) {}
        std::int32_t id;
    };

    InventoryOpen();
    ~InventoryOpen() override;

    static void declare(Fini::StateDesc& desc);

    const std::optional<std::string>& getHoveredItem() const { return hoveredItem_; }

    Fini::Result react(const EventInit& event);
    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const HudEvents::IsInventoryFullyOpen& event);
    Fini::Result react(const HudEvents::DragAndDrop& event);

protected:
    bool shouldShow() override;
    void onClose() override;

private:
    void attachGuiCallbacks();
    void detachGuiCallbacks();
    bool isMouseOverPanel() const;
    // The held item at the bar's slot, when the slot shows one.
    std::optional<std::size_t> itemIndexAt(std::int32_t slot) const;
    // Forgets the hovered item, telling the gameplay it was left.
    void leaveHoveredItem();

    void onSlotClicked(std::int32_t slot);
    void onSlotFrameClicked();
    void onMouseEnterInventoryItemSlot(const CrcString& id, std::int32_t slot);
    void onMouseLeaveInventoryItemSlot(std::int32_t slot);
    void onScrollLeftClicked();
    void onScrollRightClicked();
    void onAutoHideChanged();

    HudBase& hud_;
    Inventory& inventorySection_;
    const FsmConfigValues::Hud& panelSettings_;
    Gamecore::Inventory& inventory_;
    float autoHideTimer_ = 0.0f;
    std::optional<std::string> hoveredItem_;
    bool callbacksAttached_ = false;
    // The numbered slots whose callbacks were attached; a layout reload may
    // bind another number before this state goes.
    std::int32_t attachedSlotCount_ = 0;
    std::int32_t initId_;
};
}
