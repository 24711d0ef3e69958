/*
 * Runs the game in progress: it decides which child region receives an event and in what order,
 * whether the model advances in a frame, and how inventory requests reach the model and the items
 * held at the cursor. A route function turns a position counted from 0 into a region number, and
 * returns none to end the walk. Pausing is judged twice, once for the location region and once for
 * the model, and the two can differ. Yes-or-no questions travel as events and come back through a
 * shared flag. Step 0 of the reset chain leaves this state before the model is replaced.
 */
#include "game/src/fsm/gameplay.h"

#include "game/src/fsm/fsm_picked_inventory_items.h"
#include "game/src/fsm/game_base.h"
#include "game/src/fsm/hud/hud_events.h"
#include "game/src/fsm/not_inited.h"
#include "game/src/fsm/root_base.h"
#include "game/src/fsm/tutorial/tutorial_opened_base.h"
#include "game/src/gamecore/inventory.h"
#include "game/src/gamecore/inventory_addition.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/tutorial.h"
#include "game/src/spec/root.h"

#include "engine/internals/animation/animation_set.h"
#include "fini/state_cast.h"
#include "fini/state_registration.h"
#include "engine/internals/logger/logger.h"

#include <array>

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<Gameplay> gameplayRegistration;

// The fade, cutscenes, the tutorials, the bubbles, the journal and the HUD
// all come before the location.
constexpr std::array<unsigned, Gameplay::regionCount> mouseOrder = {8, 7, 2, 6, 5, 4, 1, 3, 0};
// The pointer on a tutorial pop-up's widgets, which lie over the HUD.
constexpr std::array<unsigned, Gameplay::regionCount> popupMouseOrder = {8, 7, 2, 6, 5, 4, 3, 1, 0};
// Keys reach the location before the HUD.
constexpr std::array<unsigned, Gameplay::regionCount> keyboardOrder = {8, 7, 2, 6, 5, 4, 3, 0, 1};
// A video covers the location, the tutorials, the journal and the bubbles.
constexpr std::array<unsigned, 3> videoRenderOrder = {1, 2, 7};

// Position i picks the i-th region of the order; a position past the end gives none. With the
// video order, positions 0, 1 and 2 give regions 1, 2 and 7, and position 3 ends the walk.
template <std::size_t N>
std::optional<unsigned> inOrder(const std::array<unsigned, N>& order, unsigned i)
{
    return i < N ? std::optional<unsigned>(order[i]) : std::nullopt;
}
}

// model_ is a plain pointer taken once here, null when the game has no model yet. It is not
// refreshed later, so the model must not be replaced while this state lives.
Gameplay::Gameplay()
    : root_(Fini::requireAncestor<RootBase>(*this)), game_(ancestor<Game>()),
      model_(game_.hasModel() ? &game_.getModel() : nullptr), renderWnd_(ancestor<Root>().getRenderWnd()),
      pickedInventoryItems_(std::make_unique<PickedInventoryItems>(*this))
{
    // Looped sounds restored from a save wait, paused, for play to begin.
    if (game_.areLoopedSoundsHeld())
    {
        game_.unpauseAllLoopedSounds();
        // Cleared so that a later entry into this state does not resume sounds that were paused
        // for some other reason.
        game_.setLoopedSoundsHeld(false);
    }
}

Gameplay::~Gameplay() = default;

void Gameplay::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Gameplay, FsmEvents::Update, FsmEvents::Render, FsmEvents::CursorItemVisible,
                       FsmEvents::CursorChanged, GameplayEvents::AddInventoryItem, GameplayEvents::RemoveInventoryItem,
                       GameplayEvents::PickInventoryItem, GameplayEvents::DropInventoryItem,
                       GameplayEvents::QueryExitCurrentSection, GameplayEvents::QueryOpenInventory,
                       GameplayEvents::QueryIncrementSkipPuzzleProgress, GameplayEvents::QueryPuzzleSkipOrHint,
                       GameEvents::GameResetChain_0_ShutdownGameplay>(desc);
    Fini::addRoute<FsmEvents::Update, &Gameplay::routeUpdate>(desc);
    Fini::addRoute<FsmEvents::Render, &Gameplay::routeRender>(desc);
    Fini::addRoute<FsmEvents::KeyboardEvent, &Gameplay::routeKeyboard>(desc);
    // Mouse events and cursor updates share one rule, so the cursor is set by the same order of
    // regions that a click would follow.
    Fini::addRoute<FsmEvents::MouseEvent, &Gameplay::routePointer<FsmEvents::MouseEvent>>(desc);
    Fini::addRoute<FsmEvents::UpdateCursor, &Gameplay::routePointer<FsmEvents::UpdateCursor>>(desc);
    // Dragging keeps the plain mouse order, even over a tutorial pop-up.
    Fini::addRoute<FsmEvents::DragAndDrop, &Gameplay::routeInput>(desc);
}

PickedInventoryItems& Gameplay::getPickedItems() const
{
    ORB_CHECK(pickedInventoryItems_);
    return *pickedInventoryItems_;
}

// ---- routing ----

std::optional<unsigned> Gameplay::routeInput(unsigned i, const Fini::Event& event)
{
    // The first region to handle the input ends the walk, so the order alone decides who wins.
    if (event.isHandled())
        return std::nullopt;
    return inOrder(mouseOrder, i);
}

template <class PointerEvent>
std::optional<unsigned> Gameplay::routePointer(unsigned i, const Fini::Event& event)
{
    if (event.isHandled())
        return std::nullopt;
    // The cast is unchecked: the template argument must be the event type this route is registered
    // for.
    const auto& pointer = static_cast<const PointerEvent&>(event);
    // The two orders differ only at positions 6 and 7: over a pop-up, position 6 gives region 3
    // instead of 1, so the pop-up is asked before the HUD.
    const bool onPopup = tutorialPopup_ && tutorialPopup_->isOver(pointer.x, pointer.y);
    return inOrder(onPopup ? popupMouseOrder : mouseOrder, i);
}

std::optional<unsigned> Gameplay::routeKeyboard(unsigned i, const Fini::Event& event)
{
    if (event.isHandled())
        return std::nullopt;
    return inOrder(keyboardOrder, i);
}

std::optional<unsigned> Gameplay::routeUpdate(unsigned i, const Fini::Event& event)
{
    // Tested before the handled flag, so an open selector gets its update regardless, and no other
    // region does.
    if (locationSelectorOpen_)
        return i == 0 ? std::optional<unsigned>(LocationSelectorRegion) : std::nullopt;
    if (event.isHandled())
        return std::nullopt;
    // A halted game leaves the location out.
    if (isHalted())
        ++i;
    // When halted, positions 0, 1 and 2 give regions 1, 2 and 3, and the walk ends one position
    // earlier.
    return i < regionCount ? std::optional<unsigned>(i) : std::nullopt;
}

std::optional<unsigned> Gameplay::routeRender(unsigned i, const Fini::Event& event)
{
    if (locationSelectorOpen_)
        return i == 0 ? std::optional<unsigned>(LocationSelectorRegion) : std::nullopt;
    if (event.isHandled())
        return std::nullopt;
    if (videoCutsceneShown_)
        return inOrder(videoRenderOrder, i);
    // The selector is drawn only while it is open.
    return i < LocationSelectorRegion ? std::optional<unsigned>(i) : std::nullopt;
}

// With the setting off, an inactive root pauses nothing here, though refillHint still stops.
bool Gameplay::isAutoPaused() const
{
    return root_.getConfig().autoPauseEnabled_ && !root_.isActive();
}

// Automatic pause halts even a model that is not pauseable; the player's pause and the pause menu
// do not.
bool Gameplay::isHalted() const
{
    if (isAutoPaused())
        return true;
    // The model's script pause count is the location's own business.
    return (!model_ || model_->isPauseable()) && (game_.isPauseFlagSet() || game_.isPauseMenuActive());
}

// Differs from isHalted in counting script pauses and ignoring automatic pause, which callers test
// themselves. With a pauseable model, a pause count of 1 and no flags set, the model stands still
// while the location is still updated.
bool Gameplay::isModelRunning() const
{
    const bool pauseFlags = game_.isPauseFlagSet() || game_.isPauseMenuActive();
    if (!model_)
        return !pauseFlags;
    if (!model_->isPauseable())
        return true;
    return model_->getPauseCount() <= 0 && !pauseFlags;
}

// ---- per frame ----

Fini::Result Gameplay::react(const FsmEvents::Update& event)
{
    // Held items keep moving during the player's pause and automatic pause; only the pause menu
    // freezes them.
    if (!game_.isPauseMenuActive())
        getPickedItems().update(event.dt);
    if (isAutoPaused())
        return Fini::Result::unhandled();
    if (isModelRunning())
    {
        refillHint(event.dt);
        game_.updateModel(event.dt);
    }
    // Left unhandled because routeUpdate gives no region to a handled event.
    return Fini::Result::unhandled();
}

void Gameplay::refillHint(float dt)
{
    // An inactive root stops the refill even when automatic pause is disabled.
    if (!root_.isActive() || isAutoPaused() || !isModelRunning() || !model_)
        return;
    if (model_->getHintProgress() >= 1.0f)
        return;
    // Rates are multiplied by dt, so progress does not depend on frame rate: at a rate of 0.2, two
    // frames of 0.05 add 0.01 each, as much as one frame of 0.1.
    const FsmConfig& config = root_.getConfig();
    // A forced refill wins over the automatic one.
    if (model_->isForcedHintRefill())
        postEvent(HudEvents::IncrementHintProgress(dt * config.hintsForceRefillRate_));
    else if (model_->isHintAutoRefill())
        postEvent(HudEvents::IncrementHintProgress(dt * config.hintsRefillRate_));
}

Fini::Result Gameplay::react(const FsmEvents::Render&)
{
    if (!game_.isPauseMenuActive())
        getPickedItems().render();
    return Fini::Result::unhandled();
}

// ---- the cursor ----

Fini::Result Gameplay::react(const FsmEvents::CursorItemVisible& event)
{
    getPickedItems().setCursorItemVisible(event.visible);
    return Fini::Result::handled();
}

Fini::Result Gameplay::react(const FsmEvents::CursorChanged&)
{
    if (const auto effect = root_.getPickedItemEffect())
        getPickedItems().setCursor(effect);
    else
        getPickedItems().clearCursor();
    return Fini::Result::handled();
}

// ---- the inventory ----

Fini::Result Gameplay::react(const GameplayEvents::AddInventoryItem& event)
{
    ORB_CHECK(model_);
    if (!model_)
        return Fini::Result::handled();
    const Gamecore::InventoryAddition addition =
        Gamecore::addFoundItem(model_->getInventory(), event.itemName, event.itemNameToReplace);
    // An addition that changed nothing sends no callback, leaves the HUD alone and does not ask
    // for the inventory to be shown.
    if (addition.changed)
    {
        postEvent(FsmEvents::Callbacks::InventoryItemAdded(event.itemName, false));
        postEvent(HudEvents::RefreshInventory(false));
        getPickedItems().requestShowInventory();
        getPickedItems().onItemAdded(event, addition.combo);
    }
    return Fini::Result::handled();
}

Fini::Result Gameplay::react(const GameplayEvents::RemoveInventoryItem& event)
{
    ORB_CHECK(model_);
    if (model_)
        model_->getInventory().removeItem(event.itemName, event.removeAll);
    // Processed at once, unlike the posted refresh when adding, so the HUD has reacted before
    // onItemRemoved runs. Both steps happen even without a model.
    getFsm().processEvent(HudEvents::RefreshInventory(false));
    getPickedItems().onItemRemoved(event);
    return Fini::Result::handled();
}

Fini::Result Gameplay::react(const GameplayEvents::PickInventoryItem& event)
{
    getPickedItems().onPickItem(event);
    postEvent(FsmEvents::Callbacks::InventoryItemPick());
    return Fini::Result::handled();
}

Fini::Result Gameplay::react(const GameplayEvents::DropInventoryItem& event)
{
    getPickedItems().dropItems(event.immediate);
    return Fini::Result::handled();
}

// ---- queries ----

template <class Query>
bool Gameplay::ask()
{
    // Starts as a refusal. The answer becomes yes only if the query reaches this state's own
    // reaction, so a region can refuse by handling the event first. processEvent must finish
    // before the flag is read.
    queryEventDiscarded_ = true;
    getFsm().processEvent(Query());
    return !queryEventDiscarded_;
}

Fini::Result Gameplay::acceptQuery()
{
    // The flag is shared by the four queries, so they must go through ask, one at a time. A query
    // sent directly after an accepted one finds it already false and fails this check.
    ORB_CHECK(queryEventDiscarded_);
    queryEventDiscarded_ = false;
    return Fini::Result::handled();
}

bool Gameplay::queryExitCurrentSection()
{
    // A tutorial step keeps the player where it points.
    if (model_ && model_->getTutorial().getActive())
        return false;
    // Asked only when no tutorial step is active; otherwise the answer is no and no event is sent.
    return ask<GameplayEvents::QueryExitCurrentSection>();
}

bool Gameplay::queryOpenInventory()
{
    return ask<GameplayEvents::QueryOpenInventory>();
}

bool Gameplay::queryIncrementSkipPuzzleProgress()
{
    return ask<GameplayEvents::QueryIncrementSkipPuzzleProgress>();
}

bool Gameplay::queryPuzzleSkipOrHint()
{
    return ask<GameplayEvents::QueryPuzzleSkipOrHint>();
}

Fini::Result Gameplay::react(const GameplayEvents::QueryExitCurrentSection&)
{
    return acceptQuery();
}

Fini::Result Gameplay::react(const GameplayEvents::QueryOpenInventory&)
{
    return acceptQuery();
}

Fini::Result Gameplay::react(const GameplayEvents::QueryIncrementSkipPuzzleProgress&)
{
    return acceptQuery();
}

Fini::Result Gameplay::react(const GameplayEvents::QueryPuzzleSkipOrHint&)
{
    return acceptQuery();
}

// ---- the reset chain ----

Fini::Result Gameplay::react(const GameEvents::GameResetChain_0_ShutdownGameplay& event)
{
    // Stored before the transition so that the root path and new-game flag are in place when
    // NotInited is entered.
    getFsm().setParameters(event);
    return transit<GameStates::NotInited>();
}
}
