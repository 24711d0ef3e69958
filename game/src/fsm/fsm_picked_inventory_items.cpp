/*
 * Owns the item pictures that are outside the bar and the scene they are drawn in. Events create
 * pictures or change their state; update then moves them, erases those that have arrived, and goes
 * on to opacity, fly reactions and waiting items. The order of pickedItems_ matters:
 * syncCombineItems expects a combination as its flying parts followed directly by the result. The
 * bar is reached through events, with processEvent where an answer is read straight afterwards.
 */
#include "game/src/fsm/fsm_picked_inventory_items.h"

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/fsm_game_script_context.h"
#include "game/src/fsm/game_base.h"
#include "game/src/fsm/game_events.h"
#include "game/src/fsm/gameplay.h"
#include "game/src/fsm/hud/hud_events.h"
#include "game/src/fsm/message_box_picture_centre.h"
#include "game/src/fsm/root_base.h"
#include "game/src/gamecore/inventory.h"
#include "game/src/gamecore/inventory_item_combo.h"
#include "game/src/gamecore/model.h"
#include "game/src/helpers/particle_set.h"

#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera.h"
#include "engine/internals/engine/scene_object2d.h"
#include "fini/fsm.h"
#include "fini/state_cast.h"
#include "engine/internals/logger/logger.h"

#include <algorithm>
#include <array>

namespace FsmStates
{
namespace
{
constexpr std::uint32_t pickedItemsDepthClearFlag = 2;

// These two states make up "held" for the cursor methods and queries below.
bool isPictureAtCursor(const PickedInventoryItem& item)
{
    return item.getState() == PickedInventoryItem::PIS_Attaching || item.getState() == PickedInventoryItem::PIS_Held;
}
}

// fadeSpeed reads config_, so config_ must be initialised before alpha_. The opacity starts at 1
// with a target of 1.
PickedInventoryItems::PickedInventoryItems(Gameplay& owner)
    : owner_(owner), game_(Fini::requireAncestor<GameBase>(owner)), root_(Fini::requireAncestor<RootBase>(owner)),
      scene_(std::make_unique<Scene2d>("Picked Items Scene", 1024, 768)),
      config_(root_.getConfig().locations_.pickedItems), alpha_(Vector1(1.0f), Vector1(1.0f), fadeSpeed())
{
}

PickedInventoryItems::~PickedInventoryItems() = default;

Gamecore::Inventory& PickedInventoryItems::getInventory() const
{
    return game_.getModel().getInventory();
}

float PickedInventoryItems::fadeSpeed() const
{
    // Opacity change per second: a fade time of 0.5 s gives 2. Zero or less would not divide
    // sensibly and gets a speed so high that the fade is practically immediate.
    return config_.cutsceneFadeTime > 0.0f ? 1.0f / config_.cutsceneFadeTime : 10000.0f;
}

void PickedInventoryItems::refreshInventoryNow()
{
    // Processed on the spot, whereas pickItem posts the same event.
    owner_.getFsm().processEvent(HudEvents::RefreshInventory(false));
}

// ---- picking ----

PickedInventoryItems::Item* PickedInventoryItems::pickItem(const std::string& name, std::optional<Vector3> startPos,
                                                           std::optional<std::string> startPosItemName,
                                                           Item::State startState, Item::Mode mode)
{
    // Pictures come from the model's catalogue.
    ORB_CHECK(game_.hasModel());
    if (!game_.hasModel())
        return nullptr;
    // Looks for a picture of this name, sends rivals away from the cursor if needed, and creates a
    // picture when none exists. The result points into pickedItems_ and is good until that entry
    // is erased.
    Item* picked = nullptr;
    bool mustWait = false;
    const bool toCursor = startState == Item::PIS_Attaching || startState == Item::PIS_Held;
    for (const std::unique_ptr<Item>& item : pickedItems_)
    {
        if (item->getItemName() == name)
        {
            // An existing picture is reused and flies on from where it is; the start position and
            // mode passed in are ignored.
            item->setState(startState);
            picked = item.get();
            continue;
        }
        // Another item's pending scroll would shift the slots, so a new picture has to wait for
        // it.
        if (item->isScrollPending())
            mustWait = true;
        // Only one item at a time at the cursor: the others go home.
        if (toCursor)
            item->setState(getInventory().hasItem(item->getItemName()) ? Item::PIS_FlyingToInventory
                                                                       : Item::PIS_Arrived);
    }
    if (!picked)
    {
        // Appending keeps the order of calls, on which the grouping of combinations relies. The
        // items sit behind unique_ptr, so earlier Item pointers survive a growing vector.
        pickedItems_.push_back(
            std::make_unique<Item>(*this, name, startState, mode, startPos, std::move(startPosItemName), mustWait));
        picked = pickedItems_.back().get();
    }
    owner_.postEvent(HudEvents::RefreshInventory(false));
    ORB_CHECK(picked);
    return picked;
}

void PickedInventoryItems::onPickItem(const GameplayEvents::PickInventoryItem& event)
{
    pickItem(event.itemName, event.startPos, std::nullopt, Item::PIS_Attaching, Item::PIM_Picked);
}

void PickedInventoryItems::onItemAdded(const GameplayEvents::AddInventoryItem& event,
                                       const Gamecore::InventoryItemCombo* combo)
{
    // updateOpacity skips the scene while the opacity is steady, so a new quad would miss the
    // current value without this.
    forceAlphaApply_ = true;
    std::optional<Vector3> startPos;
    // Any other source leaves startPos empty, and the picture starts at an inventory slot.
    if (event.source == GameplayEvents::ItemSource::MessageBox)
        startPos = MessageBoxPictureCentre::get();
    else if (event.source == GameplayEvents::ItemSource::Mouse)
        startPos = Vector3(root_.getMousePos().x, root_.getMousePos().y, 0.0f);

    if (!combo)
    {
        Item::Mode mode = Item::PIM_Found;
        Item::State startState = Item::PIS_FlyingToInventory;
        if (event.itemNameToReplace)
        {
            if (const auto held = getHeldItemState(*event.itemNameToReplace))
            {
                // The replacement stays at the cursor.
                mode = Item::PIM_Picked;
                // Taking over a cursor state makes pickItem send the replaced picture away: to its
                // slot if the inventory still has the item, otherwise to PIS_Arrived and removal.
                startState = *held;
            }
            else
            {
                mode = Item::PIM_Replacement;
            }
        }
        pickItem(event.itemName, startPos, std::nullopt, startState, mode);
    }
    else
    {
        // Both parts are picked before the result, giving the order part, part, result in the
        // list.
        Item* a =
            pickItem(event.itemName, startPos, std::nullopt, Item::PIS_FlyingToCombine, Item::PIM_CombineComponent);
        // The result now holds the other part's slot.
        Item* b = pickItem(combo->getOtherComponent(event.itemName), std::nullopt, combo->getResult(),
                           Item::PIS_FlyingToCombine, Item::PIM_CombineComponent);
        // Both estimates ignore the speed factor, so they can be compared and used to set it.
        const float timeA = a->estimateFlightTime();
        const float timeB = b->estimateFlightTime();
        // The nearer part is slowed so that both arrive together.
        if (timeA > Item::kLongestFrame && timeB > Item::kLongestFrame)
        {
            // Estimates of 1 s and 2 s give the first part a factor of 0.5, so it also needs 2 s.
            // Flights no longer than one longest frame are left alone, which also keeps the
            // divisor above zero.
            if (timeA < timeB)
                a->setSpeedFactor(timeA / timeB);
            else
                b->setSpeedFactor(timeB / timeA);
        }
        Item* result = pickItem(combo->getResult(), config_.combinePosition, std::nullopt, Item::PIS_WaitingForCombine,
                                Item::PIM_Found);
        // Counted down in updateResult: a configured delay of 0.2 s and estimates of 1 s and 2 s
        // give 1.2 s.
        result->particlesDelay() = config_.combineParticlesDelay + std::min(timeA, timeB);
    }

    // For a combination the reaction is tied to the result, since that is the picture that ends up
    // in the bar.
    if (event.flyReaction)
        getInventory().addItemFlyReaction(combo ? combo->getResult() : event.itemName, *event.flyReaction);
}

void PickedInventoryItems::onItemRemoved(const GameplayEvents::RemoveInventoryItem& event)
{
    for (const std::unique_ptr<Item>& item : pickedItems_)
        if (item->getItemName() == event.itemName)
            item->setState(Item::PIS_Arrived);
}

void PickedInventoryItems::dropItems(bool immediately)
{
    // Drops the pictures without a flight, whatever their state.
    if (immediately)
    {
        pickedItems_.clear();
        refreshInventoryNow();
        return;
    }
    bool flyingBack = false;
    for (const std::unique_ptr<Item>& item : pickedItems_)
    {
        // "held" here means that the inventory has the item. Such pictures fly back; the others
        // are due for removal.
        const bool held = getInventory().hasItem(item->getItemName());
        item->setState(held ? Item::PIS_FlyingToInventory : Item::PIS_Arrived);
        flyingBack = flyingBack || held;
    }
    // A returning picture needs an open bar, because it does not arrive before the bar is fully
    // open.
    if (flyingBack)
        requestShowInventory();
}

void PickedInventoryItems::requestShowInventory()
{
    // The flag outlasts the event: update clears it once the bar reports that it is fully open.
    showInventoryPending_ = true;
    owner_.postEvent(HudEvents::ShowInventoryIfAutoHidden());
}

// ---- the cursor ----

void PickedInventoryItems::setCursor(const Item::Effect& effect)
{
    for (const std::unique_ptr<Item>& item : pickedItems_)
        if (isPictureAtCursor(*item))
            item->startEffect(effect);
}

void PickedInventoryItems::clearCursor()
{
    for (const std::unique_ptr<Item>& item : pickedItems_)
        if (isPictureAtCursor(*item))
            item->clearEffects();
}

void PickedInventoryItems::setCursorItemVisible(bool visible)
{
    // Pictures still attaching are skipped. A later change of state shows the quad again.
    for (const std::unique_ptr<Item>& item : pickedItems_)
        if (item->getState() == Item::PIS_Held && item->getMode() == Item::PIM_Picked)
            item->getQuad().setVisible(visible);
}

// ---- queries ----

bool PickedInventoryItems::hasHeldItem() const
{
    return std::any_of(pickedItems_.begin(), pickedItems_.end(),
                       [](const auto& item) { return isPictureAtCursor(*item); });
}

bool PickedInventoryItems::hasItemBoundForBar() const
{
    // Includes pictures that have not started yet but are due to fly to the bar.
    return std::any_of(pickedItems_.begin(), pickedItems_.end(),
                       [](const auto& item) { return item->getStateOrInitState() == Item::PIS_FlyingToInventory; });
}

bool PickedInventoryItems::isHeldItemShown() const
{
    return std::any_of(pickedItems_.begin(), pickedItems_.end(),
                       [](const auto& item) { return isPictureAtCursor(*item) && item->getQuad().isVisible(); });
}

std::optional<PickedInventoryItems::Item::State> PickedInventoryItems::getHeldItemState(const std::string& name) const
{
    for (const std::unique_ptr<Item>& item : pickedItems_)
        if (isPictureAtCursor(*item) && item->getItemName() == name)
            return item->getState();
    return std::nullopt;
}

PickedInventoryItems::Item::Mode PickedInventoryItems::getItemMode(const std::string& name) const
{
    for (const std::unique_ptr<Item>& item : pickedItems_)
        if (item->getItemName() == name)
            return item->getMode();
    // Doubles as "no picture of that name", which updateResult uses to see that the parts are
    // gone.
    return Item::PIM_Unknown;
}

std::optional<std::string> PickedInventoryItems::getActiveItemName() const
{
    for (const std::unique_ptr<Item>& item : pickedItems_)
        if (isPictureAtCursor(*item))
            return item->getItemName();
    return std::nullopt;
}

// ---- per frame ----

void PickedInventoryItems::update(float dt)
{
    if (!pickedItems_.empty())
    {
        const Vector2& mouse = root_.getMousePos();
        // The mouse position is cut to whole pixels before the offset is added: 100.7 becomes 100.
        const Vector3 cursor(float(unsigned(mouse.x)) + config_.cursorOffset.x,
                             float(unsigned(mouse.y)) + config_.cursorOffset.y, 0.0f);
        bool removed = false;
        for (std::size_t i = 0; i < pickedItems_.size();)
        {
            Item& item = *pickedItems_[i];
            item.updatePlacement(cursor, dt);
            item.updateEffect(dt);
            if (item.getState() == Item::PIS_Arrived)
            {
                pickedItems_.erase(pickedItems_.begin() + std::ptrdiff_t(i));
                removed = true;
                // Erasing moves the next item to index i, so i must not advance, and the reference
                // item is no longer valid.
                continue;
            }
            if (item.getState() == Item::PIS_WaitingForCombine)
                updateResult(item, dt);
            else if (item.getState() == Item::PIS_WaitingForMessageBox)
            {
                // Stays false if nothing answers the event, and the result then leaves for the
                // bar.
                bool dialogOpen = false;
                owner_.getFsm().processEvent(GameEvents::IsIngameDialogOpen(&dialogOpen));
                if (!dialogOpen)
                {
                    item.setState(Item::PIS_FlyingToInventory);
                    owner_.postEvent(FsmEvents::Callbacks::InventoryItemAdded(item.getItemName(), true));
                }
            }
            ++i;
        }
        // One refresh after the loop covers all the pictures removed in this frame.
        if (removed)
            refreshInventoryNow();
    }
    scene_->update(dt);

    const bool canOpen = owner_.queryOpenInventory();
    // alpha_ still has last frame's target here, because updateOpacity runs further down. A target
    // of 0 means that the bar could not be opened then, so the request is repeated on the first
    // frame when it can.
    if (showInventoryPending_ && canOpen)
    {
        bool fullyOpen = false;
        owner_.getFsm().processEvent(HudEvents::IsInventoryFullyOpen(&fullyOpen));
        if (fullyOpen)
            showInventoryPending_ = false;
        else if (alpha_.target_.x == 0.0f)
            owner_.postEvent(HudEvents::ShowInventoryIfAutoHidden());
    }
    updateOpacity(canOpen, dt);
    // Runs after the removals, so a picture that arrived in this frame triggers its reaction in
    // the same frame.
    runFlyReactions();
    startNextWaitingItem();
    // Follows startNextWaitingItem so that the partners of a part started there begin in the same
    // frame.
    syncCombineItems();
}

void PickedInventoryItems::updateResult(Item& result, float dt)
{
    if (std::optional<float>& delay = result.particlesDelay())
    {
        *delay -= dt;
        if (*delay <= 0.0f)
        {
            // The emptied optional makes the burst happen once. If the set cannot be loaded,
            // nothing is spawned.
            delay.reset();
            if (const ParticleSetPtr set = ParticleSet::createFromFile(config_.combineParticleSet))
                set->spawn(config_.combineParticlesPosition, *scene_);
        }
    }
    const Gamecore::InventoryItemCombo* combo = getInventory().findComboByResult(result.getItemName());
    ORB_CHECK(combo);
    // Without its combination the result no longer waits for parts.
    const bool partsGone = !combo || (getItemMode(combo->getItem1()) == Item::PIM_Unknown &&
                                      getItemMode(combo->getItem2()) == Item::PIM_Unknown);
    // The result waits until neither part has a picture left, which is after both have arrived and
    // been erased.
    if (!partsGone)
        return;
    std::optional<float>& delay = result.resultDelay();
    // The first frame sets the delay without subtracting. With 0.25 s and frames of 0.1 s it reads
    // 0.25, 0.15, 0.05, -0.05, so the fourth frame goes on; a delay of 0 goes on at once.
    if (!delay)
        delay = config_.combineResultDelay;
    else
        *delay -= dt;
    if (*delay > 0.0f)
        return;
    delay.reset();
    if (config_.combineWaitsForMessageBox)
    {
        // InventoryItemAdded is put off as well: update posts it when the dialog has closed.
        result.setState(Item::PIS_WaitingForMessageBox);
        return;
    }
    result.setState(Item::PIS_FlyingToInventory);
    owner_.postEvent(FsmEvents::Callbacks::InventoryItemAdded(result.getItemName(), true));
}

void PickedInventoryItems::updateOpacity(bool canOpen, float dt)
{
    // Read again each frame, so a changed fade time takes effect during play.
    alpha_.speed(fadeSpeed());
    alpha_.setTarget(Vector1(canOpen ? 1.0f : 0.0f), false);
    // Compared before the step, so the step that reaches the target is still applied: going from
    // 0.9 to 1 writes 1, and the next frame writes nothing.
    const bool apply = alpha_.current_ != alpha_.target_ || forceAlphaApply_;
    forceAlphaApply_ = false;
    alpha_.update(dt);
    if (apply)
        scene_->getWorld().setRenderableOpacityRecursive(alpha_.current_.x);
}

void PickedInventoryItems::runFlyReactions()
{
    if (!game_.hasModel())
        return;
    Gamecore::Inventory& inventory = getInventory();
    std::vector<std::string> done;
    std::string itemName;
    std::string reaction;
    for (std::size_t i = 0; i < inventory.getItemFlyReactionCount(); ++i)
    {
        inventory.getItemFlyReaction(i, itemName, reaction);
        const auto flying = std::find_if(pickedItems_.begin(), pickedItems_.end(),
                                         [&](const auto& item) { return item->getItemName() == itemName; });
        // A reaction waits while its item has a picture under way. An item without a picture gets
        // its reaction run right away.
        if (flying != pickedItems_.end() && (*flying)->getState() != Item::PIS_Arrived)
            continue;
        game_.getScriptContext().executeLuaScriptReference(reaction);
        done.push_back(itemName);
    }
    // Removal waits until the loop is over, since it would shift the indices being walked.
    for (const std::string& name : done)
        inventory.removeItemFlyReaction(name);
}

void PickedInventoryItems::startNextWaitingItem()
{
    for (const std::unique_ptr<Item>& item : pickedItems_)
    {
        // A pending scroll met before any waiting item blocks the start, because slot positions
        // may still change.
        if (item->isScrollPending())
            return;
        if (item->isWaitingForOtherItemsScroll())
        {
            item->onOtherItemsScrollFinished();
            // One start per call: the item just started may need a scroll itself, which the next
            // call then sees.
            return;
        }
    }
}

// Finds each combination in the list, spreads a pending scroll over its members and starts the
// late ones along with the first.
void PickedInventoryItems::syncCombineItems()
{
    for (std::size_t i = 0; i < pickedItems_.size(); ++i)
    {
        // The planned state counts too, so parts that have not started yet are found.
        if (pickedItems_[i]->getStateOrInitState() != Item::PIS_FlyingToCombine)
            continue;
        std::array<Item*, 3> group{pickedItems_[i].get(), nullptr, nullptr};
        ORB_CHECK(i + 1 < pickedItems_.size());
        if (i + 1 >= pickedItems_.size())
            return;
        // Two flying parts in a row are followed by the result. After one part has gone, the group
        // is one part and the result.
        if (pickedItems_[i + 1]->getStateOrInitState() == Item::PIS_FlyingToCombine)
        {
            group[1] = pickedItems_[i + 1].get();
            ORB_CHECK(i + 2 < pickedItems_.size());
            if (i + 2 < pickedItems_.size())
                group[2] = pickedItems_[i + 2].get();
            // Together with the loop's own step this skips the group: from index 0 to 3, or to 2
            // in the shorter case.
            i += 2;
        }
        else
        {
            ORB_CHECK(pickedItems_[i + 1]->getStateOrInitState() == Item::PIS_WaitingForCombine);
            group[2] = pickedItems_[i + 1].get();
            i += 1;
        }
        ORB_CHECK(group[2]);
        // One member's pending scroll holds for the whole group, so startNextWaitingItem treats
        // the group as one.
        if (std::any_of(group.begin(), group.end(), [](const Item* item) { return item && item->isScrollPending(); }))
            for (Item* item : group)
                if (item)
                    item->setScrollPending();
        // The first part leads: while it waits, the others wait too.
        if (group[0]->isWaitingForOtherItemsScroll())
            continue;
        // The leader has started, so its partners start now instead of one per frame, and the
        // parts can fly together.
        for (Item* item : {group[1], group[2]})
            if (item && item->isWaitingForOtherItemsScroll())
                item->onOtherItemsScrollFinished();
    }
}

void PickedInventoryItems::render()
{
    // Cleared before drawing, so that depth left by what was drawn earlier cannot hide the
    // pictures.
    RenderSystem::instance()->clear(pickedItemsDepthClearFlag, 0, 1.0f, std::nullopt);
    if (SceneCamera* camera = scene_->getCamera())
        camera->render(1.0f);
}
}
