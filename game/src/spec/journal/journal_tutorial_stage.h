#pragma once

// The journal tutorial's stages, in the order the player meets them.
enum JournalTutorialStage : int
{
    JT_MapSummary = 0,
    JT_BookmarkGoals = 1,
    JT_BookmarkStory = 2,
    JT_Last = JT_BookmarkStory,
};
