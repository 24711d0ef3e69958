/*
 * Puts the shuffle on screen and feeds it input, while the rules of the drag, the hint and the
 * fades stay in ShufflePlay. Each update advances the play first and then copies its views onto
 * the scene objects, so mouse and hint events change only the play and the model, and the picture
 * follows later. The play calls back through its Listener for sounds and the blocked tooltip. One
 * figure number indexes the config's figures, the play's views and figureObjects_ alike, so their
 * order must stay the same. Active watches for the solved model and asks for the move to
 * SolvedIdle, which soon stops the emission of "back_open".
 */
#include "game/src/spec/minigames/07_shuffle/fsm/fsm_pz07.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/location/puzzles/puzzle_desc_base.h"
#include "game/src/fsm/location/puzzles/puzzle_reactive_id.h"
#include "game/src/fsm/root_base.h"
#include "game/src/helpers/scene_helpers.h"
#include "game/src/spec/minigames/07_shuffle/gamecore/gamecore_pz07.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"
#include "fini/reaction.h"
#include "fini/state_registrations.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/section.h"
#include "game/src/gamecore/variable_val.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"
#include "engine/internals/particle/scene_utils.h"

#include <mutex>
#include <string>

namespace FsmStates::LocationStates::Puzzles::Shuffle
{
namespace
{
using ShuffleConfig = Gamecore::Puzzles::Shuffle::Config;
using ShuffleModel = Gamecore::Puzzles::Shuffle::Model;

// These two objects are used only for what their constructors register during static
// initialization, so they look unreferenced but must stay.
const PuzzleDesc<Puzzle> stateRegistration(Gamecore::Puzzles::Shuffle::registration());
const Fini::StateRegistrations<Puzzle, Init, Active, SolvedIdle, Solved> stateRegistrations;

const std::string soundFolder = "/sound/sfx/minigames/pz07_shuffle/";
const CrcString blockedReactive = reactiveId("shuffle", "blocked");
const char* const lightVariable = "is_vintrel_machine_turned_on";
const char* const lightParticles = "/particles/backgrounds/pz07_shuffle_light_blue.psysl";

constexpr int leftPress = FsmEvents::MouseEvent::LeftPress;
constexpr int leftRelease = FsmEvents::MouseEvent::LeftRelease;
constexpr int mouseMove = FsmEvents::MouseEvent::Move;

SceneObject2d* createPicture(Scene2d& scene, const char* name, const std::string& texture, SceneNode& parent)
{
    SceneObject2d* object = scene.createObject2d(CrcString(name));
    object->setTexture(TextureMan::instance()->loadResource(texture.c_str())->createInst().get());
    parent.attachChild(*object);
    return object;
}
}

// The cast gives null when the section's model is of another kind. play_ then stays empty, which
// is why the handlers below test it before use.
Puzzle::Puzzle() : model_(dynamic_cast<ShuffleModel*>(getModel()))
{
    if (model_)
    {
        // Listener is a private base, so the conversion has to be made here, inside the class;
        // make_unique would have no access to it.
        play_ = std::make_unique<ShufflePlay>(*model_, static_cast<ShufflePlay::Listener&>(*this));
        buildScene();
        // Places the figures at the model's cells at once, before the first update arrives.
        showViews();
    }
}

Puzzle::~Puzzle() = default;

void Puzzle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Puzzle, FsmEvents::Update, LocationEvents::MouseEvent, HudEvents::HintRequested>(desc);
}

void Puzzle::buildScene()
{
    Gamecore::Section* section = getSection();
    // The lock is held until the function returns, so it covers the check that the view is ready
    // as well as the nodes added afterwards.
    const std::lock_guard lock(section->getViewLock());
    Scene2d* scene = section->isViewInited() ? section->getScene() : nullptr;
    if (!scene)
    {
        ORB_LOG_ERROR("%s: the section has no scene to show the figures in", className().c_str());
        // figureObjects_ stays empty and backOpen_ null here. The play still runs, but showViews
        // has nothing to move and no figure can be hit or hinted.
        return;
    }
    ShuffleConfig& config = model_->getConfig();
    // The counters live in the config rather than in this state, so without the reset a second
    // build from the same config would start at a later texture.
    for (auto& [name, type] : config.figureTypes_)
        type.textureCounter = 0;
    backOpen_ = Helpers::getSceneNodeSoftChecked(CrcString("back_open"), scene->getWorld());

    // Figures are children of this node, so their own positions are counted from the field's
    // corner and never include fieldPosition_.
    SceneNode* root = scene->createNode(CrcString("figures_root"));
    root->setPosition(config.fieldPosition_);
    scene->getWorld().attachChild(*root);
    for (ShuffleConfig::FigureDesc& figure : config.figures_)
    {
        ShuffleConfig::FigureType& type = *figure.type;
        // Figures of one type take its textures in turn: with two textures, three such figures get
        // numbers 0, 1 and 0. The list's size is the divisor, so a type must have at least one
        // texture.
        const std::string& texture = type.textures[type.textureCounter++ % type.textures.size()];
        SceneObject2d* object = createPicture(*scene, "figure", texture, *root);
        // The shadow hangs on the figure and not on the root, so it moves along, and the recursive
        // opacity in showViews fades both together.
        if (!type.shadow.empty())
            createPicture(*scene, "shadow", type.shadow, *object)->setPosition(config.shadowOffset_);
        // Pushed in config order, which makes the index here the figure number that the play and
        // the model use.
        figureObjects_.push_back(object);
    }

    // A variable that is absent counts as off, and particleNode_ then stays null.
    const std::optional<Gamecore::VariableVal> light = getGame().getModel().getVariable(lightVariable);
    if (light && light->getBool())
    {
        particleNode_ = scene->createObject2d(CrcString("particle_node"));
        // If the particles fail to load, the node is still placed, only without a component. On
        // success release() gives up the unique_ptr's ownership as the component is handed to the
        // node.
        if (std::unique_ptr<ParticleMesh::Component> particles =
                SceneUtils::loadParticlesComponent(lightParticles, 0.0f))
            particleNode_->attachComponent(particles.release());
        particleNode_->setPosition(Vector3(0.0f, 0.0f, -60.0f));
        scene->getWorld().attachChild(*particleNode_);
        ParticleMesh::setEmittingRecursive(*particleNode_, true);
    }
}

// The scene follows the play: every figure at its shown cell, shown or not, as opaque as its fade.
void Puzzle::showViews()
{
    const ShuffleConfig& config = model_->getConfig();
    const std::vector<ShufflePlay::FigureView>& views = play_->getViews();
    // Bounded by both lists, because figureObjects_ is empty when there was no scene while the
    // views exist anyway.
    for (std::size_t i = 0; i < figureObjects_.size() && i < views.size(); ++i)
    {
        SceneObject2d& object = *figureObjects_[i];
        // The slide is in cells and may be fractional: with cells 40 wide, a slideX of 1.5 puts
        // the figure at x = 60, halfway between two columns.
        object.setPosition(Vector3(float(config.cellWidth_) * views[i].slideX.current_.x,
                                   float(config.cellHeight_) * views[i].slideY.current_.x, config.figuresZ_));
        if (object.isEnabled() != views[i].shown)
            object.setEnabled(views[i].shown);
        object.setRenderableOpacityRecursive(views[i].opacity);
    }
    if (backOpen_ && backOpen_->isEnabled() != model_->isSolved())
        backOpen_->setEnabled(model_->isSolved());
}

// The id returned is kept by the play, which later hands it to isSoundPlaying so as not to start
// the same sound over itself.
int Puzzle::playSound(ShufflePlay::Sound sound)
{
    const char* name = "";
    switch (sound)
    {
    case ShufflePlay::Sound::Take:
        name = "sfx_incrustation_part_take";
        break;
    case ShufflePlay::Sound::Put:
        name = "sfx_incrustation_part_put";
        break;
    case ShufflePlay::Sound::Moving:
        name = "sfx_incrustation_part_moving";
        break;
    case ShufflePlay::Sound::Right:
        name = "sfx_incrustation_part_right";
        break;
    }
    return getGame().getRoot().playSfx(soundFolder + name);
}

bool Puzzle::isSoundPlaying(int id) const
{
    return getGame().getRoot().isSfxPlaying(id);
}

void Puzzle::onBlocked()
{
    postEvent(TopmostBubbleEvents::ShowReactiveTooltip(blockedReactive));
}

// Shared by the press and the cursor, so the hand appears exactly where a press would take a
// figure. Where figures overlap, the lowest number wins. The enabled flag mirrors the view's shown
// flag as of the last showViews.
std::optional<std::int32_t> Puzzle::takeableFigureAt(float x, float y) const
{
    if (!play_ || !play_->acceptsMouse())
        return std::nullopt;
    for (std::size_t i = 0; i < figureObjects_.size(); ++i)
        if (figureObjects_[i]->isEnabled() && figureObjects_[i]->hitTest(x, y))
            return std::int32_t(i);
    return std::nullopt;
}

Fini::Result Puzzle::react(const FsmEvents::Update& event)
{
    if (play_)
    {
        play_->update(event.dt);
        // Runs after the play's update so that the slides and fades just advanced are visible in
        // the same frame.
        showViews();
    }
    MinigameBase::react(event);
    // The base's own answer is dropped and the update is reported as unhandled.
    return Fini::Result::unhandled();
}

Fini::Result Puzzle::react(const LocationEvents::MouseEvent& event)
{
    if (!play_ || !play_->acceptsMouse())
        return Fini::Result::unhandled();
    const Vector2 mouse(float(event.x), float(event.y));
    // A second press during a drag fails this test and falls through as unhandled, so the dragged
    // figure is not swapped for another.
    if (event.kind == leftPress && !play_->isDragging())
    {
        const std::optional<std::int32_t> figure = takeableFigureAt(mouse.x, mouse.y);
        if (!figure)
            return Fini::Result::unhandled();
        play_->take(*figure, mouse);
        return Fini::Result::handled();
    }
    if (event.kind == leftRelease && play_->isDragging())
    {
        play_->drop();
        return Fini::Result::handled();
    }
    if (event.kind == mouseMove && play_->isDragging())
    {
        play_->updateMove(mouse);
        return Fini::Result::handled();
    }
    return Fini::Result::unhandled();
}

Fini::Result Puzzle::react(const HudEvents::HintRequested& event)
{
    // The play chooses but changes nothing yet. With no candidate, the request goes to the base
    // unchanged.
    const std::optional<std::int32_t> figure = play_ ? play_->chooseHintFigure() : std::nullopt;
    // Without a scene there is no figure to point at.
    if (!figure || std::size_t(*figure) >= figureObjects_.size())
        return MinigameBase::react(event);
    const Gamecore::Section::Rect& inset = getSection()->getRect();
    const SceneObject2d& object = *figureObjects_[*figure];
    const Vector2& offset = model_->getConfig().figures_[*figure].type->hintOffset;
    // The section's corner, the figure's world position and its type's offset add up: a left edge
    // of 100, a figure at 240 and an offset of 20 give x = 360.
    const Vector2 target(float(inset.left) + object.getWorldPosition().x + offset.x,
                         float(inset.top) + object.getWorldPosition().y + offset.y);
    // From here the figure is off the board and the mouse is refused until onHintVfxFlyFinished
    // reports back. The event below therefore carries this object as the callback and the figure
    // number as the id.
    play_->startHint(*figure);
    postEvent(HudEvents::PlayHintVfx(std::nullopt, target, this, *figure, 0.0f));
    postEvent(HudEvents::NotifyHintUsed());
    return Fini::Result::handled();
}

void Puzzle::onHintVfxFlyFinished(std::int32_t hintId)
{
    // The id is used as an index into the figures, so a value outside their range is ignored.
    if (play_ && hintId >= 0 && std::size_t(hintId) < figureObjects_.size())
        play_->onHintArrived(hintId);
}

Init::Init() : StateImpl(Active::getStateDescriptor(), SolvedIdle::getStateDescriptor(), Solved::getStateDescriptor())
{
}

Active::Active() : StateImpl(Init::getStateDescriptor(), SolvedIdle::getStateDescriptor()) {}

void Active::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Active, FsmEvents::Update, MinigameEvents::Obj2dUpdateCursor>(desc);
}

Fini::Result Active::react(const MinigameEvents::Obj2dUpdateCursor& event)
{
    // Dragging is tested first, because the cursor may have run ahead of a figure that is blocked
    // or still sliding. Over anything else the cursor is left as the event brought it, yet the
    // event still counts as handled.
    const Puzzle& puzzle = ancestor<Puzzle>();
    if (puzzle.getPlay() && puzzle.getPlay()->isDragging())
        *event.cursor = holdingCursor();
    else if (puzzle.takeableFigureAt(float(event.x), float(event.y)))
        *event.cursor = interactCursor();
    return Fini::Result::handled();
}

Fini::Result Active::react(const FsmEvents::Update&)
{
    const Puzzle& puzzle = ancestor<Puzzle>();
    const Gamecore::PuzzleModel* model = puzzle.getModel();
    // The last step is seen arriving before the game moves on.
    if (model && model->isSolved() && (!puzzle.getPlay() || !puzzle.getPlay()->isAnyFigureSliding()))
        postEvent(EventGoToSolvedIdleState());
    return Fini::Result::unhandled();
}

void Active::endPlayForSkip()
{
    if (ShufflePlay* play = ancestor<Puzzle>().getPlay())
        play->skip();
}

SolvedIdle::SolvedIdle() : StateImpl(Solved::getStateDescriptor(), soundFolder + "sfx_incrustation_win") {}

void SolvedIdle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<SolvedIdle, FsmEvents::Update>(desc);
}

Fini::Result SolvedIdle::react(const FsmEvents::Update& event)
{
    // Works once: with updates of 0.03 the timer runs 0.07, 0.04, 0.01, -0.02, and the fourth
    // stops the emission. After that the timer is no longer positive and the block is passed over.
    // The node itself stays enabled.
    if (timer_ > 0.0f)
    {
        timer_ -= event.dt;
        if (timer_ <= 0.0f)
        {
            if (SceneNode* backOpen = ancestor<Puzzle>().getBackOpen())
                ParticleMesh::setEmittingRecursive(*backOpen, false);
        }
    }
    return PuzzleSolvedIdle::react(event);
}
}
