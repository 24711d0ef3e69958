/*
 * Finds the active mini-game state that belongs to the shown section, once, in the constructor,
 * and answers later questions from that pointer. A view therefore doesn't follow a change of
 * section or state and should be made anew for each look. Questions about the scene take the
 * section's view lock, get the built scene, then walk its nodes depth first or ask the scene's
 * pick. Screen points and scene points differ by the top left corner of the section's rectangle,
 * which is added on the way out and subtracted on the way in.
 */
#include "game/testing/player/minigame_view.h"

#include "game/testing/harness_steps.h"
#include "game/testing/player/point_finder.h"

#include "game/src/fsm/location/puzzles/minigame_base.h"
#include "game/src/spec/location/location.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/engine/scene_object2d.h"
#include "fini/fsm.h"
#include "fini/region_desc.h"
#include "fini/state_desc.h"
#include "game/src/gamecore/puzzle_model.h"
#include "game/src/gamecore/section.h"
#include "engine/internals/math/quaternion.h"
#include "engine/internals/math/vector3.h"

#include <boost/core/demangle.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

namespace Player
{
using FsmStates::LocationStates::Puzzles::MinigameBase;

namespace
{
// Every active state below the descriptor's, parents before their children.
template <class Visit>
void forEachActiveState(const Fini::Fsm& fsm, const Fini::StateDesc& desc, const Visit& visit)
{
    // The descriptor passed in is not visited itself. An inactive state is skipped together with
    // everything below it, as the walk goes down only through states the machine finds active.
    for (unsigned r = 0; r < desc.getNumRegions(); ++r)
    {
        const Fini::RegionDesc& region = desc.getRegion(r);
        for (unsigned n = 0; n < region.getNumStates(); ++n)
            if (Fini::StateBase* state = fsm.findActiveState(region.getState(n)))
            {
                visit(*state);
                forEachActiveState(fsm, *region.getState(n), visit);
            }
    }
}

std::string ownName(const Fini::StateDesc& desc)
{
    const std::string name = boost::core::demangle(desc.getTypeName());
    // Cuts after the last "::", the 2 stepping over both colons; a name without a namespace stays
    // whole.
    const std::size_t colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

// The scene of the section once its view is built; the caller holds the view lock.
Scene2d* builtScene(const Gamecore::Section& section)
{
    return section.isViewInited() ? section.getScene() : nullptr;
}

// A node that is no 2D object is not visited, but its children still are. The visitor can't stop
// the walk, so one that wants a single object has to keep its own flag.
template <class Visit>
void forEachObject2d(SceneNode& node, const Visit& visit)
{
    if (SceneObject2d* object = node.asObject2d())
        visit(*object);
    for (SceneNode& child : node.getChildren())
        forEachObject2d(child, visit);
}

SceneObject2d* findObject2d(Scene2d& scene, std::string_view name, int index)
{
    SceneObject2d* found = nullptr;
    int seen = 0;
    forEachObject2d(scene.getWorld(), [&](SceneObject2d& object) {
        // The order of the tests matters: the counter grows only for a live object of the right
        // name. With index 2 the first namesake makes it 1 and is passed over, the second makes it
        // 2 and is taken. An index below 1 finds nothing.
        if (!found && !object.isMarkedForDestruction() && object.getName().text == name && ++seen == index)
            found = &object;
    });
    return found;
}

// A point of the object's rectangle, from its top left corner, in the scene.
Vector3 inScene(const SceneObject2d& object, float x, float y)
{
    const Vector2& pivot = object.getPivot();
    // The pivot is the point of the rectangle that stands at the world position, so the offset is
    // taken from it before rotating. With the pivot at (10, 5), the point (10, 5) lands on the
    // world position whatever the rotation.
    return object.getWorldPosition() + object.getWorldRotation().rotate(Vector3(x - pivot.x, y - pivot.y, 0.0f));
}

// The section's points the object's rectangle covers.
SectionArea coveredArea(const SceneObject2d& object, const Gamecore::Section::Rect& rect)
{
    const float width = object.getWidth();
    const float height = object.getHeight();
    // All four corners are needed because a rotated object's outermost point can be any of them;
    // the result is the upright box around them.
    const std::array corners{inScene(object, 0.0f, 0.0f), inScene(object, width, 0.0f), inScene(object, 0.0f, height),
                             inScene(object, width, height)};
    float left = corners[0].x, right = corners[0].x, top = corners[0].y, bottom = corners[0].y;
    for (const Vector3& corner : corners)
    {
        left = std::min(left, corner.x);
        right = std::max(right, corner.x);
        top = std::min(top, corner.y);
        bottom = std::max(bottom, corner.y);
    }
    const int sectionWidth = rect.right - rect.left;
    const int sectionHeight = rect.bottom - rect.top;
    // Rounds outwards and keeps the box inside the section. In a section 100 wide, a left edge of
    // 3.7 becomes 3 and a right edge of 10.2 becomes 12, while edges of -4 and 120 become 0 and
    // 100.
    return {std::clamp(static_cast<int>(std::floor(left)), 0, sectionWidth),
            std::clamp(static_cast<int>(std::floor(top)), 0, sectionHeight),
            std::clamp(static_cast<int>(std::ceil(right)) + 1, 0, sectionWidth),
            std::clamp(static_cast<int>(std::ceil(bottom)) + 1, 0, sectionHeight)};
}
}

Harness::LayoutPoint NodePlace::centreOffsetBy(int dx, int dy) const
{
    // The centre is rounded before the offset is added, halves away from zero: a centre of 10.5
    // with an offset of 3 gives 14.
    return {static_cast<int>(std::lround(centreX)) + dx, static_cast<int>(std::lround(centreY)) + dy};
}

MinigameView::MinigameView(const GameHarness& game) : game_(game)
{
    const FsmStates::Location* location = Harness::active<FsmStates::Location>(game_);
    Gamecore::Section* shown = location ? location->getCurrentSection() : nullptr;
    if (!shown || !shown->getMinigame())
        return;
    forEachActiveState(game_.root().getFsm(), *location->getDescriptor(), [&](Fini::StateBase& state) {
        auto* minigame = dynamic_cast<MinigameBase*>(&state);
        // Parents come first in the walk, so the outermost matching state is kept and later
        // matches are ignored.
        if (!state_ && minigame && minigame->getSection() == shown)
            state_ = minigame;
    });
}

std::string MinigameView::section() const
{
    return state_ ? state_->getSection()->getName() : std::string();
}

bool MinigameView::isSolved() const
{
    // The state may have no model, which reads as unsolved.
    return state_ && state_->getModel() && state_->getModel()->isSolved();
}

bool MinigameView::isFinished() const
{
    return state_ && state_->getModel() && state_->getModel()->isFinished();
}

std::vector<std::string> MinigameView::activeStates() const
{
    std::vector<std::string> names;
    if (!state_)
        return names;
    // The walk leaves out the state it starts from, so the mini-game's own name is put in first.
    names.push_back(ownName(*state_->getDescriptor()));
    forEachActiveState(state_->getFsm(), *state_->getDescriptor(),
                       [&](Fini::StateBase& state) { names.push_back(ownName(*state.getDescriptor())); });
    return names;
}

std::optional<NodePlace> MinigameView::place(std::string_view name, int index) const
{
    if (!state_)
        return std::nullopt;
    const Gamecore::Section& section = *state_->getSection();
    // Held to the end of the method, because the object pointer is used until the last line; the
    // caller gets plain numbers and no pointer into the scene.
    const std::lock_guard lock(section.getViewLock());
    Scene2d* scene = builtScene(section);
    const SceneObject2d* object = scene ? findObject2d(*scene, name, index) : nullptr;
    if (!object)
        return std::nullopt;
    const Gamecore::Section::Rect& rect = section.getRect();
    const Vector3 centre = inScene(*object, object->getWidth() / 2.0f, object->getHeight() / 2.0f);
    // Only the centre is moved to the screen: with the section's left edge at 100, a centre at 40
    // in the scene becomes 140. The position stays in scene coordinates.
    NodePlace place{float(rect.left) + centre.x, float(rect.top) + centre.y, object->getWorldPosition().x,
                    object->getWorldPosition().y, std::nullopt};
    // The centre may be covered by another object or not be pickable, so the covered area is
    // searched for a point where the pick returns this very object.
    const std::optional<SectionPoint> picked = findPointWhere(coveredArea(*object, rect), [&](SectionPoint point) {
        return scene->pickObject2dAt(static_cast<unsigned>(point.x), static_cast<unsigned>(point.y)) == object;
    });
    if (picked)
        place.picked = Harness::LayoutPoint{rect.left + picked->x, rect.top + picked->y};
    return place;
}

// Needs a mini-game state as well as the lock, since it reads the section's rectangle through the
// state.
SceneObject2d* MinigameView::pickAt(Scene2d& scene, Harness::LayoutPoint point) const
{
    const Gamecore::Section::Rect& rect = state_->getSection()->getRect();
    const int x = point.x - rect.left;
    const int y = point.y - rect.top;
    // Must come before the casts, which would turn a negative coordinate into a huge unsigned one.
    // The right and bottom edges are outside: for a rectangle from 100 to 300, x = 299 passes as
    // 199 and 300 is refused.
    if (x < 0 || y < 0 || x >= rect.right - rect.left || y >= rect.bottom - rect.top)
        return nullptr;
    return scene.pickObject2dAt(static_cast<unsigned>(x), static_cast<unsigned>(y));
}

std::string MinigameView::pickedAt(Harness::LayoutPoint point) const
{
    if (!state_)
        return {};
    const Gamecore::Section& section = *state_->getSection();
    const std::lock_guard lock(section.getViewLock());
    Scene2d* scene = builtScene(section);
    const SceneObject2d* picked = scene ? pickAt(*scene, point) : nullptr;
    if (!picked)
        return {};
    // Counts live namesakes in the same order as findObject2d, so the number after "#" can be
    // passed back as an index. Two namesakes before the picked object give "#3"; the first of its
    // name gets no suffix.
    int namesakesBefore = 0;
    bool reached = false;
    forEachObject2d(scene->getWorld(), [&](SceneObject2d& object) {
        if (reached || object.isMarkedForDestruction() || object.getName().text != picked->getName().text)
            return;
        reached = &object == picked;
        namesakesBefore += reached ? 0 : 1;
    });
    return picked->getName().text + (namesakesBefore > 0 ? "#" + std::to_string(namesakesBefore + 1) : std::string());
}

bool MinigameView::picks(Harness::LayoutPoint point, std::string_view name, int index) const
{
    if (!state_)
        return false;
    const Gamecore::Section& section = *state_->getSection();
    const std::lock_guard lock(section.getViewLock());
    Scene2d* scene = builtScene(section);
    const SceneObject2d* object = scene ? findObject2d(*scene, name, index) : nullptr;
    // Compares pointers, so a namesake at that point doesn't count. The null test comes first, or
    // a missing object would equal an empty pick.
    return object && pickAt(*scene, point) == object;
}

std::string MinigameView::describe() const
{
    if (!state_)
        return {};
    std::string text = "mini-game states:";
    for (const std::string& name : activeStates())
        text += " " + name;
    text += std::string(", solved: ") + (isSolved() ? "yes" : "no") + ", finished: " + (isFinished() ? "yes" : "no");
    text += "\nmini-game 2D objects:";
    const Gamecore::Section& section = *state_->getSection();
    // Taken only for the object list, after the states and the model have been read. Until the
    // scene is built, the heading stands with nothing after it.
    const std::lock_guard lock(section.getViewLock());
    if (Scene2d* scene = builtScene(section))
        forEachObject2d(scene->getWorld(), [&](SceneObject2d& object) {
            if (!object.isMarkedForDestruction())
                text += " " + object.getName().text + (object.isPickable() ? "" : "(not pickable)");
        });
    return text + "\n";
}
}
