/*
 * Runs the box puzzle as a state machine over a list of pair views. Puzzle builds one view for
 * each configured pair whose scene objects exist, and its child states reach them through
 * ancestor<Puzzle>(). Active turns clicks into choices; a completed pair is reported to the model
 * and leads back to Init. Once the model is solved, Active posts the move to SolvedIdle, which is
 * set up to lead to Solved, and Solved goes on to the inset section. Code that changes the pairs
 * holds the section's view lock.
 */
#include "game/src/spec/minigames/01_spare_parts_box/fsm/fsm_pz01.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/location/puzzles/puzzle_desc_base.h"
#include "game/src/fsm/location/puzzles/puzzle_reactive_id.h"
#include "game/src/fsm/root_base.h"
#include "game/src/spec/minigames/01_spare_parts_box/gamecore/gamecore_pz01.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "fini/reaction.h"
#include "fini/state_registrations.h"
#include "game/src/gamecore/minigame.h"
#include "game/src/gamecore/section.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"
#include "engine/internals/particle/scene_utils.h"

#include <mutex>
#include <string>

namespace FsmStates::LocationStates::Puzzles::SparePartsBox
{
namespace
{
using BoxModel = Gamecore::Puzzles::SparePartsBox::Model;

const PuzzleDesc<Puzzle> puzzleRegistration(Gamecore::Puzzles::SparePartsBox::registration());

const CrcString firstClickReactive = reactiveId("spare_parts_box", "first_right_click");
const CrcString busyPartReactive = reactiveId("spare_parts_box", "busy_part");

const Fini::StateRegistrations<Puzzle, Init, Active, SolvedIdle, Solved> stateRegistrations;

constexpr const char* dustFiles[] = {"/particles/backgrounds/8_exibition_hall_Box_Object_dust_01.psysl",
                                     "/particles/backgrounds/8_exibition_hall_Box_Object_dust_02.psysl"};
constexpr const char* vanishFiles[] = {"/particles/hud/minigame_disappear.psysl",
                                       "/particles/hud/minigame_found.psysl"};
constexpr const char* lockedAnimationPath = "/minigames/pz01_spare_parts_box/resources/part_locked";
constexpr const char* highlightSound = "/sound/sfx/minigames/pz01_spare_parts_box/sfx_item_highlight";
constexpr const char* failSound = "/sound/sfx/minigames/pz01_spare_parts_box/sfx_item_fail";
constexpr const char* correctSound = "/sound/sfx/minigames/pz01_spare_parts_box/sfx_item_correct";
constexpr const char* rewardSound = "/sound/sfx/minigames/pz01_spare_parts_box/sfx_reward_appears";
constexpr const char* insetSection = "pz01_spare_parts_box_inset";

// A node at the root where a part lies, with one stopped component of each
// file; a file that fails to load gives none.
SceneNode& particlesAt(Scene2d& scene, const char* name, const SceneNode& part, const char* const (&files)[2])
{
    SceneNode& node = *scene.createNode(CrcString(name));
    scene.getWorld().attachChild(node);
    node.setPosition(part.getPosition());
    // A loaded component is released from its unique_ptr as it is attached, so this function no
    // longer owns it.
    for (const char* file : files)
        if (std::unique_ptr<ParticleMesh::Component> particles = SceneUtils::loadParticlesComponent(file, 0.0f))
            node.attachComponent(particles.release());
    ParticleMesh::setEmittingRecursive(node, false);
    return node;
}

// Gives null when no node has the name, and passes on what asObject2d() returns otherwise; setup()
// skips a pair on any null.
SceneObject2d* findObject(SceneNode& root, const std::string& name)
{
    SceneNode* node = root.findNode(CrcString(name));
    return node ? node->asObject2d() : nullptr;
}

void playSfx(const Fini::StateBase& state, const char* sound)
{
    enclosingMinigame(state).getGame().getRoot().playSfx(sound);
}
}

Puzzle::Puzzle()
{
    setup();
}

// The animations are removed and the pairs destroyed while the view lock is held. Without a
// section there is no lock to take, and the pairs simply go with the member.
Puzzle::~Puzzle()
{
    if (!getSection())
        return;
    const std::lock_guard lock(viewLock());
    for (const std::unique_ptr<Pair>& pair : pairs_)
        if (pair)
            pair->removeAnimations();
    pairs_.clear();
}

void Puzzle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Puzzle, FsmEvents::Update>(desc);
}

// Dereferences the model, so it must exist; setup() checks for it before the first use.
BoxModel& Puzzle::getBox() const
{
    return static_cast<BoxModel&>(*getModel());
}

// Dereferences the section, so callers that may run without one must check getSection() first. The
// mutex is recursive: a thread that holds it may take it again.
std::recursive_mutex& Puzzle::viewLock() const
{
    return getSection()->getViewLock();
}

// Builds the pair views from the configuration and the scene. It does nothing without a model or a
// section.
void Puzzle::setup()
{
    Gamecore::Section* section = getSection();
    if (!getModel() || !section)
        return;
    const std::lock_guard lock(viewLock());
    Scene2d* scene = section->isViewInited() ? section->getScene() : nullptr;
    const auto& configured = getBox().getConfig().getPairs();
    // The list gets its full size even without a scene, so every configured index is valid and
    // pairAt() gives null for pairs not built.
    pairs_.resize(configured.size());
    if (!scene)
        return;
    const AnimationSetMan::SetPtr lockedAnimation = AnimationSetMan::instance()->loadAnimationSet(lockedAnimationPath);
    SceneNode& root = scene->getWorld();
    for (std::size_t i = 0; i < configured.size(); ++i)
    {
        const Gamecore::Puzzles::SparePartsBox::PairConfig& config = configured[i];
        SceneObject2d* first = findObject(root, config.firstName);
        SceneObject2d* second = findObject(root, config.secondName);
        SceneObject2d* firstSelected = findObject(root, config.firstSelectedName);
        SceneObject2d* secondSelected = findObject(root, config.secondSelectedName);
        // Without its parts the pair could not be shown either.
        if (!first || !second || !firstSelected || !secondSelected)
        {
            ORB_LOG_WARNING("SparePartsBox::setup(): Some scene nodes not found!");
            // The slot stays null instead of being dropped, so later pairs keep their
            // configuration index, which the covering lists and the model use.
            continue;
        }
        Pair::Part firstPart{first, firstSelected, &particlesAt(*scene, "wrong_particles_node1", *first, dustFiles),
                             nullptr, config.firstCoveringPairs};
        Pair::Part secondPart{second, secondSelected, &particlesAt(*scene, "wrong_particles_node2", *second, dustFiles),
                              nullptr, config.secondCoveringPairs};
        // The vanish nodes are filled in after both parts have their dust nodes; the parts were
        // made with null in this place.
        firstPart.rightParticles = &particlesAt(*scene, "right_particles_node1", *first, vanishFiles);
        secondPart.rightParticles = &particlesAt(*scene, "right_particles_node2", *second, vanishFiles);
        pairs_[i] = std::make_unique<Pair>(std::move(firstPart), std::move(secondPart), lockedAnimation);
        // Pairs are completed from the last one down, so those above the last open index are
        // finished already. With five pairs and a last open index of 2, pairs 3 and 4 are set
        // done.
        if (std::int32_t(i) > getBox().getLastOpenPair())
            pairs_[i]->setDone();
    }
}

Pair* Puzzle::pairAt(std::int32_t index) const
{
    // The sign is tested before the cast to an unsigned type. A negative index, one past the end
    // and a pair that was not built all give null.
    return index >= 0 && std::size_t(index) < pairs_.size() ? pairs_[std::size_t(index)].get() : nullptr;
}

void Puzzle::clearOpenChoices() const
{
    for (const std::unique_ptr<Pair>& pair : pairs_)
        if (pair && pair->isOpen())
            pair->unchooseBoth();
}

// Shifts the node's world position by the section's corner: a node at (300, 120) in a section with
// left 50 and top 20 gives (350, 140).
Vector2 Puzzle::screenPosition(const SceneNode& node) const
{
    const Gamecore::Section::Rect& rect = getSection()->getRect();
    const Vector3& at = node.getWorldPosition();
    return Vector2(at.x + float(rect.left), at.y + float(rect.top));
}

Fini::Result Puzzle::react(const FsmEvents::Update& event)
{
    // The base class reacts first, then each built pair advances by the frame's time. The result
    // stays unhandled even though the pairs were updated.
    MinigameBase::react(event);
    if (getSection())
    {
        const std::lock_guard lock(viewLock());
        for (const std::unique_ptr<Pair>& pair : pairs_)
            if (pair)
                pair->update(event.dt);
    }
    return Fini::Result::unhandled();
}

Init::Init() : StateImpl(Active::getStateDescriptor(), SolvedIdle::getStateDescriptor(), Solved::getStateDescriptor())
{
}

Active::Active() : StateImpl(Init::getStateDescriptor(), SolvedIdle::getStateDescriptor()) {}

// Leaving play clears the choices of open pairs and stops the locked animation of every built
// pair, so neither carries over into the next state.
Active::~Active()
{
    const Puzzle& puzzle = ancestor<Puzzle>();
    if (!puzzle.getSection())
        return;
    const std::lock_guard lock(puzzle.viewLock());
    puzzle.clearOpenChoices();
    puzzle.forEachPairFromLast([](Pair& pair) {
        pair.stopLockedAnimation();
        // Returning true keeps the walk going; false would end it at this pair.
        return true;
    });
}

void Active::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Active, FsmEvents::Update, MinigameEvents::Obj2dClick, MinigameEvents::Obj2dUpdateCursor,
                       HudEvents::HintRequested>(desc);
}

Fini::Result Active::react(const FsmEvents::Update&)
{
    // The model is polled on each update, so the move to SolvedIdle does not depend on which
    // action solved it.
    if (ancestor<Puzzle>().getBox().isSolved())
        postEvent(EventGoToSolvedIdleState());
    return Fini::Result::unhandled();
}

bool Active::isBlocked(const Pair& pair, Pair::Side side) const
{
    // One open covering pair is enough. For a part covered by pairs 3 and 4, with 3 no longer open
    // and 4 still open, the part is blocked. A covering pair that was not built never blocks.
    for (const std::int32_t index : pair.part(side).coveringPairs)
        if (const Pair* over = ancestor<Puzzle>().pairAt(index); over && over->isOpen())
            return true;
    return false;
}

// Needs the view lock, which the click reaction holds. A click either drops the choice, picks a
// first part, hits a blocked part or completes the pair; only the last returns true.
bool Active::takeClick(Pair& pair, Pair::Side side, bool& blocked)
{
    const Puzzle& puzzle = ancestor<Puzzle>();
    const Pair::Side other = Pair::other(side);
    // Clicking a part that is already chosen takes the choice back.
    if (pair.isChosen(side))
    {
        puzzle.clearOpenChoices();
        return false;
    }
    // A first pick clears the choices in other pairs, so parts of two pairs are not chosen
    // together. When the other half is chosen, its choice must survive to complete the pair.
    if (!pair.isChosen(other))
        puzzle.clearOpenChoices();
    pair.choose(side);
    // The highlight sound belongs to the first part; the second gets the correct or the fail sound
    // instead. A blocked first part plays both highlight and fail.
    if (!pair.isChosen(other))
        playSfx(*this, highlightSound);
    if (isBlocked(pair, side))
    {
        // Tells the caller to hold back the first-click tooltip, as this click shows the busy-part
        // one.
        blocked = true;
        pair.playLocked(side);
        playSfx(*this, failSound);
        postEvent(TopmostBubbleEvents::ShowReactiveTooltip(busyPartReactive));
        return false;
    }
    postEvent(TopmostBubbleEvents::ForceHideAllBubbles());
    if (!pair.isChosen(other))
        return false;
    pair.hideAll();
    pair.unchooseBoth();
    pair.startVanishing();
    playSfx(*this, correctSound);
    // No index is passed: the model counts off its last open pair, which relies on the pairs being
    // completed from the last one down.
    puzzle.getBox().completeLastOpenPair();
    return true;
}

Fini::Result Active::react(const MinigameEvents::Obj2dClick& event)
{
    Puzzle& puzzle = ancestor<Puzzle>();
    bool taken = false;
    bool blocked = false;
    bool completed = false;
    {
        const std::lock_guard lock(puzzle.viewLock());
        // The walk stops at the first pair from the end that takes clicks and owns the object, so
        // one click acts on at most one pair.
        puzzle.forEachPairFromLast([&](Pair& pair) {
            if (!pair.takesClicks())
                return true;
            const std::optional<Pair::Side> side = pair.sideOf(event.object);
            if (!side)
                return true;
            taken = true;
            completed = takeClick(pair, *side, blocked);
            return false;
        });
    }
    // The transition waits until the walk is over and the lock's scope has closed, because leaving
    // Active walks the pairs again in its destructor.
    if (completed)
        return transit<Init>();
    BoxModel& box = puzzle.getBox();
    // Any click that is neither blocked nor completing shows the tooltip once, even one that hit
    // no pair. A blocked click leaves the flag unset, so the next suitable click still shows it.
    // The tooltip is posted after takeClick() has posted the hiding of bubbles.
    if (!blocked && !box.isFirstClickShown())
    {
        postEvent(TopmostBubbleEvents::ShowReactiveTooltip(firstClickReactive));
        box.setFirstClickShown();
    }
    return taken ? Fini::Result::handled() : Fini::Result::unhandled();
}

Fini::Result Active::react(const MinigameEvents::Obj2dUpdateCursor& event)
{
    // A covered part only shakes: it shows no cursor of its own.
    ancestor<Puzzle>().forEachPairFromLast([&](const Pair& pair) {
        // Pairs that are not open are passed over, so an object of theirs leaves the cursor
        // unchanged.
        const std::optional<Pair::Side> side = pair.isOpen() ? pair.sideOf(event.object) : std::nullopt;
        if (!side)
            return true;
        if (!isBlocked(pair, *side))
            *event.cursor = interactCursor();
        return false;
    });
    return Fini::Result::handled();
}

Fini::Result Active::react(const HudEvents::HintRequested& event)
{
    Puzzle& puzzle = ancestor<Puzzle>();
    const Pair* pair = puzzle.pairAt(puzzle.getBox().getLastOpenPair());
    // With no open pair to point at, the base minigame answers the hint. The call is qualified
    // because Puzzle's own react() hides the base overloads.
    if (!pair || !pair->isOpen())
        return puzzle.MinigameBase::react(event);
    // Both parts get an effect, and the hint is reported as used once for the pair.
    for (const Pair::Side side : {Pair::First, Pair::Second})
        postEvent(HudEvents::PlayHintVfx(std::nullopt, puzzle.screenPosition(*pair->part(side).node)));
    postEvent(HudEvents::NotifyHintUsed());
    return Fini::Result::handled();
}

// Starts the vanishing of every pair still open, without choices or sounds. The model is not
// changed here.
void Active::endPlayForSkip()
{
    const Puzzle& puzzle = ancestor<Puzzle>();
    const std::lock_guard lock(puzzle.viewLock());
    puzzle.forEachPairFromLast([](Pair& pair) {
        if (pair.isOpen())
            pair.startVanishing();
        return true;
    });
}

SolvedIdle::SolvedIdle() : StateImpl(Solved::getStateDescriptor(), rewardSound) {}

Solved::Solved()
{
    // The section change is left to the reaction to this event, so it does not run inside the
    // constructor.
    postEvent(EventContinue());
}

void Solved::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Solved, EventContinue>(desc);
}

Fini::Result Solved::react(const EventContinue&)
{
    return ancestor<Location>().gotoSection(insetSection, *this, false, true);
}
}
