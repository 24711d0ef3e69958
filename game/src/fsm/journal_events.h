#pragma once

#include "game/src/fsm/journal_mode_type.h"

#include "fini/event.h"

#include <optional>
#include <string>

namespace JournalEvents
{
// Another mode of the open journal, or the mode it opens in.
struct SwitchMode : Fini::EventTyped<SwitchMode>
{
    SwitchMode(JournalModeType mode, bool neighboursChanged, bool storyChosen)
        : mode(mode), neighboursChanged(neighboursChanged), storyChosen(storyChosen)
    {
    }
    JournalModeType mode;
    bool neighboursChanged;
    bool storyChosen;
};

// Without a map the journal picks one itself: that is not map 0.
struct SwitchMap : Fini::EventTyped<SwitchMap>
{
    explicit SwitchMap(std::optional<unsigned> mapId = std::nullopt) : mapId(mapId) {}
    std::optional<unsigned> mapId;
};

// The journal's maps, markers or chapter changed.
struct Refresh : Fini::EventTyped<Refresh>
{
};

// The story page of that map's marker.
struct SwitchStoryPage : Fini::EventTyped<SwitchStoryPage>
{
    SwitchStoryPage(int mapId, std::string markerName) : mapId(mapId), markerName(std::move(markerName)) {}
    int mapId;
    std::string markerName;
};

// Around the map screen's rebuilding of its buttons, at once.
struct BeforeRefreshMapGui : Fini::EventTyped<BeforeRefreshMapGui>
{
};

struct AfterRefreshMapGui : Fini::EventTyped<AfterRefreshMapGui>
{
};

// What the journal screen asks the states below it, at once. A state that
// handles a request vetoes it: the closed journal is neither updated nor drawn.

// Before the journal's layouts are updated.
struct RequestUpdate : Fini::EventTyped<RequestUpdate>
{
};

// Before the journal's layouts are drawn.
struct RequestRender : Fini::EventTyped<RequestRender>
{
};

// After the layouts were drawn, so that the states below can draw on top.
struct Render : Fini::EventTyped<Render>
{
};

// Notifications the journal state answers with its sounds.
namespace Callbacks
{
struct BookmarkMouseEnter : Fini::EventTyped<BookmarkMouseEnter>
{
};

struct BookmarkMouseLeave : Fini::EventTyped<BookmarkMouseLeave>
{
};

struct BookmarkClick : Fini::EventTyped<BookmarkClick>
{
};

struct TextButtonMouseEnter : Fini::EventTyped<TextButtonMouseEnter>
{
};

struct GoalClick : Fini::EventTyped<GoalClick>
{
};

struct MapMarkerMouseEnter : Fini::EventTyped<MapMarkerMouseEnter>
{
};

struct StoryPageTurn : Fini::EventTyped<StoryPageTurn>
{
};
}
}
