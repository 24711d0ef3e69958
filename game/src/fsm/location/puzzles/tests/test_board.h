#pragma once

#include "game/src/fsm/location/puzzles/minigame_base.h"
#include "game/src/spec/location/location.h"
#include "game/testing/game_harness.h"

#include "fini/ex/state_impl.h"

#include <string>
#include <vector>

class SceneNode;
class SceneObject2d;

namespace MinigameTest
{
// A mini-game for the tests, entered in a real mini-game section: it adds a
// group node holding two 2D objects, "A" (red) and "B" (green), to the
// section's scene and notes the MinigameEvents that reach it.
class TestBoard
    : public Fini::Ex::State<FsmStates::Location, TestBoard, 1, FsmStates::LocationStates::Puzzles::MinigameBase>
{
public:
    // Where the objects lie in the section: 100 by 100 each.
    static constexpr int aLeft = 100;
    static constexpr int bLeft = 300;
    static constexpr int top = 100;
    static constexpr int size = 100;
    static constexpr int aCentreX = aLeft + size / 2;
    static constexpr int bCentreX = bLeft + size / 2;
    static constexpr int centreY = top + size / 2;

    // What the boards did, across entries.
    struct Journal
    {
        std::vector<std::string> events;
        int entered = 0;
        int left = 0;
        // The nodes the last board added.
        std::vector<SceneNode*> added;
        bool acceptDrag = false;
    };
    static Journal& journal();

    // Enters the board from the mini-game state shown, with its section.
    static void enter(FsmStates::LocationStates::Puzzles::MinigameBase& shown);

    TestBoard();
    ~TestBoard() override;

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const MinigameEvents::Obj2dPress& event);
    Fini::Result react(const MinigameEvents::Obj2dUnpress& event);
    Fini::Result react(const MinigameEvents::Obj2dClick& event);
    Fini::Result react(const MinigameEvents::Obj2dDragAndDrop& event);
    Fini::Result react(const MinigameEvents::Obj2dUpdateCursor& event);
    Fini::Result react(const MinigameEvents::Obj2dUpdateCursorTooltip& event);

private:
    static Fini::Result note(const char* kind, const SceneObject2d* object);
};
}
