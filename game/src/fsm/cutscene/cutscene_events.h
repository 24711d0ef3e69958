#pragma once

#include "fini/event.h"

#include <cstdint>

// Events of the cutscene states.
namespace CutsceneEvents
{
// The model's recorded cutscene changed; save: save the game as it opens.
struct RefreshCutscene : Fini::EventTyped<RefreshCutscene>
{
    explicit RefreshCutscene(bool save) : save(save) {}
    bool save;
};

struct FinishCutscene : Fini::EventTyped<FinishCutscene>
{
    explicit FinishCutscene(bool runSkipScript) : runSkipScript(runSkipScript) {}
    bool runSkipScript;
};

struct MoveToNextSubtitles : Fini::EventTyped<MoveToNextSubtitles>
{
};

// Processed at once; only an open cutscene writes the counters.
struct GetSubtitlesInfo : Fini::EventTyped<GetSubtitlesInfo>
{
    GetSubtitlesInfo(std::uint32_t* index, std::uint32_t* count) : index(index), count(count) {}
    std::uint32_t* index;
    std::uint32_t* count;
};
}
