#pragma once

#include "game/src/fsm/fsm_config.h"
#include "game/src/fsm/hud/hud_events.h"
#include "game/src/fsm/hud/inventory_slot.h"
#include "game/src/fsm/hud/section_base.h"
#include "game/src/gamecore/damper.h"

#include "fini/ex/abstract_state.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

class Material;

namespace Gamecore
{
class Inventory;
}

namespace Gui
{
class CheckBox;
class Widget;
}

namespace FsmStates
{
class HudBase;
class PickedInventoryItems;
}

namespace FsmStates::HudStates
{
class InventoryOpen;

// The inventory bar: a row of slots showing the held items from a scroll
// position on, moved by a spring, with a slot before and after the row for
// the items that slide in while it scrolls. It tells flying items where their
// slot is and drops the carried item on a right-button release. Its open
// child takes the clicks and hides the bar while auto-hide is on.
class InventoryBase : public Fini::Ex::AbstractState<InventoryBase, SectionBase>
{
public:
    static constexpr const char* slotsGroupName = "inventory_slots";
    static constexpr const char* panelName = "inventory_panel";
    static constexpr const char* autoHideCheckBoxName = "checkbox_autohide";
    static constexpr const char* scrollLeftButtonName = "scroll_left_button";
    static constexpr const char* scrollRightButtonName = "scroll_right_button";
    static constexpr const char* normalMaterial = "/materials/quad_tex_ztest";
    // The carried item's slot.
    static constexpr const char* grayMaterial = "/materials/quad_tex_gray_ztest";
    // Keys of the slots before and after the numbered ones.
    static constexpr std::int32_t preSlotKey = -1;

    InventoryBase();
    ~InventoryBase() override;

    static void declare(Fini::StateDesc& desc);

    // Shows the held items from the first visible one on; with resetScroll
    // the first item goes to the first slot and the spring rests there.
    void refreshSlots(bool resetScroll);
    // Moves the spring's target by whole cells (the buttons pass -1 and 1).
    void scroll(float steps);

    Gui::Widget* getPanel() const { return panel_; }
    Gui::Widget* getSlotsGroup() const { return slotsGroup_; }
    Gui::CheckBox* getAutoHideCheckBox() const { return autoHideCheckBox_; }
    const std::map<std::int32_t, InventorySlot>& getSlots() const { return slots_; }
    std::int32_t getVisibleSlotCount() const { return visibleSlotCount_; }
    const Gamecore::Damper<float>& getScroll() const { return scroll_; }
    bool isWaking() const { return wakeTimer_.has_value(); }
    // The logical point lies on the panel or a widget inside it.
    bool isOverPanel(int x, int y) const;

    Fini::Result react(const HudEvents::MouseEvent& event);
    Fini::Result react(const HudEvents::PreparePosForInventoryItem& event);
    Fini::Result react(const HudEvents::RefreshInventory& event);
    Fini::Result react(const HudEvents::IsInventoryFullyOpen& event);
    Fini::Result react(const HudEvents::ShowInventoryIfAutoHidden& event);

protected:
    std::unique_ptr<Gamecore::ReversibleAnimation> initGuiImpl() override;
    void onGuiInitialized() override;
    void update(float dt) override;
    void postUpdate(float dt) override;
    void onAnimate(bool show, bool immediate) override;

    virtual void onScrolled(float steps) {}
    virtual void onAutoHideChanged() {}
    // Every frame, with the row's shift in pixels.
    virtual void onScrollOffsetChanged(std::int32_t offset) {}
    // The panel sliding down on the panel's spring.
    virtual std::unique_ptr<Gamecore::ReversibleAnimation> createHider();

    HudBase& getHud() const { return hud_; }
    PickedInventoryItems& getPickedItems() const;

private:
    // The open state runs the wake time and reports the check box.
    friend class InventoryOpen;

    void bindSlots();
    // The slot's three widgets under the suffix ("pre", "post" or a number), all or none.
    std::optional<InventorySlot> findSlot(const std::string& suffix, float fadeSpeed) const;
    void runWakeTimer(float dt);
    // Keeps a request beyond either end of the row to half a cell.
    void pullBackFromEnds(std::int32_t cellSize);

    HudBase& hud_;
    const FsmConfigValues::Hud& panelSettings_;
    Gamecore::Inventory& inventory_;
    Gui::Widget* slotsGroup_ = nullptr;
    Gui::Widget* panel_ = nullptr;
    Gui::CheckBox* autoHideCheckBox_ = nullptr;
    std::map<std::int32_t, InventorySlot> slots_;
    std::int32_t visibleSlotCount_ = 0;
    const FsmConfigValues::Hud& scrollSettings_;
    Gamecore::Damper<float> scroll_;
    std::optional<float> wakeTimer_;
    boost::intrusive_ptr<Material> normalMaterial_;
    boost::intrusive_ptr<Material> grayMaterial_;
};
}
