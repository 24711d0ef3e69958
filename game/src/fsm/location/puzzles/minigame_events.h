#pragma once

#include "game/src/fsm/location/location_events.h"

#include "fini/event.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <optional>
#include <string>

class SceneObject2d;

// The location's input as a mini-game sees it: the 2D object of the section's
// scene under the cursor, in the location's logical coordinates.
namespace MinigameEvents
{
// Posted on every left press; the object may be none.
struct Obj2dPress : Fini::EventTyped<Obj2dPress>
{
    Obj2dPress(SceneObject2d* object, int x, int y) : object(object), x(x), y(y) {}
    SceneObject2d* object;
    int x;
    int y;
};

// The cursor left the pressed object without releasing it.
struct Obj2dUnpress : Fini::EventTyped<Obj2dUnpress>
{
    Obj2dUnpress(SceneObject2d* object, int x, int y) : object(object), x(x), y(y) {}
    SceneObject2d* object;
    int x;
    int y;
};

// A left release over the object that was pressed.
struct Obj2dClick : Fini::EventTyped<Obj2dClick>
{
    Obj2dClick(SceneObject2d* object, int x, int y) : object(object), x(x), y(y) {}
    SceneObject2d* object;
    int x;
    int y;
};

// Processed at once: a mini-game that takes the press as a drag sets the
// offer's acceptance flag through the source.
struct Obj2dDragAndDrop : Fini::EventTyped<Obj2dDragAndDrop>
{
    Obj2dDragAndDrop(SceneObject2d* object, int x, int y, const LocationEvents::DragAndDrop* source)
        : object(object), x(x), y(y), source(source)
    {
    }
    void accept() const { *source->source->accepted = true; }

    SceneObject2d* object;
    int x;
    int y;
    const LocationEvents::DragAndDrop* source;
};

// Processed at once; a mini-game that wants another cursor writes its name.
struct Obj2dUpdateCursor : Fini::EventTyped<Obj2dUpdateCursor>
{
    Obj2dUpdateCursor(SceneObject2d* object, int x, int y, std::optional<CrcString>* cursor)
        : object(object), x(x), y(y), cursor(cursor)
    {
    }
    SceneObject2d* object;
    int x;
    int y;
    std::optional<CrcString>* cursor;
};

// Processed at once; the answers are the location event's.
struct Obj2dUpdateCursorTooltip : Fini::EventTyped<Obj2dUpdateCursorTooltip>
{
    Obj2dUpdateCursorTooltip(SceneObject2d* object, int x, int y, std::optional<CrcString>* tooltip, std::string* text)
        : object(object), x(x), y(y), tooltip(tooltip), text(text)
    {
    }
    SceneObject2d* object;
    int x;
    int y;
    std::optional<CrcString>* tooltip;
    std::string* text;
};
}
