#pragma once

#include "game/src/fsm/journal_mode_type.h"
#include "game/src/spec/journal/journal_tutorial_stage.h"

#include <array>
#include <optional>

// What each stage of the journal tutorial says and where its pop-up points,
// by the mode the book shows: screen points of the 1024 by 768 picture.
struct JournalTutorialStep
{
    const char* textId;
    // Indexed by JournalModeType.
    std::array<std::array<float, 2>, 3> positions;
    // The point the arrow comes from, on the side where the frame stands;
    // none for the middle of the screen.
    std::optional<std::array<float, 2>> from = std::nullopt;
};

// The map's pop-up points up at the yard, the one place known at first, from
// below and left of the map, clear of the other places and of the name shown under it.
inline constexpr std::array<JournalTutorialStep, JT_Last + 1> journalTutorialSteps{{
    {"game/locations/loc01/tutorial/journal/map_summary",
     {{{300, 385}, {300, 385}, {300, 385}}},
     std::array<float, 2>{230, 590}},
    {"game/locations/loc01/tutorial/journal/bookmark_goals", {{{903, 148}, {903, 148}, {903, 148}}}},
    {"game/locations/loc01/tutorial/journal/bookmark_story", {{{624, 642}, {624, 642}, {428, 642}}}},
}};
