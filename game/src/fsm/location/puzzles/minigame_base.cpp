/*
 * Carries a mini-game state from entry to exit. The constructor takes the section from the
 * machine's parameters, records the scene's nodes, runs the enter script and registers with the
 * model; the destructor runs the exit script and marks the nodes added in between. Meanwhile,
 * input reactions look up the object under the cursor and pass it on as Obj2d events, posted for
 * mouse buttons and processed at once where an answer is needed. The scene is reached under the
 * section's view lock, and a null model turns most of the work off.
 */
#include "game/src/fsm/location/puzzles/minigame_base.h"

#include "game/src/fsm/fsm_game_script_context.h"
#include "game/src/fsm/fsm_picked_inventory_items.h"
#include "game/src/fsm/game_base.h"
#include "game/src/fsm/gameplay.h"
#include "game/src/spec/game.h"
#include "game/src/spec/location/location.h"

#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/engine/scene_object2d.h"
#include "fini/reaction.h"
#include "game/src/gamecore/minigame.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/puzzle_config.h"
#include "game/src/gamecore/puzzle_desc_base.h"
#include "game/src/gamecore/puzzle_model.h"
#include "game/src/gamecore/section.h"
#include "game/src/localization/string_base.h"
#include "engine/internals/logger/logger.h"

#include <boost/core/demangle.hpp>

#include <algorithm>
#include <exception>
#include <mutex>

namespace FsmStates::LocationStates::Puzzles
{
namespace
{
// The machine's parameters must be set before the transit into the state, because the base class
// is already built from this result. Missing parameters fail the check and then count as no
// section.
Gamecore::Section* requestedSection(const Fini::Fsm& fsm)
{
    const MinigameBase::Parameters* parameters = fsm.getParameters<MinigameBase::Parameters>();
    ORB_CHECK(parameters && parameters->section);
    return parameters ? parameters->section : nullptr;
}

// Seconds the solved line stays after the pause, so it is still up when the
// close-up can be left.
constexpr float solvedRemarkAfterPause = 1.5f;

// The location's mouse kinds that the mini-game reads on their own.
constexpr int leftPress = FsmEvents::MouseEvent::LeftPress;
constexpr int leftRelease = FsmEvents::MouseEvent::LeftRelease;
}

// model_ is read through section_, so section_ must stay declared before it in the class. A
// section of another kind leaves both null, and the members that use the model have to test for
// that.
MinigameBase::MinigameBase()
    : AbstractState(requestedSection(getFsm())), game_(ancestor<Game>()), gameplay_(ancestor<Gameplay>()),
      ownDescriptor_(getDescriptor()), section_(getSection() ? getSection()->getMinigame() : nullptr),
      model_(section_ ? &section_->getModel() : nullptr)
{
    // Taken before the enter script and before any derived constructor runs, so that nodes those
    // create count as added and are marked on exit.
    sceneNodesOnEnter_ = collectSceneNodes();
    ORB_CHECK(section_ && "section_.getMinigame()");
    if (Gamecore::Section* section = getSection())
    {
        const std::lock_guard lock(section->getViewLock());
        if (Scene2d* scene = readyScene())
            scene->update(0.0f);
    }
    if (!model_)
        return;
    solvedRemarked_ = model_->isFinished();
    runScript(model_->getConfig().getOnEnterScript());
    // Registered only after the enter script, so a reset made by that script does not call back
    // into a state still being built.
    model_->addCallback(*this);
}

MinigameBase::~MinigameBase()
{
    if (model_)
        runScript(model_->getConfig().getOnExitScript());
    // Follows the exit script, so that nodes the script adds are marked too.
    markNodesCreatedSinceEntry();
    disconnectAll();
}

void MinigameBase::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<MinigameBase, FsmEvents::Update, LocationEvents::RenderFrontExplore, LocationEvents::GotoSection,
                       LocationEvents::MouseEvent, LocationEvents::DragAndDrop, LocationEvents::UpdateCursor,
                       LocationEvents::UpdateCursorTooltip, MinigameEvents::Obj2dPress, MinigameEvents::Obj2dUnpress,
                       MinigameEvents::Obj2dClick, MinigameEvents::Obj2dDragAndDrop, MinigameEvents::Obj2dUpdateCursor,
                       MinigameEvents::Obj2dUpdateCursorTooltip, GameEvents::HelpMinigame, GameEvents::ReinitMinigame,
                       GameEvents::FillSkipProgress, HudEvents::HintRequested>(desc);
}

const std::string& MinigameBase::className() const
{
    // From the descriptor: while the state is built or destroyed the object
    // is not of its final class.
    if (className_.empty())
        className_ = boost::core::demangle(ownDescriptor_->getTypeName());
    return className_;
}

// With EndsSetup, an exception derived from std::exception is logged and dropped, and whatever
// setup did before the throw stays done. Other exception types pass through in both modes.
void MinigameBase::runSetup(const std::function<void()>& setup, SetupFailure failure) const
{
    const LoggerPrefix prefix("%s::setup()", className().c_str());
    if (failure == SetupFailure::Thrown)
    {
        setup();
        return;
    }
    try
    {
        setup();
    }
    catch (const std::exception& error)
    {
        ORB_LOG_DEBUG("setup ended early: %s", error.what());
    }
}

void MinigameBase::withScene(const std::function<void(Scene2d&)>& work, SceneTaken taken) const
{
    Gamecore::Section* section = getSection();
    if (!section || !model_)
        return;
    // Held for the whole of work. objectAt and collectSceneNodes take the same lock, so mind that
    // before calling them from inside work.
    const std::lock_guard lock(section->getViewLock());
    Scene2d* scene = taken == SceneTaken::Built ? readyScene() : section->getScene();
    if (scene)
        work(*scene);
}

Scene2d* MinigameBase::readyScene() const
{
    const Gamecore::Section* section = getSection();
    return section && section->isViewInited() ? section->getScene() : nullptr;
}

// The pointers outlive the lock taken here. Later code only counts them and compares their
// addresses, so a node destroyed in the meantime is not read through this list.
std::vector<SceneNode*> MinigameBase::collectSceneNodes() const
{
    std::vector<SceneNode*> nodes;
    if (const Gamecore::Section* section = getSection())
    {
        const std::lock_guard lock(section->getViewLock());
        if (Scene2d* scene = readyScene())
            scene->getWorld().collectSubtree(nodes);
    }
    return nodes;
}

void MinigameBase::markNodesCreatedSinceEntry()
{
    const Gamecore::Section* section = getSection();
    if (!section)
        return;
    const std::lock_guard lock(section->getViewLock());
    Scene2d* scene = readyScene();
    if (!scene)
        return;
    std::vector<SceneNode*> sceneNodesOnExit;
    scene->getWorld().collectSubtree(sceneNodesOnExit);
    // With 40 nodes on entry and 43 now, the three whose addresses are not in the entry list are
    // marked, and the check at the end expects 40 unmarked nodes to remain.
    if (sceneNodesOnExit.size() > sceneNodesOnEnter_.size())
    {
        ORB_LOG_DEBUG("%s: querying %d manually created scene nodes for auto-delete on exit", className().c_str(),
                      static_cast<int>(sceneNodesOnExit.size() - sceneNodesOnEnter_.size()));
        // A sorted copy serves the binary search and leaves the member in tree order.
        std::vector<SceneNode*> entered = sceneNodesOnEnter_;
        std::sort(entered.begin(), entered.end());
        for (SceneNode* node : sceneNodesOnExit)
            if (!std::binary_search(entered.begin(), entered.end(), node))
                node->markForDestruction();
    }
    else
    {
        ORB_CHECK(sceneNodesOnExit.size() == sceneNodesOnEnter_.size() &&
                  "sceneNodesOnExit.size() == sceneNodesOnEnter_.size()");
    }
    ORB_CHECK(scene->getWorld().countSubtreeNotMarked() == sceneNodesOnEnter_.size() &&
              "world.countAliveSubTreeNodes() == sceneNodesOnEnter_.size()");
}

SceneObject2d* MinigameBase::objectAt(int x, int y) const
{
    const Gamecore::Section* section = getSection();
    // Negative coordinates are turned away here because the casts to unsigned below would make
    // them huge positive ones.
    if (!section || x < 0 || y < 0)
        return nullptr;
    const std::lock_guard lock(section->getViewLock());
    Scene2d* scene = readyScene();
    return scene ? scene->pickObject2dAt(static_cast<unsigned>(x), static_cast<unsigned>(y)) : nullptr;
}

// The caller must have tested model_, as react(FsmEvents::Update) does.
void MinigameBase::remarkSolved()
{
    if (solvedRemarked_ || !model_->isSolved())
        return;
    // Set before the string lookup, so a game without a line is not looked up again every frame.
    solvedRemarked_ = true;
    const CrcString line("solved/" + section_->getDesc().getName());
    // A game of no sample, a test's own, may have no line.
    if (const StringBase* strings = StringBase::instance(); !strings || !strings->hasString(line))
        return;
    // An idle time of 2 seconds keeps the line fully shown for 2 + 1.5 = 3.5 seconds.
    postEvent(LocationBubbleEvents::ShowFreeReactiveText(
        line, model_->getAfterSolvedIdleTime() + solvedRemarkAfterPause, std::nullopt, std::nullopt));
}

void MinigameBase::showSolvedNode()
{
    const bool solved = model_->isSolved();
    // An empty optional equals neither true nor false, so the first pass with a ready scene sets
    // the node whatever the model says.
    if (solvedNodeShown_ == solved)
        return;
    withScene([&](Scene2d& scene) {
        static const CrcString name("solved");
        if (SceneNode* node = scene.getWorld().findNode(name))
            node->setEnabled(solved);
        // Recorded inside the callback: while the scene is not ready nothing is stored and the
        // next update tries again. A scene without such a node still counts as done.
        solvedNodeShown_ = solved;
    });
}

void MinigameBase::runScript(const std::string& script) const
{
    if (!script.empty())
        game_.getScriptContext().executeLuaScriptReference(script);
}

Fini::Result MinigameBase::restart()
{
    // The new state's constructor reads the parameters again, so they must be in place before the
    // transit. ownDescriptor_ names the final class, so the derived game is entered and not just
    // this base.
    getFsm().setParameters(Parameters{section_});
    return transit(ownDescriptor_);
}

void MinigameBase::onMinigameReload()
{
    restart();
}

Fini::Result MinigameBase::react(const FsmEvents::Update& event)
{
    SectionBase::react(event);
    ORB_CHECK(!game_.getModel().getScriptedPuzzleCallbackObject());
    if (!model_)
        return Fini::Result::unhandled();
    remarkSolved();
    showSolvedNode();
    // A game that is solved, finished or not skippable takes the other branch, which hides the
    // puzzle panel.
    if (!model_->isSolved() && !model_->isFinished() && model_->isSkipAllowed())
    {
        postEvent(HudEvents::ShowPuzzle(false));
        // While the game is paused, gameplay_ is not even asked.
        if (!game_.isPaused() && gameplay_.queryIncrementSkipPuzzleProgress())
        {
            const float speed = model_->getConfig().getSkipSpeed();
            // At speed 0.1, a frame of 0.5 seconds adds 0.05; progress of 0.98 would reach 1.03
            // and is held at 1.
            model_->setSkipProgress(std::clamp(model_->getSkipProgress() + event.dt * speed, 0.0f, 1.0f));
            postEvent(HudEvents::UpdateSkipPuzzleProgress(model_->getSkipProgress()));
        }
    }
    else
    {
        postEvent(HudEvents::HidePuzzle(false));
        // An item the game gave flies into a bar that shows until it lands.
        if (gameplay_.getPickedItems().hasItemBoundForBar())
            postEvent(HudEvents::ShowInventory(false));
        else
            postEvent(HudEvents::HideInventory(false));
    }
    // Unhandled, so the frame's update is not stopped here.
    return Fini::Result::unhandled();
}

Fini::Result MinigameBase::react(const LocationEvents::RenderFrontExplore&)
{
    const Gamecore::Section* section = getSection();
    RenderSystem* renderSystem = RenderSystem::instance();
    if (!section || !renderSystem)
        return Fini::Result::handled();
    renderSystem->clear(2, 0, 1.0f, std::nullopt);
    const Gamecore::Section::Rect& rect = section->getRect();
    renderSystem->setViewport(static_cast<uint32_t>(rect.left), static_cast<uint32_t>(rect.top),
                              static_cast<uint32_t>(rect.right - rect.left),
                              static_cast<uint32_t>(rect.bottom - rect.top));
    // A mini-game that draws the scene itself still gets the clear and the viewport set above.
    if (section->isSceneDrawnByMinigame())
        return Fini::Result::handled();
    const std::lock_guard lock(section->getViewLock());
    if (Scene2d* scene = readyScene())
        if (SceneCamera* camera = scene->getCamera())
            camera->render(1.0f);
    return Fini::Result::handled();
}

Fini::Result MinigameBase::react(const LocationEvents::GotoSection& event)
{
    return ancestor<Location>().gotoSection(event.section, *this, false, false);
}

// A click needs press and release on the same object. Press on A and move to B: A gets
// Obj2dUnpress and is forgotten, so releasing on B, or back on A, clicks nothing. After an
// accepted drag the pressed object is kept until the release, even when the cursor leaves it. A
// press over empty space still posts Obj2dPress, with a null object.
Fini::Result MinigameBase::react(const LocationEvents::MouseEvent& event)
{
    SceneObject2d* object = objectAt(event.x, event.y);
    if (event.kind == leftPress)
    {
        pressedObject_ = object;
        postEvent(MinigameEvents::Obj2dPress(object, event.x, event.y));
    }
    else if (event.kind == leftRelease)
    {
        dragHandled_ = false;
        if (object && object == pressedObject_)
        {
            LoggerPrefix prefix("%s::react(LocationEvents::MouseEvent)", className().c_str());
            ORB_LOG_DEBUG("object '%s' clicked", object->getName().text.c_str());
            postEvent(MinigameEvents::Obj2dClick(object, event.x, event.y));
        }
        pressedObject_ = nullptr;
    }
    else if (pressedObject_ && object != pressedObject_ && !dragHandled_)
    {
        postEvent(MinigameEvents::Obj2dUnpress(pressedObject_, event.x, event.y));
        pressedObject_ = nullptr;
    }
    return Fini::Result::handled();
}

Fini::Result MinigameBase::react(const LocationEvents::DragAndDrop& event)
{
    dragHandled_ = false;
    if (SceneObject2d* object = objectAt(event.x, event.y))
    {
        // Processed at once because the event carries the address of this call's argument, and
        // because the next line reads the accepted flag that a handler may have set.
        getFsm().processEvent(MinigameEvents::Obj2dDragAndDrop(object, event.x, event.y, &event));
        dragHandled_ = event.source && *event.source->accepted;
    }
    return Fini::Result::handled();
}

Fini::Result MinigameBase::react(const LocationEvents::UpdateCursor& event)
{
    *event.cursor = idleCursor();
    // The idle cursor is already written, so a handler only overwrites it when it wants another.
    // The pointer belongs to the caller, hence processing at once.
    if (SceneObject2d* object = objectAt(event.x, event.y))
        getFsm().processEvent(MinigameEvents::Obj2dUpdateCursor(object, event.x, event.y, event.cursor));
    return Fini::Result::handled();
}

// Unlike the cursor, the tooltip gets no default here: without an object the caller's values stay
// as they were.
Fini::Result MinigameBase::react(const LocationEvents::UpdateCursorTooltip& event)
{
    if (SceneObject2d* object = objectAt(event.x, event.y))
        getFsm().processEvent(
            MinigameEvents::Obj2dUpdateCursorTooltip(object, event.x, event.y, event.tooltip, event.text));
    return Fini::Result::handled();
}

Fini::Result MinigameBase::react(const GameEvents::HelpMinigame&)
{
    if (model_)
        game_.getScriptContext().executeLuaScriptReference(model_->getConfig().getOnHelpScript());
    return Fini::Result::handled();
}

Fini::Result MinigameBase::react(const GameEvents::ReinitMinigame&)
{
    if (!model_)
        return Fini::Result::handled();
    // The reset re-enters this state: nothing of it may be touched afterwards.
    const Fini::StateDesc* enclosing = ownDescriptor_->getParentDesc();
    // The enclosing descriptor was copied to a local because ownDescriptor_ goes away with the
    // state during this call.
    model_->reset();
    // Reports a transition that has already happened instead of asking for another.
    return Fini::Result::transited(enclosing);
}

Fini::Result MinigameBase::react(const GameEvents::FillSkipProgress&)
{
    // 1 is the top of the range that the update clamps to.
    if (model_)
        model_->setSkipProgress(1.0f);
    return Fini::Result::handled();
}

// A hint request that gets as far as this base is answered as unavailable and goes no further.
Fini::Result MinigameBase::react(const HudEvents::HintRequested&)
{
    postEvent(HudEvents::NotifyHintUnavailable());
    return Fini::Result::handled();
}

MinigameBase& enclosingMinigame(const Fini::StateBase& state)
{
    // The search starts at the parent, so a mini-game state passed in does not find itself. Call
    // it only for states nested in a mini-game.
    Fini::StateBase* enclosing = state.getParent();
    while (enclosing && !dynamic_cast<MinigameBase*>(enclosing))
        enclosing = enclosing->getParent();
    ORB_CHECK_AS(enclosing, "a mini-game's state inside its mini-game");
    return dynamic_cast<MinigameBase&>(*enclosing);
}

const CrcString& idleCursor()
{
    // Built on the first call and kept, so callers may hold the returned reference.
    static const CrcString idle("idle");
    return idle;
}

const CrcString& interactCursor()
{
    static const CrcString interact("interact");
    return interact;
}

const CrcString& holdingCursor()
{
    static const CrcString holding("holding");
    return holding;
}
}
