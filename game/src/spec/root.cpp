/*
 * Forms the root state of the game's state machine and gives interface notifications their sounds.
 * Construction loads the cursor settings and then all the sounds, so that they are ready before
 * the first notification. `declare` subscribes the state to the notifications, and each reaction
 * picks a path, from a compile-time table or by a run-time choice, and hands it to
 * playInterfaceSound. That reports the notification as unhandled, so playing a sound does not use
 * it up. Cursor queries add the journal's idle cursor and look up tooltip placement for the
 * current cursor.
 */
#include "game/src/spec/root.h"

#include "game/src/spec/item_found_sound.h"

#include "game/src/spec/spec_fsm_config.h"

#include "fini/reaction.h"
#include "fini/state_registration.h"
#include "engine/internals/sound/sound.h"
#include "engine/internals/sound/sound_man.h"

#include <algorithm>
#include <array>
#include <memory>

namespace FsmStates
{
namespace
{
// Nothing refers to this object by name. Its constructor does the registering, when the file's
// statics are initialised.
const Fini::StateRegistration<Root> rootRegistration;

namespace Notifications = FsmEvents::Callbacks;

// The interface sound of each notification that carries no choice.
template <class Notification>
constexpr const char* interfaceSound = nullptr;
// A notification without a specialisation keeps the null of the primary template, which the
// generic `react` rejects at compile time. A new fixed sound needs a specialisation here, ahead of
// its first use, and an entry in `Plain` below.
template <>
constexpr const char* interfaceSound<Notifications::GuiButtonClick> = "sound/sfx/ui/sfx_btn_click";
template <>
constexpr const char* interfaceSound<Notifications::GuiButtonMouseEnter> = "sound/sfx/ui/sfx_mouse_over";
template <>
constexpr const char* interfaceSound<Notifications::MouseIdleClick> = "sound/sfx/ui/sfx_click_idle";
template <>
constexpr const char* interfaceSound<Notifications::InventoryScroll> = "sound/sfx/ui/sfx_inventory_scroll";
template <>
constexpr const char* interfaceSound<Notifications::InventoryItemPick> = "sound/sfx/ui/sfx_item_pick_up";
template <>
constexpr const char* interfaceSound<Notifications::InsetOpening> = "sound/sfx/ui/sfx_zoom_in";
template <>
constexpr const char* interfaceSound<Notifications::InsetClosing> = "sound/sfx/ui/sfx_zoom_out";
template <>
constexpr const char* interfaceSound<Notifications::TooltipShown> = "sound/sfx/ui/sfx_tooltip";
template <>
constexpr const char* interfaceSound<Notifications::ReactiveTextShown> = "sound/sfx/ui/sfx_reactive";
template <>
constexpr const char* interfaceSound<Notifications::JournalOpening> = "sound/sfx/ui/sfx_journal_open";
template <>
constexpr const char* interfaceSound<Notifications::JournalClosing> = "sound/sfx/ui/sfx_journal_close";
template <>
constexpr const char* interfaceSound<Notifications::HobPenaltyStart> = "sound/sfx/ui/sfx_hob_penalty";
template <>
constexpr const char* interfaceSound<Notifications::HudInventoryEnabled> = "sound/sfx/ui/sfx_inventory_highlight";
template <>
constexpr const char* interfaceSound<Notifications::HudJournalEnabled> = "sound/sfx/ui/sfx_journal_highlight";
template <>
constexpr const char* interfaceSound<Notifications::HudHintsEnabled> = "sound/sfx/ui/sfx_hint_bottle_highlight";
template <>
constexpr const char* interfaceSound<Notifications::IngameHintUsed> = "sound/sfx/ui/sfx_hint_activation";
template <>
constexpr const char* interfaceSound<Notifications::IngameHintUseFailed> = "sound/sfx/ui/sfx_hint_fail";
template <>
constexpr const char* interfaceSound<Notifications::PauseMenuOpening> = "sound/sfx/ui/sfx_menu_open";
template <>
constexpr const char* interfaceSound<Notifications::PauseMenuClosing> = "sound/sfx/ui/sfx_menu_close";
template <>
constexpr const char* interfaceSound<Notifications::MainMenuClosing> = "sound/sfx/ui/sfx_show_must_go_on";
template <>
constexpr const char* interfaceSound<Notifications::InventoryItemUseFailed> = "sound/sfx/ui/sfx_item_use_fail";

// The one dialog name that gets its own sound; other popups share popupSound.
constexpr const char* pictureMessageDialog = "message_with_picture";
constexpr const char* pictureMessageSound = "sound/sfx/ui/sfx_grats";
constexpr const char* popupSound = "sound/sfx/ui/sfx_popup";
// Items found in the drawing are rubbed out of it.
constexpr const char* drawingSection = "ho_cleaning_the_drawing";
constexpr const char* drawingItemSound = "sound/sfx/ui/sfx_eraser";
constexpr const char* hobItemSound = "sound/sfx/ui/sfx_hob_item_found";

// The notifications whose sound is always the same.
template <class... Plain>
struct PlainNotifications
{
    // Reactions and sounds come from the same pack, so a notification added to it is both
    // subscribed to and loaded in advance.
    static void addReactions(Fini::StateDesc& desc) { Fini::addReactions<Root, Plain...>(desc); }
    static constexpr std::array sounds{interfaceSound<Plain>...};
};
using Plain = PlainNotifications<
    Notifications::GuiButtonClick, Notifications::GuiButtonMouseEnter, Notifications::MouseIdleClick,
    Notifications::InventoryScroll, Notifications::InventoryItemPick, Notifications::InsetOpening,
    Notifications::InsetClosing, Notifications::TooltipShown, Notifications::ReactiveTextShown,
    Notifications::JournalOpening, Notifications::JournalClosing, Notifications::HobPenaltyStart,
    Notifications::HudInventoryEnabled, Notifications::HudJournalEnabled, Notifications::HudHintsEnabled,
    Notifications::IngameHintUsed, Notifications::IngameHintUseFailed, Notifications::PauseMenuOpening,
    Notifications::PauseMenuClosing, Notifications::MainMenuClosing, Notifications::InventoryItemUseFailed>;
// These paths are chosen at run time and have no interfaceSound entry, so a new choice in a
// `react` overload must be added here by hand to be loaded in advance.
constexpr std::array choiceSounds{pictureMessageSound, popupSound, drawingItemSound, hobItemSound};

const CrcString idleJournalCursor("idle_journal");
}

// Delegates so that the new config has a name in the other constructor, which needs the pointer
// twice.
Root::Root() : Root(new SpecFsmConfig) {}

// The base takes ownership through the unique_ptr, while specConfig_ keeps a plain pointer of the
// derived type. A caller must pass a config made with new and must not delete it.
Root::Root(SpecFsmConfig* config) : StateImpl(L"Orbelline", std::unique_ptr<FsmConfig>(config)), specConfig_(config)
{
    loadSpecificCursorSettings();
    loadInterfaceSounds();
}

// Serves the notifications in `Plain`. PopupDialogOpened and HobItemFound have overloads of their
// own, which win over the template.
template <class Notification>
Fini::Result Root::react(const Notification&)
{
    static_assert(interfaceSound<Notification> != nullptr, "a notification without an interface sound");
    return playInterfaceSound(interfaceSound<Notification>);
}

void Root::declare(Fini::StateDesc& desc)
{
    // Listed apart from `Plain` because their sound depends on the notification's contents.
    Fini::addReactions<Root, Notifications::PopupDialogOpened, Notifications::HobItemFound>(desc);
    Plain::addReactions(desc);
}

void Root::loadSpecificCursorSettings()
{
    cursorTooltipSettings_ = CursorTooltipSettings::loadSpecificCursorSettings(className());
}

void Root::loadInterfaceSounds()
{
    // At once: a sound still loading when it is played plays nothing, and the
    // first one may be a dialog's at start-up.
    SoundMan& sounds = *SoundMan::instance();
    // Remembered so that the manager gets back the mode it had, whichever that was, instead of
    // being forced to asynchronous loading.
    const bool async = sounds.isAsyncLoading();
    sounds.setAsyncLoading(false);
    // Whatever loadResource returns is kept in interfaceSounds_, so this state holds on to the
    // sounds for as long as it lives.
    const auto hold = [&](const char* sound) { interfaceSounds_.push_back(sounds.loadResource(sound)); };
    std::ranges::for_each(Plain::sounds, hold);
    std::ranges::for_each(choiceSounds, hold);
    // The item-found sounds and the call sound are not played by the reactions here, but they are
    // held in the same way to be ready in time.
    std::ranges::for_each(itemFoundSounds, hold);
    hold(veltophoneCallSound);
    // Must come after the last `hold`, or the remaining sounds could still be loading when first
    // played.
    sounds.setAsyncLoading(async);
}

CursorTooltipPlacement Root::getCursorTooltipSettings() const
{
    return cursorTooltipSettings_.getCursorTooltipSettings(getCurrentCursor());
}

CursorTooltipPlacement Root::getReactiveTooltipSettings() const
{
    return cursorTooltipSettings_.getReactiveTooltipSettings(getCurrentCursor());
}

SystemRequirements Root::getSystemRequirements() const
{
    return SystemRequirements{750, 600};
}

// Widens the base's answer and takes nothing from it: a cursor the base calls idle stays idle, and
// "idle_journal" is added.
bool Root::isIdleCursor(const CrcString& cursor) const
{
    return RootBase::isIdleCursor(cursor) || cursor == idleJournalCursor;
}

// For example, "message_with_picture" plays sfx_grats, and a dialog of another name plays
// sfx_popup.
Fini::Result Root::react(const Notifications::PopupDialogOpened& notification)
{
    return playInterfaceSound(notification.dialogName == pictureMessageDialog ? pictureMessageSound : popupSound);
}

Fini::Result Root::react(const Notifications::HobItemFound& notification)
{
    // The section may be unset, which gives the ordinary item sound. The name is searched for as a
    // part, so a section name with something before or after "ho_cleaning_the_drawing" also counts
    // as the drawing.
    const bool inDrawing = notification.section && notification.section->find(drawingSection) != std::string::npos;
    return playInterfaceSound(inDrawing ? drawingItemSound : hobItemSound);
}

Fini::Result Root::playInterfaceSound(const char* sound)
{
    playSfx(sound);
    // Returned whatever the sound, so that the notification remains open to other reactions.
    return Fini::Result::unhandled();
}
}
