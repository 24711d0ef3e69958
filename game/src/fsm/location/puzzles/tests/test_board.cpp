/*
 * A small board for mini-game tests that records what reaches it. Entering it from a shown
 * mini-game puts two coloured squares into the section's scene, and each mouse event delivered to
 * it becomes a line of text in a static journal that the test reads. The journal outlives the
 * board, so it can also tell how often the board was entered and left. The cursor and tooltip
 * events are answered but not recorded.
 */
#include "game/src/fsm/location/puzzles/tests/test_board.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"
#include "fini/state_registration.h"
#include "game/src/gamecore/section.h"
#include "engine/internals/math/vector3.h"

#include <mutex>

namespace MinigameTest
{
namespace
{
// Its construction at program start makes the state known to the framework; nothing refers to it
// by name.
const Fini::StateRegistration<TestBoard> boardRegistration;

// Both squares share size and top edge and differ in name, left edge and colour, so a test can aim
// at one by its x alone.
SceneObject2d& addSquare(Scene2d& scene, SceneNode& parent, const char* name, int left, std::uint32_t argb)
{
    SceneObject2d& square = *scene.createObject2d(CrcString(name));
    parent.attachChild(square);
    square.setTexture(TextureMan::instance()->loadResource("/common/white")->createInst().get());
    square.setWidth(TestBoard::size);
    square.setHeight(TestBoard::size);
    square.setColor(argb);
    square.setPosition(Vector3(static_cast<float>(left), static_cast<float>(TestBoard::top), 0.0f));
    return square;
}
}

TestBoard::Journal& TestBoard::journal()
{
    static Journal notes;
    return notes;
}

void TestBoard::enter(FsmStates::LocationStates::Puzzles::MinigameBase& shown)
{
    // The parameters must be set before the transition, because the constructor already asks for
    // the section.
    shown.getFsm().setParameters(Parameters{shown.getSection()});
    shown.transit<TestBoard>();
}

TestBoard::TestBoard()
{
    // The counters run on across boards, while the list of added nodes is that of the latest board
    // only.
    ++journal().entered;
    journal().added.clear();
    Gamecore::Section& section = *getSection();
    // Held until the constructor ends, so whoever takes the view lock never sees the scene with
    // half of the board in it.
    const std::lock_guard lock(section.getViewLock());
    Scene2d& scene = *section.getScene();
    SceneNode& group = *scene.createNode(CrcString("board"));
    scene.getWorld().attachChild(group);
    SceneObject2d& a = addSquare(scene, group, "A", aLeft, 0xffff0000);
    SceneObject2d& b = addSquare(scene, group, "B", bLeft, 0xff00ff00);
    // Plain pointers to nodes the scene created: the group first, then A and B.
    journal().added = {&group, &a, &b};
}

TestBoard::~TestBoard()
{
    ++journal().left;
}

void TestBoard::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<TestBoard, MinigameEvents::Obj2dPress, MinigameEvents::Obj2dUnpress, MinigameEvents::Obj2dClick,
                       MinigameEvents::Obj2dDragAndDrop, MinigameEvents::Obj2dUpdateCursor,
                       MinigameEvents::Obj2dUpdateCursorTooltip>(desc);
}

// Writes the kind and the object's name, as in "press A"; an event over no object gives "press -".
Fini::Result TestBoard::note(const char* kind, const SceneObject2d* object)
{
    journal().events.push_back(std::string(kind) + " " + (object ? object->getName().text : std::string("-")));
    return Fini::Result::handled();
}

Fini::Result TestBoard::react(const MinigameEvents::Obj2dPress& event)
{
    return note("press", event.object);
}

Fini::Result TestBoard::react(const MinigameEvents::Obj2dUnpress& event)
{
    return note("unpress", event.object);
}

Fini::Result TestBoard::react(const MinigameEvents::Obj2dClick& event)
{
    return note("click", event.object);
}

Fini::Result TestBoard::react(const MinigameEvents::Obj2dDragAndDrop& event)
{
    // The test decides through the journal whether a drag is accepted; it is noted either way.
    if (journal().acceptDrag)
        event.accept();
    return note("drag", event.object);
}

Fini::Result TestBoard::react(const MinigameEvents::Obj2dUpdateCursor& event)
{
    *event.cursor = CrcString("active");
    return Fini::Result::handled();
}

// The tip is made from the object's name, "tip A" for the left square, so the event has to carry
// an object.
Fini::Result TestBoard::react(const MinigameEvents::Obj2dUpdateCursorTooltip& event)
{
    *event.text = "tip " + event.object->getName().text;
    return Fini::Result::handled();
}
}
