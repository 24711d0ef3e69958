#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/game_events.h"
#include "game/src/spec/menu/menu_active.h"
#include "game/src/spec/menu/menu_screen_gui.h"

#include "fini/state_impl.h"

#include <cstdint>
#include <optional>
#include <vector>

class Serializer;
class FsmConfig;

namespace Gui
{
class Button;
class GuiManager;
class Label;
class Widget;
}

namespace FsmStates::MenuStates::ActiveStates
{
// The list of profiles, one slot each: highlight, delete, create, and the
// highlighted one made current on close (not written to disk until the
// game next saves). Delete and close act only while a profile is
// highlighted: a store may hold profiles with none current.
class SelectProfile : public Fini::State<Active, SelectProfile, 0>
{
public:
    static constexpr const char* layout = "menu/profiles/select/layout.gui";

    struct EventDeleteProfile : Fini::EventTyped<EventDeleteProfile>
    {
    };
    struct EventGotoMain : Fini::EventTyped<EventGotoMain>
    {
    };

    SelectProfile();
    ~SelectProfile() override;

    static void declare(Fini::StateDesc& desc);

    Gui::GuiManager& getGuiManager() const { return gui_.manager(); }
    const std::optional<std::uint32_t>& getHighlightedProfileIndex() const { return highlightedProfileIndex_; }

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const Events::RenderActive& event);
    Fini::Result react(const FsmEvents::UpdateCursor& event);
    Fini::Result react(const FsmEvents::MouseEvent& event);
    Fini::Result react(const FsmEvents::KeyboardEvent& event);
    Fini::Result react(const GameEvents::CreateProfile& event);
    Fini::Result react(const EventDeleteProfile& event);
    Fini::Result react(const EventGotoMain& event);

private:
    struct Slot
    {
        Gui::Button* button = nullptr;
        Gui::Widget* background = nullptr;
        Gui::Widget* highlightedBackground = nullptr;
        Gui::Label* label = nullptr;
        Gui::Label* highlightedLabel = nullptr;
    };

    // The widget of that id as a T; none, logged, when missing or of another class.
    template <class T>
    T* findWidgetSoftChecked(const char* id) const;
    void saveWidgetPointers();
    void refresh();
    void onClickProfile(std::uint32_t index);
    void onClickPrevProfile();
    void onClickNextProfile();
    void onClickDelete();
    void onClickClose();

    const FsmConfig& config_;
    Serializer& serializer_;
    std::optional<std::uint32_t> highlightedProfileIndex_;
    ScreenGui gui_;
    Gui::Button* buttonCreate_ = nullptr;
    Gui::Button* buttonDelete_ = nullptr;
    Gui::Button* buttonClose_ = nullptr;
    std::vector<Slot> slots_;
};
}
