/*
 * Plays the coin animation and the tune, then judges the notes the player gives back. CoinAnim
 * goes on to whichever state its caller chose: Listen after the coin goes in, NoCoin after it is
 * thrown out. Listen hands over to Play when the tune is done, and Play and PlayTone then
 * alternate, one round for each key press, until the notes are complete or one is wrong. The notes
 * live in Active, the parent state, so they outlast each of these changes. Values for a new state
 * are left in the state machine just before the transition, because its constructor reads them
 * there.
 */
#include "game/src/spec/minigames/17_music_box/fsm/fsm_pz17_tune.h"

#include "game/src/spec/minigames/17_music_box/gamecore/gamecore_pz17.h"

#include "engine/internals/engine/scene_object2d.h"
#include "fini/fsm.h"
#include "fini/reaction.h"
#include "fini/state_registrations.h"

#include <utility>

namespace FsmStates::LocationStates::Puzzles::MusicBox
{
namespace
{
const Fini::StateRegistrations<CoinAnim, Listen, Play, PlayTone> tuneStateRegistrations;

constexpr const char* dropSound = "/sound/sfx/minigames/pz17_music_box/sfx_musicbox_coin_drop";
constexpr const char* coinOutPath = "/minigames/pz17_music_box/resources/coin_out";

// Returns a copy, or a default P if none was set: for PlayTone that means key 0, for CoinAnim no
// animation and no next state.
template <class P>
P takeParameters(const Fini::Fsm& fsm)
{
    const P* given = fsm.getParameters<P>();
    return given ? *given : P{};
}
}

Fini::Result startCoinAnimation(Fini::StateBase& from, const char* animation, std::shared_ptr<FsmTransiter> next)
{
    AnimationSetMan* sets = AnimationSetMan::instance();
    // Must come before transit, as CoinAnim reads the parameters while it is being built. Without
    // a set manager the animation is null and CoinAnim moves straight on.
    from.getFsm().setParameters(
        CoinAnim::Parameters{std::move(next), sets ? sets->loadAnimationSet(animation) : nullptr});
    return from.transit<CoinAnim>();
}

CoinAnim::CoinAnim() : puzzle_(ancestor<Puzzle>()), parameters_(takeParameters<Parameters>(getFsm()))
{
    SceneObject2d* coin = puzzle_.getCoinAnimation();
    if (!coin || !parameters_.animation)
    {
        // With nothing to play, no end callback would come, so the state sends the event itself or
        // the puzzle would stay here.
        postEvent(EventContinue());
        return;
    }
    SceneNode::Controller& controller = coin->getAnimationController();
    // Passing this makes onAnimationFinished the end signal.
    controller.addAnimationSet(parameters_.animation->createInst(*coin, this), 1.0f);
    controller.playAnimationSet(parameters_.animation.get(), std::nullopt);
}

CoinAnim::~CoinAnim()
{
    // The animation instance was given this state as its callback, so it must go before the state
    // does. This clears every set on the coin's controller, not just the one added here.
    if (SceneObject2d* coin = puzzle_.getCoinAnimation())
        coin->getAnimationController().removeAllAnimationSets();
}

void CoinAnim::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<CoinAnim, EventContinue, LocationEvents::UpdateCursor>(desc);
}

void CoinAnim::onAnimationFinished(SceneNodeAnimationSetInst&, SceneNode&)
{
    // Only posts the event: a transition ends this state, and its destructor would remove the sets
    // while their callback is still running.
    postEvent(EventContinue());
}

Fini::Result CoinAnim::react(const EventContinue&)
{
    if (!parameters_.next)
        return transit<NoCoin>();
    return parameters_.next->transit(*this);
}

Fini::Result CoinAnim::react(const LocationEvents::UpdateCursor& event)
{
    *event.cursor = std::nullopt;
    return Fini::Result::handled();
}

Listen::Listen() : puzzle_(ancestor<Puzzle>()) {}

Listen::~Listen()
{
    // Lifts the last key of the tune, also when the state is left halfway.
    puzzle_.showKeys(std::nullopt);
}

void Listen::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Listen, FsmEvents::Update, EventGotoPlay, LocationEvents::UpdateCursor,
                       GameplayEvents::QueryExitCurrentSection>(desc);
}

Fini::Result Listen::react(const FsmEvents::Update& event)
{
    const Gamecore::Puzzles::MusicBox::TunePlayback::Step step = playback_.update(event.dt);
    if (step.note)
    {
        puzzle_.playNote(*step.note);
        // Lifts the previous key in the same call. Nothing lifts a key between notes, so the same
        // note twice in a row stays drawn down.
        puzzle_.showKeys(step.note);
    }
    if (step.done)
        postEvent(EventGotoPlay());
    // Left unhandled even after a note, so that the update can reach other handlers.
    return Fini::Result::unhandled();
}

Fini::Result Listen::react(const EventGotoPlay&)
{
    return transit<Play>();
}

Fini::Result Listen::react(const LocationEvents::UpdateCursor& event)
{
    *event.cursor = std::nullopt;
    return Fini::Result::handled();
}

Play::Play() : puzzle_(ancestor<Puzzle>())
{
    puzzle_.showKeys(std::nullopt);
}

void Play::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Play, LocationEvents::MouseEvent, LocationEvents::UpdateCursor, HudEvents::HintRequested>(desc);
}

Fini::Result Play::react(const LocationEvents::MouseEvent& event)
{
    const std::optional<unsigned> key = puzzle_.findKeyAt(event.x, event.y);
    if (!key)
    {
        // Any mouse event away from the keys brings them all up.
        puzzle_.showKeys(std::nullopt);
        return Fini::Result::unhandled();
    }
    if (event.kind != FsmEvents::MouseEvent::LeftPress)
        return Fini::Result::unhandled();
    // The press only picks the key; PlayTone sounds it and has it judged on release.
    getFsm().setParameters(PlayTone::Parameters{*key});
    return transit<PlayTone>();
}

Fini::Result Play::react(const LocationEvents::UpdateCursor& event)
{
    if (!puzzle_.findKeyAt(event.x, event.y))
        return Fini::Result::unhandled();
    *event.cursor = interactCursor();
    return Fini::Result::handled();
}

Fini::Result Play::react(const HudEvents::HintRequested&)
{
    // Points at the key due next in the tune. With no next note, or no mask for that key, the
    // request stays unhandled.
    const std::optional<unsigned> next = ancestor<Active>().notes().next();
    const Puzzle::Key* key = next ? puzzle_.getKey(*next) : nullptr;
    return key && puzzle_.showHint(key->mask) ? Fini::Result::handled() : Fini::Result::unhandled();
}

PlayTone::PlayTone() : puzzle_(ancestor<Puzzle>()), key_(takeParameters<Parameters>(getFsm()).key)
{
    puzzle_.playNote(key_);
    puzzle_.showKeys(key_);
}

PlayTone::~PlayTone()
{
    puzzle_.showKeys(std::nullopt);
}

void PlayTone::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<PlayTone, LocationEvents::MouseEvent, LocationEvents::UpdateCursor>(desc);
}

Fini::Result PlayTone::react(const LocationEvents::MouseEvent& event)
{
    // Off the keys the result is empty and so also differs from key_. Sliding away lifts the key
    // for good, as held_ is never set again, but the note still counts.
    if (puzzle_.findKeyAt(event.x, event.y) != key_)
    {
        puzzle_.showKeys(std::nullopt);
        held_ = false;
    }
    if (event.kind != FsmEvents::MouseEvent::LeftRelease && event.kind != FsmEvents::MouseEvent::Leave)
        return Fini::Result::unhandled();
    using Judgement = Gamecore::Puzzles::MusicBox::PlayedNotes::Judgement;
    // Runs once per press, since each outcome below leaves the state.
    switch (ancestor<Active>().notes().add(key_))
    {
    case Judgement::RightSoFar:
        return transit<Play>();
    case Judgement::Complete:
        puzzle_.model().skip();
        return transit<SolvedIdle>();
    case Judgement::Wrong:
        break;
    }
    // The coin is drawn from here on, while coin_out is still playing, and not only once NoCoin is
    // entered.
    puzzle_.setCoinVisible(true);
    puzzle_.playSound(dropSound);
    return startCoinAnimation(*this, coinOutPath, std::make_shared<FsmTransiterTyped<NoCoin>>());
}

Fini::Result PlayTone::react(const LocationEvents::UpdateCursor& event)
{
    if (!held_)
        return Fini::Result::unhandled();
    *event.cursor = holdingCursor();
    return Fini::Result::handled();
}
}
