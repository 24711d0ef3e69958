#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/fsm_transiter.h"
#include "game/src/spec/menu/menu_active.h"
#include "game/src/spec/menu/menu_screen_gui.h"

#include "fini/state_impl.h"

#include <memory>
#include <string>

namespace Gui
{
class EditBox;
class GuiManager;
}

namespace FsmStates
{
class RootBase;
}

namespace FsmStates::MenuStates::ActiveStates
{
// The screen where the player names a new profile. The new profile becomes
// current and is written to disk at once; then the main menu shows.
class CreateProfile : public Fini::State<Active, CreateProfile, 0>
{
public:
    static constexpr const char* layout = "menu/profiles/create/layout.gui";

    struct Parameters
    {
        bool cancelAllowed = false;
        // Taken when the player cancels.
        std::shared_ptr<FsmTransiter> closeTransiter_;
    };

    struct EventGotoMain : Fini::EventTyped<EventGotoMain>
    {
    };
    struct EventClose : Fini::EventTyped<EventClose>
    {
    };

    CreateProfile();
    ~CreateProfile() override;

    static void declare(Fini::StateDesc& desc);

    Gui::GuiManager& getGuiManager() const { return gui_.manager(); }

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const Events::RenderActive& event);
    Fini::Result react(const FsmEvents::UpdateCursor& event);
    Fini::Result react(const FsmEvents::MouseEvent& event);
    Fini::Result react(const FsmEvents::KeyboardEvent& event);
    Fini::Result react(const EventClose& event);
    Fini::Result react(const EventGotoMain& event);

private:
    void initGui();
    template <class T>
    T* findChecked(const char* id, const char* wrongClassMessage) const;
    // The edit box's text as a store name; empty without an edit box.
    std::string getProfileName() const;
    void onClickCreate();
    void onClickCancel();
    // Tells why the click cannot act; the screen stays.
    void refuse(const char* textId);

    RootBase& root_;
    ScreenGui gui_;
    Parameters params_;
    Gui::EditBox* editBoxProfileName_ = nullptr;
};
}
