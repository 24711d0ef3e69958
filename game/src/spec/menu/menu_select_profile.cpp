/*
 * Shows the stored profiles in a fixed number of slots and lets the player pick, create or delete
 * one. Clicks either move the highlight, which is local to this screen, or post an event, and the
 * reaction to that event does the deletion or the change of state. The serializer's current
 * profile follows the highlight only on close. After a change of highlight or of the store,
 * refresh() has to run, since it derives the look of the buttons and slots from both.
 */
#include "game/src/spec/menu/menu_select_profile.h"

#include "game/src/fsm/fsm_config.h"
#include "game/src/fsm/fsm_transiter.h"
#include "game/src/fsm/root_base.h"
#include "game/src/helpers/confirmation_dialog_result_handler.h"
#include "game/src/spec/menu/menu_create_profile.h"
#include "game/src/spec/menu/menu_main.h"
#include "game/src/spec/root.h"

#include "engine/internals/engine/gui/button.h"
#include "engine/internals/engine/gui/gui_callbacks.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/label.h"
#include "engine/internals/engine/gui/widget.h"
#include "fini/state_registration.h"
#include "game/src/localization/string_base.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/physfs_ext.h"
#include "engine/internals/serialize/serializer.h"

#include <boost/core/demangle.hpp>

#include <cstdio>
#include <string>
#include <typeinfo>

namespace FsmStates::MenuStates::ActiveStates
{
namespace
{
const Fini::StateRegistration<SelectProfile> selectProfileRegistration;

constexpr const char* deleteProfileText = "ui/confirmations/delete_profile";

// Slots count from 0 but widget ids from 1, so callers pass slot + 1: slot 0 with
// "button_profile_%02d" gives "button_profile_01". The result is cut at 63 characters.
std::string slotId(const char* format, std::uint32_t slot)
{
    char id[64];
    std::snprintf(id, sizeof(id), format, static_cast<int>(slot));
    return id;
}

// Null is accepted here and in setEnabled because a layout may lack a widget; the lookup has then
// logged it and the screen goes on without it.
void setVisible(Gui::Widget* widget, bool visible)
{
    if (widget)
        widget->setVisible(visible);
}

void setEnabled(Gui::Button* button, bool enabled)
{
    if (!button)
        return;
    if (enabled)
        button->enable();
    else
        button->disable();
}
}

// Members are built in header order: the serializer must precede the highlight read from it, and
// slots_ comes after gui_. The set-up function given to gui_ touches slots_, which is fine because
// it runs only on a reload, not while gui_ is being built. That is why the body makes the same two
// calls for the first layout.
SelectProfile::SelectProfile()
    : config_(ancestor<Root>().getConfig()), serializer_(ancestor<Root>().getSerializer()),
      highlightedProfileIndex_(serializer_.getCurrentProfileIndex()), gui_(*this, "gui_select_profile", layout,
                                                                           [this] {
                                                                               saveWidgetPointers();
                                                                               refresh();
                                                                           }),
      slots_(config_.maxProfiles_)
{
    saveWidgetPointers();
    refresh();
    // The lambda copies the slot number, so each button keeps its own index after the loop has
    // ended.
    for (std::uint32_t slot = 0; slot < slots_.size(); ++slot)
        gui_.on<Gui::WidgetClickReaction>(slotId("button_profile_%02d", slot + 1).c_str(),
                                          [this, slot] { onClickProfile(slot); });
    gui_.on<Gui::WidgetClickReaction>("button_prev_profile", [this] { onClickPrevProfile(); });
    gui_.on<Gui::WidgetClickReaction>("button_next_profile", [this] { onClickNextProfile(); });
    gui_.on<Gui::WidgetClickReaction>("button_create", [this] {
        postEvent(GameEvents::CreateProfile(true, std::make_shared<FsmTransiterTyped<SelectProfile>>()));
    });
    gui_.on<Gui::WidgetClickReaction>("button_delete", [this] { onClickDelete(); });
    gui_.on<Gui::WidgetClickReaction>("button_close", [this] { onClickClose(); });
}

SelectProfile::~SelectProfile() = default;

// Looks the widget up as a plain Widget first and casts afterwards, so that the log can tell a
// missing id from a widget of the wrong class.
template <class T>
T* SelectProfile::findWidgetSoftChecked(const char* id) const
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
        ORB_LOG_ERROR("%s: widget \"%s\" is not of required type!", screen.c_str(), id);
    return typed;
}

// Has to run again after each layout reload, before refresh(), which works through these pointers.
void SelectProfile::saveWidgetPointers()
{
    buttonCreate_ = findWidgetSoftChecked<Gui::Button>("button_create");
    buttonDelete_ = findWidgetSoftChecked<Gui::Button>("button_delete");
    buttonClose_ = findWidgetSoftChecked<Gui::Button>("button_close");
    for (std::uint32_t slot = 0; slot < slots_.size(); ++slot)
    {
        const std::uint32_t n = slot + 1;
        Slot& widgets = slots_[slot];
        widgets.button = findWidgetSoftChecked<Gui::Button>(slotId("button_profile_%02d", n).c_str());
        widgets.background = findWidgetSoftChecked<Gui::Widget>(slotId("bg_profile_%02d", n).c_str());
        widgets.highlightedBackground = findWidgetSoftChecked<Gui::Widget>(slotId("bg_profile_hl_%02d", n).c_str());
        widgets.label = findWidgetSoftChecked<Gui::Label>(slotId("label_profile_%02d", n).c_str());
        widgets.highlightedLabel = findWidgetSoftChecked<Gui::Label>(slotId("label_profile_hl_%02d", n).c_str());
    }
}

// For example, with five slots, three profiles and index 1 highlighted, slots 0 to 2 show their
// buttons and names, slot 1 alone has the highlighted background, and slots 3 and 4 are plain and
// nameless. Create stays enabled until the profiles fill the slots.
void SelectProfile::refresh()
{
    const std::uint32_t count = serializer_.getNumProfiles();
    setEnabled(buttonCreate_, count < slots_.size());
    // Not "while profiles exist": a store may hold profiles with none current.
    setEnabled(buttonDelete_, highlightedProfileIndex_.has_value());
    setEnabled(buttonClose_, highlightedProfileIndex_.has_value());
    for (std::uint32_t slot = 0; slot < slots_.size(); ++slot)
    {
        Slot& widgets = slots_[slot];
        // A slot emptied by a deletion looks as an empty slot does when
        // the screen opens: plain and without a name.
        const bool used = slot < count;
        // An empty highlight compares unequal to every slot, so nothing is highlighted then.
        const bool highlighted = used && highlightedProfileIndex_ == slot;
        setVisible(widgets.button, used);
        setVisible(widgets.background, !highlighted);
        setVisible(widgets.highlightedBackground, highlighted);
        const std::wstring name =
            used ? PhysFsExt::utf8ToWString(serializer_.getProfileName(slot).c_str()) : std::wstring();
        for (Gui::Label* label : {widgets.label, widgets.highlightedLabel})
            if (label)
                label->setText(name);
    }
}

void SelectProfile::onClickProfile(std::uint32_t index)
{
    highlightedProfileIndex_ = index;
    refresh();
}

// Wraps at the start: with three profiles, index 0 goes to 2. With fewer than two profiles, or no
// highlight to start from, there is nowhere to move.
void SelectProfile::onClickPrevProfile()
{
    const std::uint32_t count = serializer_.getNumProfiles();
    if (!highlightedProfileIndex_ || count < 2)
        return;
    highlightedProfileIndex_ = *highlightedProfileIndex_ == 0 ? count - 1 : *highlightedProfileIndex_ - 1;
    refresh();
}

// Wraps at the end: with three profiles, 2 + 1 reaches the count and the highlight goes to 0.
void SelectProfile::onClickNextProfile()
{
    const std::uint32_t count = serializer_.getNumProfiles();
    if (!highlightedProfileIndex_ || count < 2)
        return;
    highlightedProfileIndex_ = *highlightedProfileIndex_ + 1 >= count ? 0 : *highlightedProfileIndex_ + 1;
    refresh();
}

// The question names the profile; the name goes as a value, never into the
// prompt, whose string-id references the dialog expands.
void SelectProfile::onClickDelete()
{
    if (!highlightedProfileIndex_)
        return;
    // Nothing is deleted yet. The reaction to EventDeleteProfile does it, and reads the highlight
    // again at that time.
    postEvent(FsmEvents::ShowSystemDialog(
        "confirmation", StringBase::instance()->getString(CrcString(deleteProfileText)),
        std::make_shared<Helpers::ConfirmationDialogResultHandler<EventDeleteProfile>>(getFsm()),
        serializer_.getProfileName(*highlightedProfileIndex_)));
}

void SelectProfile::onClickClose()
{
    ORB_CHECK(highlightedProfileIndex_);
    if (!highlightedProfileIndex_)
        return;
    // A highlight equal to the current profile needs no switch and leaves the settings alone. If
    // no profile is current, any highlight differs, so the switch is made and the main menu gets
    // the current profile it requires.
    if (highlightedProfileIndex_ != serializer_.getCurrentProfileIndex())
    {
        Game& game = ancestor<Game>();
        ORB_CHECK_AS(game.isMainMenuGameLoaded(), "context<Game>().isMenu()");
        serializer_.switchToProfile(*highlightedProfileIndex_);
        game.setBadVersionShown(false);
        // Comes after the switch, so that the settings loaded are those of the new current
        // profile.
        ancestor<Root>().loadSettings();
    }
    // Posted rather than transited to, because this runs inside a widget callback.
    postEvent(EventGotoMain());
}

// Names the same events as the react overloads in the header; the two lists have to be kept in
// step.
void SelectProfile::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<SelectProfile, FsmEvents::Update, Events::RenderActive, FsmEvents::UpdateCursor,
                       FsmEvents::MouseEvent, FsmEvents::KeyboardEvent, GameEvents::CreateProfile, EventDeleteProfile,
                       EventGotoMain>(desc);
}

Fini::Result SelectProfile::react(const FsmEvents::Update& event)
{
    gui_.update(event.dt);
    return Fini::Result::unhandled();
}

Fini::Result SelectProfile::react(const Events::RenderActive&)
{
    gui_.draw();
    return Fini::Result::unhandled();
}

Fini::Result SelectProfile::react(const FsmEvents::UpdateCursor& event)
{
    askForIdleCursor(event);
    return Fini::Result::handled();
}

// What the GUI answers is dropped: mouse and key events count as handled even when no widget used
// them, so this screen passes none on.
Fini::Result SelectProfile::react(const FsmEvents::MouseEvent& event)
{
    gui_.feed(event);
    return Fini::Result::handled();
}

Fini::Result SelectProfile::react(const FsmEvents::KeyboardEvent& event)
{
    gui_.feed(event);
    return Fini::Result::handled();
}

// The parameters are handed to the state machine before the transit, together with the transiter
// that the event carries; the create button sends one for SelectProfile.
Fini::Result SelectProfile::react(const GameEvents::CreateProfile& event)
{
    getFsm().setParameters(CreateProfile::Parameters{event.cancelAllowed, event.closeTransiter_});
    return transit<CreateProfile>();
}

Fini::Result SelectProfile::react(const EventDeleteProfile&)
{
    // Delete is enabled only with a highlight; a confirmation that arrives
    // without one deletes nothing.
    ORB_CHECK(highlightedProfileIndex_);
    if (!highlightedProfileIndex_)
        return Fini::Result::handled();
    // Unlike the switch on close, a deletion is flushed at once. The settings are loaded
    // afterwards, as the deletion may have changed which profile is current.
    serializer_.deleteProfile(*highlightedProfileIndex_);
    serializer_.flush();
    ancestor<Root>().loadSettings();
    // The count is read after the deletion to keep the highlight in range. Deleting index 2 of
    // three leaves two, so the highlight drops to 1; deleting index 0 of three keeps it at 0. With
    // no profile left it is cleared, which makes refresh() disable delete and close.
    const std::uint32_t count = serializer_.getNumProfiles();
    if (count == 0)
        highlightedProfileIndex_.reset();
    else if (*highlightedProfileIndex_ >= count)
        highlightedProfileIndex_ = count - 1;
    refresh();
    return Fini::Result::handled();
}

Fini::Result SelectProfile::react(const EventGotoMain&)
{
    // The main menu is entered with a profile current; onClickClose() sees to that before it posts
    // this event.
    ORB_CHECK_AS(serializer_.getCurrentProfileIndex(), "serializer_.getCurrentProfileIndex()");
    return transit<Main>();
}
}
