/*
 * Runs the coin half of the music box puzzle: it finds the scene nodes, draws keys and coin, and
 * holds the states before the tune and after the win. Play enters NoCoin; a click on the coin
 * leads to WithCoin, and a click on the slot starts the coin animation, which ends in Listen. A
 * right-button release in WithCoin goes back to NoCoin. The states reach the scene through the
 * Puzzle ancestor, whose node pointers stay null when a node is not found, so each use has to
 * allow for that. Once solved, Solved sends itself an event that opens the follow-up section.
 */
#include "game/src/spec/minigames/17_music_box/fsm/fsm_pz17.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/location/puzzles/puzzle_desc_base.h"
#include "game/src/fsm/location/puzzles/puzzle_reactive_id.h"
#include "game/src/fsm/root_base.h"
#include "game/src/helpers/scene_helpers.h"
#include "game/src/spec/minigames/17_music_box/fsm/fsm_pz17_tune.h"
#include "game/src/spec/minigames/17_music_box/gamecore/gamecore_pz17.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "fini/fsm.h"
#include "fini/reaction.h"
#include "fini/state_registrations.h"
#include "game/src/gamecore/section.h"

#include <cstdio>
#include <mutex>

namespace FsmStates::LocationStates::Puzzles::MusicBox
{
namespace
{
using Gamecore::Puzzles::MusicBox::Model;

const PuzzleDesc<Puzzle> puzzleRegistration(Gamecore::Puzzles::MusicBox::registration());
const Fini::StateRegistrations<Puzzle, Init, Active, NoCoin, WithCoin, SolvedIdle, Solved> stateRegistrations;

constexpr const char* takeSound = "/sound/sfx/minigames/pz17_music_box/sfx_musicbox_coin_take";
constexpr const char* leaveSound = "/sound/sfx/minigames/pz17_music_box/sfx_musicbox_coin_leave";
constexpr const char* useSound = "/sound/sfx/minigames/pz17_music_box/sfx_musicbox_coin_use";
constexpr const char* winSound = "/sound/sfx/minigames/pz17_music_box/sfx_musicbox_win";
// The number counts from 1 and has two digits: key index 0 plays note_01, index 11 plays note_12.
constexpr const char* notePathFormat = "/sound/sfx/minigames/pz17_music_box/sfx_musicbox_note_%02u";
constexpr const char* coinInPath = "/minigames/pz17_music_box/resources/coin_in";

const CrcString noCoinReactive = reactiveId("music_box", "keys_without_coin");
const CrcString coinCursor("coin");
const CrcString coinHighlightedCursor("coin_highlighted");
}

Puzzle::Puzzle()
{
    runSetup([this] { setup(); });
}

// Neither the pointer nor the cast is checked, so call this only while the puzzle has a model of
// the type registered above.
Model& Puzzle::model() const
{
    return static_cast<Model&>(*getModel());
}

// Appends to keys_ without clearing it, so a second run would double the keys.
void Puzzle::setup()
{
    withScene([this](Scene2d& scene) {
        SceneNode& root = scene.getWorld();
        coinDown_ = Helpers::getSceneNodeSoftChecked<SceneObject2d>(CrcString("coin_down"), root);
        coinDownMask_ = Helpers::getSceneNodeSoftChecked<SceneObject2d>(CrcString("coin_down_mask"), root);
        coinSlot_ = Helpers::getSceneNodeSoftChecked<SceneObject2d>(CrcString("coin_slot"), root);
        coinAnimation_ = Helpers::getSceneNodeSoftChecked<SceneObject2d>(CrcString("coin_animation"), root);
        for (int n = 1; n <= int(Gamecore::Puzzles::MusicBox::keyCount); ++n)
        {
            // The entry is added even if its nodes are missing, which keeps the index at the scene
            // number minus one: key3_down is in keys_[2]. The reference must not be kept past this
            // round, as the next emplace_back may move the entries.
            Key& key = keys_.emplace_back();
            key.down = Helpers::getSceneNodeSoftChecked<SceneObject2d>("key%d_down", n, root);
            key.up = Helpers::getSceneNodeSoftChecked<SceneObject2d>("key%d_up", n, root);
            key.mask = Helpers::getSceneNodeSoftChecked<SceneObject2d>("key%d_mask", n, root);
            // Same starting picture as showKeys(std::nullopt) gives.
            if (key.down)
                key.down->setVisible(false);
            if (key.up)
                key.up->setVisible(true);
            // Never drawn, still hit-tested.
            if (key.mask)
                key.mask->setAlphaBase(0.0f);
        }
    });
}

std::optional<unsigned> Puzzle::findKeyAt(int x, int y) const
{
    // A key without a mask is passed over: it cannot be pressed, yet its note can still sound in
    // the tune.
    for (unsigned k = 0; k < keys_.size(); ++k)
        if (keys_[k].mask && keys_[k].mask->hitTest(float(x), float(y)))
            return k;
    return std::nullopt;
}

void Puzzle::showKeys(std::optional<unsigned> key)
{
    for (unsigned k = 0; k < keys_.size(); ++k)
    {
        // An empty optional equals no index, so every key comes up. With key 3, only index 3 is
        // down.
        const bool down = key == k;
        if (keys_[k].down)
            keys_[k].down->setVisible(down);
        if (keys_[k].up)
            keys_[k].up->setVisible(!down);
    }
}

void Puzzle::setCoinVisible(bool visible)
{
    if (coinDown_)
        coinDown_->setVisible(visible);
    if (coinDownMask_)
        coinDownMask_->setVisible(visible);
}

void Puzzle::playNote(unsigned key) const
{
    // The path is 54 characters before the number, so even a ten-digit number and the terminator
    // fit.
    char path[96];
    std::snprintf(path, sizeof path, notePathFormat, key + 1);
    playSound(path);
}

void Puzzle::playSound(const char* path) const
{
    getGame().getRoot().playSfx(path);
}

bool Puzzle::showHint(const SceneObject2d* object)
{
    // Leaves before either event is posted, so a hint with no target is not reported as used.
    if (!object)
        return false;
    const Gamecore::Section::Rect& rect = getSection()->getRect();
    const Vector3& at = object->getWorldPosition();
    // Moves the point by the section's corner: an object at (100, 50) in a section at left 200,
    // top 30 gets its hint at (300, 80).
    postEvent(HudEvents::PlayHintVfx(std::nullopt, Vector2(at.x + float(rect.left), at.y + float(rect.top))));
    postEvent(HudEvents::NotifyHintUsed());
    return true;
}

Init::Init() : StateImpl(Active::getStateDescriptor(), SolvedIdle::getStateDescriptor(), Solved::getStateDescriptor())
{
}

Active::Active() : StateImpl(Init::getStateDescriptor(), SolvedIdle::getStateDescriptor()) {}

NoCoin::NoCoin() : puzzle_(ancestor<Puzzle>())
{
    // After a wrong note the coin is already shown by PlayTone; this covers a fresh start and a
    // coin put back from the cursor.
    puzzle_.setCoinVisible(true);
}

NoCoin::~NoCoin()
{
    // Tied to the state's lifetime, so the coin goes however the state is left.
    puzzle_.setCoinVisible(false);
}

void NoCoin::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<NoCoin, MinigameEvents::Obj2dClick, MinigameEvents::Obj2dDragAndDrop,
                       MinigameEvents::Obj2dUpdateCursor, HudEvents::HintRequested>(desc);
}

Fini::Result NoCoin::react(const MinigameEvents::Obj2dClick& event)
{
    // The coin comes first: a click on its mask is a pick-up even where a key lies under it. A key
    // clicked elsewhere only brings up the tooltip.
    if (event.object != puzzle_.getCoinDownMask() && puzzle_.findKeyAt(event.x, event.y))
    {
        postEvent(TopmostBubbleEvents::ShowReactiveTooltip(noCoinReactive));
        return Fini::Result::handled();
    }
    // The null test keeps a click on nothing from matching a coin mask that was not found, since
    // both pointers would be null.
    if (!event.object || event.object != puzzle_.getCoinDownMask())
        return Fini::Result::unhandled();
    puzzle_.playSound(takeSound);
    return transit<WithCoin>();
}

Fini::Result NoCoin::react(const MinigameEvents::Obj2dDragAndDrop& event)
{
    if (!event.object || event.object != puzzle_.getCoinDownMask())
        return Fini::Result::unhandled();
    // Accepting the drag changes no state; the coin is picked up by the click reaction.
    event.accept();
    return Fini::Result::handled();
}

Fini::Result NoCoin::react(const MinigameEvents::Obj2dUpdateCursor& event)
{
    if (!event.object || event.object != puzzle_.getCoinDownMask())
        return Fini::Result::unhandled();
    *event.cursor = interactCursor();
    return Fini::Result::handled();
}

Fini::Result NoCoin::react(const HudEvents::HintRequested&)
{
    return puzzle_.showHint(puzzle_.getCoinDownMask()) ? Fini::Result::handled() : Fini::Result::unhandled();
}

WithCoin::WithCoin() : puzzle_(ancestor<Puzzle>())
{
    puzzle_.setCoinVisible(false);
}

void WithCoin::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<WithCoin, LocationEvents::MouseEvent, MinigameEvents::Obj2dClick,
                       MinigameEvents::Obj2dUpdateCursor, HudEvents::HintRequested,
                       GameplayEvents::QueryExitCurrentSection>(desc);
}

Fini::Result WithCoin::react(const LocationEvents::MouseEvent& event)
{
    // The left button is not dealt with here: using the slot arrives as Obj2dClick.
    if (event.kind != FsmEvents::MouseEvent::RightRelease)
        return Fini::Result::unhandled();
    puzzle_.playSound(leaveSound);
    return transit<NoCoin>();
}

Fini::Result WithCoin::react(const MinigameEvents::Obj2dClick& event)
{
    // A click anywhere but the slot leaves the coin in hand.
    if (!event.object || event.object != puzzle_.getCoinSlot())
        return Fini::Result::unhandled();
    puzzle_.playSound(useSound);
    // The transiter names the state that follows the animation; PlayTone uses the same call with
    // NoCoin to throw the coin out.
    return startCoinAnimation(*this, coinInPath, std::make_shared<FsmTransiterTyped<Listen>>());
}

Fini::Result WithCoin::react(const MinigameEvents::Obj2dUpdateCursor& event)
{
    // Over any object the cursor is the coin, highlighted only on the slot; over none the event is
    // passed on.
    if (!event.object)
        return Fini::Result::unhandled();
    *event.cursor = event.object == puzzle_.getCoinSlot() ? coinHighlightedCursor : coinCursor;
    return Fini::Result::handled();
}

Fini::Result WithCoin::react(const HudEvents::HintRequested&)
{
    return puzzle_.showHint(puzzle_.getCoinSlot()) ? Fini::Result::handled() : Fini::Result::unhandled();
}

SolvedIdle::SolvedIdle() : StateImpl(Solved::getStateDescriptor(), winSound) {}

Solved::Solved()
{
    // A constructor has no Result to return, so the move is asked for with an event that this
    // state handles itself.
    postEvent(EventGotoExplore());
}

void Solved::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Solved, EventGotoExplore>(desc);
}

Fini::Result Solved::react(const EventGotoExplore&)
{
    const Gamecore::Section* section = enclosingMinigame(*this).getSection();
    if (!section)
        return Fini::Result::handled();
    // A section named "box" leads to "box_explore".
    return ancestor<Location>().gotoSection(section->getName() + "_explore", *this, false, true);
}
}
