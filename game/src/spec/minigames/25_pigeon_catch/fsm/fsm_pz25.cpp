/*
 * Ties the pigeon-catch model to the objects of its scene. On construction Puzzle looks the
 * objects up by name and keeps plain pointers to them, with a map from each hex to its mask
 * object; Init then places everything as the model says. Masks link the two sides: their names
 * turn a picked object into a hex, and their positions tell where to draw things. Scene lookups
 * and updates run under the section's view lock, and objects that were not found stay null and are
 * passed over.
 */
#include "game/src/spec/minigames/25_pigeon_catch/fsm/fsm_pz25.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/location/puzzles/puzzle_desc_base.h"
#include "game/src/fsm/root_base.h"
#include "game/src/helpers/scene_helpers.h"
#include "game/src/spec/minigames/25_pigeon_catch/gamecore/gamecore_pz25.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "fini/state_registrations.h"
#include "game/src/gamecore/section.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/math/quaternion.h"

#include <cstdio>

namespace FsmStates::LocationStates::Puzzles::PigeonCatch
{
namespace
{
using Gamecore::Puzzles::PigeonCatch::Config;
using Gamecore::Puzzles::PigeonCatch::HexType;
using Model = Gamecore::Puzzles::PigeonCatch::Model;

const char* const winSound = "/sound/sfx/minigames/pz25_pigeon_catch/sfx_pigeon_win";

// These two objects register the puzzle and its states by being constructed; nothing else here
// refers to them.
const PuzzleDesc<Puzzle> stateRegistration(Gamecore::Puzzles::PigeonCatch::registration());
const Fini::StateRegistrations<Puzzle, Init, Active, Solved, SolvedIdle> stateRegistrations;

const CrcString pigeonName("pigeon");
const CrcString pigeonShadowName("pigeon_shadow");
const CrcString ccwAnimName("pigeon_anim_ccw");
const CrcString cwAnimName("pigeon_anim_cw");
const CrcString hexHoverName("hex_hover");
const CrcString leftHexName("hex_left");

// Accepts null because a scene may lack some of the objects looked up in setup.
void hide(SceneObject2d* object)
{
    if (object)
        object->setVisible(false);
}

// Every 2D object of that name below the root.
std::vector<SceneObject2d*> findAnimObjects(SceneNode& root, const CrcString& name)
{
    std::vector<SceneNode*> nodes;
    root.findAllNodes(name, nodes);
    std::vector<SceneObject2d*> objects;
    for (SceneNode* node : nodes)
        if (SceneObject2d* object = node->asObject2d())
            objects.push_back(object);
    // Finding none is logged but not fatal: the empty list makes the loops over it do nothing.
    if (objects.empty())
        ORB_LOG_ERROR("no 2d objects found with name \"%s\"", name.text.c_str());
    return objects;
}
}

Puzzle::Puzzle()
{
    setup();
}

void Puzzle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Puzzle, HudEvents::HintRequested>(desc);
}

Model& Puzzle::model() const
{
    // The cast is unchecked and the pointer is dereferenced, so a model must exist. That is why
    // setup tests getModel() before anything here calls this.
    return static_cast<Model&>(*getModel());
}

// The mutex is recursive, so a method that locks it may be called by one that already holds it on
// the same thread. The section must exist.
std::recursive_mutex& Puzzle::viewLock() const
{
    return getSection()->getViewLock();
}

void Puzzle::setup()
{
    const LoggerPrefix prefix("%s::setup()", className().c_str());
    Gamecore::Section* section = getSection();
    if (!section || !getModel())
        return;
    const std::lock_guard lock(viewLock());
    // Without an initialized view the object pointers stay null, but the hexes are still ranked
    // below, since that needs only the settings.
    Scene2d* scene = section->isViewInited() ? section->getScene() : nullptr;
    if (scene)
    {
        SceneNode& root = scene->getWorld();
        pigeonNode_ = Helpers::getSceneNodeSoftChecked<SceneObject2d>(pigeonName, root);
        pigeonShadowNode_ = Helpers::getSceneNodeSoftChecked<SceneObject2d>(pigeonShadowName, root);
        hexHoverNode_ = Helpers::getSceneNodeSoftChecked<SceneObject2d>(hexHoverName, root);
        if (SceneNode* left = root.findNode(leftHexName))
            leftHexNode_ = left->asObject2d();
        // The names run from hex_hint_0 to hex_hint_5.
        for (std::size_t i = 0; i < hexHintNodes_.size(); ++i)
            hexHintNodes_[i] = Helpers::getSceneNodeSoftChecked<SceneObject2d>("hex_hint_%d", int(i), root);
        ccwAnimNodes_ = findAnimObjects(root, ccwAnimName);
        cwAnimNodes_ = findAnimObjects(root, cwAnimName);
        findHexMasks(root);
    }
    rankHexes();
}

// Looked up once: hover and clicks ask for them on every move of the pointer.
void Puzzle::findHexMasks(SceneNode& root)
{
    const Config& config = model().getConfig();
    // Room enough for the longest name: 4 + 11 + 1 + 11 + 5 characters and the closing zero make
    // 33.
    char name[64];
    for (const auto& [hex, type] : config.getHexTypes())
    {
        std::snprintf(name, sizeof(name), "hex_%d_%d_mask", int(hex.first), int(hex.second));
        // A hex without a 2D mask gets no entry, and findHexMask then answers null for it.
        if (SceneNode* node = root.findNode(CrcString(name)))
            if (SceneObject2d* object = node->asObject2d())
                hexMasks_[hex] = object;
    }
}

void Puzzle::rankHexes()
{
    // Qualified because the member of the same name would hide the free function.
    hexRanks_ = Gamecore::Puzzles::PigeonCatch::rankHexes(model().getConfig());
}

SceneObject2d* Puzzle::getHexHintNode(std::size_t index) const
{
    ORB_CHECK_AS(index < hexHintNodes_.size(), "index < ARRAY_SIZE(hexHintNodes_)");
    return index < hexHintNodes_.size() ? hexHintNodes_[index] : nullptr;
}

SceneObject2d* Puzzle::findHexMask(const HexCoords& hex) const
{
    const auto found = hexMasks_.find(hex);
    return found == hexMasks_.end() ? nullptr : found->second;
}

std::optional<HexCoords> Puzzle::asHex(const SceneNode* object) const
{
    if (!object)
        return std::nullopt;
    const std::string& name = object->getName().text;
    int row = 0;
    int column = 0;
    int length = 0;
    // %n stores how much was read and is not counted in the result. "hex_2_3_mask" gives 2 values
    // and length 12, its full size. "hex_2_3_mask_b" also gives 12 but is 14 long, and "hex_2_3"
    // never reaches %n, so length stays 0; both are refused.
    if (std::sscanf(name.c_str(), "hex_%d_%d_mask%n", &row, &column, &length) != 2 ||
        std::size_t(length) != name.size())
        return std::nullopt;
    const Config& config = model().getConfig();
    // The signs are tested before the casts, as -1 would turn into 4294967295.
    if (row < 0 || column < 0 || !config.isOnBoard(HexCoords(std::uint32_t(row), std::uint32_t(column))))
    {
        ORB_LOG_WARNING("unexpected node name: \"%s\" - no such row/hex", name.c_str());
        return std::nullopt;
    }
    return HexCoords(std::uint32_t(row), std::uint32_t(column));
}

std::optional<HexCoords> Puzzle::asClickableHex(const SceneNode* object) const
{
    const std::optional<HexCoords> hex = asHex(object);
    if (hex && Gamecore::Puzzles::PigeonCatch::isHexClickable(model(), *hex))
        return hex;
    return std::nullopt;
}

void Puzzle::updateSceneFromModel()
{
    const std::lock_guard lock(viewLock());
    const Model& shown = model();
    if (pigeonNode_)
    {
        // If the hex has no mask, the pigeon stays where it is but still gets its opacity and
        // angle. Its own z is kept so that the drawing depth does not change.
        if (const SceneObject2d* mask = findHexMask(shown.getPigeonPos()))
        {
            const Vector3& at = mask->getPosition();
            pigeonNode_->setPosition(Vector3(at.x, at.y, pigeonNode_->getPosition().z));
        }
        pigeonNode_->setAlphaBase(1.0f);
        pigeonNode_->setRotation(Quaternion::fromRotationZ(shown.getPigeonAngle()));
    }
    if (pigeonShadowNode_)
        pigeonShadowNode_->setAlphaBase(1.0f);
    for (SceneObject2d* object : ccwAnimNodes_)
        hide(object);
    for (SceneObject2d* object : cwAnimNodes_)
        hide(object);
    hide(hexHoverNode_);
    for (SceneObject2d* indicator : hexHintNodes_)
        hide(indicator);
    if (leftHexNode_)
    {
        const std::optional<HexCoords>& left = shown.getPrevPigeonPos();
        // The mark needs a hex the pigeon came from, a game still unsolved and a mask to stand on;
        // failing one of these it is hidden.
        const SceneObject2d* mask = left && !shown.isSolved() ? findHexMask(*left) : nullptr;
        leftHexNode_->setVisible(mask != nullptr);
        if (mask)
        {
            const Vector3& at = mask->getPosition();
            leftHexNode_->setPosition(Vector3(at.x, at.y, leftHexNode_->getPosition().z));
        }
    }
}

void Puzzle::playSound(const char* path) const
{
    getGame().getRoot().playSfx(path);
}

Fini::Result Puzzle::react(const HudEvents::HintRequested& event)
{
    const LoggerPrefix prefix("%s: hint requested", className().c_str());
    // Once solved there is no click left to suggest, so the base class answers.
    if (model().isSolved())
        return MinigameBase::react(event);
    const HexCoords hex = Gamecore::Puzzles::PigeonCatch::chooseHintHex(model(), hexRanks_);
    const SceneObject2d* mask = findHexMask(hex);
    if (!mask)
    {
        // Returns before NotifyHintUsed is posted, so a hint that could not be shown is not
        // reported as used.
        ORB_LOG_ERROR("can't show hint - cell (%d,%d) not found", int(hex.first), int(hex.second));
        return Fini::Result::handled();
    }
    const Vector3& at = mask->getPosition();
    postEvent(HudEvents::PlayHintVfx(std::nullopt, Vector2(at.x, at.y)));
    postEvent(HudEvents::NotifyHintUsed());
    return Fini::Result::handled();
}

Init::Init() : StateImpl(Active::getStateDescriptor(), SolvedIdle::getStateDescriptor(), Solved::getStateDescriptor())
{
    // The parent Puzzle has finished its lookups by now, so its pointers are ready for use.
    ancestor<Puzzle>().updateSceneFromModel();
}

Active::Active() : StateImpl(Init::getStateDescriptor(), SolvedIdle::getStateDescriptor()) {}

SolvedIdle::SolvedIdle() : StateImpl(Solved::getStateDescriptor(), winSound) {}
}
