/*
 * Holds a dial-telephone puzzle together: the outer state owns the looks into the scene, the model
 * access and the sounds, and its substates play the game through it. A press on a finger hole
 * passes the slot on as a state parameter and enters DiscRotation; the release leads to
 * DiscRotationBack, and from there to Init, directly or by way of WrongCombination. The dialled
 * word lives in the model, so code that changes it calls updateText() afterwards to bring the slip
 * into step. Scene objects are looked up once in setup() and may be null, which the helpers here
 * check before use.
 */
#include "game/src/spec/minigames/19_disc_telephone/fsm/fsm_pz19.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/location/puzzles/puzzle_desc_base.h"
#include "game/src/fsm/root_base.h"
#include "game/src/helpers/scene_helpers.h"
#include "game/src/spec/minigames/19_disc_telephone/fsm/fsm_pz19_disc_rotation.h"
#include "game/src/spec/minigames/19_disc_telephone/gamecore/gamecore_pz19.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/scene_text.h"
#include "fini/fsm.h"
#include "fini/reaction.h"
#include "fini/state_registrations.h"
#include "game/src/gamecore/section.h"
#include "engine/internals/math/quaternion.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>

namespace FsmStates::LocationStates::Puzzles::DiscTelephone
{
namespace
{
using Gamecore::Puzzles::DiscTelephone::Model;

const PuzzleDesc<Puzzle> puzzleRegistration(Gamecore::Puzzles::DiscTelephone::registration());
// DiscRotation, DiscRotationBack and WrongCombination are registered in their own source files.
const Fini::StateRegistrations<Puzzle, Init, Active, SolvedIdle, Solved> stateRegistrations;

constexpr const char* signalSound = "/sound/sfx/minigames/pz19_disc_telephone/sfx_phone_signal_loop";
constexpr const char* pressSound = "/sound/sfx/minigames/pz19_disc_telephone/sfx_phone_press";
constexpr const char* releaseSound = "/sound/sfx/minigames/pz19_disc_telephone/sfx_phone_release";
constexpr const char* winSound = "/sound/sfx/minigames/pz19_disc_telephone/sfx_phone_win";
constexpr float soundFade = 0.3f;

// The slip shows what was dialled in capitals, as the disc's letters are.
std::string slipText(std::string dialled)
{
    // The lambda takes unsigned char because std::toupper is undefined for negative values other
    // than EOF, which a plain char may hold. The text is changed byte by byte: "velto" becomes
    // "VELTO".
    std::transform(dialled.begin(), dialled.end(), dialled.begin(),
                   [](unsigned char ch) { return char(std::toupper(ch)); });
    return dialled;
}
}

Puzzle::Puzzle()
{
    // The loop does not end by itself, so its id is kept for the destructor to stop it.
    signalLoopSfx_ = playSound(signalSound, true);
    runSetup([this] { setup(); });
}

Puzzle::~Puzzle()
{
    stopSound(signalLoopSfx_);
}

void Puzzle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Puzzle, HudEvents::HintRequested>(desc);
}

// The downcast is unchecked: it relies on the registration above pairing this puzzle with the
// DiscTelephone model.
Model& Puzzle::model() const
{
    return static_cast<Model&>(*getModel());
}

void Puzzle::setup()
{
    withScene([this](Scene2d& scene) {
        SceneNode& root = scene.getWorld();
        disc_ = Helpers::getSceneNodeSoftChecked<SceneObject2d>(CrcString("disc"), root);
        const Gamecore::Puzzles::DiscTelephone::Config& config = model().getConfig();
        // A mask that is not found is pushed as null too, so an index in slotMasks_ stays equal to
        // the slot number. Skipping it would shift the later holes down by one and make them dial
        // their neighbour's letters.
        for (unsigned slot = 0; slot < config.getNumSlots(); ++slot)
            slotMasks_.push_back(
                Helpers::getSceneNodeSoftChecked<SceneObject2d>(CrcString(config.getSlotMaskName(slot)), root));
        textObj_ = Helpers::getSceneNodeSoftChecked<SceneText>(CrcString("text_obj"), root);
        // The model can already hold dialled letters at this point, so the slip starts from the
        // model and not from an empty text.
        if (textObj_)
            textObj_->setText(slipText(model().getDialledText()));
        holderUp_ = Helpers::getSceneNodeSoftChecked<SceneObject2d>(CrcString("holder_up"), root);
        holderDown_ = Helpers::getSceneNodeSoftChecked<SceneObject2d>(CrcString("holder_down"), root);
        // Sets both hook objects, so the start does not depend on the visibility they have in the
        // scene.
        showHook(false);
    });
}

std::optional<std::uint32_t> Puzzle::findSlotAt(int x, int y) const
{
    for (std::uint32_t slot = 0; slot < slotMasks_.size(); ++slot)
        if (slotMasks_[slot] && slotMasks_[slot]->hitTest(float(x), float(y)))
            return slot;
    return std::nullopt;
}

bool Puzzle::isHookAt(int x, int y) const
{
    return holderUp_ && holderUp_->hitTest(float(x), float(y));
}

void Puzzle::setDiscAngle(float angle)
{
    // A turn about the z axis as a quaternion, which takes half the angle: a quarter turn (pi / 2)
    // gives z and w of about 0.707, and 0 gives (0, 0, 0, 1), the disc at rest. The angle is
    // absolute, so repeated calls do not add up.
    if (disc_)
        disc_->setRotation(Quaternion(0.0f, 0.0f, std::sin(angle / 2), std::cos(angle / 2)));
}

Vector2 Puzzle::getDiscCentre() const
{
    // DiscRotation measures the cursor's turn about this point; without a disc object it is the
    // origin.
    if (!disc_)
        return Vector2(0.0f, 0.0f);
    const Vector3& position = disc_->getPosition();
    return Vector2(position.x, position.y);
}

void Puzzle::updateText()
{
    if (textObj_)
        textObj_->setText(slipText(model().getDialledText()));
}

void Puzzle::showHook(bool pressed)
{
    if (holderUp_)
        holderUp_->setVisible(!pressed);
    if (holderDown_)
        holderDown_->setVisible(pressed);
}

// The id returned is needed to stop a sound, change its volume or ask whether it still plays, so
// callers of looped sounds must keep it.
int Puzzle::playSound(const char* path, bool looped) const
{
    return getGame().getRoot().playSfx(path, false, looped);
}

void Puzzle::stopSound(int id) const
{
    getGame().getRoot().stopSfx(id, soundFade);
}

// A solved word, or a record the search cannot read, gives the common answer.
Fini::Result Puzzle::react(const HudEvents::HintRequested& event)
{
    const Gamecore::Puzzles::DiscTelephone::HintTarget hint = model().findHint();
    // The target also stays null when the slot has no entry in slotMasks_ or the wanted object is
    // absent from the scene, so these cases fall through to the base class as well.
    const SceneObject2d* target = nullptr;
    if (std::holds_alternative<Gamecore::Puzzles::DiscTelephone::HangUp>(hint))
        target = holderUp_;
    else if (const unsigned* slot = std::get_if<unsigned>(&hint); slot && *slot < slotMasks_.size())
        target = slotMasks_[*slot];
    if (!target)
        return MinigameBase::react(event);
    showHint(*target);
    return Fini::Result::handled();
}

void Puzzle::showHint(const SceneObject2d& target)
{
    // The object's position is relative to the section, so the section's corner is added: an
    // object at (100, 50) in a section whose rect starts at (20, 10) puts the effect at (120, 60).
    const Gamecore::Section::Rect& rect = getSection()->getRect();
    const Vector3& at = target.getPosition();
    postEvent(HudEvents::PlayHintVfx(std::nullopt, Vector2(at.x + float(rect.left), at.y + float(rect.top))));
    postEvent(HudEvents::NotifyHintUsed());
}

Init::Init() : StateImpl(Active::getStateDescriptor(), SolvedIdle::getStateDescriptor(), Solved::getStateDescriptor())
{
    // The disc and wrong-call states come back through Init, so the slip is matched to the model
    // again before play goes on.
    static_cast<Puzzle&>(enclosingMinigame(*this)).updateText();
}

Active::Active() : StateImpl(Init::getStateDescriptor(), SolvedIdle::getStateDescriptor()), puzzle_(ancestor<Puzzle>())
{
}

void Active::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Active, LocationEvents::MouseEvent, LocationEvents::UpdateCursor>(desc);
}

Fini::Result Active::react(const LocationEvents::MouseEvent& event)
{
    if (event.kind == FsmEvents::MouseEvent::LeftPress)
    {
        // Holes are tested before the hook, so a point on both counts as a hole.
        if (const std::optional<std::uint32_t> slot = puzzle_.findSlotAt(event.x, event.y))
        {
            // The parameters must be set before the transit, because DiscRotation reads them in
            // its constructor.
            getFsm().setParameters(DiscRotation::Parameters{slot});
            return transit<DiscRotation>();
        }
        if (puzzle_.isHookAt(event.x, event.y))
        {
            puzzle_.playSound(pressSound);
            puzzle_.showHook(true);
            holderPressed_ = true;
        }
        // A left press that hits neither a hole nor the hook is consumed too, with nothing
        // changed.
        return Fini::Result::handled();
    }
    // What matters is that the press was on the hook; the release may be anywhere. A release
    // without such a press is left unhandled.
    if (event.kind == FsmEvents::MouseEvent::LeftRelease && holderPressed_)
    {
        // Hung up: the word goes on the hook's release.
        puzzle_.playSound(releaseSound);
        puzzle_.showHook(false);
        holderPressed_ = false;
        // The model is cleared first, since updateText() reads the word from it.
        puzzle_.model().clearDialling();
        puzzle_.updateText();
        return Fini::Result::handled();
    }
    return Fini::Result::unhandled();
}

Fini::Result Active::react(const LocationEvents::UpdateCursor& event)
{
    // The same two tests as for a press, so the cursor invites a click just where one has an
    // effect.
    if (puzzle_.findSlotAt(event.x, event.y) || puzzle_.isHookAt(event.x, event.y))
        *event.cursor = interactCursor();
    else
        *event.cursor = idleCursor();
    return Fini::Result::handled();
}

SolvedIdle::SolvedIdle() : StateImpl(Solved::getStateDescriptor(), winSound) {}
}
