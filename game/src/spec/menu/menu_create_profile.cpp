/*
 * Takes a typed name to a stored, current and saved profile, or tells the player why it cannot.
 * Button clicks do not change the state themselves: they post EventGotoMain or EventClose, and the
 * reactions to those make the transition, so the screen is not left from inside its own widget's
 * callback. A refused click posts a message and leaves the screen as it was. The edit box pointer
 * set by initGui may be null, and its users test for that.
 */
#include "game/src/spec/menu/menu_create_profile.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/player_messages.h"
#include "game/src/fsm/root_base.h"
#include "game/src/spec/menu/menu_main.h"
#include "game/src/spec/menu/profile_name.h"
#include "game/src/spec/root.h"

#include "engine/internals/engine/gui/button.h"
#include "engine/internals/engine/gui/edit_box.h"
#include "engine/internals/engine/gui/gui_callbacks.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "fini/state_registration.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/serializer.h"

#include <boost/core/demangle.hpp>

#include <typeinfo>

namespace FsmStates::MenuStates::ActiveStates
{
namespace
{
const Fini::StateRegistration<CreateProfile> createProfileRegistration;

constexpr const char* createButton = "button_create_profile";
constexpr const char* cancelButton = "button_cancel";
constexpr const char* nameEditBox = "edit_profile_name";
constexpr const char* duplicateNameText = "ui/menu/profiles/create/error_duplicate_name";
constexpr const char* emptyNameText = "ui/menu/profiles/create/error_empty_name";
constexpr const char* nameNeededText = "ui/menu/profiles/create/error_name_needed";
}

CreateProfile::CreateProfile()
    : root_(ancestor<Root>()), gui_(*this, "gui_create_profile", layout, [this] { initGui(); })
{
    // Opened without parameters, the screen keeps the defaults: cancelling is not allowed and
    // there is no closeTransiter_.
    if (const Parameters* parameters = getFsm().getParameters<Parameters>())
        params_ = *parameters;
    ORB_CHECK_AS(params_.closeTransiter_.get(), "closeTransiter_.get()");
    // Needed although gui_ is given the same call: editBoxProfileName_ is declared after gui_ and
    // set to null once gui_ is built, so a pointer found during that construction would be lost.
    initGui();
    gui_.on<Gui::WidgetClickReaction>(createButton, [this] { onClickCreate(); });
    gui_.on<Gui::WidgetClickReaction>(cancelButton, [this] { onClickCancel(); });
    Serializer& serializer = root_.getSerializer();
    if (serializer.isCorrupted())
    {
        // Cleared as the message is posted, so that opening the screen again does not report the
        // same damage twice.
        serializer.clearCorrupted();
        postEvent(PlayerMessages::messageDialog(PlayerMessages::profilesCorrupted));
    }
}

CreateProfile::~CreateProfile() = default;

// Looks the widget up by its base class first and casts afterwards, so that the log can tell a
// missing widget from one of the wrong class; both give null. wrongClassMessage is a format string
// and must take exactly two strings, the screen's class name and then the id.
template <class T>
T* CreateProfile::findChecked(const char* id, const char* wrongClassMessage) const
{
    const std::string screen = boost::core::demangle(typeid(*this).name());
    Gui::Widget* widget = gui_.find<Gui::Widget>(id);
    if (!widget)
    {
        ORB_LOG_ERROR("%s: widget \"%s\" not found!", screen.c_str(), id);
        return nullptr;
    }
    T* typed = dynamic_cast<T*>(widget);
    if (!typed)
        ORB_LOG_ERROR(wrongClassMessage, screen.c_str(), id);
    return typed;
}

// Both buttons stay enabled: a click that cannot act says why.
void CreateProfile::initGui()
{
    // The buttons' results are dropped: these two lookups only log a layout that lacks them. The
    // clicks are bound by id in the constructor.
    findChecked<Gui::Button>(createButton, "%s: widget \"%s\" is not a button!");
    findChecked<Gui::Button>(cancelButton, "%s: widget \"%s\" is not a button!");
    editBoxProfileName_ = findChecked<Gui::EditBox>(nameEditBox, "%s: widget \"%s\" is not an edit box!");
    if (editBoxProfileName_)
        gui_.manager().setFocusedWidget(editBoxProfileName_);
}

std::string CreateProfile::getProfileName() const
{
    return editBoxProfileName_ ? MenuStates::profileNameFromText(editBoxProfileName_->getText()) : std::string();
}

void CreateProfile::onClickCreate()
{
    const std::string name = getProfileName();
    Serializer& serializer = root_.getSerializer();
    // The empty name is tested first, here and in the choice of text, so it is never looked up in
    // the store or reported as a duplicate. A missing edit box also ends here, since its name is
    // empty.
    if (name.empty() || serializer.hasProfile(name))
    {
        refuse(name.empty() ? emptyNameText : duplicateNameText);
        return;
    }
    const std::optional<std::uint32_t> index = serializer.addProfile(name);
    if (!index || !serializer.switchToProfile(*index))
        return; // the store logged why
    // The order matters: the new profile has to be current before the settings are loaded, or
    // those of the previous one would be applied.
    root_.loadSettings();
    ancestor<Game>().setBadVersionShown(false);
    // A failed write is logged and no more: the profile is already current in memory, so the
    // player goes on to the main menu.
    if (!serializer.flush())
        ORB_LOG_ERROR("%s: the new profile \"%s\" could not be written to disk",
                      boost::core::demangle(typeid(*this).name()).c_str(), name.c_str());
    postEvent(EventGotoMain());
}

// Without a profile there is nowhere to go back to: the game needs one.
void CreateProfile::onClickCancel()
{
    // Both conditions must hold. With cancelAllowed set but 0 profiles the click is refused, and
    // so it is with 3 profiles when cancelAllowed is false.
    if (params_.cancelAllowed && root_.getSerializer().getNumProfiles() > 0)
        postEvent(EventClose());
    else
        refuse(nameNeededText);
}

// The pressed button took the keyboard focus; the player goes on typing.
void CreateProfile::refuse(const char* textId)
{
    postEvent(PlayerMessages::messageDialog(textId));
    if (editBoxProfileName_)
        gui_.manager().setFocusedWidget(editBoxProfileName_);
}

void CreateProfile::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<CreateProfile, FsmEvents::Update, Events::RenderActive, FsmEvents::UpdateCursor,
                       FsmEvents::MouseEvent, FsmEvents::KeyboardEvent, EventClose, EventGotoMain>(desc);
}

Fini::Result CreateProfile::react(const FsmEvents::Update& event)
{
    gui_.update(event.dt);
    // Unhandled, so that Active's Update still steps the back scene and Menu's the music.
    return Fini::Result::unhandled();
}

Fini::Result CreateProfile::react(const Events::RenderActive&)
{
    gui_.draw();
    return Fini::Result::unhandled();
}

Fini::Result CreateProfile::react(const FsmEvents::UpdateCursor& event)
{
    askForIdleCursor(event);
    return Fini::Result::handled();
}

// Nothing beneath the screen sees the player's input while it shows.
Fini::Result CreateProfile::react(const FsmEvents::MouseEvent& event)
{
    gui_.feed(event);
    // Handled whether or not a widget used the event. Otherwise it would reach Active, which
    // passes input on when the main-menu game is loaded.
    return Fini::Result::handled();
}

Fini::Result CreateProfile::react(const FsmEvents::KeyboardEvent& event)
{
    gui_.feed(event);
    return Fini::Result::handled();
}

Fini::Result CreateProfile::react(const EventClose&)
{
    // Whoever opened the screen decides where cancelling leads, through closeTransiter_. Without
    // one the event is used up and the screen stays.
    return params_.closeTransiter_ ? params_.closeTransiter_->transit(*this) : Fini::Result::handled();
}

Fini::Result CreateProfile::react(const EventGotoMain&)
{
    // Holds on the way from onClickCreate, which posts this event only after the switch to the new
    // profile succeeded.
    ORB_CHECK_AS(root_.getSerializer().getCurrentProfileIndex(), "rootState_.getSerializer().getCurrentProfileIndex()");
    return transit<Main>();
}
}
