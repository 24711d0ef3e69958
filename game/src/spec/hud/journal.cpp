/*
 * Drives the journal button of the HUD: its hover animation, the new-goal particles flying to it
 * in their own 2D scene, the story note animation and the glow for unread content. Events and the
 * journal model only leave requests or start effects, and update carries them forward each step.
 * Hover and story note share the button, so two flags, one for a waiting note and one for a
 * playing note, keep them apart. Goal effects wait while a cutscene is active, and the Render
 * reaction draws their scene.
 */
#include "game/src/spec/hud/journal.h"

#include "game/src/fsm/location/location_events.h"
#include "game/src/gamecore/cutscene.h"
#include "game/src/gamecore/reversible_widget_texture_anim.h"
#include "game/src/helpers/particle_set.h"
#include "game/src/spec/game.h"
#include "game/src/spec/gamecore/spec_model.h"
#include "game/src/spec/hud/fly_vfx_final_effects.h"
#include "game/src/spec/journal/gamecore/journal.h"
#include "game/src/spec/journal/gamecore/maps/map_config.h"
#include "game/src/spec/journal/gamecore/maps/map_marker_config.h"
#include "game/src/spec/root.h"
#include "game/src/spec/spec_fsm_config.h"

#include "engine/internals/engine/animation_set_man.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/gui_types.h"
#include "engine/internals/engine/gui/renderable_widget.h"
#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera.h"
#include "engine/internals/engine/scene_object2d.h"
#include "fini/fsm.h"
#include "fini/reaction.h"
#include "engine/externals/rs/thread_groups_scope.h"
#include "fini/state_registration.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"
#include "engine/internals/particle/scene_utils.h"

#include <string>

namespace FsmStates::HudStates
{
namespace
{
const Fini::StateRegistration<Journal> journalRegistration;

// Map ids 0 to 3 are accepted when new goals are taken from the model.
constexpr int mapCount = 4;
constexpr const char* highlightSound = "sound/sfx/ui/sfx_journal_highlight";
constexpr const char* goalSound = "/sound/sfx/ui/sfx_get_task";
constexpr const char* journalClickParticleSet = "/particles/hud/journal_hover.pset";
constexpr const char* storyNoteAnimation = "/hud/common/anims/new_story_note.animset";
constexpr const char* storyNoteWidget = "new_story_note_anim";
constexpr const char* unreadFxWidget = "journal_unread_fx";
constexpr std::uint32_t depthClear = 2;
}

Journal::Journal()
    : root_(ancestor<Root>()), game_(ancestor<Game>()), updateConfig_(root_.getSpecConfig().journalUpdateVfx_),
      sounds_({goalSound}), effectScene_(std::make_unique<Scene2d>("hud_journal_goal_vfx_scene", 1024, 768))
{
}

Journal::~Journal() = default;

void Journal::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Journal, HudEvents::PlayNewGoalVfx, HudEvents::PlayNewStoryNoteVfx, HudEvents::Render>(desc);
}

Gamecore::Journal& Journal::journal() const
{
    // Asked anew each time: loading a game replaces the model.
    return static_cast<Gamecore::SpecModel&>(game_.getModel()).getJournal();
}

std::unique_ptr<Gamecore::ReversibleAnimation> Journal::initGuiImpl()
{
    // The animation sets outlive the location entered at the time.
    const Rs::ThreadGroupsScope scope;
    std::unique_ptr<Gamecore::ReversibleAnimation> hider = JournalBase::initGuiImpl();
    hoverAnim_ = std::make_unique<Gamecore::ReversibleWidgetTextureAnim>(
        findWidget("button_journal_hover"), "/hud/common/anims/journal_hover.animset", nullptr, nullptr);
    widgetStoryVfx_ = dynamic_cast<Gui::RenderableWidget*>(findWidget(storyNoteWidget));
    if (!widgetStoryVfx_)
        ORB_LOG_ERROR("widget \"%s\" not found", storyNoteWidget);
    unreadFxWidget_ = findWidget(unreadFxWidget);
    // A step of zero seconds sets the emitters and the glow's target before the first update.
    if (unreadFxWidget_)
        stepUnreadGlow(0.0f);
    else
        ORB_LOG_ERROR("widget \"%s\" not found", unreadFxWidget);
    return hider;
}

std::unique_ptr<Gamecore::ReversibleAnimation> Journal::createHider()
{
    return std::make_unique<Gamecore::ReversibleWidgetTextureAnim>(
        findWidget("journal_open"), "/hud/common/anims/journal_hider.animset",
        findWidget("button_journal_anims_container"), nullptr);
}

void Journal::onJournalButtonMouseEnter()
{
    hovered_ = true;
    // While a story note waits or plays, only the hovered flag is kept; onAnimationFinished calls
    // this method again if the pointer is still there.
    if (needPlayStoryVfx_ || playingStoryVfx_)
        return;
    root_.playSfx(highlightSound);
    if (hoverAnim_)
        hoverAnim_->play(true, false);
}

void Journal::onJournalButtonMouseLeave()
{
    // Clearing the flag even during a story note keeps the hover from starting once the note ends.
    hovered_ = false;
    if (hoverAnim_)
        hoverAnim_->play(false, false);
}

void Journal::onJournalOpenChanged(bool byClick)
{
    if (!byClick)
        return;
    if (isJournalOpen())
        getGui().onMouseEvent(Gui::MET_MouseMove, std::nullopt, std::nullopt, 0);
    // Runs for a click that opens the journal and for one that closes it.
    if (const ParticleSetPtr particles = ParticleSet::createFromFile(journalClickParticleSet))
        if (Gui::Widget* button = findWidget(buttonName))
            particles->attachStartStops(button->getSceneNode());
}

void Journal::update(float dt)
{
    if (hoverAnim_)
        hoverAnim_->update(dt);
    // During a named cutscene nothing is taken from the model, so new goals and the effect request
    // stay there until it ends.
    if (!game_.getModel().getCutscene().getName())
    {
        postNewGoals();
        Gamecore::Journal& model = journal();
        if (model.isJournalUpdateVfxRequested())
        {
            std::optional<std::array<float, 2>> start;
            // The position is copied before the model's own is reset below. Without one, start
            // stays empty and the effect plays at the button itself.
            if (const std::optional<Vector2>& position = model.getJournalUpdateVfxPos())
                start = std::array<float, 2>{position->x, position->y};
            getFsm().processEvent(HudEvents::PlayNewGoalVfx(start));
            // Cleared once the event has been sent, so that one request gives one effect rather
            // than a new one every update.
            model.setJournalUpdateVfxRequested(false);
            model.setJournalUpdateVfxPos(std::nullopt);
        }
    }
    advanceGoalEffects(dt);
    startStoryVfx();
    stepUnreadGlow(dt);
}

// Writes the opacity that stepUnreadGlow worked out during update.
void Journal::postUpdate(float)
{
    if (unreadFxWidget_)
        unreadFxWidget_->getSceneNode().setRenderableOpacityAdditionRecursive(unreadGlow_.current_.x);
}

void Journal::postNewGoals()
{
    // The event carries pointers to these flags for its receiver to fill in; with no answer both
    // stay false and the goals are posted.
    bool textVisible = false;
    bool nonRepeatable = false;
    getFsm().processEvent(LocationBubbleEvents::IsReactiveTextVisible(&textVisible, &nonRepeatable));
    // Leaving before the first pop keeps the goals queued in the model, and the next update tries
    // again.
    if (textVisible && nonRepeatable)
        return;
    Gamecore::Journal& model = journal();
    int mapId = 0;
    std::string goal;
    // Popping takes the goal out of the model, so one skipped below for its map id or a missing
    // marker is dropped and not tried again.
    while (model.popNewGoal(mapId, goal))
    {
        // A map file that failed leaves goals its map does not know.
        ORB_CHECK_AS(mapId >= 0 && mapId < mapCount, "id < ARRAY_SIZE(maps_)");
        if (mapId < 0 || mapId >= mapCount)
            continue;
        const Gamecore::MapMarkerConfig* marker = model.getMap(mapId).getConfig().findMarker(goal);
        if (!marker)
        {
            ORB_LOG_ERROR("Journal: new goal '%s' is no marker of map %d", goal.c_str(), mapId);
            continue;
        }
        postEvent(LocationBubbleEvents::ShowNewGoalNotification(marker->tip_));
    }
}

Fini::Result Journal::react(const HudEvents::PlayNewGoalVfx& event)
{
    // One event is held for the end of the cutscene, and a later one takes its place.
    // advanceGoalEffects plays it.
    if (game_.isCutsceneActive())
        pendingGoalVfx_ = event;
    else
        playGoalVfx(event);
    return Fini::Result::handled();
}

void Journal::playGoalVfx(const HudEvents::PlayNewGoalVfx& event)
{
    JournalGoalVfx& effect = goalEffects_.emplace_back();
    effect.node = effectScene_->createObject2d(CrcString("vfx_object_2d"));
    effect.target = buttonPosition;
    effect.start = event.start ? Vector2((*event.start)[0], (*event.start)[1]) : buttonPosition;
    effect.node->setPosition(Vector3(effect.start.x, effect.start.y, 0.0f));
    // With no start the duration is zero, so the effect counts as arrived on its first advance.
    effect.duration = event.start ? updateConfig_.moveTime : 0.0f;
    // If the particles fail to load, the node still makes its flight and the callback is still
    // told of the arrival.
    if (std::unique_ptr<ParticleMesh::Component> particles =
            SceneUtils::loadParticlesComponent(updateConfig_.particlePath.c_str(), 0.0f))
    {
        // The release hands the component over to the node; the unique_ptr must not delete it as
        // well.
        effect.node->attachComponent(particles.release());
        ParticleMesh::setEmittingRecursive(*effect.node, true);
    }
    effectScene_->getWorld().attachChild(*effect.node);
    if (event.target)
    {
        effect.userData = event.userData;
        effect.callbacks = std::make_unique<CallbackSystem<JournalNewGoalVfxCallback>>();
        effect.callbacks->add(*event.target, event.managed);
    }
}

void Journal::advanceGoalEffects(float dt)
{
    // The held event is copied and cleared before it plays, so it starts once.
    if (pendingGoalVfx_ && !game_.isCutsceneActive())
    {
        const HudEvents::PlayNewGoalVfx pending = *pendingGoalVfx_;
        pendingGoalVfx_.reset();
        playGoalVfx(pending);
    }
    for (auto it = goalEffects_.begin(); it != goalEffects_.end();)
    {
        JournalGoalVfx& effect = *it;
        // An arrived effect stays until its last particles have died, or goes at once if its node
        // is hidden. As the test comes before the arrival code, removal happens on a later pass
        // than the arrival.
        if (effect.finished &&
            (!effect.node->isVisible() || ParticleMesh::noParticlesAliveRecursive(*effect.node, false)))
        {
            effect.node->detach();
            effect.node->markForDestruction();
            it = goalEffects_.erase(it);
            continue;
        }
        // The clamp stops the flight exactly on the target. With a duration of 2, elapsed 0.5
        // gives three quarters start and one quarter target; elapsed 1.9 plus a dt of 0.5 is cut
        // to 2, which gives the target alone.
        effect.elapsed = std::min(effect.elapsed + dt, effect.duration);
        const Vector2 p = effect.duration > 0.0f ? effect.start * (1.0f - effect.elapsed / effect.duration) +
                                                       effect.target * (effect.elapsed / effect.duration)
                                                 : effect.target;
        effect.node->setPosition(Vector3(p.x, p.y, 0.0f));
        if (effect.elapsed >= effect.duration)
        {
            if (!effect.notified)
            {
                // Set before the callbacks run; the effect stays in the list after arriving, and
                // later passes must not report it again.
                effect.notified = true;
                if (effect.callbacks)
                    effect.callbacks->processCallbacks(&JournalNewGoalVfxCallback::onNewGoalVfxArrived,
                                                       effect.userData);
            }
            if (!effect.finished)
            {
                // Emission stops here while particles already in the air live on, which is what
                // the removal test above waits for.
                ParticleMesh::setEmittingRecursive(*effect.node, false);
                // The goal sound plays only when the final effects report a count above zero.
                if (startFlyVfxFinalEffects(*effectScene_, *effect.node, updateConfig_, 0.0f) > 0)
                    root_.playSfx(goalSound);
                effect.finished = true;
            }
        }
        ++it;
    }
    // The scene steps last, after the nodes have their new positions.
    effectScene_->update(dt);
}

Fini::Result Journal::react(const HudEvents::PlayNewStoryNoteVfx&)
{
    // A request that comes while a note waits or plays is folded into that one. Otherwise the
    // hover is played backwards first, since startStoryVfx waits for it to reach its start.
    if (!needPlayStoryVfx_ && !playingStoryVfx_)
    {
        if (hoverAnim_)
            hoverAnim_->play(false, false);
        needPlayStoryVfx_ = true;
    }
    return Fini::Result::handled();
}

bool Journal::isHiderAtStart() const
{
    // No hider: the button is always fully shown.
    return !getHider() || getHider()->getPos() == 0.0f;
}

void Journal::startStoryVfx()
{
    // Called on every update, so the request simply waits until the button is fully shown and the
    // hover animation is back at position 0.
    if (!widgetStoryVfx_ || !needPlayStoryVfx_ || !isHiderAtStart() || (hoverAnim_ && hoverAnim_->getPos() != 0.0f))
        return;
    needPlayStoryVfx_ = false;
    const Rs::ThreadGroupsScope scope;
    const AnimationSetMan::SetPtr set = AnimationSetMan::instance()->loadAnimationSet(storyNoteAnimation);
    // Passing this as the listener brings the end of the animation back to onAnimationFinished.
    widgetStoryVfx_->playAnimationSet(set.get(), true, this, 0.0f);
    playingStoryVfx_ = true;
}

void Journal::onAnimationFinished(AnimationSetInst<SceneNode>&, SceneNode& node)
{
    ORB_CHECK(widgetStoryVfx_);
    ORB_CHECK_AS(widgetStoryVfx_ && &node == &widgetStoryVfx_->getSceneNode(),
                 "&context == &widgetStoryVfx_->getSceneNode()");
    ORB_CHECK(playingStoryVfx_);
    // Must be cleared before the hover is replayed, because onJournalButtonMouseEnter returns
    // early while it is set.
    playingStoryVfx_ = false;
    ORB_CHECK(!needPlayStoryVfx_);
    if (hovered_)
        onJournalButtonMouseEnter();
}

void Journal::stepUnreadGlow(float dt)
{
    if (!unreadFxWidget_)
        return;
    Gamecore::Journal& model = journal();
    // Unread markers or maps light the glow only with the button fully shown and no cutscene
    // active.
    const bool glow =
        isHiderAtStart() && !game_.isCutsceneActive() && (!model.getUnreadMarkers().empty() || model.hasUnreadMaps());
    // Emission switches directly, while the opacity goes through the value changer towards 1 or 0.
    ParticleMesh::setEmittingRecursive(unreadFxWidget_->getSceneNode(), glow);
    unreadGlow_.setTarget(Vector1(glow ? 1.0f : 0.0f), false);
    unreadGlow_.update(dt);
}

Fini::Result Journal::react(const HudEvents::Render&)
{
    // Clearing depth before the camera draws keeps what was rendered earlier from hiding the goal
    // effects.
    RenderSystem::instance()->clear(depthClear, 0, 1.0f, std::nullopt);
    if (SceneCamera* camera = effectScene_->getCamera())
        camera->render(1.0f);
    // Left unhandled so that other states can react to the same Render event; the hint bottle
    // draws on it too.
    return Fini::Result::unhandled();
}
}
