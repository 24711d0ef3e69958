#pragma once

#include "game/src/fsm/fsm_events.h"

#include "fini/event.h"
#include "engine/internals/math/func.h"
#include "engine/internals/math/vector2.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// Told when a hint effect reaches its target.
class HintVfxCallback;
class JournalNewGoalVfxCallback;

// The HUD's events. The show and hide requests carry immediate: true jumps the
// section to its end state without animation, false animates.
namespace HudEvents
{
// The whole HUD: the scripts' HUD switch, cutscenes and the in-game menu.
struct Show : Fini::EventTyped<Show>
{
    explicit Show(bool immediate) : immediate(immediate) {}
    bool immediate;
};

struct Hide : Fini::EventTyped<Hide>
{
    explicit Hide(bool immediate) : immediate(immediate) {}
    bool immediate;
};

// Posted by the HUD: every open section moves its hider; none opens or closes.
struct ShowAllOpenSections : Fini::EventTyped<ShowAllOpenSections>
{
    explicit ShowAllOpenSections(bool immediate) : immediate(immediate) {}
    bool immediate;
};

struct HideAllOpenSections : Fini::EventTyped<HideAllOpenSections>
{
    explicit HideAllOpenSections(bool immediate) : immediate(immediate) {}
    bool immediate;
};

// Posted by an exclusive section about to open: the others close.
struct HideAllExclusiveSections : Fini::EventTyped<HideAllExclusiveSections>
{
    explicit HideAllExclusiveSections(bool immediate) : immediate(immediate) {}
    bool immediate;
};

struct ShowInventory : Fini::EventTyped<ShowInventory>
{
    explicit ShowInventory(bool immediate) : immediate(immediate) {}
    bool immediate;
};

struct HideInventory : Fini::EventTyped<HideInventory>
{
    explicit HideInventory(bool immediate) : immediate(immediate) {}
    bool immediate;
};

struct ShowHob : Fini::EventTyped<ShowHob>
{
    explicit ShowHob(bool immediate) : immediate(immediate) {}
    bool immediate;
};

struct HideHob : Fini::EventTyped<HideHob>
{
    explicit HideHob(bool immediate) : immediate(immediate) {}
    bool immediate;
};

struct ShowPuzzle : Fini::EventTyped<ShowPuzzle>
{
    explicit ShowPuzzle(bool immediate) : immediate(immediate) {}
    bool immediate;
};

struct HidePuzzle : Fini::EventTyped<HidePuzzle>
{
    explicit HidePuzzle(bool immediate) : immediate(immediate) {}
    bool immediate;
};

struct ShowHints : Fini::EventTyped<ShowHints>
{
    explicit ShowHints(bool immediate) : immediate(immediate) {}
    bool immediate;
};

struct HideHints : Fini::EventTyped<HideHints>
{
    explicit HideHints(bool immediate) : immediate(immediate) {}
    bool immediate;
};

struct ShowJournal : Fini::EventTyped<ShowJournal>
{
    explicit ShowJournal(bool immediate) : immediate(immediate) {}
    bool immediate;
};

struct HideJournal : Fini::EventTyped<HideJournal>
{
    explicit HideJournal(bool immediate) : immediate(immediate) {}
    bool immediate;
};

struct ShowExitSection : Fini::EventTyped<ShowExitSection>
{
};

struct HideExitSection : Fini::EventTyped<HideExitSection>
{
};

// Flags take a lock on the HUD's widgets, none releases one. Under a lock
// only the pause button, and the buttons the flags name, take input.
struct LockInput : Fini::EventTyped<LockInput>
{
    static constexpr std::int32_t keepJournalButton = 2;
    static constexpr std::int32_t keepHintButton = 4;

    explicit LockInput(std::optional<std::int32_t> flags) : flags(flags) {}
    static LockInput lock(std::int32_t flags = 0) { return LockInput(flags); }
    static LockInput release() { return LockInput(std::nullopt); }

    std::optional<std::int32_t> flags;
};

// The HUD's own input events, processed by the HUD for its sections, which
// mark them handled to keep them from the location.
struct MouseEvent : Fini::EventTyped<MouseEvent>
{
    MouseEvent(std::int32_t kind, std::int32_t x, std::int32_t y, std::int32_t extra, bool guiHandled)
        : kind(kind), x(x), y(y), extra(extra), guiHandled(guiHandled)
    {
    }
    // FsmEvents::MouseEvent::Kind.
    std::int32_t kind;
    std::int32_t x;
    std::int32_t y;
    std::int32_t extra;
    // The HUD's layout took it.
    bool guiHandled;
};

struct KeyboardEvent : Fini::EventTyped<KeyboardEvent>
{
    KeyboardEvent(std::int32_t type, std::int32_t key) : type(type), key(key) {}
    // FsmEvents::KeyboardEvent::Kind.
    std::int32_t type;
    std::int32_t key;
};

struct UpdateCursor : Fini::EventTyped<UpdateCursor>
{
    UpdateCursor(std::int32_t x, std::int32_t y, std::optional<CrcString>* cursor, bool overHud)
        : x(x), y(y), cursor(cursor), overHud(overHud)
    {
    }
    std::int32_t x;
    std::int32_t y;
    std::optional<CrcString>* cursor;
    // A widget of the layout lies under the cursor.
    bool overHud;
};

struct UpdateCursorTooltip : Fini::EventTyped<UpdateCursorTooltip>
{
    UpdateCursorTooltip(std::int32_t x, std::int32_t y, std::optional<CrcString>* tooltip, std::string* text)
        : x(x), y(y), tooltip(tooltip), text(text)
    {
    }
    std::int32_t x;
    std::int32_t y;
    // The tooltip's text id, and the name of the owner answering for it.
    std::optional<CrcString>* tooltip;
    std::string* text;
};

struct DragAndDrop : Fini::EventTyped<DragAndDrop>
{
    explicit DragAndDrop(const FsmEvents::DragAndDrop* source) : source(source) {}
    const FsmEvents::DragAndDrop* source;
};

// Processed every frame after the layout was updated.
struct PostUpdate : Fini::EventTyped<PostUpdate>
{
    explicit PostUpdate(float dt) : dt(dt) {}
    float dt;
};

// Processed every frame after the layout was drawn: sections draw over it.
struct Render : Fini::EventTyped<Render>
{
};

struct RefreshInventory : Fini::EventTyped<RefreshInventory>
{
    explicit RefreshInventory(bool resetScroll) : resetScroll(resetScroll) {}
    bool resetScroll;
};

// Processed at once.
struct IsInventoryFullyOpen : Fini::EventTyped<IsInventoryFullyOpen>
{
    explicit IsInventoryFullyOpen(bool* answer) : answer(answer) {}
    bool* answer;
};

// Processed at once: where an item flying into the bar lands.
struct PreparePosForInventoryItem : Fini::EventTyped<PreparePosForInventoryItem>
{
    PreparePosForInventoryItem(std::string itemName, std::optional<std::array<float, 3>>* position,
                               bool* startsScrolling)
        : itemName(std::move(itemName)), position(position), startsScrolling(startsScrolling)
    {
        // Empty until the bar answers.
        if (position)
            position->reset();
        if (startsScrolling)
            *startsScrolling = false;
    }
    std::string itemName;
    std::optional<std::array<float, 3>>* position;
    bool* startsScrolling;
};

struct ShowInventoryIfAutoHidden : Fini::EventTyped<ShowInventoryIfAutoHidden>
{
};

struct UpdateSkipPuzzleProgress : Fini::EventTyped<UpdateSkipPuzzleProgress>
{
    explicit UpdateSkipPuzzleProgress(float progress) : progress(progress) {}
    // 0 to 1.
    float progress;
};

// The player asked for a hint.
struct HintRequested : Fini::EventTyped<HintRequested>
{
};

// The hint bottle's charge grows by amount (1 is full).
struct IncrementHintProgress : Fini::EventTyped<IncrementHintProgress>
{
    explicit IncrementHintProgress(float amount) : amount(amount) {}
    float amount;
};

struct NotifyHintUsed : Fini::EventTyped<NotifyHintUsed>
{
};

// The hinted hidden object's name split at its dashes.
struct NotifyHobHintUsed : Fini::EventTyped<NotifyHobHintUsed>
{
    NotifyHobHintUsed(std::string group, std::string item) : group(std::move(group)), item(std::move(item)) {}
    std::string group;
    std::string item;
};

struct SetHobPenaltyVisible : Fini::EventTyped<SetHobPenaltyVisible>
{
    explicit SetHobPenaltyVisible(bool visible) : visible(visible) {}
    bool visible;
};

// The hidden-object list starts again from the running round.
struct ResetHob : Fini::EventTyped<ResetHob>
{
};

struct UpdateHob : Fini::EventTyped<UpdateHob>
{
};

// An animation set played above the HUD at a logical screen position.
struct PlayTopmostAnimset : Fini::EventTyped<PlayTopmostAnimset>
{
    PlayTopmostAnimset(float x, float y, std::string animset) : x(x), y(y), animset(std::move(animset)) {}
    float x;
    float y;
    std::string animset;
};

// A hint effect flying from the bottle along a curve, or from a start (the
// bottle's when none) to a target, in screen pixels.
struct PlayHintVfx : Fini::EventTyped<PlayHintVfx>
{
    PlayHintVfx(std::optional<Vector2> startPosition, Vector2 targetPosition, HintVfxCallback* callback = nullptr,
                std::int32_t hintId = 0, float extraPlayTime = 0.0f)
        : startPosition_(startPosition), targetPosition_(targetPosition), callback_(callback), hintId_(hintId),
          extraPlayTime_(extraPlayTime)
    {
    }
    PlayHintVfx(std::shared_ptr<Math::Func<float, Vector2>> moveFunc, HintVfxCallback* callback = nullptr,
                std::int32_t hintId = 0, float extraPlayTime = 0.0f)
        : moveFunc_(std::move(moveFunc)), callback_(callback), hintId_(hintId), extraPlayTime_(extraPlayTime)
    {
    }

    std::optional<Vector2> startPosition_;
    std::optional<Vector2> targetPosition_;
    // With it, neither position.
    std::shared_ptr<Math::Func<float, Vector2>> moveFunc_;
    HintVfxCallback* callback_ = nullptr;
    // The flight's callback list owns the listener.
    bool managedCallback_ = false;
    // Handed back to the listener.
    std::int32_t hintId_ = 0;
    // No final effects and no position notices after the arrival.
    bool skipFinalVfx_ = false;
    float extraPlayTime_ = 0.0f; // seconds added to each final effect
};

struct PlayTransitHintVfx : Fini::EventTyped<PlayTransitHintVfx>
{
    enum Direction : std::int32_t
    {
        GoLeft = 0,
        GoLeftForward = 1,
        GoForward = 2,
        GoRightForward = 3,
        GoRight = 4,
        ExitRight = 5,
        Exit = 6,
        ExitLeft = 7,
    };
    static constexpr std::int32_t directionCount = 8;

    PlayTransitHintVfx(std::int32_t direction, Vector2 position) : direction(direction), position(position) {}
    std::int32_t direction;
    // The exit's screen position.
    Vector2 position;
};

// No hint is available for what the player sees.
struct NotifyHintUnavailable : Fini::EventTyped<NotifyHintUnavailable>
{
};

// The product's panels.
struct ForceHideAllHintVfx : Fini::EventTyped<ForceHideAllHintVfx>
{
};

// The journal button flies the new-goal effect to itself and tells the
// target, when there is one, that it arrived.
struct PlayNewGoalVfx : Fini::EventTyped<PlayNewGoalVfx>
{
    explicit PlayNewGoalVfx(std::optional<std::array<float, 2>> start = std::nullopt,
                            JournalNewGoalVfxCallback* target = nullptr, bool managed = false,
                            std::int32_t userData = 0)
        : start(start), target(target), managed(managed), userData(userData)
    {
    }
    // Screen pixels.
    std::optional<std::array<float, 2>> start;
    JournalNewGoalVfxCallback* target;
    // The effect's callback list owns the target.
    bool managed;
    // Handed back to the target.
    std::int32_t userData;
};

struct PlayNewStoryNoteVfx : Fini::EventTyped<PlayNewStoryNoteVfx>
{
};

struct ShowSides : Fini::EventTyped<ShowSides>
{
    explicit ShowSides(bool immediate) : immediate(immediate) {}
    bool immediate;
};

struct HideSides : Fini::EventTyped<HideSides>
{
    explicit HideSides(bool immediate) : immediate(immediate) {}
    bool immediate;
};

struct ShowVeltoEmotion : Fini::EventTyped<ShowVeltoEmotion>
{
    explicit ShowVeltoEmotion(bool immediate) : immediate(immediate) {}
    bool immediate;
};

struct HideVeltoEmotion : Fini::EventTyped<HideVeltoEmotion>
{
    explicit HideVeltoEmotion(bool immediate) : immediate(immediate) {}
    bool immediate;
};

struct ShowVeltoSpeech : Fini::EventTyped<ShowVeltoSpeech>
{
    explicit ShowVeltoSpeech(bool immediate) : immediate(immediate) {}
    bool immediate;
};

struct HideVeltoSpeech : Fini::EventTyped<HideVeltoSpeech>
{
    explicit HideVeltoSpeech(bool immediate) : immediate(immediate) {}
    bool immediate;
};

struct RefreshVeltoEmotion : Fini::EventTyped<RefreshVeltoEmotion>
{
};

struct FreezeVeltoEmotion : Fini::EventTyped<FreezeVeltoEmotion>
{
};

struct SyncVeltophoneAmbientFade : Fini::EventTyped<SyncVeltophoneAmbientFade>
{
    explicit SyncVeltophoneAmbientFade(float fade) : fade(fade) {}
    float fade;
};
}
