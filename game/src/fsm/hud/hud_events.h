#pragma once

#include "fini/event.h"

#include <optional>

// Requests to the HUD. The show and hide requests carry immediate: the panel
// jumps to its end state without animation.
namespace HudEvents
{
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

// The hidden-object list starts again from the running round.
struct ResetHob : Fini::EventTyped<ResetHob>
{
};

struct UpdateHob : Fini::EventTyped<UpdateHob>
{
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

struct HideJournal : Fini::EventTyped<HideJournal>
{
    explicit HideJournal(bool immediate) : immediate(immediate) {}
    bool immediate;
};

struct HideHints : Fini::EventTyped<HideHints>
{
    explicit HideHints(bool immediate) : immediate(immediate) {}
    bool immediate;
};

struct ShowExitSection : Fini::EventTyped<ShowExitSection>
{
};

struct HideExitSection : Fini::EventTyped<HideExitSection>
{
};

// A value locks the HUD's input; none unlocks it.
struct LockInput : Fini::EventTyped<LockInput>
{
    explicit LockInput(std::optional<int> lock) : lock(lock) {}
    std::optional<int> lock;
};

struct RefreshInventory : Fini::EventTyped<RefreshInventory>
{
    explicit RefreshInventory(bool immediate) : immediate(immediate) {}
    bool immediate;
};

// The player asked for a hint.
struct HintRequested : Fini::EventTyped<HintRequested>
{
};

// No hint is available for what the player sees.
struct NotifyHintUnavailable : Fini::EventTyped<NotifyHintUnavailable>
{
};

// The hint bottle's charge grows by amount (1 is full).
struct IncrementHintProgress : Fini::EventTyped<IncrementHintProgress>
{
    explicit IncrementHintProgress(float amount) : amount(amount) {}
    float amount;
};

struct UpdateSkipPuzzleProgress : Fini::EventTyped<UpdateSkipPuzzleProgress>
{
    explicit UpdateSkipPuzzleProgress(float progress) : progress(progress) {}
    // 0 to 1.
    float progress;
};
}
