/*
 * Puts the door puzzle on the section's scene and connects it to the rules in DoorsController.
 * Setup builds two pictures per part and one per pipe segment from the config, then brings the
 * rows to the counts kept in the model. Clicks on pictures are translated to view keys for the
 * controller, whose answers come back through onItemChanged and onSound, and the new row sizes go
 * into the model after a handled click. The nested states watch for the solved model, open the
 * pipes and move on to the next section.
 */
#include "game/src/spec/minigames/06_assembly_room_door/fsm/fsm_pz06.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/layout_loading.h"
#include "game/src/fsm/location/puzzles/puzzle_desc_base.h"
#include "game/src/fsm/location/puzzles/puzzle_reactive_id.h"
#include "game/src/fsm/root_base.h"
#include "game/src/spec/minigames/06_assembly_room_door/gamecore/gamecore_pz06.h"

#include "engine/internals/engine/gui/gui_callbacks.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"
#include "fini/reaction.h"
#include "fini/state_registrations.h"
#include "game/src/gamecore/section.h"
#include "engine/internals/logger/logger.h"

#include <mutex>

namespace FsmStates::LocationStates::Puzzles::AssemblyRoomDoor
{
namespace
{
using DoorConfig = Gamecore::Puzzles::AssemblyRoomDoor::Config;
using DoorModel = Gamecore::Puzzles::AssemblyRoomDoor::Model;

const PuzzleDesc<Puzzle> stateRegistration(Gamecore::Puzzles::AssemblyRoomDoor::registration());
const CrcString noMatchesId = reactiveId("assembly_room_door", "no_matches");
const CrcString noFitId = reactiveId("assembly_room_door", "no_fit");
const Fini::StateRegistrations<Puzzle, Init, Active, SolvedIdle, Solved> stateRegistrations;

const std::string resetLayoutPath = "/minigames/pz06_assembly_room_door/resources/reset.gui";
const CrcString resetButtonId("reset_button");
const char* const resetSound = "/sound/sfx/minigames/pz06_assembly_room_door/sfx_chain_shuffle";
const char* const winSound = "/sound/sfx/minigames/pz06_assembly_room_door/sfx_assembly_win";
const char* const nextSection = "inset_assembler";

// Gives null for a null model as well as for a model of another type, so callers have one case to
// test.
DoorModel* doorModelOf(Gamecore::PuzzleModel* model)
{
    return dynamic_cast<DoorModel*>(model);
}

// Lets the constructor's initializer list read a setting before any check for a model. Without a
// model the controller gets 0 for distance and speed, which has no effect because setupScene then
// adds no rows.
float configured(Gamecore::PuzzleModel* model, float DoorConfig::*setting)
{
    DoorModel* door = doorModelOf(model);
    return door ? door->getConfig().*setting : 0.0f;
}

SceneObject2d* createPicture(Scene2d& scene, const CrcString& name, const std::string& texture, const Vector3& position)
{
    SceneObject2d* object = scene.createObject2d(name);
    object->setTexture(TextureMan::instance()->loadResource(texture.c_str())->createInst().get());
    object->setPosition(position);
    scene.getWorld().attachChild(*object);
    object->refresh();
    return object;
}

// The position is set even for a hidden picture, so a highlight already stands over its part when
// it is switched on.
void show(SceneObject2d& object, bool shown, const Vector3& position)
{
    object.setPosition(position);
    if (shown != object.isEnabled())
        object.setEnabled(shown);
}
}

Puzzle::Puzzle()
    : model_(doorModelOf(getModel())), doorsController_(*this, configured(getModel(), &DoorConfig::controllerXShift_),
                                                        configured(getModel(), &DoorConfig::controllerDelay_))
{
    // From here on the scene is drawn by the RenderFrontExplore reaction below; the destructor
    // hands the drawing back to the section.
    if (Gamecore::Section* section = getSection())
        section->setSceneDrawnByMinigame(true);
    setupScene();
    resetGui_ = loadLayoutAtOnce(resetLayoutPath, "reset_gui");
    auto reset = [this] { onResetButtonClicked(); };
    resetGui_->addWidgetEventCallback(resetButtonId, *new Gui::WidgetClickReaction<decltype(reset)>(reset), true);
}

Puzzle::~Puzzle()
{
    if (Gamecore::Section* section = getSection())
        section->setSceneDrawnByMinigame(false);
}

void Puzzle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Puzzle, EventResetPuzzle, HudEvents::HintRequested, MinigameEvents::Obj2dClick,
                       MinigameEvents::Obj2dUpdateCursor, LocationEvents::MouseEvent,
                       LocationEvents::RenderFrontExplore, FsmEvents::Update>(desc);
}

void Puzzle::setupScene()
{
    Gamecore::Section* section = getSection();
    if (!model_ || !section)
        return;
    // Held until the end of the setup, so the test for an existing view and the creation of the
    // pictures happen under one lock.
    const std::lock_guard lock(section->getViewLock());
    Scene2d* scene = section->isViewInited() ? section->getScene() : nullptr;
    if (!scene)
    {
        ORB_LOG_ERROR("%s: the section has no scene to show the door in", className().c_str());
        return;
    }
    const DoorConfig& config = model_->getConfig();
    // Left rows go in before right rows. The controller's row index, and with it the meaning of
    // rowItemCounts_, depends on this order.
    for (const bool left : {true, false})
    {
        const std::vector<DoorConfig::DoorRow>& rows = left ? config.leftDoorRows_ : config.rightDoorRows_;
        for (std::size_t r = 0; r < rows.size(); ++r)
        {
            // Staggered rows: the left door shifts its second, fourth ... row, the right door its first, third ...
            const bool shifted = left ? r % 2 == 1 : r % 2 == 0;
            DoorsController::Row row;
            for (std::size_t h = 0; h < rows[r].items.size(); ++h)
            {
                const DoorConfig::ItemDesc& desc = rows[r].items[h];
                const float step = float(h) * config.shiftX_.x;
                // Item 0 stands nearest the centre and later ones lie further out, so the slide
                // toward the centre fills the gap a removed front leaves. With a left centre of
                // 400, an item step of 50, a stagger of 25 and a row shift of 10, item 2 of row 1
                // stands at 400 - 100 - 25 + 10 = 285.
                const float x = (left ? config.leftCenter_.x - step : config.rightCenter_.x + step) +
                                (shifted ? (left ? -config.shiftOddRow_.x : config.shiftOddRow_.x) : 0.0f) +
                                float(r) * config.shiftY_.x;
                const Vector3 position(x, rows[r].y, rows[r].z);
                SceneObject2d* normal =
                    createPicture(*scene, CrcString(desc.tex.c_str()), config.resourcesFolder_ + desc.tex, position);
                SceneObject2d* highlight =
                    createPicture(*scene, CrcString(desc.hl.c_str()), config.resourcesFolder_ + desc.hl, position);
                highlight->setAlphaBase(0.5f);
                highlight->setEnabled(false);

                DoorItem item;
                item.itemId_ = desc.id;
                item.onLeftDoor_ = left;
                // The key is the index the two pictures are about to get, so it must be read
                // before the emplace_back below.
                item.viewKey_ = itemViews_.size();
                item.position_ = position;
                item.size_ = Vector2(normal->getWidth(), normal->getHeight());
                itemViews_.emplace_back(normal, highlight);
                row.push_back(item);
            }
            doorsController_.addRow(std::move(row));
        }
    }
    // Needs all rows and their pictures in place: counts are matched to rows by index, and each
    // removal reports back through onItemChanged, which looks the pictures up by key.
    doorsController_.applyModel(model_->rowItemCounts_);

    for (const bool left : {true, false})
    {
        const std::vector<DoorConfig::Pipe>& pipes = left ? config.leftPipes_ : config.rightPipes_;
        std::vector<PipeSlide>& states = left ? leftPipeStates_ : rightPipeStates_;
        for (const DoorConfig::Pipe& pipe : pipes)
        {
            // The reference holds only until the next emplace_back on the same list, so the slide
            // is filled within this pass. The last argument gives the two doors opposite signs.
            PipeSlide& slide =
                states.emplace_back(config.segmentsMoveDistance_, config.segmentsMovePauseTime_, left ? -1.0f : 1.0f);
            for (const DoorConfig::PipeSegment& segment : pipe.segments_)
            {
                // Pictures of both doors go into one flat list in the order of pipes and segments;
                // updatePipes walks it the same way without storing any index.
                pipeObjects_.push_back(createPicture(*scene, CrcString(""), segment.texture, segment.position));
                slide.addSegment(segment.position, segment.moveTime);
            }
        }
    }
}

void Puzzle::onItemChanged(const DoorItem& item)
{
    if (item.viewKey_ >= itemViews_.size())
        return;
    const auto& [normal, highlight] = itemViews_[item.viewKey_];
    show(*normal, item.normalShown_, item.position_);
    show(*highlight, item.highlightShown_, item.position_);
}

void Puzzle::onSound(DoorsController::Sound sound)
{
    getGame().getRoot().playSfx(DoorsController::soundPath(sound));
    // A pair that does not fit is said, not only heard.
    if (sound == DoorsController::Sound::WrongPair)
        postEvent(TopmostBubbleEvents::ShowReactiveTooltip(noFitId));
}

void Puzzle::updatePipes(float dt)
{
    std::size_t object = 0;
    // Left before right, as in setupScene. The picture index runs on across pipes and sides, so a
    // different order would move the wrong pictures.
    for (std::vector<PipeSlide>* side : {&leftPipeStates_, &rightPipeStates_})
    {
        for (PipeSlide& pipe : *side)
        {
            pipe.update(dt);
            for (const PipeSlide::Segment& segment : pipe.getSegments())
                pipeObjects_[object++]->setPosition(segment.position);
        }
    }
}

// Runs as a callback of the reset button. The model is reset before the event is posted, so the
// restart that follows starts from the reset model, and clearing noMatchesShown_ allows the
// dead-end text again.
void Puzzle::onResetButtonClicked()
{
    getGame().getRoot().playSfx(resetSound);
    if (model_)
        model_->resetImpl();
    noMatchesShown_ = false;
    postEvent(EventResetPuzzle());
}

Fini::Result Puzzle::react(const EventResetPuzzle&)
{
    return restart();
}

Fini::Result Puzzle::react(const HudEvents::HintRequested& event)
{
    // Without a matching pair the request goes to the base class, and no hint is reported as used
    // from here.
    const std::optional<DoorsController::HintPair> pair = doorsController_.findHintPair();
    if (!pair)
        return MinigameBase::react(event);
    const Gamecore::Section::Rect& inset = getSection()->getRect();
    // The centres are relative to the section, so its corner is added: an inset at (200, 100) and
    // a centre at (115, 50) give (315, 150). Two effects are played, but the hint is counted once.
    for (const Vector3& centre : {pair->first, pair->second})
        postEvent(
            HudEvents::PlayHintVfx(std::nullopt, Vector2(float(inset.left) + centre.x, float(inset.top) + centre.y)));
    postEvent(HudEvents::NotifyHintUsed());
    return Fini::Result::handled();
}

// Both pictures of a part lead to the same key, so a click on the highlight of a selected part
// still reaches that part. Pipe pictures are not in the list and give no key.
std::optional<std::size_t> Puzzle::itemKeyOf(const SceneObject2d* object) const
{
    for (std::size_t key = 0; key < itemViews_.size(); ++key)
        if (itemViews_[key].first == object || itemViews_[key].second == object)
            return key;
    return std::nullopt;
}

Fini::Result Puzzle::react(const MinigameEvents::Obj2dClick& event)
{
    const std::optional<std::size_t> key = itemKeyOf(event.object);
    if (!key || !doorsController_.onItemClicked(*key))
        return Fini::Result::unhandled();
    // Stored as soon as the click is judged. A right pair has already left its rows by then, so
    // the model has the new counts while the rows are still sliding.
    if (model_)
        doorsController_.storeToModel(model_->rowItemCounts_);
    return Fini::Result::handled();
}

Fini::Result Puzzle::react(const MinigameEvents::Obj2dUpdateCursor& event)
{
    const std::optional<std::size_t> key = itemKeyOf(event.object);
    // The cursor changes only for a part that a click would select now; during a slide or the skip
    // it is left as it was.
    if (key && doorsController_.isClickable(*key))
        *event.cursor = interactCursor();
    return Fini::Result::handled();
}

Fini::Result Puzzle::react(const LocationEvents::MouseEvent& event)
{
    // The layout gets the event wherever the mouse is. Over one of its widgets the event stops
    // here, so the base class does not act on it as well.
    resetGui_->onMouseEvent(event.kind, event.x, event.y, event.extra);
    if (resetGui_->isMouseOverWidget(event.x, event.y))
        return Fini::Result::handled();
    return MinigameBase::react(event);
}

Fini::Result Puzzle::react(const LocationEvents::RenderFrontExplore& event)
{
    // The order of drawing is the order on screen: the base class first, then the door scene, then
    // the reset layout on top.
    MinigameBase::react(event);
    if (Gamecore::Section* section = getSection())
    {
        const std::lock_guard lock(section->getViewLock());
        Scene2d* scene = section->isViewInited() ? section->getScene() : nullptr;
        if (SceneCamera* camera = scene ? scene->getCamera() : nullptr)
            camera->render(1.0f);
    }
    // Passes no time; the layout's time advances in the Update reaction.
    resetGui_->getRootWidget().update(0.0f, true);
    if (SceneCamera* camera = resetGui_->getScene().getCamera())
        camera->render(1.0f);
    return Fini::Result::handled();
}

Fini::Result Puzzle::react(const FsmEvents::Update& event)
{
    MinigameBase::react(event);
    resetGui_->update(event.dt);
    doorsController_.update(event.dt);
    // A slide that ends in the update above has cleared the flag and made the mode Idle, so the
    // fronts it left are checked within the same frame.
    if (doorsController_.getMode() == DoorsController::Mode::Idle)
        doorsController_.checkNoMatches();
    // The controller's flag can drop and rise again, for example after a wrong pair, so
    // noMatchesShown_ keeps the text from being repeated until a reset.
    if (doorsController_.hasNoMatches() && !noMatchesShown_)
    {
        postEvent(LocationBubbleEvents::ShowFreeReactiveText(noMatchesId, std::nullopt, std::nullopt, std::nullopt));
        noMatchesShown_ = true;
    }
    return Fini::Result::unhandled();
}

Init::Init() : StateImpl(Active::getStateDescriptor(), SolvedIdle::getStateDescriptor(), Solved::getStateDescriptor())
{
}

Active::Active() : StateImpl(Init::getStateDescriptor(), SolvedIdle::getStateDescriptor()) {}

void Active::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Active, FsmEvents::Update>(desc);
}

Fini::Result Active::react(const FsmEvents::Update&)
{
    // The model is asked on each update instead of announcing its end, so this state leaves on the
    // first update that finds it solved.
    if (Gamecore::PuzzleModel* model = ancestor<Puzzle>().getModel(); model && model->isSolved())
        postEvent(EventGoToSolvedIdleState());
    return Fini::Result::unhandled();
}

void Active::endPlayForSkip()
{
    // What is left leaves pair by pair, ever faster, while the pipes open.
    ancestor<Puzzle>().getDoors().startAutoClear();
}

SolvedIdle::SolvedIdle() : StateImpl(Solved::getStateDescriptor(), winSound) {}

void SolvedIdle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<SolvedIdle, FsmEvents::Update>(desc);
}

Fini::Result SolvedIdle::react(const FsmEvents::Update& event)
{
    // The pipes move only in this state, while the doors are updated by Puzzle; parts still
    // leaving after a skip can therefore overlap with the opening pipes.
    ancestor<Puzzle>().updatePipes(event.dt);
    return PuzzleSolvedIdle::react(event);
}

Solved::Solved()
{
    // The constructor only posts the event; the change of section happens in its reaction, which
    // passes this state on to gotoSection.
    postEvent(EventContinue());
}

void Solved::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Solved, EventContinue>(desc);
}

Fini::Result Solved::react(const EventContinue&)
{
    return ancestor<Location>().gotoSection(nextSection, *this, false, true);
}
}
