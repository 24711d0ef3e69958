/*
 * Runs the coil's play as nested states over one model and one board, both reached through Puzzle.
 * Active holds Idle and WireDragging: a click in Idle unplugs a wire and cuts its links, then
 * WireDragging carries the plug and on release links it, refuses it or lets it go. A finished drop
 * and a skip both leave through Init, which is handed the states that can follow, so links and
 * power have to be up to date before that transit. A link is stored on both contacts: the model's
 * calls take one contact by index and name the other by id.
 */
#include "game/src/spec/minigames/14_turning_on_velto_coil/fsm/fsm_pz14.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/location/puzzles/puzzle_desc_base.h"
#include "game/src/fsm/location/puzzles/puzzle_reactive_id.h"
#include "game/src/fsm/root_base.h"
#include "game/src/spec/minigames/14_turning_on_velto_coil/gamecore/gamecore_pz14.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "fini/state_registrations.h"
#include "game/src/gamecore/section.h"

#include <cmath>
#include <mutex>

namespace FsmStates::LocationStates::Puzzles::TurningOnVeltoCoil
{
namespace
{
using Gamecore::Puzzles::TurningOnVeltoCoil::Config;
using Model = Gamecore::Puzzles::TurningOnVeltoCoil::Model;

const char* const takeSound = "/sound/sfx/minigames/pz14_turning_on_velto_coil/sfx_connector_take";
const char* const rightSound = "/sound/sfx/minigames/pz14_turning_on_velto_coil/sfx_connector_right";
const char* const dropSound = "/sound/sfx/minigames/pz14_turning_on_velto_coil/sfx_connector_drop";
const char* const winSound = "/sound/sfx/minigames/pz14_turning_on_velto_coil/sfx_win";
const char* const diodSound = "/sound/sfx/minigames/pz14_turning_on_velto_coil/sfx_diod";

// A plug let go is stored at this depth.
constexpr float restingDepth = 6.9f;

const PuzzleDesc<Puzzle> stateRegistration(Gamecore::Puzzles::TurningOnVeltoCoil::registration());
const Fini::StateRegistrations<Puzzle, Active, Idle, SolvedIdle, WireDragging, Init, Solved> stateRegistrations;
}

// These two have external linkage through the extern declarations in the header; without them a
// const at namespace scope would be local to this file, like the two below.
const CrcString tryConnectToSelf = reactiveId(registryId, "try_connect_to_self");
const CrcString tryConnectToUsed = reactiveId(registryId, "try_connect_to_used");

namespace
{
const CrcString tryConnectToClosed = reactiveId(registryId, "try_connect_to_closed");
const CrcString tryDropOnLamps = reactiveId(registryId, "try_drop_on_lamps");

Vector2 flat(const Vector3& position)
{
    return Vector2(position.x, position.y);
}
}

// The board keeps references to the scene and the model, so it must not outlive either. Where the
// scene callback does not run, board_ stays empty, which is why the reactions test it first.
Puzzle::Puzzle()
{
    withScene([this](Scene2d& scene) { board_ = std::make_unique<CoilBoard>(scene, model()); }, SceneTaken::AsHeld);
}

Puzzle::~Puzzle() = default;

void Puzzle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Puzzle, FsmEvents::Update, HudEvents::HintRequested>(desc);
}

// The cast is unchecked and the result is dereferenced at once, so the puzzle's model has to exist
// and be of this type.
Model& Puzzle::model() const
{
    return static_cast<Model&>(*getModel());
}

// Wires remember a contact's id, not its index, hence the lookup first. A free wire holds no value
// and so matches nothing, not even id 0. A plug being carried does not count either, since Idle's
// click has already cleared its connection.
bool Puzzle::isContactUsedByWire(std::size_t contactIndex) const
{
    const std::uint32_t id = model().getConfig().getContact(contactIndex).id;
    for (std::size_t w = 0; w < model().getWireCount(); ++w)
        if (model().getWireConnection(w) == id)
            return true;
    return false;
}

void Puzzle::showReactive(const CrcString& id)
{
    postEvent(TopmostBubbleEvents::ShowReactiveTooltip(id));
}

void Puzzle::playSound(const char* path)
{
    getGame().getRoot().playSfx(path);
}

Fini::Result Puzzle::react(const FsmEvents::Update& event)
{
    MinigameBase::react(event);
    if (board_)
    {
        board_->updateWireSplines();
        // One click is started for each lamp that became full in this frame, so two lamps filling
        // together start two.
        for (int filled = board_->updateLamps(); filled > 0; --filled)
            playSound(diodSound);
    }
    return Fini::Result::unhandled();
}

// Takes the first hint, in configuration order, whose contact lacks its link. If contact 8 should
// link to 9 and to 5 and already has 9, hint 1 is shown. Hints naming an unknown contact are
// passed over, and with none left the base answers.
Fini::Result Puzzle::react(const HudEvents::HintRequested& event)
{
    if (!board_)
        return MinigameBase::react(event);
    const Model& shown = model();
    const Config& config = shown.getConfig();
    for (std::size_t i = 0; i < config.getHintCount(); ++i)
    {
        const Config::HintDesc& hint = config.getHint(i);
        const std::optional<std::size_t> contact = config.findContactIndex(hint.contact);
        if (!contact)
            continue;
        bool linked = false;
        for (std::size_t link = 0; link < shown.getConnectionsCount(*contact) && !linked; ++link)
            linked = shown.getConnection(*contact, link) == hint.connectedTo;
        if (linked)
            continue;
        // The first flight has no starting point. The hint's index travels with it and comes back
        // to onHintVfxFlyFinished, which uses it to find the second leg.
        postEvent(HudEvents::PlayHintVfx(std::nullopt, flat(board_->getContactPosition(*contact)), this,
                                         static_cast<int>(i)));
        postEvent(HudEvents::NotifyHintUsed());
        return Fini::Result::handled();
    }
    return MinigameBase::react(event);
}

// The second leg: from the contact to the one it should be linked to.
void Puzzle::onHintVfxFlyFinished(std::int32_t hintId)
{
    const Config& config = model().getConfig();
    if (!board_ || hintId < 0 || std::size_t(hintId) >= config.getHintCount())
        return;
    const Config::HintDesc& hint = config.getHint(std::size_t(hintId));
    const std::optional<std::size_t> from = config.findContactIndex(hint.contact);
    const std::optional<std::size_t> to = config.findContactIndex(hint.connectedTo);
    // No callback is passed this time, so the chain ends with this flight.
    if (from && to)
        postEvent(
            HudEvents::PlayHintVfx(flat(board_->getContactPosition(*from)), flat(board_->getContactPosition(*to))));
}

// The drop does not ask whether the coil is solved; what comes next is picked from these three
// states.
Init::Init() : StateImpl(Active::getStateDescriptor(), SolvedIdle::getStateDescriptor(), Solved::getStateDescriptor())
{
}

Active::Active() : puzzle_(ancestor<Puzzle>()) {}

void Active::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Active, GameEvents::SkipMinigame>(desc);
}

// The loop moves plugs and stores their positions but calls no connectWire. Wires with no skip
// contact, or with an unknown one, stay where they are.
Fini::Result Active::react(const GameEvents::SkipMinigame&)
{
    Model& model = puzzle_.model();
    model.skip();
    if (CoilBoard* board = puzzle_.board())
    {
        const Config& config = model.getConfig();
        for (std::size_t w = 0; w < config.getWireCount(); ++w)
        {
            const std::optional<std::uint32_t> skip = config.getWire(w).skipContact;
            const std::optional<std::size_t> contact = skip ? config.findContactIndex(*skip) : std::nullopt;
            if (!contact)
                continue;
            const Vector3 target = board->getContactPosition(*contact);
            board->moveWire(w, target);
            // The contact's x and y are kept but not its depth: a contact at (300, 380, 6) is
            // stored as (300, 380, 6.9).
            model.setWirePosition(w, Vector3(target.x, target.y, restingDepth));
        }
    }
    model.recomputePower();
    return transit<Init>();
}

// Undoes what WireDragging's constructor did: plugs can be picked again once nothing is carried.
Idle::Idle() : puzzle_(ancestor<Puzzle>())
{
    if (CoilBoard* board = puzzle_.board())
        board->setWireMasksPickable(true);
}

void Idle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Idle, MinigameEvents::Obj2dDragAndDrop, MinigameEvents::Obj2dClick,
                       MinigameEvents::Obj2dUpdateCursor>(desc);
}

// Only accepts the drag when it begins on a plug's mask; the carry itself starts from the click
// reaction.
Fini::Result Idle::react(const MinigameEvents::Obj2dDragAndDrop& event)
{
    const CoilBoard* board = puzzle_.board();
    if (!board || !board->findWireByMask(event.object))
        return Fini::Result::unhandled();
    event.accept();
    return Fini::Result::handled();
}

// Unplugs before carrying, so the power drops as soon as the plug is lifted. The old contact has
// to be read before connectWire clears it, because both links are found through it. With parent 8
// and old contact 5, contact 5 loses 8 and contact 8 loses 5, while their other links stay.
Fini::Result Idle::react(const MinigameEvents::Obj2dClick& event)
{
    const CoilBoard* board = puzzle_.board();
    const std::optional<std::size_t> wire = board ? board->findWireByMask(event.object) : std::nullopt;
    if (!wire)
        return Fini::Result::unhandled();
    puzzle_.playSound(takeSound);
    Model& model = puzzle_.model();
    const Config& config = model.getConfig();
    const std::optional<std::uint32_t> old = model.getWireConnection(*wire);
    model.connectWire(*wire, std::nullopt);
    if (old)
    {
        const std::optional<std::uint32_t> parent = config.getWire(*wire).parentContact;
        const std::optional<std::size_t> oldIndex = config.findContactIndex(*old);
        const std::optional<std::size_t> parentIndex = parent ? config.findContactIndex(*parent) : std::nullopt;
        if (oldIndex && parent)
            model.removeConnection(*oldIndex, *parent);
        if (parentIndex)
            model.removeConnection(*parentIndex, *old);
    }
    model.recomputePower();
    // Has to come before the transit: WireDragging's constructor reads the wire index from these
    // parameters.
    getFsm().setParameters(WireDragging::Parameters{std::uint32_t(*wire)});
    return transit<WireDragging>();
}

Fini::Result Idle::react(const MinigameEvents::Obj2dUpdateCursor& event)
{
    const CoilBoard* board = puzzle_.board();
    *event.cursor = board && board->findWireByMask(event.object) ? interactCursor() : idleCursor();
    return Fini::Result::handled();
}

// The board is dereferenced unchecked because Idle's click only gets here with one. The offset
// keeps the plug from jumping to the mouse: taken at (305, 378) with the plug at (300, 380) it is
// (5, -2), and a move to (315, 378) puts the plug at (310, 380).
WireDragging::WireDragging() : puzzle_(ancestor<Puzzle>()), wireIndex_(getFsm().getParameters<Parameters>()->wireIndex)
{
    CoilBoard& board = *puzzle_.board();
    board.setWireMasksPickable(false);
    grabPosition_ = board.getWireEndCleatPosition(wireIndex_);
    const Vector2& mouse = puzzle_.getGame().getRoot().getMousePos();
    grabOffsetX_ = mouse.x - grabPosition_.x;
    grabOffsetY_ = mouse.y - grabPosition_.y;
}

void WireDragging::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<WireDragging, LocationEvents::MouseEvent, LocationEvents::UpdateCursor>(desc);
}

Fini::Result WireDragging::react(const LocationEvents::MouseEvent& event)
{
    if (event.kind == FsmEvents::MouseEvent::Move)
        dragTo(event.x, event.y);
    else if (event.kind == FsmEvents::MouseEvent::LeftRelease)
        return drop(false);
    return Fini::Result::handled();
}

Fini::Result WireDragging::react(const LocationEvents::UpdateCursor& event)
{
    *event.cursor = holdingCursor();
    return Fini::Result::handled();
}

void WireDragging::dragTo(int x, int y)
{
    puzzle_.board()->moveWire(wireIndex_, Vector3(float(x) - grabOffsetX_, float(y) - grabOffsetY_, 0.0f));
}

// Decides in order: own parent, closed contact, occupied contact, then plugging in. The first and
// third snap back, while a closed contact and the lamps leave the plug in hand. A forced drop
// skips the refusals, so a plug lifted from a contact that takes none can still return to it.
Fini::Result WireDragging::drop(bool force)
{
    CoilBoard& board = *puzzle_.board();
    Model& model = puzzle_.model();
    const Config& config = model.getConfig();
    const std::optional<std::size_t> contact = board.getActiveContactIndex(wireIndex_);
    const Vector3 plug = board.getWireEndCleatPosition(wireIndex_);
    // Stored before the outcome is known, for a plug let go on the board; plugging in overwrites
    // it with the contact's position.
    model.setWirePosition(wireIndex_, Vector3(plug.x, plug.y, restingDepth));
    if (contact)
    {
        const std::optional<std::uint32_t> parent = config.getWire(wireIndex_).parentContact;
        const std::optional<std::size_t> parentIndex = parent ? config.findContactIndex(*parent) : std::nullopt;
        const bool own = parentIndex == contact;
        // A forced drop comes from a snap-back: it never snaps back again.
        if (own && !force)
        {
            puzzle_.showReactive(tryConnectToSelf);
            return snapBack();
        }
        // An occupied contact that also takes no plug is treated as occupied, so the plug snaps
        // back instead of staying in hand.
        const bool used = puzzle_.isContactUsedByWire(*contact);
        if (!force && !config.getContact(*contact).canConnect && !used)
        {
            puzzle_.showReactive(tryConnectToClosed);
            return Fini::Result::handled();
        }
        if (!force && used)
        {
            puzzle_.showReactive(tryConnectToUsed);
            return snapBack();
        }
        if (!own)
        {
            puzzle_.playSound(rightSound);
            const Vector3 target = board.getContactPosition(*contact);
            const std::uint32_t id = config.getContact(*contact).id;
            board.moveWire(wireIndex_, target);
            model.setWirePosition(wireIndex_, target);
            // Mirrors the two removals in Idle's click: each contact gets the other's id, or a
            // later lift would leave half a link behind.
            if (parent)
                model.addConnection(*contact, *parent);
            if (parentIndex)
                model.addConnection(*parentIndex, id);
            model.connectWire(wireIndex_, id);
            model.recomputePower();
            return transit<Init>();
        }
    }
    else if (board.checkWireCleatIntersectionWithLamps(wireIndex_))
    {
        puzzle_.showReactive(tryDropOnLamps);
        return Fini::Result::handled();
    }
    // Reached over empty board and by a forced drop on the own parent. The links were cut when the
    // plug was lifted, so nothing is left to undo.
    puzzle_.playSound(dropSound);
    return transit<Init>();
}

// Adds the offsets that dragTo takes off again: a plug grabbed at x = 300 with offset 5 is dragged
// to 305 and lands on 300. The forced drop cannot call back here, so this runs once per release.
Fini::Result WireDragging::snapBack()
{
    dragTo(int(grabPosition_.x + grabOffsetX_), int(grabPosition_.y + grabOffsetY_));
    return drop(true);
}

SolvedIdle::SolvedIdle() : StateImpl(Solved::getStateDescriptor(), winSound) {}
}
