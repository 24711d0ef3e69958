#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/gameplay.h"
#include "game/src/fsm/location_selector_list.h"

#include "fini/state_impl.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Gui
{
class GuiManager;
class Widget;
}

namespace FsmStates
{
// The developer's list of every location of the game, a page at a time; a
// click takes the player there with a cross-fade. While it is open the
// gameplay updates and draws it alone.
class LocationSelectorOpen : public Fini::State<Gameplay, LocationSelectorOpen, Gameplay::LocationSelectorRegion>
{
public:
    static constexpr const char* layout = "/location_selector/location_selector.gui";
    static constexpr const char* ownerName = "_location_selector_";

    struct Parameters
    {
        // The first list index shown.
        std::int32_t startLocation = 0;
    };

    // Shows the page queued in the parameters.
    struct Reset : Fini::EventTyped<Reset>
    {
    };

    struct EventClose : Fini::EventTyped<EventClose>
    {
    };

    LocationSelectorOpen();
    ~LocationSelectorOpen() override;

    static void declare(Fini::StateDesc& desc);

    Gui::GuiManager& getGui() const { return *gui_; }
    std::size_t getStartLocation() const { return startLocation_; }

    Fini::Result react(const FsmEvents::KeyboardEvent& event);
    Fini::Result react(const FsmEvents::MouseEvent& event);
    Fini::Result react(const FsmEvents::Render& event);
    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const FsmEvents::UpdateCursor& event);
    Fini::Result react(const FsmEvents::UpdateCursorTooltip& event);
    Fini::Result react(const Reset& event);
    Fini::Result react(const EventClose& event);

private:
    void showPage();
    // A widget of that id directly below the layout's root; null when there is none.
    Gui::Widget* findWidget(const std::string& id) const;
    template <class F>
    void onClick(const std::string& id, F reaction);

    void onClickLocation(std::size_t n);
    void onNextClicked();
    void onPrevClicked();

    Gameplay& gameplay_;
    GameBase& game_;
    std::unique_ptr<Gui::GuiManager> gui_;
    std::size_t startLocation_ = 0;
    LocationSelectorList list_;
};
}
