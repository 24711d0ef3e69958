/*
 * Binds the puzzle's model to its scene and routes the states around it. Puzzle looks up the scene
 * nodes once, keeps them in lists indexed like the model's configuration, and offers the states
 * helpers that tolerate absent nodes. Init brings the scene in line with the model and, after a
 * skip, sends the device over the first unlocked slot. Active prepares that skip, and SolvedIdle
 * holds the solved scene until its pause ends or a slot is clicked. Model access needs a model to
 * exist, and the indexed helpers need setup to have filled the lists.
 */
#include "game/src/spec/minigames/16_getting_the_address/fsm/fsm_pz16.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/location/puzzles/puzzle_desc_base.h"
#include "game/src/fsm/root_base.h"
#include "game/src/helpers/scene_helpers.h"
#include "game/src/spec/minigames/16_getting_the_address/fsm/fsm_pz16_path_line_showing.h"
#include "game/src/spec/minigames/16_getting_the_address/fsm/fsm_pz16_play.h"
#include "game/src/spec/minigames/16_getting_the_address/gamecore/gamecore_pz16.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"
#include "fini/state_registrations.h"
#include "game/src/gamecore/section.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"
#include "engine/internals/particle/random_lightning.h"
#include "engine/internals/sound/sound.h"
#include "engine/internals/sound/sound_man.h"

#include <algorithm>
#include <mutex>
#include <string>

namespace FsmStates::LocationStates::Puzzles::GettingTheAddress
{
namespace
{
using Gamecore::Puzzles::GettingTheAddress::Config;
using Model = Gamecore::Puzzles::GettingTheAddress::Model;

const char* const releaseSound = "/sound/sfx/minigames/pz16_getting_the_address/sfx_adress_button_release";
const char* const pressSound = "/sound/sfx/minigames/pz16_getting_the_address/sfx_adress_button_press";
const char* const electricitySound = "/sound/sfx/minigames/pz16_getting_the_address/sfx_foil_electricity";
const char* const diodSound = "/sound/sfx/minigames/pz16_getting_the_address/sfx_adress_diod";

// A lamp is lit at full opacity, drops to 0.5 when passed and to 0.15 when the next one is passed,
// and is then disabled.
constexpr float shownLampOpacity = 1.0f;
constexpr float passedLampOpacity = 0.5f;
constexpr float fadingLampOpacity = 0.15f;

// In the order the game's registrations are made.
const PuzzleDesc<Puzzle> stateRegistration(Gamecore::Puzzles::GettingTheAddress::registration());
const Fini::StateRegistrations<Puzzle, Init, Active, FoilMovement, FoilExchange, SolvedIdle, Idle, PathLineShowing,
                               Solved, WrongDate>
    stateRegistrations;

// A null node is accepted, so callers can pass on a lookup that found nothing.
void enable(SceneNode* node, bool on)
{
    if (node)
        node->setEnabled(on);
}

void setAlpha(SceneObject2d* object, float alpha)
{
    if (object)
        object->setAlphaBase(alpha);
}

SceneObject2d* object(const std::string& name, SceneNode& root)
{
    return Helpers::getSceneNodeSoftChecked<SceneObject2d>(CrcString(name), root);
}

SceneObject2d* object(const char* format, std::size_t index, SceneNode& root)
{
    return Helpers::getSceneNodeSoftChecked<SceneObject2d>(format, int(index), root);
}

// Nodes that are not 2D objects are dropped, so the list holds no null and updateSceneFromModel
// can use its entries unchecked.
std::vector<SceneObject2d*> allObjects(const char* name, SceneNode& root)
{
    std::vector<SceneNode*> found;
    root.findAllNodes(CrcString(name), found);
    std::vector<SceneObject2d*> objects;
    for (SceneNode* node : found)
        if (SceneObject2d* typed = node->asObject2d())
            objects.push_back(typed);
    return objects;
}

Vector2 flat(const Vector3& position)
{
    return Vector2(position.x, position.y);
}

std::string numberTexturePath(std::size_t digit)
{
    return "/minigames/pz16_getting_the_address/resources/number_" + std::to_string(digit);
}

BlinkSettings blinkSettings(const Config& config)
{
    return {config.getBlinkSpeed(), config.getBlinkDelayMin(), config.getBlinkDelayMax(), config.getBlinkMinAlpha()};
}
}

// Setup needs the section, the model and a view that is ready, and it runs under the section's
// view lock. If one is lacking, the node lists stay empty and the lookups over them find nothing.
Puzzle::Puzzle()
{
    Gamecore::Section* section = getSection();
    if (!section || !getModel())
        return;
    const std::lock_guard lock(section->getViewLock());
    if (Scene2d* shown = scene())
        setup(*shown);
}

Puzzle::~Puzzle() = default;

void Puzzle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Puzzle, FsmEvents::Update, HudEvents::HintRequested>(desc);
}

// The model pointer is dereferenced unchecked, so code that may run without a model has to test
// getModel() first, as the states below do.
Model& Puzzle::model() const
{
    return static_cast<Model&>(*getModel());
}

Scene2d* Puzzle::scene() const
{
    const Gamecore::Section* section = getSection();
    return section && section->isViewInited() ? section->getScene() : nullptr;
}

// This appends to the lists, so it must run only once for a puzzle. Entries are added even when
// their node is absent, which keeps each index equal to the one in the configuration.
void Puzzle::setup(Scene2d& scene)
{
    SceneNode& root = scene.getWorld();
    const Model& model = this->model();
    const Config& config = model.getConfig();

    // The textures are loaded before the digits, because showDigit in the next loop already takes
    // its picture from them.
    for (std::size_t i = 0; i < numberTextures_.size(); ++i)
        numberTextures_[i] = TextureMan::instance()->loadResource(numberTexturePath(i).c_str())->createInst();

    const BlinkSettings blink = blinkSettings(config);
    for (std::size_t i = 0; i < config.getNumDateDigits(); ++i)
    {
        DateDigit& digit = digits_.emplace_back(DateDigit{
            object("date_%02d", i, root), object("btn_date_%02d", i, root), object("btn_date_%02d_pressed", i, root),
            object("btn_date_%02d_mask", i, root), std::nullopt, DigitBlink(blink, &randSymmetric)});
        showDigit(digit, model.getDateDigit(i));
        enable(digit.buttonPressedNode, false);
    }

    for (std::size_t i = 0; i < config.getNumFoils(); ++i)
        foil_.push_back(object(config.getFoilNodeName(i), root));
    for (std::size_t i = 0; i < config.getNumPacks(); ++i)
        packMasks_.push_back(object(config.getPackMaskName(i), root));
    for (std::size_t i = 0; i < config.getNumSlots(); ++i)
    {
        slots_.push_back({object(config.getSlotNodeMask(i), root), object(config.getSlotNodeSymbol(i), root),
                          Helpers::getSceneNodeSoftChecked(CrcString(config.getSlotNodeSymbolParticles(i)), root),
                          Helpers::getSceneNodeSoftChecked(CrcString(config.getSlotNodeEmpty(i)), root)});
        // The slot has to be in the list before these calls, as both check the index against the
        // list's size.
        setSlotEmptyEnabled(i, false);
        setSlotSymbolParticlesEnabled(i, false);
    }

    for (std::size_t line = 0; line < config.getNumPathLines(); ++line)
    {
        std::vector<SceneObject2d*>& lamps = pathLineLamps_.emplace_back();
        for (std::size_t step = 0; step < config.getNumPathLineSteps(line); ++step)
        {
            lamps.push_back(object(config.getPathLineLightNodeName(line, step), root));
            enable(lamps.back(), false);
        }
    }

    buttonOff_ = object("button_off", root);
    buttonOn_ = object("button_on", root);
    noTrembleNodes_ = allObjects("no_tremble", root);
    trembleNodes_ = allObjects("tremble", root);
    // Broken lamps are numbered from 0 and the search ends at the first gap: with 0, 1 and 3 in
    // the scene, only 0 and 1 are kept.
    for (int i = 0;; ++i)
    {
        SceneNode* lamp = Helpers::findBrokenLampNode(root, i);
        SceneObject2d* typed = lamp ? lamp->asObject2d() : nullptr;
        if (!typed)
            break;
        brokenLamps_.push_back(typed);
    }
    damage_ = {object("crack", root), object("deform", root), object("hot", root),
               object("melt1", root), object("melt2", root),  object("melt3", root)};
    lightningsNode_ = Helpers::getSceneNodeSoftChecked(CrcString("lightnings"), root);
    ringFxNode_ = Helpers::getSceneNodeSoftChecked(CrcString("ring_fx"), root);

    // This comes last because it sets the buttons, lamps, damage pictures and effects found above.
    updateDeviceView();
}

// A value with no matching texture leaves the digit's present picture in place.
void Puzzle::showDigit(DateDigit& digit, std::uint8_t value)
{
    if (digit.dateNode && value < numberTextures_.size())
        digit.dateNode->setTexture(numberTextures_[value].get());
}

void Puzzle::setFoilPosition(std::size_t foilIndex, float x, float y, float z)
{
    ORB_CHECK(foilIndex < foil_.size());
    if (foilIndex < foil_.size() && foil_[foilIndex])
        foil_[foilIndex]->setPosition(Vector3(x, y, z));
}

void Puzzle::setFoilZ(std::size_t foilIndex, float z)
{
    ORB_CHECK(foilIndex < foil_.size());
    if (foilIndex < foil_.size() && foil_[foilIndex])
    {
        const Vector3& at = foil_[foilIndex]->getPosition();
        foil_[foilIndex]->setPosition(Vector3(at.x, at.y, z));
    }
}

void Puzzle::setFoilAlpha(std::size_t foilIndex, float alpha)
{
    ORB_CHECK(foilIndex < foil_.size());
    if (foilIndex < foil_.size())
        setAlpha(foil_[foilIndex], alpha);
}

void Puzzle::returnFoilToPack(std::size_t foilIndex)
{
    const Config& config = model().getConfig();
    setFoilPosition(foilIndex, config.getFoilPackPosX(foilIndex), config.getFoilPackPosY(foilIndex));
}

// The mask's position stands for the slot. An absent mask or a bad index gives the origin, which a
// caller can't tell from a slot that really lies there.
Vector3 Puzzle::getSlotPosition(std::size_t slotIndex) const
{
    ORB_CHECK(slotIndex < slots_.size());
    if (slotIndex >= slots_.size() || !slots_[slotIndex].mask)
        return Vector3(0.0f, 0.0f, 0.0f);
    return slots_[slotIndex].mask->getPosition();
}

void Puzzle::setSlotSymbolAlpha(std::size_t slotIndex, float alpha)
{
    ORB_CHECK(slotIndex < slots_.size());
    if (slotIndex < slots_.size())
        setAlpha(slots_[slotIndex].symbol, alpha);
}

// The node and its particle emission are switched together. The early return matters because the
// emission call dereferences the node.
void Puzzle::setSlotEmptyEnabled(std::size_t slotIndex, bool on)
{
    ORB_CHECK(slotIndex < slots_.size());
    if (slotIndex >= slots_.size() || !slots_[slotIndex].empty)
        return;
    enable(slots_[slotIndex].empty, on);
    ParticleMesh::setEmittingRecursive(*slots_[slotIndex].empty, on);
}

void Puzzle::setSlotSymbolParticlesEnabled(std::size_t slotIndex, bool on)
{
    ORB_CHECK(slotIndex < slots_.size());
    if (slotIndex < slots_.size())
        enable(slots_[slotIndex].symbolParticles, on);
}

// Shows the pressed look without leaving the off state: buttonOff_ only becomes transparent and
// stays enabled, so isButtonOff() remains true. That allows the same call with false to undo it.
void Puzzle::setButtonTemporaryPressed(bool pressed)
{
    ORB_CHECK(isButtonOff());
    setAlpha(buttonOff_, pressed ? 0.0f : 1.0f);
    enable(buttonOn_, pressed);
    if (buttonOn_)
        buttonOn_->setPickableOverride(!pressed);
}

// Changes the real state by swapping which button node is enabled. Opacity is left alone, so a
// temporary press must be undone before this call or buttonOff_ would come back transparent later.
void Puzzle::setButtonReleased(bool released)
{
    playSound(released ? releaseSound : pressSound);
    enable(buttonOff_, released);
    enable(buttonOn_, !released);
}

bool Puzzle::isButtonOff() const
{
    return buttonOff_ && buttonOff_->isEnabled();
}

bool Puzzle::isButton(const SceneObject2d* object) const
{
    return object && (object == buttonOff_ || object == buttonOn_);
}

void Puzzle::setLineIndex(std::size_t index)
{
    ORB_CHECK(index < model().getConfig().getNumSlots());
    lineIndex_ = index;
}

// Wraps after the last slot: with four slots, 2 goes to 3 and 3 goes to 0. The test for zero slots
// keeps the index at 0.
void Puzzle::nextLine()
{
    const std::size_t slots = model().getConfig().getNumSlots();
    lineIndex_ = slots == 0 || lineIndex_ + 1 >= slots ? 0 : lineIndex_ + 1;
}

std::optional<std::size_t> Puzzle::findDigitByMask(const SceneObject2d* node) const
{
    // The null test on node is needed because a digit without a mask stores null, which a null
    // argument would otherwise match.
    for (std::size_t i = 0; i < digits_.size(); ++i)
        if (node && digits_[i].buttonMaskNode == node)
            return i;
    return std::nullopt;
}

// Swaps in the pressed picture and starts a timer that the Update reaction counts down before
// swapping back. Pressing again during that time starts the full duration anew.
void Puzzle::pressDigit(std::size_t digit)
{
    if (digit >= digits_.size())
        return;
    DateDigit& pressed = digits_[digit];
    pressed.pressTimer = model().getConfig().getButtonPressDuration();
    enable(pressed.buttonNode, false);
    enable(pressed.buttonPressedNode, true);
}

std::optional<std::size_t> Puzzle::findFoilByNode(const SceneObject2d* node) const
{
    for (std::size_t i = 0; i < foil_.size(); ++i)
        if (node && foil_[i] == node)
            return i;
    return std::nullopt;
}

// The pack is found by its mask, then the lowest foil index of the pack's colour that lies in no
// slot is taken. A pack with no free foil gives nothing, and no other pack is tried.
std::optional<std::size_t> Puzzle::findFreeFoilOfPack(const SceneObject2d* node) const
{
    const Model& shown = model();
    const Config& config = shown.getConfig();
    for (std::size_t pack = 0; pack < packMasks_.size(); ++pack)
    {
        if (!node || packMasks_[pack] != node)
            continue;
        for (std::size_t foil = 0; foil < config.getNumFoils(); ++foil)
            if (!shown.isFoilInSlot(foil) && config.getFoilColor(foil) == config.getPackColor(pack))
                return foil;
        return std::nullopt;
    }
    return std::nullopt;
}

// Where masks overlap, the slot with the lowest index wins.
std::optional<std::size_t> Puzzle::hitTestSlots(float x, float y) const
{
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].mask && slots_[i].mask->hitTest(x, y))
            return i;
    return std::nullopt;
}

bool Puzzle::hasSlotMask() const
{
    return std::any_of(slots_.begin(), slots_.end(), [](const SlotNodes& slot) { return slot.mask; });
}

void Puzzle::setElectricityEnabled(bool on)
{
    enable(lightningsNode_, on);
    if (ringFxNode_)
        ParticleMesh::setEmittingRecursive(*ringFxNode_, on);
    // The held sound is dropped in both cases, so switching on twice starts the loop afresh
    // instead of holding two.
    electricitySound_.reset();
    if (!on)
        return;
    electricitySound_ =
        SoundMan::instance()->loadResource(electricitySound)->createInst(getGame().getRoot().getSoundFxThread());
    SoundCoreInst& core = electricitySound_->getCoreInst();
    core.setLooped(true);
    core.play();
}

// Does nothing while the model is still hot. Otherwise the emission is stopped and the particles
// already in flight are cleared too, so no glow lingers.
void Puzzle::stopHotGlow()
{
    if (!damage_.hot || model().isHot())
        return;
    ParticleMesh::setEmittingRecursive(*damage_.hot, false);
    ParticleMesh::clearParticlesRecursive(*damage_.hot);
}

// Puts the device straight into the state the model describes, with no fades. It also resets the
// button, lightning and ring effects, whatever an interrupted run left behind.
void Puzzle::updateDeviceView()
{
    const Model& shown = model();
    enable(buttonOff_, true);
    enable(buttonOn_, false);
    // A melted device hides its buttons through visibility, not through the enabled flag, so
    // isButtonOff() still answers true.
    for (SceneObject2d* button : {buttonOff_, buttonOn_})
        if (button)
            button->setVisible(!shown.isMelted());
    for (SceneObject2d* lamp : brokenLamps_)
        enable(lamp, shown.isSolved());
    const auto showDamage = [](SceneObject2d* picture, bool reached) {
        enable(picture, reached);
        setAlpha(picture, reached ? 1.0f : 0.0f);
    };
    showDamage(damage_.crack, shown.isCracked());
    showDamage(damage_.deform, shown.isDeformed());
    showDamage(damage_.hot, shown.isHot());
    showDamage(damage_.melt1, shown.isMelted());
    showDamage(damage_.melt2, shown.isMelted());
    enable(damage_.melt3, shown.isMelted());
    enable(lightningsNode_, false);
    if (ringFxNode_)
    {
        ParticleMesh::setEmittingRecursive(*ringFxNode_, false);
        ParticleMesh::clearParticlesRecursive(*ringFxNode_);
    }
}

// Rebuilds digits, foils and symbols from the model. Foils outside the slots wait invisibly at
// their pack, and the others are shown at the position of their slot's mask.
void Puzzle::updateSceneFromModel()
{
    const Model& shown = model();
    const Config& config = shown.getConfig();
    for (std::size_t i = 0; i < digits_.size(); ++i)
        showDigit(digits_[i], shown.getDateDigit(i));
    for (std::size_t foil = 0; foil < foil_.size(); ++foil)
        if (!shown.isFoilInSlot(foil))
        {
            setFoilAlpha(foil, 0.0f);
            setFoilPosition(foil, config.getFoilPackPosX(foil), config.getFoilPackPosY(foil));
        }
    for (std::size_t slot = 0; slot < slots_.size(); ++slot)
    {
        setSlotSymbolAlpha(slot, shown.isSlotLocked(slot) ? 1.0f : 0.0f);
        const std::optional<std::uint32_t> foil = shown.getSlotFoilIndex(slot);
        // A foil index from the model may lie beyond the list when setup found no scene, so it is
        // checked before use.
        if (!foil || *foil >= foil_.size())
            continue;
        setFoilAlpha(*foil, 1.0f);
        const Vector3 at = getSlotPosition(slot);
        setFoilPosition(*foil, at.x, at.y);
    }
    // The still pictures are made opaque and the trembling ones disabled, which is the device at
    // rest.
    for (SceneObject2d* still : noTrembleNodes_)
        still->setAlphaBase(1.0f);
    for (SceneObject2d* trembling : trembleNodes_)
        trembling->setEnabled(false);
}

// Keeps a short trail behind the lit lamp and returns true once step is past the end. When lamp 2
// is passed, lamp 0 is disabled, lamp 1 falls to 0.15 and lamp 2 to 0.5. A step beyond
// lamps.size() is not allowed, since the clean-up would then index outside the list.
bool showLampTrail(const std::vector<SceneObject2d*>& lamps, std::size_t step, bool on)
{
    const auto opacity = [&lamps](std::size_t index, float value) {
        if (lamps[index])
            lamps[index]->setRenderableOpacityRecursive(value);
    };
    if (step >= lamps.size())
    {
        // At most two lamps are still on at the end. The test against step keeps the unsigned
        // subtraction from wrapping on a line of one lamp.
        for (std::size_t back = 1; back <= 2 && back <= step; ++back)
        {
            // Full opacity is restored before the lamp is disabled, so it lights at full strength
            // on the next run.
            opacity(step - back, shownLampOpacity);
            enable(lamps[step - back], false);
        }
        return true;
    }
    if (on)
    {
        enable(lamps[step], true);
        return false;
    }
    if (step >= 2)
    {
        opacity(step - 2, shownLampOpacity);
        enable(lamps[step - 2], false);
        opacity(step - 1, fadingLampOpacity);
    }
    else if (step == 1)
        opacity(0, fadingLampOpacity);
    opacity(step, passedLampOpacity);
    return false;
}

bool Puzzle::showPathLineStep(std::size_t line, std::size_t step, bool on)
{
    // A line that doesn't exist counts as already ended, so a caller waiting for the end isn't
    // held up.
    if (line >= pathLineLamps_.size())
        return true;
    if (on && step < pathLineLamps_[line].size())
        playSound(diodSound);
    return showLampTrail(pathLineLamps_[line], step, on);
}

void Puzzle::playSound(const char* path) const
{
    getGame().getRoot().playSfx(path);
}

Fini::Result Puzzle::react(const FsmEvents::Update& event)
{
    const Config& config = model().getConfig();
    const BlinkSettings blink = blinkSettings(config);
    const bool blinking = model().isDigitsBlink();
    for (DateDigit& digit : digits_)
    {
        if (digit.pressTimer)
        {
            *digit.pressTimer -= event.dt;
            if (*digit.pressTimer <= 0.0f)
            {
                digit.pressTimer.reset();
                enable(digit.buttonNode, true);
                enable(digit.buttonPressedNode, false);
            }
        }
        // While blinking is off, digits are held at full opacity and their blink isn't advanced,
        // so it resumes later from where it stopped.
        const float alpha = blinking ? digit.blink.update(event.dt, blink) : 1.0f;
        setAlpha(digit.dateNode, alpha);
    }
    return MinigameBase::react(event);
}

// Points to the first thing still wrong, in playing order. A wrong date gives the first differing
// digit that has a mask. With the date right, it is the first slot lacking its right foil, and
// with all slots right, the button. The base class takes over when the puzzle is solved or nothing
// can be pointed at.
Fini::Result Puzzle::react(const HudEvents::HintRequested& event)
{
    const Model& shown = model();
    const Config& config = shown.getConfig();
    if (shown.isSolved())
        return MinigameBase::react(event);
    if (shown.isDateCorrect())
    {
        for (std::size_t slot = 0; slot < config.getNumSlots(); ++slot)
        {
            if (shown.holdsRightFoil(slot))
                continue;
            for (std::size_t pack = 0; pack < packMasks_.size(); ++pack)
            {
                // Packs without a mask or of another colour are passed over. If none fits this
                // slot, the search goes on with the next slot.
                if (!packMasks_[pack] || config.getPackColor(pack) != config.getSlotTargetColor(slot))
                    continue;
                // The slot and pack are stored before the effect is requested, because
                // onHintVfxFlyFinished reads them to start the flight from pack to slot.
                hintSlot_ = slot;
                hintPack_ = pack;
                postEvent(HudEvents::PlayHintVfx(std::nullopt, flat(packMasks_[pack]->getWorldPosition()), this, 0));
                postEvent(HudEvents::NotifyHintUsed());
                return Fini::Result::handled();
            }
        }
        if (!buttonOn_)
            return MinigameBase::react(event);
        postEvent(HudEvents::PlayHintVfx(std::nullopt, flat(buttonOn_->getWorldPosition())));
        postEvent(HudEvents::NotifyHintUsed());
        return Fini::Result::handled();
    }
    for (std::size_t i = 0; i < digits_.size(); ++i)
    {
        if (shown.getDateDigit(i) == config.getDateDigit(i) || !digits_[i].buttonMaskNode)
            continue;
        postEvent(HudEvents::PlayHintVfx(std::nullopt, flat(digits_[i].buttonMaskNode->getWorldPosition())));
        postEvent(HudEvents::NotifyHintUsed());
        return Fini::Result::handled();
    }
    return MinigameBase::react(event);
}

// The second leg: from the pack on to the slot.
void Puzzle::onHintVfxFlyFinished(std::int32_t)
{
    // The stored indices are checked again, nodes included, as the callback has no other proof
    // that a pack and slot were chosen.
    if (hintPack_ >= packMasks_.size() || hintSlot_ >= slots_.size() || !packMasks_[hintPack_] ||
        !slots_[hintSlot_].mask)
        return;
    postEvent(HudEvents::PlayHintVfx(flat(packMasks_[hintPack_]->getPosition()),
                                     flat(slots_[hintSlot_].mask->getPosition())));
}

Init::Init()
    : StateImpl(Active::getStateDescriptor(), SolvedIdle::getStateDescriptor(), Solved::getStateDescriptor()),
      puzzle_(ancestor<Puzzle>())
{
    // Absent parameters mean an ordinary entry. They are set by Active::afterSkip, and only then
    // does route look for a slot to run over.
    const Parameters* parameters = getFsm().getParameters<Parameters>();
    showPathLine_ = parameters && parameters->showPathLine;
    if (puzzle_.getModel())
        puzzle_.updateSceneFromModel();
}

// After a skip the device runs over the first slot left open; with none
// (no slots at all) the puzzle goes on as from any other move.
Fini::Result Init::route(const Gamecore::PuzzleModel& model)
{
    if (!showPathLine_)
        return PuzzleInit::route(model);
    const Model& device = puzzle_.model();
    for (std::size_t slot = 0; slot < device.getNumSlots(); ++slot)
    {
        if (device.isSlotLocked(slot))
            continue;
        // The temporary press is undone first, while buttonOff_ is still enabled:
        // setButtonTemporaryPressed checks for that, and the next call disables the node.
        if (puzzle_.isButtonOff())
            puzzle_.setButtonTemporaryPressed(false);
        puzzle_.setButtonReleased(false);
        // Lines and slots share their index, so the chosen slot also selects the lamps to run
        // along.
        puzzle_.setLineIndex(slot);
        postEvent(TopmostBubbleEvents::ForceHideAllBubbles());
        return transit<PathLineShowing>();
    }
    return PuzzleInit::route(model);
}

Active::Active() : StateImpl(Init::getStateDescriptor(), SolvedIdle::getStateDescriptor()), puzzle_(ancestor<Puzzle>())
{
}

Fini::Result Active::afterSkip()
{
    // The device is set to the model's state here because Init updates only digits, foils, symbols
    // and the tremble pictures.
    puzzle_.updateDeviceView();
    // The flag is set before the base class handles the skip, so that Init's constructor can find
    // it.
    getFsm().setParameters(Init::Parameters{true});
    return PuzzleActive::afterSkip();
}

// The mouse and the cursor go on to the puzzle, which asks about its objects.
SolvedIdle::SolvedIdle()
    : StateImpl(Solved::getStateDescriptor(), std::string(), SolvedInput::PassedOn), puzzle_(ancestor<Puzzle>())
{
}

void SolvedIdle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<SolvedIdle, FsmEvents::Update, MinigameEvents::Obj2dUpdateCursor, MinigameEvents::Obj2dClick>(
        desc);
}

// Both the timed end and a click come through here. The test on the model keeps the finish script
// from running again once the model is finished.
void SolvedIdle::finish()
{
    Model& model = puzzle_.model();
    if (model.isFinished())
        return;
    model.finish();
    puzzle_.runScript(model.getConfig().getOnFinishScript());
}

// Only a pause that is still running ends by itself; one already over waits
// for a click on a slot, unless there is no slot to click.
Fini::Result SolvedIdle::react(const FsmEvents::Update& event)
{
    if (!puzzle_.getModel() || finishPosted_)
        return Fini::Result::unhandled();
    Model& model = puzzle_.model();
    const float left = model.getAfterSolvedIdleTime();
    if (left > 0.0f)
    {
        // With 0.05 seconds left and a dt of 0.1, the time is clamped to 0 and the state finishes
        // in this same frame. A time that was 0 on entry skips this branch and waits for a click
        // if a slot mask exists.
        model.setAfterSolvedIdleTime(std::max(left - event.dt, 0.0f));
        if (model.getAfterSolvedIdleTime() > 0.0f)
            return Fini::Result::unhandled();
    }
    else if (puzzle_.hasSlotMask())
        return Fini::Result::unhandled();
    // Set before the event is posted, so further updates in this state can't finish or post a
    // second time.
    finishPosted_ = true;
    finish();
    postEvent(EventFinish());
    return Fini::Result::unhandled();
}

Fini::Result SolvedIdle::react(const MinigameEvents::Obj2dUpdateCursor& event)
{
    *event.cursor = puzzle_.hitTestSlots(float(event.x), float(event.y)) ? interactCursor() : idleCursor();
    return Fini::Result::handled();
}

Fini::Result SolvedIdle::react(const MinigameEvents::Obj2dClick& event)
{
    // The test is whether a slot was hit, not which one, so slot 0 counts like the others. A miss
    // is still reported as handled.
    if (!puzzle_.getModel() || !puzzle_.hitTestSlots(float(event.x), float(event.y)))
        return Fini::Result::handled();
    // The remaining pause is dropped in the model as well, and the state changes directly instead
    // of posting EventFinish.
    puzzle_.model().setAfterSolvedIdleTime(0.0f);
    finish();
    return transit<Solved>();
}
}
