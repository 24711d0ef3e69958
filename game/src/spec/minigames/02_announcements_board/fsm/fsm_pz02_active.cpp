/*
 * Carries out the moves on the board. Idle turns a click into a move: it leaves the index of the
 * magnet or paper in the machine's parameters and transits to MagnetDragging or PaperRotation,
 * whose constructors read them. These follow the mouse on the Board, settle the result on release
 * and go to Init. Around them Active swings the loose papers on each update and leaves once the
 * model is solved. Active and Idle accept a missing board; the two moves dereference it, as only
 * an object found on the board starts them.
 */
#include "game/src/spec/minigames/02_announcements_board/fsm/fsm_pz02_active.h"

#include "game/src/fsm/location/puzzles/puzzle_reactive_id.h"
#include "game/src/fsm/root_base.h"
#include "game/src/spec/minigames/02_announcements_board/gamecore/gamecore_pz02.h"

#include "engine/internals/engine/scene_object2d.h"

#include <algorithm>
#include <cmath>

namespace FsmStates::LocationStates::Puzzles::AnnouncementsBoard
{
namespace
{
using Model = Gamecore::Puzzles::AnnouncementsBoard::Model;

constexpr float quarterTurn = 1.5707964f;
constexpr float wholeTurn = 6.2831855f;
// The pointer's turn per update at which the rotation sound keeps its volume; see the update of
// PaperRotation.
constexpr float fiveDegrees = 0.0872664675f;
// A turn's step between two thumbtack tests: one degree.
constexpr float turnStep = 0.017453292f;
// The pointer this near the pin turns nothing.
constexpr float deadZone = 30.0f;
constexpr float rotationSoundFade = 0.3f;

// The three "first" remarks are each guarded by a flag in the model. The refusal is repeated at
// each refused drop, and the thumbtack remark comes once per turning.
const CrcString firstEnter = reactiveId(registryId, "first_enter");
const CrcString firstMagnetPickUp = reactiveId(registryId, "first_magnet_pick_up");
const CrcString firstPaperFall = reactiveId(registryId, "first_paper_fall");
const CrcString magnetRefused = reactiveId(registryId, "magnet_refused");
const CrcString thumbtackInTheWay = reactiveId(registryId, "thumbtack_in_the_way");

// The angle one or more whole turns away from angle that lies nearest to near.
float nearestTurn(float angle, float near)
{
    // The result lies within half a turn of near. For angle -3.0 and near 3.1, 6.1 / 6.283 rounds
    // to 1 and gives 3.283; an angle already that close is returned unchanged.
    return angle + wholeTurn * std::round((near - angle) / wholeTurn);
}
}

Active::Active() : puzzle_(ancestor<Puzzle>()) {}

void Active::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Active, FsmEvents::Update, GameEvents::SkipMinigame, EventGoToInitState>(desc);
}

Fini::Result Active::react(const FsmEvents::Update&)
{
    Board* board = puzzle_.board();
    if (!board)
        return Fini::Result::unhandled();
    // The swing changes paper angles, so it comes before the tests below, which then judge this
    // frame's board.
    board->swingLoosePapers();
    const Model& model = puzzle_.model();
    // The condition can hold for many frames; the flag keeps the remark from being posted in each
    // of them. It lives on the Board and lasts as long as that object.
    if (model.arePapersInPlace() && !model.hasFreeMagnet() && !board->wrongCombinationShown_)
    {
        puzzle_.showReactive(wrongCombination);
        board->wrongCombinationShown_ = true;
    }
    if (model.isSolved())
        postEvent(EventGoToInitState());
    return Fini::Result::unhandled();
}

Fini::Result Active::react(const GameEvents::SkipMinigame&)
{
    // The skipped model is solved as it stands; the board only shows it, so
    // what the play left there (a magnet on the notice, one being carried)
    // cannot undo the skip.
    Model& model = puzzle_.model();
    // Must come before the loops, which copy the resulting magnet positions and paper angles from
    // the model to the board.
    model.skip();
    if (Board* board = puzzle_.board())
    {
        for (std::size_t m = 0; m < board->getMagnetCount(); ++m)
        {
            board->setMagnetActive(m, false);
            const Vector3 position = model.getMagnetPosition(m);
            board->setMagnetPosition(m, position.x, position.y);
        }
        for (std::size_t i = 0; i < board->getPaperCount(); ++i)
        {
            board->setPaperActive(i, false);
            // An offset of 0 shows the paper at the model's own angle, dropping whatever turn was
            // in progress.
            board->rotatePaper(i, 0.0f);
        }
    }
    return transit<Init>();
}

Fini::Result Active::react(const EventGoToInitState&)
{
    return transit<Init>();
}

Idle::Idle() : puzzle_(ancestor<Puzzle>())
{
    Model& model = puzzle_.model();
    // Idle is entered again after every move, so the flag is kept in the model and not in this
    // state.
    if (!model.firstEnterShown_)
    {
        puzzle_.showReactive(firstEnter);
        model.firstEnterShown_ = true;
    }
}

void Idle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Idle, MinigameEvents::Obj2dClick, MinigameEvents::Obj2dUpdateCursor,
                       MinigameEvents::Obj2dDragAndDrop>(desc);
}

bool Idle::isTakeable(const SceneObject2d* object) const
{
    const Board* board = puzzle_.board();
    return board && (board->findMagnetByObject(object) || board->findPaperByObject(object));
}

void Idle::noteMagnetTaken(std::size_t magnetIndex, float x, float y)
{
    Model& model = puzzle_.model();
    // The fall sound plays whenever a magnet is taken off a paper, the remark only once. Such a
    // take leaves the pick-up remark unspent for a later magnet taken from bare cork.
    if (puzzle_.board()->isMagnetOverPaper(magnetIndex, x, y))
    {
        puzzle_.playSound("sfx_paper_fall");
        if (!model.firstPaperFallShown_)
        {
            puzzle_.showReactive(firstPaperFall);
            model.firstPaperFallShown_ = true;
        }
    }
    else if (!model.firstMagnetPickUpShown_)
    {
        puzzle_.showReactive(firstMagnetPickUp);
        model.firstMagnetPickUpShown_ = true;
    }
}

Fini::Result Idle::react(const MinigameEvents::Obj2dClick& event)
{
    Board* board = puzzle_.board();
    if (!board)
        return Fini::Result::unhandled();
    if (const std::optional<std::size_t> magnet = board->findMagnetByObject(event.object))
    {
        // Called while the magnet still lies where it was, before it is made active and starts to
        // follow the pointer.
        noteMagnetTaken(*magnet, float(event.x), float(event.y));
        board->setMagnetActive(*magnet, true);
        // Set before the transit, because the next state's constructor dereferences the
        // parameters.
        getFsm().setParameters(MagnetDragging::Parameters{*magnet});
        return transit<MagnetDragging>();
    }
    if (const std::optional<std::size_t> paper = board->findPaperByObject(event.object))
    {
        board->setPaperActive(*paper, true);
        getFsm().setParameters(PaperRotation::Parameters{*paper, float(event.x), float(event.y)});
        return transit<PaperRotation>();
    }
    return Fini::Result::unhandled();
}

Fini::Result Idle::react(const MinigameEvents::Obj2dUpdateCursor& event)
{
    *event.cursor = isTakeable(event.object) ? interactCursor() : idleCursor();
    return Fini::Result::handled();
}

Fini::Result Idle::react(const MinigameEvents::Obj2dDragAndDrop& event)
{
    if (!isTakeable(event.object))
        return Fini::Result::unhandled();
    event.accept();
    return Fini::Result::handled();
}

MagnetDragging::MagnetDragging()
    : puzzle_(ancestor<Puzzle>()), magnetIndex_(getFsm().getParameters<Parameters>()->magnetIndex)
{
    // The pick-up sound, once: on taking the magnet.
    puzzle_.playSound("sfx_magnet_pick");
}

void MagnetDragging::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<MagnetDragging, LocationEvents::MouseEvent, LocationEvents::UpdateCursor>(desc);
}

Fini::Result MagnetDragging::react(const LocationEvents::MouseEvent& event)
{
    Board& board = *puzzle_.board();
    const float x = float(event.x);
    const float y = float(event.y);
    if (event.kind == FsmEvents::MouseEvent::Move)
        board.setMagnetPosition(magnetIndex_, x, y);
    else if (event.kind == FsmEvents::MouseEvent::LeftRelease)
    {
        board.setMagnetActive(magnetIndex_, false);
        if (board.checkMagnetPosition(magnetIndex_, x, y))
        {
            puzzle_.playSound("sfx_magnet_drop");
            // Only an accepted drop reaches the model. The position is stored before the fixed and
            // busy flags are brought up to date.
            puzzle_.model().setMagnetPosition(magnetIndex_, x, y);
            board.updatePapersFixed();
            board.updateMagnetsBusy();
            return transit<Init>();
        }
        // There is no transit here: the magnet goes on following the pointer and the next release
        // is tested afresh.
        puzzle_.showReactive(magnetRefused);
    }
    return Fini::Result::handled();
}

Fini::Result MagnetDragging::react(const LocationEvents::UpdateCursor& event)
{
    *event.cursor = holdingCursor();
    return Fini::Result::handled();
}

PaperRotation::PaperRotation()
    : puzzle_(ancestor<Puzzle>()), paperIndex_(getFsm().getParameters<Parameters>()->paperIndex),
      pressX_(getFsm().getParameters<Parameters>()->x), pressY_(getFsm().getParameters<Parameters>()->y)
{
    soundId_ = puzzle_.playSound("sfx_paper_rotation", true);
    const Vector3 pin = puzzle_.model().getConfig().getPaperPosition(paperIndex_);
    // Turns are measured from this direction. Pressed 80 straight below the pin it is about 1.571,
    // and a pointer moved to 80 right and 80 below gives 0.785, a turn of -0.785.
    pressAngle_ = std::atan2(pressY_ - pin.y, pressX_ - pin.x);
}

PaperRotation::~PaperRotation()
{
    // In the destructor, so that the looped sound ends however the state is left, by release or by
    // a skip.
    puzzle_.getGame().getRoot().stopSfx(soundId_, rotationSoundFade);
}

void PaperRotation::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<PaperRotation, FsmEvents::Update, LocationEvents::MouseEvent, LocationEvents::UpdateCursor,
                       GameplayEvents::QueryExitCurrentSection>(desc);
}

void PaperRotation::aim(float x, float y)
{
    const Vector3 pin = puzzle_.model().getConfig().getPaperPosition(paperIndex_);
    const float dx = x - pin.x;
    const float dy = y - pin.y;
    const bool outside = std::sqrt(dx * dx + dy * dy) >= deadZone;
    // The raw difference jumps by a whole turn where atan2 wraps from pi to -pi; nearestTurn takes
    // that jump out.
    const float pointer = std::atan2(dy, dx) - pressAngle_;
    if (outside && !insideDeadZone_)
    {
        // Counted on from the last aim, so that turning on past half a turn
        // goes on the same way round.
        mouseOffset_ = nearestTurn(pointer, targetOffset_);
        targetOffset_ = mouseOffset_;
    }
    else if (!outside && !insideDeadZone_)
        insideDeadZone_ = true;
    else if (outside)
    {
        // Coming out of the circle only sets where the next move starts from.
        insideDeadZone_ = false;
        // The target is left alone, so this move turns nothing. The next one outside the circle
        // aims at the pointer's full turn since the press.
        mouseOffset_ = nearestTurn(pointer, targetOffset_);
    }
}

void PaperRotation::turnTowardTarget()
{
    Board& board = *puzzle_.board();
    while (offset_ != targetOffset_)
    {
        // Within one step the clamp yields the target itself, so the loop's exact comparison ends.
        // A target of 0.05 is reached through 0.0175 and 0.0349.
        const float next = std::clamp(targetOffset_, offset_ - turnStep, offset_ + turnStep);
        // The thumbtack test looks at the paper as shown, so the step is made first and taken back
        // if it hits.
        board.rotatePaper(paperIndex_, next);
        if (board.checkIntersectionsWithThumbtacks(paperIndex_))
        {
            board.rotatePaper(paperIndex_, offset_);
            // Held against the thumbtack: the pointer turning back moves it at once.
            targetOffset_ = mouseOffset_ = offset_;
            if (!blockedShown_)
            {
                puzzle_.showReactive(thumbtackInTheWay);
                blockedShown_ = true;
            }
            break;
        }
        offset_ = next;
    }
    // Whole turns change nothing shown; the offsets stay within one.
    if (std::fabs(offset_) > wholeTurn)
    {
        // An offset of 6.30 becomes about 0.017. All four offsets shift by the same amount, which
        // keeps their differences, and so the sound's volume, unaffected.
        const float turns = wholeTurn * std::trunc(offset_ / wholeTurn);
        offset_ -= turns;
        targetOffset_ -= turns;
        mouseOffset_ -= turns;
        lastMouseOffset_ -= turns;
    }
    // Each step up to here has passed the thumbtack test, so this is the offset that release may
    // store.
    freeOffset_ = offset_;
}

void PaperRotation::release()
{
    Board& board = *puzzle_.board();
    board.setPaperAngle(paperIndex_, freeOffset_, false);
    // Reads back the angle stored just above, so the order matters. A swing that meets a thumbtack
    // rests at the safe angle.
    board.setPaperSafeAngle(paperIndex_, puzzle_.model().getPaperAngle(paperIndex_));
    board.setPaperActive(paperIndex_, false);
    board.updateMagnetsBusy();
    board.updatePapersFixed();
    Model& model = puzzle_.model();
    // Without a magnet over it the paper will swing back. Idle shares this flag, so whichever fall
    // comes first uses up the remark.
    if (!model.firstPaperFallShown_ && !board.isPaperUnderMagnet(paperIndex_))
    {
        puzzle_.showReactive(firstPaperFall);
        model.firstPaperFallShown_ = true;
    }
}

Fini::Result PaperRotation::react(const LocationEvents::MouseEvent& event)
{
    if (event.kind == FsmEvents::MouseEvent::Move)
    {
        aim(float(event.x), float(event.y));
        // The whole turn is made within this one event, in as many steps as it takes, and is not
        // spread over frames.
        turnTowardTarget();
    }
    else if (event.kind == FsmEvents::MouseEvent::LeftRelease)
    {
        // The release point is not aimed at; the paper keeps the angle from the last move.
        release();
        return transit<Init>();
    }
    return Fini::Result::handled();
}

Fini::Result PaperRotation::react(const FsmEvents::Update& event)
{
    const float dt = event.dt;
    // A jump of more than a quarter turn between two updates counts as no movement, so it makes no
    // burst of sound.
    if (std::fabs(lastMouseOffset_ - mouseOffset_) > quarterTurn)
        lastMouseOffset_ = mouseOffset_;
    // Volume falls by 1 a second and rises with the pointer's turn, kept within 0 and 1. With a
    // frame of 0.1 at volume 0.5, a turn of five degrees keeps 0.5, ten degrees give 0.6 and a
    // still pointer 0.4.
    volume_ =
        std::min(std::max(volume_ - dt, 0.0f) + std::fabs(lastMouseOffset_ - mouseOffset_) * dt / fiveDegrees, 1.0f);
    lastMouseOffset_ = mouseOffset_;
    puzzle_.getGame().getRoot().setSfxVolume(soundId_, volume_);
    return Fini::Result::unhandled();
}

Fini::Result PaperRotation::react(const LocationEvents::UpdateCursor& event)
{
    *event.cursor = holdingCursor();
    return Fini::Result::handled();
}
}
