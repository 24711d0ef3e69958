#include "game/src/spec/minigames/20_shaft_hatch/fsm/fsm_pz20.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/location/puzzles/puzzle_desc_base.h"
#include "game/src/fsm/location/puzzles/puzzle_reactive_id.h"
#include "game/src/fsm/root_base.h"
#include "game/src/helpers/scene_helpers.h"
#include "game/src/spec/minigames/20_shaft_hatch/fsm/fsm_pz20_rotate.h"
#include "game/src/spec/minigames/20_shaft_hatch/gamecore/gamecore_pz20.h"
#include "game/src/spec/minigames/20_shaft_hatch/gamecore/gamecore_pz20_glow.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "fini/state_registrations.h"
#include "game/src/gamecore/section.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/math/func_arc2d.h"
#include "engine/internals/math/scalar_functions.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace FsmStates::LocationStates::Puzzles::ShaftHatch
{
namespace
{
using Gamecore::Puzzles::ShaftHatch::Config;
using Model = Gamecore::Puzzles::ShaftHatch::Model;

const char* const winSound = "/sound/sfx/minigames/pz20_shaft_hatch/sfx_hatch_win";
constexpr float pi = 3.1415927f;

const PuzzleDesc<Puzzle> stateRegistration(Gamecore::Puzzles::ShaftHatch::registration());
const Fini::StateRegistrations<Puzzle, Init, Active, Idle, SolvedIdle, Solved> stateRegistrations;

const CrcString fixedDiscReactive = reactiveId("shaft_hatch", "fixed_disc");

// The turn a disc still needs to reach 0, within (-π, π].
float neededTurn(float angle)
{
    float needed = Math::periodicMod(-angle, 6.2831855f);
    if (needed > pi)
        needed = float(double(needed) - 6.2831854820251465);
    return needed;
}
}

Puzzle::Puzzle()
{
    // A missing disc or glow ends the set-up: the hatch goes on without glows.
    runSetup([this] { setup(); }, SetupFailure::EndsSetup);
}

void Puzzle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Puzzle, FsmEvents::Update, HudEvents::HintRequested>(desc);
}

Model& Puzzle::model() const
{
    return static_cast<Model&>(*getModel());
}

void Puzzle::setup()
{
    withScene(
        [this](Scene2d& scene) {
            SceneNode& root = scene.getWorld();
            for (std::uint32_t disc = 0; disc < model().getNumDiscs(); ++disc)
            {
                SceneObject2d& node = Helpers::getSceneNodeChecked<SceneObject2d>("disc%d", int(disc), root);
                SceneNode& glow = Helpers::getSceneNodeCheckedFormatted("glow_%d", int(disc), root);
                const float lit = model().isDiscInPlace(disc) ? 1.0f : 0.0f;
                discs_.push_back({&node, &glow});
                glows_.emplace_back(Vector1(lit), Vector1(lit), 1.0f);
            }
            initialized_ = true;
        },
        SceneTaken::AsHeld);
}

void Puzzle::updateDiscs()
{
    const Model& shown = model();
    for (std::uint32_t disc = 0; disc < discs_.size() && disc < shown.getNumDiscs(); ++disc)
    {
        const float half = shown.getAngle(disc) * 0.5f;
        discs_[disc].disc->setRotation(Quaternion(0.0f, 0.0f, std::sin(half), std::cos(half)));
    }
}

std::optional<std::uint32_t> Puzzle::findDisc(const SceneObject2d* object) const
{
    for (std::uint32_t disc = std::uint32_t(discs_.size()); disc-- > 1;)
        if (discs_[disc].disc == object)
            return disc;
    return std::nullopt;
}

bool Puzzle::isFixedDisc(const SceneObject2d* object) const
{
    return !discs_.empty() && discs_.front().disc == object;
}

Vector2 Puzzle::getDiscCenter(std::uint32_t disc) const
{
    if (disc >= discs_.size())
        return Vector2(0.0f, 0.0f);
    const Vector3& position = discs_[disc].disc->getWorldPosition();
    return Vector2(position.x, position.y);
}

void Puzzle::hideHintOnceInPlace()
{
    if (hintedDisc_ && model().isDiscInPlace(*hintedDisc_))
        postEvent(HudEvents::ForceHideAllHintVfx());
}

void Puzzle::playSound(const char* path) const
{
    getGame().getRoot().playSfx(path);
}

void Puzzle::showGlows()
{
    for (std::size_t disc = 0; disc < discs_.size(); ++disc)
        for (SceneNode& child : discs_[disc].glow->getChildren())
            if (SceneObject2d* picture = child.asObject2d())
                picture->setAlphaBase(glows_[disc].current_.x);
}

Fini::Result Puzzle::react(const FsmEvents::Update& event)
{
    if (initialized_)
    {
        const std::lock_guard lock(getSection()->getViewLock());
        const Config& config = model().getConfig();
        Gamecore::Puzzles::ShaftHatch::stepGlowChain(glows_, model().getAngles(), config.getGlowFadeInSpeed(),
                                                     config.getGlowFadeOutSpeed(), event.dt);
        showGlows();
    }
    MinigameBase::react(event);
    return Fini::Result::unhandled();
}

Fini::Result Puzzle::react(const HudEvents::HintRequested& event)
{
    const Model& shown = model();
    if (shown.isSolved())
        return MinigameBase::react(event);
    postEvent(HudEvents::ForceHideAllHintVfx());
    const Config& config = shown.getConfig();
    for (const Config::HintDesc& hint : config.getHints())
    {
        if (shown.isDiscInPlace(hint.wrongDisc))
            continue;
        const Vector2 centre = getDiscCenter(hint.hintDisc);
        activeHint_ = HintArc{centre, hint.radius, 0.0f};
        const float needed = neededTurn(shown.getAngle(hint.wrongDisc));
        const Gamecore::Puzzles::Discs::Dependence* dependence =
            Gamecore::Puzzles::Discs::findDependence(config.getDependences(), hint.hintDisc, hint.wrongDisc);
        if (!dependence)
        {
            ORB_LOG_ERROR("bad hints config - could not find disc dependence %d -> %d", int(hint.hintDisc),
                          int(hint.wrongDisc));
            continue;
        }
        ORB_CHECK_AS(dependence->multiplier_ != 0.0f, "dep.multiplier_ != 0.0f");
        // A zero multiplier gives an infinite quotient: the clamp makes it a half turn.
        const float turn = std::clamp(needed / dependence->multiplier_, -pi, pi);
        activeHint_->targetAngle = pi + turn;
        postEvent(
            HudEvents::PlayHintVfx(std::nullopt, centre + Vector2(-hint.radius, 0.0f), this, 0, config.getExtraTime()));
        postEvent(HudEvents::NotifyHintUsed());
        hintedDisc_ = hint.wrongDisc;
        return Fini::Result::handled();
    }
    return MinigameBase::react(event);
}

// The second flight sweeps round the hint disc from its left by the turn it needs.
void Puzzle::onHintVfxFlyFinished(std::int32_t)
{
    ORB_CHECK(activeHint_);
    if (!activeHint_)
        return;
    const auto arc =
        std::make_shared<Math::FuncArc2d>(activeHint_->centre, activeHint_->radius, pi, activeHint_->targetAngle);
    postEvent(HudEvents::PlayHintVfx(arc, nullptr, 0, model().getConfig().getExtraTime()));
}

Init::Init() : StateImpl(Active::getStateDescriptor(), SolvedIdle::getStateDescriptor(), Solved::getStateDescriptor())
{
    ancestor<Puzzle>().updateDiscs();
}

Active::Active() : StateImpl(Init::getStateDescriptor(), SolvedIdle::getStateDescriptor()) {}

Idle::Idle() : puzzle_(ancestor<Puzzle>()) {}

void Idle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Idle, MinigameEvents::Obj2dUpdateCursor, MinigameEvents::Obj2dClick,
                       MinigameEvents::Obj2dDragAndDrop>(desc);
}

Fini::Result Idle::react(const MinigameEvents::Obj2dUpdateCursor& event)
{
    if (!puzzle_.findDisc(event.object))
        return Fini::Result::unhandled();
    *event.cursor = interactCursor();
    return Fini::Result::handled();
}

Fini::Result Idle::react(const MinigameEvents::Obj2dClick& event)
{
    const std::optional<std::uint32_t> disc = puzzle_.findDisc(event.object);
    if (!disc && puzzle_.isFixedDisc(event.object))
    {
        postEvent(TopmostBubbleEvents::ShowReactiveTooltip(fixedDiscReactive));
        return Fini::Result::handled();
    }
    if (!disc)
        return Fini::Result::unhandled();
    getFsm().setParameters(
        Rotate::Parameters{std::uint32_t(std::max(event.x, 0)), std::uint32_t(std::max(event.y, 0)), *disc});
    return transit<Rotate>();
}

Fini::Result Idle::react(const MinigameEvents::Obj2dDragAndDrop& event)
{
    if (!puzzle_.findDisc(event.object))
        return Fini::Result::unhandled();
    event.accept();
    return Fini::Result::handled();
}

SolvedIdle::SolvedIdle() : StateImpl(Solved::getStateDescriptor(), winSound) {}

void SolvedIdle::afterFinish()
{
    ancestor<Puzzle>().updateDiscs();
}
}
