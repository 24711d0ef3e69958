/*
 * Runs an explore section for the location: it turns mouse input into script handlers of the
 * objects under the pointer, answers cursor and tooltip queries, drives the glint and idle timers
 * and draws the view. Handlers run only for an object in a stable state, so a leave that comes
 * between states is kept and delivered by a later update. Picking, drawing and overlay work hold
 * the section's view lock. The mask and debug overlays are remembered with the generation of the
 * view they live in, so that their nodes are not touched once that view has gone.
 */
#include "game/src/fsm/fsm_location_explore_core.h"

#include "game/src/fsm/fsm_game_script_context.h"
#include "game/src/fsm/fsm_picked_inventory_items.h"
#include "game/src/fsm/game_base.h"
#include "game/src/fsm/gameplay.h"
#include "game/src/fsm/gameplay_events.h"
#include "game/src/fsm/location/location_base.h"

#include "engine/internals/callback/timer.h"
#include "engine/internals/engine/font_man.h"
#include "engine/internals/engine/material_man.h"
#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/renderable_component.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/engine/scene_text.h"
#include "fini/fsm.h"
#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/model.h"
#include "game/src/helpers/particle_set.h"
#include "engine/internals/logger/global_config.h"
#include "engine/internals/particle/scene_utils.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>

namespace FsmStates::LocationStates
{
namespace
{
constexpr int tabKey = 9;
constexpr int f2Key = 113;
constexpr std::uint32_t white = 0xffffffff;
constexpr std::uint32_t black = 0xff000000;

// Under the view lock: the view that nodes made in the given generation live in still stands.
bool isViewOf(const Gamecore::Section& section, std::uint32_t generation)
{
    // Both tests are needed: a view torn down and built again is inited, but nodes from generation
    // 3 are gone when the section is at 4.
    return section.isViewInited() && section.getViewGeneration() == generation;
}

Gamecore::Sections::ExploreObjectState* stableState(const Gamecore::Sections::ExploreObject& object)
{
    // Null while the object is between states; callers then run no handler and skip or defer their
    // work.
    return object.getCurrentStateIfStable();
}

const char* handlerOfKind(int kind)
{
    switch (kind)
    {
    case FsmEvents::MouseEvent::Move:
        return ExploreCore::onMouseMove;
    case FsmEvents::MouseEvent::LeftPress:
        return ExploreCore::onLMouseDown;
    case FsmEvents::MouseEvent::LeftRelease:
        return ExploreCore::onLMouseUp;
    case FsmEvents::MouseEvent::RightPress:
        return ExploreCore::onRMouseDown;
    case FsmEvents::MouseEvent::RightRelease:
        return ExploreCore::onRMouseUp;
    default:
        return nullptr;
    }
}

// A clone of node in the overlay at node's place on the screen.
void cloneInto(SceneNode& overlay, const SceneNode& node)
{
    SceneNode* clone = node.clone(overlay.getScene());
    // The clone leaves its parents behind, so the world position becomes its own; this fits only
    // while the overlay has no offset.
    clone->setPosition(node.getWorldPosition());
    clone->setDirty();
    overlay.attachChild(*clone);
}

bool hasHiddenRenderable(const SceneNode& node)
{
    return std::any_of(node.getComponents().begin(), node.getComponents().end(), [](SceneNodeComponent* component) {
        RenderableComponent* renderable = component->asRenderable();
        return renderable && !renderable->isVisible();
    });
}

// Nodes a state's view hides (masks drawn invisibly) come to the overlay.
void cloneHiddenRenderables(SceneNode& overlay, SceneNode& node)
{
    if (!node.isEnabled())
        return;
    if (hasHiddenRenderable(node))
    {
        // The walk ends at a match, so the children of a cloned node are not cloned again one by
        // one.
        cloneInto(overlay, node);
        return;
    }
    for (SceneNode& child : node.getChildren())
        cloneHiddenRenderables(overlay, child);
}
}

ExploreCore::ExploreCore(LocationBase& location, GameBase& game, Gamecore::Sections::Explore& section,
                         const FsmConfig::Locations& config)
    : location_(location), game_(game), section_(section), config_(config)
{
    // Building the section must not reach the next update as elapsed time.
    if (Timer* timer = Timer::frameTimer())
        timer->reset();
}

ExploreCore::~ExploreCore()
{
    if (hoveredObject_)
        leave(*hoveredObject_);
    debugOverlay_.reset();
    dropMaskOverlay();
}

void ExploreCore::react(const LocationEvents::GetHoverExploreObject& event)
{
    *event.object = hoveredObject_;
}

void ExploreCore::react(const LocationEvents::GotoSection&)
{
    // Cancels the drop scheduled by a failed item use, so a section change before the next update
    // keeps the item held.
    dropItemPending_ = false;
}

void ExploreCore::react(const LocationEvents::NotifyHobObjectClicked&) {}

bool ExploreCore::react(const LocationEvents::UpdateCursorTooltip& event)
{
    Gamecore::Sections::ExploreObject* object = objectAt(event.x, event.y);
    Gamecore::Sections::ExploreObjectState* state = object ? stableState(*object) : nullptr;
    // True leaves the event's fields untouched; false means that text and tooltip were both
    // written.
    if (!state)
        return true;
    *event.text = object->getSectionPath();
    if (const std::optional<std::string>& tooltip = state->getTooltip())
        *event.tooltip = CrcString(*tooltip);
    else
        event.tooltip->reset();
    return false;
}

bool ExploreCore::react(const LocationEvents::UpdateCursor& event)
{
    // The object's own cursor wins and holds even between states; then comes the stable state's
    // cursor, and the general one last.
    if (Gamecore::Sections::ExploreObject* object = objectAt(event.x, event.y))
    {
        if (const std::optional<CrcString>& own = object->getCursorOverride())
        {
            *event.cursor = *own;
            return false;
        }
        Gamecore::Sections::ExploreObjectState* state = stableState(*object);
        if (state && state->getCursor())
        {
            *event.cursor = *state->getCursor();
            return false;
        }
    }
    *event.cursor = CrcString(isItemHeld() ? "holding" : "idle");
    return false;
}

bool ExploreCore::react(const FsmEvents::KeyboardEvent& event)
{
    if (!GlobalConfig::instance().devMode_)
        return false;
    if (event.key == tabKey && event.kind == FsmEvents::KeyboardEvent::KeyDown)
    {
        rebuildMaskOverlay();
        return true;
    }
    if (event.key == tabKey && event.kind == FsmEvents::KeyboardEvent::KeyUp)
    {
        dropMaskOverlay();
        return true;
    }
    if (event.key == f2Key && event.kind == FsmEvents::KeyboardEvent::KeyDown)
    {
        // DebugOverlay's constructor relies on this lock and on the view check below, while its
        // destructor takes the same lock again on this thread.
        const std::lock_guard lock(section_.getViewLock());
        if (debugOverlay_)
            debugOverlay_.reset();
        else if (section_.isViewInited())
            debugOverlay_ = std::make_unique<DebugOverlay>(section_);
        return true;
    }
    return false;
}

bool ExploreCore::react(const LocationEvents::MouseEvent& event)
{
    if (debugOverlay_ && event.kind == FsmEvents::MouseEvent::Move)
        debugOverlay_->update(event.x, event.y);

    // A left release with an active item is an attempt to use it on the object and never reaches
    // the ordinary onLMouseUp path.
    const PickedInventoryItems& picked = location_.ancestor<Gameplay>().getPickedItems();
    if (const std::optional<std::string>& item = picked.getActiveItemName();
        item && event.kind == FsmEvents::MouseEvent::LeftRelease)
    {
        Gamecore::Sections::ExploreObject* object = objectAt(event.x, event.y);
        if (!object)
            return true;
        glintTimer_ = 0.0f;
        idleTimer_ = 0.0f;
        Gamecore::Sections::ExploreObjectState* state = stableState(*object);
        if (!state)
            return true;
        // The name came from data or a save: it goes in as a value, never as code.
        const std::string itemName = *item;
        if (state->executeEvent(onInventoryItemApplied, {object->getSectionPath(), itemName}))
            return false;
        // An item the object did not take is put down only if the object also handles a plain left
        // release; otherwise it stays in hand. The drop itself waits for the next update.
        if (state->hasLMouseUpHandler())
        {
            dropItemPending_ = true;
            location_.postEvent(FsmEvents::Callbacks::InventoryItemUseFailed());
        }
        return true;
    }

    const char* handler = handlerOfKind(event.kind);
    if (!handler)
        return true;
    // False reports that an object's handler took the event, the opposite sense of the keyboard
    // reaction.
    bool result = true;
    Gamecore::Sections::ExploreObject* object = objectAt(event.x, event.y);
    Gamecore::Sections::ExploreObjectState* state = object ? stableState(*object) : nullptr;
    // A release counts only where the press began: pressing on A, sliding to B and releasing runs
    // no onLMouseUp on either.
    if (state && (event.kind != FsmEvents::MouseEvent::LeftRelease || object == pressedObject_))
    {
        if (state->executeEvent(handler, {object->getSectionPath()}))
            result = false;
        if (event.kind != FsmEvents::MouseEvent::Move)
            idleTimer_ = 0.0f;
    }
    if (event.kind == FsmEvents::MouseEvent::LeftPress)
        pressedObject_ = object;
    else if (event.kind == FsmEvents::MouseEvent::LeftRelease)
        pressedObject_ = nullptr;
    // Comes after the handler, so the first move onto an object runs its onMouseMove before its
    // onMouseEnter.
    if (object != hoveredObject_)
        changeHover(object);
    return result;
}

int ExploreCore::react(const FsmEvents::Update& event)
{
    // Ahead of the cutscene check, so a scheduled drop goes out even while a cutscene plays; the
    // owed leaves and both timers wait.
    if (dropItemPending_)
    {
        location_.postEvent(GameplayEvents::DropInventoryItem(false));
        dropItemPending_ = false;
    }
    if (game_.isCutsceneActive())
        return 0;
    deliverOwedLeaves();

    glintTimer_ += event.dt;
    if (glintTimer_ >= config_.objectGlintsPlayerIdleTime)
    {
        glint();
        glintTimer_ = 0.0f;
    }

    // A press on an object in a stable state sets this timer back, a mouse move does not. With a
    // time of 30 and no clicks the script runs at about 30 and again at about 60.
    idleTimer_ += event.dt;
    const std::optional<Gamecore::Sections::Explore::IdleScript>& idle = section_.getIdleScript();
    if (idle && idle->time <= idleTimer_)
    {
        idleTimer_ = 0.0f;
        game_.getScriptContext().executeLuaScriptReference(idle->src);
    }
    return 0;
}

void ExploreCore::render()
{
    // Held until drawing ends, so that the view is not taken away under the camera.
    const std::lock_guard lock(section_.getViewLock());
    if (!section_.isViewInited() || !section_.isLoaded())
        return;
    SceneCamera* camera = section_.getScene()->getCamera();
    if (!camera)
        return;
    const Gamecore::Section::Rect& rect = section_.getRect();
    // The rect holds edges while the viewport wants a size: left 100 and right 900 give a width of
    // 800.
    RenderSystem::instance()->setViewport(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    camera->render(1.0f);
}

Gamecore::Sections::ExploreObject* ExploreCore::objectAt(int x, int y) const
{
    // A negative coordinate would turn into a huge unsigned one in the cast below.
    if (x < 0 || y < 0)
        return nullptr;
    Gamecore::Sections::ExploreObject* object = nullptr;
    {
        const std::lock_guard lock(section_.getViewLock());
        if (!section_.isViewInited())
            return nullptr;
        object = section_.pickObject(static_cast<unsigned>(x), static_cast<unsigned>(y));
    }
    if (!object)
        return nullptr;
    Gamecore::Model& model = location_.getModel();
    if (const std::optional<std::string>& tutorial = model.getTutorialObject())
    {
        // A path an older save no longer resolves restricts nothing.
        const Gamecore::Sections::ExploreObject* target = model.getExploreObjectByPath(*tutorial);
        // While the tutorial names an object, everything else counts as empty space for clicks,
        // hover, cursor and tooltip, since all of them ask here.
        if (target && target != object)
            return nullptr;
    }
    return object;
}

bool ExploreCore::runHandler(Gamecore::Sections::ExploreObject& object, const char* handler)
{
    Gamecore::Sections::ExploreObjectState* state = stableState(object);
    return state && state->executeEvent(handler, {object.getSectionPath()});
}

// hoveredObject_ ends up null or an object that was stable on entry, so every leave answers an
// earlier enter.
void ExploreCore::changeHover(Gamecore::Sections::ExploreObject* object)
{
    if (hoveredObject_)
        leave(*hoveredObject_);
    hoveredObject_ = object;
    if (!object)
        return;
    if (stableState(*object))
        runHandler(*object, onMouseEnter);
    else
        hoveredObject_ = nullptr; // a later move over it tries again
}

void ExploreCore::leave(Gamecore::Sections::ExploreObject& object)
{
    // Between states the object has no handler to run; the leave is owed until an update finds it
    // stable.
    if (stableState(object))
        runHandler(object, onMouseLeave);
    else
        pendingMouseLeave_.push_back(&object);
}

void ExploreCore::deliverOwedLeaves()
{
    // Handlers only post events, so the list does not change under the walk.
    std::erase_if(pendingMouseLeave_, [](Gamecore::Sections::ExploreObject* object) {
        if (!stableState(*object))
            return false;
        // An entry goes as soon as it has had its try, whether or not the state has an
        // onMouseLeave.
        runHandler(*object, onMouseLeave);
        return true;
    });
}

void ExploreCore::glint()
{
    // Sections other than the location's current one do not glint, though the caller still
    // restarts the timer.
    if (!isCurrentSection())
        return;
    struct Entry
    {
        Gamecore::Sections::ExploreObjectState* state;
        const std::string* particles;
    };
    std::vector<Entry> entries;
    section_.forEachObject([&entries](Gamecore::Sections::ExploreObject& object) {
        Gamecore::Sections::ExploreObjectState* state = stableState(object);
        if (state && state->getHint())
            entries.push_back({state, &*state->getHint()});
    });
    if (entries.empty())
        return;
    // The number of hinting objects can change between glints, so the index is wrapped here: 5
    // with 3 entries gives 2, and the next glint takes entry 0.
    glintIndex_ %= static_cast<std::uint32_t>(entries.size());
    const Entry& entry = entries[glintIndex_];
    if (const boost::intrusive_ptr<ParticleSet> particles = ParticleSet::createFromFile(*entry.particles))
    {
        const std::lock_guard lock(section_.getViewLock());
        if (SceneNode* locator = section_.isViewInited() ? entry.state->getLocator() : nullptr)
            particles->attachStartStops(*locator);
    }
    // Advances even when the particle file or the locator was missing, so one such hint does not
    // hold up the rest.
    ++glintIndex_;
}

bool ExploreCore::isCurrentSection() const
{
    return location_.getCurrentSection() == &section_;
}

bool ExploreCore::isItemHeld() const
{
    return location_.ancestor<Gameplay>().getPickedItems().hasHeldItem();
}

void ExploreCore::rebuildMaskOverlay()
{
    dropMaskOverlay();
    const std::lock_guard lock(section_.getViewLock());
    if (!section_.isViewInited())
        return;
    Scene2d& scene = *section_.getScene();
    maskOverlay_ = scene.createNode(CrcString(""));
    maskOverlayViewGeneration_ = section_.getViewGeneration();
    scene.getWorld().attachChild(*maskOverlay_);
    section_.forEachObject([this](Gamecore::Sections::ExploreObject& object) {
        Gamecore::Sections::ExploreObjectState* state = stableState(object);
        if (!state || !state->hasView())
            return;
        SceneNode* mask = state->getMaskRoot();
        if (mask != state->getRoot())
            cloneInto(*maskOverlay_, *mask);
        cloneHiddenRenderables(*maskOverlay_, *state->getRoot());
    });
    // Done after all the cloning, since hidden nodes were copied to be seen and the recursive
    // calls reach only what is already attached.
    SceneUtils::setVisibleRecursive(*maskOverlay_, true);
    // If the material does not load, the clones keep their own.
    if (const boost::intrusive_ptr<Material> material = MaterialMan::instance()->loadResource("/materials/show_mask"))
        SceneUtils::setMaterialRecursive(*maskOverlay_, material.get());
}

void ExploreCore::dropMaskOverlay()
{
    if (!maskOverlay_)
        return;
    const std::lock_guard lock(section_.getViewLock());
    // The section's view may have gone with the nodes; the scene then freed them.
    if (isViewOf(section_, maskOverlayViewGeneration_))
        maskOverlay_->markForDestruction();
    maskOverlay_ = nullptr;
}

// The caller must hold the view lock and have checked that the view exists; nothing here checks
// again.
ExploreCore::DebugOverlay::DebugOverlay(Gamecore::Sections::Explore& section)
    : section_(section), viewGeneration_(section.getViewGeneration())
{
    Scene2d& scene = *section_.getScene();
    root_ = scene.createNode(CrcString(""));
    root_->setPosition(Vector3(0.0f, 0.0f, -100.0f));
    scene.getWorld().attachChild(*root_);
    const FontPtr font = FontMan::instance()->getFont("/engine/fonts/system");
    const auto makeText = [&](float y) {
        SceneText* text = scene.createText(CrcString(""));
        text->setFont(font);
        text->setBorderColor(black);
        text->setPosition(Vector3(10.0f, y, 0.0f));
        root_->attachChild(*text);
        return text;
    };
    objectText_ = makeText(100.0f);
    positionText_ = makeText(125.0f);
}

ExploreCore::DebugOverlay::~DebugOverlay()
{
    const std::lock_guard lock(section_.getViewLock());
    if (isViewOf(section_, viewGeneration_))
        root_->markForDestruction();
}

void ExploreCore::DebugOverlay::update(int x, int y)
{
    const std::lock_guard lock(section_.getViewLock());
    if (!isViewOf(section_, viewGeneration_))
        return;
    Gamecore::Sections::ExploreObject* object = nullptr;
    // Picks directly and not through objectAt, so a tutorial restriction does not hide what lies
    // under the pointer.
    if (x >= 0 && y >= 0)
        object = section_.pickObject(static_cast<unsigned>(x), static_cast<unsigned>(y));
    if (object)
    {
        const Gamecore::Sections::ExploreObjectState* state = stableState(*object);
        objectText_->setTextAndColor(object->getName() + " (" + (state ? state->getName() : std::string()) + ")",
                                     white);
    }
    else
        objectText_->setTextAndColor("(no pointing objects)", white);
    // Two 32-bit numbers of up to 11 characters, the separator of 3 and the end mark need 26
    // bytes.
    char position[32];
    std::snprintf(position, sizeof(position), "%d : %d", x, y);
    positionText_->setTextAndColor(position, white);
}
}
