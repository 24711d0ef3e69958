#pragma once

#include "game/src/gamecore/explore_object_handle.h"

#include "fini/event.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class DialogResultHandler;

// The events every part of the game sends or receives through the machine.
namespace FsmEvents
{
// Once a frame, before drawing; dt in seconds.
struct Update : Fini::EventTyped<Update>
{
    explicit Update(float dt) : dt(dt) {}
    float dt;
};

// Draw into the window (sent by the window's render stage).
struct Render : Fini::EventTyped<Render>
{
};

// Draw into textures (sent before any window draws).
struct RenderToTexture : Fini::EventTyped<RenderToTexture>
{
};

struct KeyboardEvent : Fini::EventTyped<KeyboardEvent>
{
    enum Kind : int
    {
        KeyDown = 0,
        KeyUp = 1,
        Char = 2,
    };
    KeyboardEvent(int kind, int key) : kind(kind), key(key) {}
    int kind;
    // A Windows virtual-key code, or the character for Char.
    int key;
};

struct MouseEvent : Fini::EventTyped<MouseEvent>
{
    enum Kind : int
    {
        LeftPress = 0,
        LeftRelease = 1,
        RightPress = 2,
        RightRelease = 3,
        MiddlePress = 4,
        MiddleRelease = 5,
        Move = 6,
        Leave = 9,
        Hover = 10,
    };
    MouseEvent(int kind, int x, int y) : kind(kind), x(x), y(y) {}
    int kind;
    // Logical pixels of the 1024 by 768 space.
    int x;
    int y;
    int reserved = 0;
};

// Asks, on a left press, whether some state takes the press as the start of a drag.
struct DragAndDrop : Fini::EventTyped<DragAndDrop>
{
    DragAndDrop(int x, int y, bool* accepted) : x(x), y(y), accepted(accepted) {}
    int x;
    int y;
    bool* accepted;
};

// Asks which cursor to show; the state that wants one writes its name.
struct UpdateCursor : Fini::EventTyped<UpdateCursor>
{
    UpdateCursor(int x, int y, std::optional<CrcString>* cursor) : x(x), y(y), cursor(cursor) {}
    int x;
    int y;
    std::optional<CrcString>* cursor;
};

// Asks which tooltip to show at the cursor.
struct UpdateCursorTooltip : Fini::EventTyped<UpdateCursorTooltip>
{
    UpdateCursorTooltip(int x, int y, std::optional<CrcString>* tooltip, std::string* text)
        : x(x), y(y), tooltip(tooltip), text(text)
    {
    }
    int x;
    int y;
    std::optional<CrcString>* tooltip;
    std::string* text;
};

// One named cursor replaced another.
struct CursorChanged : Fini::EventTyped<CursorChanged>
{
};

struct CursorItemVisible : Fini::EventTyped<CursorItemVisible>
{
    explicit CursorItemVisible(bool visible) : visible(visible) {}
    bool visible;
};

struct WindowedModeChanged : Fini::EventTyped<WindowedModeChanged>
{
};

struct ShowSystemDialog : Fini::EventTyped<ShowSystemDialog>
{
    ShowSystemDialog(std::string dialogName, std::string prompt,
                     std::shared_ptr<DialogResultHandler> resultHandler = {},
                     std::optional<std::string> promptValue = std::nullopt)
        : dialogName(std::move(dialogName)), prompt(std::move(prompt)), resultHandler(std::move(resultHandler)),
          promptValue(std::move(promptValue))
    {
    }
    // "message" or "confirmation".
    std::string dialogName;
    std::string prompt;
    // Told the result when the dialog ends; may be empty.
    std::shared_ptr<DialogResultHandler> resultHandler;
    // Shown where the prompt says "%1" (DialogBase::Parameters).
    std::optional<std::string> promptValue;
};

// The user asked to end the game.
struct Quit : Fini::EventTyped<Quit>
{
};

struct ForceClearCursorParticles : Fini::EventTyped<ForceClearCursorParticles>
{
};

struct OpenSurveyScreen : Fini::EventTyped<OpenSurveyScreen>
{
};

// Notifications that something happened; all are posted.
namespace Callbacks
{
struct GuiButtonClick : Fini::EventTyped<GuiButtonClick>
{
};
struct GuiButtonMouseEnter : Fini::EventTyped<GuiButtonMouseEnter>
{
};
struct GuiButtonMouseLeave : Fini::EventTyped<GuiButtonMouseLeave>
{
};
struct GuiSliderClick : Fini::EventTyped<GuiSliderClick>
{
};
struct GuiSliderMouseEnter : Fini::EventTyped<GuiSliderMouseEnter>
{
};
struct GuiSliderMouseLeave : Fini::EventTyped<GuiSliderMouseLeave>
{
};
struct HobItemFound : Fini::EventTyped<HobItemFound>
{
    explicit HobItemFound(std::optional<std::string> section = std::nullopt) : section(std::move(section)) {}
    // The section the player is in.
    std::optional<std::string> section;
};
struct HobPenaltyStart : Fini::EventTyped<HobPenaltyStart>
{
};
struct HudHintsEnabled : Fini::EventTyped<HudHintsEnabled>
{
};
struct HudInventoryEnabled : Fini::EventTyped<HudInventoryEnabled>
{
};
struct HudJournalEnabled : Fini::EventTyped<HudJournalEnabled>
{
};
struct IngameHintUsed : Fini::EventTyped<IngameHintUsed>
{
};
struct IngameHintUseFailed : Fini::EventTyped<IngameHintUseFailed>
{
};
struct IngameTransitHintUsed : Fini::EventTyped<IngameTransitHintUsed>
{
};
struct InsetOpening : Fini::EventTyped<InsetOpening>
{
};
struct InsetClosing : Fini::EventTyped<InsetClosing>
{
};
struct InventoryOpening : Fini::EventTyped<InventoryOpening>
{
};
struct InventoryClosing : Fini::EventTyped<InventoryClosing>
{
};
struct InventoryForceOpen : Fini::EventTyped<InventoryForceOpen>
{
};
struct InventoryForceClose : Fini::EventTyped<InventoryForceClose>
{
};
struct InventoryItemAdded : Fini::EventTyped<InventoryItemAdded>
{
    InventoryItemAdded(std::string itemName, bool combined) : itemName(std::move(itemName)), combined(combined) {}
    std::string itemName;
    // The item came from combining the items held at the cursor.
    bool combined;
};
struct InventoryItemPick : Fini::EventTyped<InventoryItemPick>
{
};
struct InventoryItemUseFailed : Fini::EventTyped<InventoryItemUseFailed>
{
};
struct InventoryScroll : Fini::EventTyped<InventoryScroll>
{
    explicit InventoryScroll(int steps) : steps(steps) {}
    int steps;
};
struct JournalOpening : Fini::EventTyped<JournalOpening>
{
};
struct JournalOpened : Fini::EventTyped<JournalOpened>
{
};
struct JournalClosing : Fini::EventTyped<JournalClosing>
{
};
struct JournalClosed : Fini::EventTyped<JournalClosed>
{
};
struct MainMenuClosing : Fini::EventTyped<MainMenuClosing>
{
};
struct PauseMenuOpening : Fini::EventTyped<PauseMenuOpening>
{
};
struct PauseMenuClosing : Fini::EventTyped<PauseMenuClosing>
{
};
struct MouseIdleClick : Fini::EventTyped<MouseIdleClick>
{
};
struct PopupDialogOpened : Fini::EventTyped<PopupDialogOpened>
{
    enum Kind : int
    {
        IngameDialog = 0,
        SystemDialog = 1,
    };
    PopupDialogOpened(int kind, std::string dialogName) : kind(kind), dialogName(std::move(dialogName)) {}
    int kind;
    std::string dialogName;
};
struct ReactiveTextShown : Fini::EventTyped<ReactiveTextShown>
{
};
struct TooltipShown : Fini::EventTyped<TooltipShown>
{
};
}
}

// Asked of the cursor-tooltip states each update.
namespace TopmostBubbleEvents
{
// What lies under the cursor this frame: its tooltip's text id (none when
// nothing offers one) and the key of what offers it.
struct SetCursorTooltip : Fini::EventTyped<SetCursorTooltip>
{
    SetCursorTooltip(std::optional<CrcString> tooltipId, std::string owner)
        : tooltipId(std::move(tooltipId)), owner(std::move(owner))
    {
    }
    std::optional<CrcString> tooltipId;
    std::string owner;
};

// Every tooltip goes at once.
struct ForceHideAllBubbles : Fini::EventTyped<ForceHideAllBubbles>
{
};

// A script's text beside the cursor for an explore object. It repeats when,
// on showing, the owner still has the state and the journal the values it
// had when asked.
struct ShowReactiveTooltip : Fini::EventTyped<ShowReactiveTooltip>
{
    ShowReactiveTooltip(CrcString textId, std::string ownerName, std::optional<float> width,
                        std::optional<float> minMouseMoveHideTime, Gamecore::Sections::ExploreObjectHandle owner,
                        std::optional<std::string> ownerState, bool journalUpdatePending, std::uint32_t queuedNewGoals)
        : textId(std::move(textId)), ownerName(std::move(ownerName)), width(width),
          minMouseMoveHideTime(minMouseMoveHideTime), owner(std::move(owner)), ownerState(std::move(ownerState)),
          journalUpdatePending(journalUpdatePending), queuedNewGoals(queuedNewGoals)
    {
    }
    // A mini-game's reactive: no object owns it, so it never repeats.
    explicit ShowReactiveTooltip(CrcString textId)
        : textId(std::move(textId)), journalUpdatePending(false), queuedNewGoals(0)
    {
    }
    CrcString textId;
    std::string ownerName;
    std::optional<float> width;
    std::optional<float> minMouseMoveHideTime; // seconds
    std::optional<Gamecore::Sections::ExploreObjectHandle> owner;
    // The name of the owner's state when asked; none during a transfer.
    std::optional<std::string> ownerState;
    bool journalUpdatePending;
    std::uint32_t queuedNewGoals;
};
}
