#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/hud/hud_events.h"

#include "engine/internals/engine/gui/gui_callbacks.h"
#include "fini/ex/abstract_state.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Gamecore
{
class Model;
}
namespace Gui
{
class GuiManager;
class Widget;
}

namespace FsmStates
{
class GameBase;
class RootBase;

// The shared part of the HUD: the strip of controls over the location. It
// owns the one layout every section finds its widgets in, turns the root's
// input into the HUD's own input events and offers them to the sections
// region by region, updates and draws the layout, shows and hides all
// sections together, keeps the input lock, and answers the pause button.
// The product's HUD state completes it.
//
// Regions, one section each: 0 frame, 1 journal button, 2 hints, 3
// inventory, 4 hidden-object list, 5 puzzle panel, 6 exit zone, 7 to 9 the
// product's panels.
class HudBase : public Fini::Ex::AbstractState<HudBase>, public Gui::GuiManagerCallback
{
public:
    static constexpr unsigned regionCount = 10;
    enum Region : unsigned
    {
        FrameRegion = 0,
        JournalRegion = 1,
        HintsRegion = 2,
        InventoryRegion = 3,
        HobRegion = 4,
        PuzzleRegion = 5,
        ExitSectionRegion = 6,
        VeltoSpeechRegion = 7,
        VeltoEmotionRegion = 8,
        SidesRegion = 9,
    };
    static constexpr const char* guiName = "hud";
    static constexpr const char* layout = "hud/common/layout.gui";
    // The tooltip owner over the HUD's widgets.
    static constexpr const char* ownerName = "_hud_";
    static constexpr int escapeKey = 27;

    // Re-enters the HUD with its reloaded layout.
    struct EventReinit : Fini::EventTyped<EventReinit>
    {
    };

    static void declare(Fini::StateDesc& desc);

    ~HudBase() override;

    RootBase& getRoot() const { return root_; }
    GameBase& getGame() const { return game_; }
    Gamecore::Model& getModel() const { return model_; }
    // Present from entry to exit; the sections find their widgets in it.
    Gui::GuiManager& getGui() const { return *guiManager_; }

    // The last of Show and Hide, and the scripts' HUD switch.
    bool isShownAndEnabled() const;
    bool isShown() const { return shown_; }
    std::int32_t getLockInput() const { return lockInput_; }
    bool isEscapeGuarded() const { return escapeGuard_; }

    void onGuiReloaded(Gui::GuiManager& manager) override;
    void onWidgetEvent(Gui::GuiManager& manager, Gui::CommonEvent event, Gui::WidgetType type) override;
    // The region a HUD input event visits at routing step i.
    virtual unsigned getInputRegion(unsigned i) const { return i; }

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const FsmEvents::Render& event);
    Fini::Result react(const FsmEvents::MouseEvent& event);
    Fini::Result react(const FsmEvents::KeyboardEvent& event);
    Fini::Result react(const FsmEvents::UpdateCursor& event);
    Fini::Result react(const FsmEvents::UpdateCursorTooltip& event);
    Fini::Result react(const FsmEvents::DragAndDrop& event);
    Fini::Result react(const HudEvents::LockInput& event);
    Fini::Result react(const HudEvents::Show& event);
    Fini::Result react(const HudEvents::Hide& event);
    Fini::Result react(const HudEvents::PostUpdate& event);
    Fini::Result react(const HudEvents::MouseEvent& event);
    Fini::Result react(const HudEvents::KeyboardEvent& event);
    Fini::Result react(const HudEvents::UpdateCursor& event);
    Fini::Result react(const HudEvents::UpdateCursorTooltip& event);
    Fini::Result react(const HudEvents::DragAndDrop& event);
    Fini::Result react(const EventReinit& event);

protected:
    HudBase();

private:
    std::optional<unsigned> routeNowhere(unsigned i);
    std::optional<unsigned> routeInput(unsigned i, const Fini::Event& event);

    void refreshWidgetPointers();
    Gui::Widget* findWidget(const CrcString& id) const;
    // A widget of the layout lies at the logical point.
    bool isOverWidget(int x, int y) const;
    // What no section took comes back here.
    Fini::Result fallThrough();
    void onPauseButtonClicked();
    std::string className() const;

    RootBase& root_;
    GameBase& game_;
    Gamecore::Model& model_;
    bool shown_ = true;
    bool appliedVisible_;
    std::unique_ptr<Gui::GuiManager> guiManager_;
    Gui::Widget* pauseButton_ = nullptr;
    Gui::Widget* journalButton_ = nullptr;
    Gui::Widget* hintButton_ = nullptr;
    bool sectionConsumed_ = false;
    std::int32_t lockInput_ = 0;
    bool escapeGuard_ = false;
    // The layout was reloaded: the HUD re-enters on the next frame.
    bool reinitPending_ = false;
};
}
