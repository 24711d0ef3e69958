#pragma once

#include "game/src/fsm/location/puzzles/minigame_base.h"
#include "game/src/fsm/location/puzzles/puzzle_active.h"
#include "game/src/fsm/location/puzzles/puzzle_init.h"
#include "game/src/fsm/location/puzzles/puzzle_solved.h"
#include "game/src/fsm/location/puzzles/puzzle_solved_idle.h"
#include "game/src/gamecore/hint_vfx_callback.h"
#include "game/src/spec/location/location.h"
#include "game/src/spec/minigames/16_getting_the_address/fsm/digit_blink.h"

#include "fini/ex/state_impl.h"
#include "engine/internals/math/vector3.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class Scene2d;
class SceneNode;
class SceneObject2d;
class SoundInst;
class TextureInst;

namespace Gamecore::Puzzles::GettingTheAddress
{
class Model;
}

namespace FsmStates::LocationStates::Puzzles::GettingTheAddress
{
inline constexpr const char* registryId = "getting_the_address";

// The device with its slots, foil packs and date wheels. It keeps the scene
// nodes the play states work on; a node the scene lacks is logged once and
// left out of everything that needs it.
class Puzzle : public Fini::Ex::State<Location, Puzzle, 1, MinigameBase>, public HintVfxCallback
{
public:
    struct DateDigit
    {
        SceneObject2d* dateNode = nullptr;
        SceneObject2d* buttonNode = nullptr;
        SceneObject2d* buttonPressedNode = nullptr;
        SceneObject2d* buttonMaskNode = nullptr;
        // While the button shows its pressed picture.
        std::optional<float> pressTimer;
        DigitBlink blink;
    };

    struct SlotNodes
    {
        SceneObject2d* mask = nullptr;
        SceneObject2d* symbol = nullptr;
        SceneNode* symbolParticles = nullptr;
        SceneNode* empty = nullptr;
    };

    // The damage pictures, by DamagePicture.
    struct DamageNodes
    {
        SceneObject2d* crack = nullptr;
        SceneObject2d* deform = nullptr;
        SceneObject2d* hot = nullptr;
        SceneObject2d* melt1 = nullptr;
        SceneObject2d* melt2 = nullptr;
        SceneObject2d* melt3 = nullptr;
    };

    Puzzle();
    ~Puzzle() override;

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const HudEvents::HintRequested& event);
    void onHintVfxFlyFinished(std::int32_t hintId) override;

    Gamecore::Puzzles::GettingTheAddress::Model& model() const;
    // None before the section's view is ready.
    Scene2d* scene() const;

    void setFoilPosition(std::size_t foilIndex, float x, float y, float z = restingDepth);
    void setFoilZ(std::size_t foilIndex, float z);
    void setFoilAlpha(std::size_t foilIndex, float alpha);
    // Back at its place in the pack.
    void returnFoilToPack(std::size_t foilIndex);
    // The local position of the slot's mask; zero without one.
    Vector3 getSlotPosition(std::size_t slotIndex) const;
    void setSlotSymbolAlpha(std::size_t slotIndex, float alpha);
    void setSlotEmptyEnabled(std::size_t slotIndex, bool on);
    void setSlotSymbolParticlesEnabled(std::size_t slotIndex, bool on);

    // The button held down under the pointer, before the click.
    void setButtonTemporaryPressed(bool pressed);
    // With its sound.
    void setButtonReleased(bool released);
    // The device is idle.
    bool isButtonOff() const;
    bool isButton(const SceneObject2d* object) const;

    std::size_t getLineIndex() const { return lineIndex_; }
    void setLineIndex(std::size_t index);
    void nextLine();

    std::optional<std::size_t> findDigitByMask(const SceneObject2d* node) const;
    void pressDigit(std::size_t digit);
    std::optional<std::size_t> findFoilByNode(const SceneObject2d* node) const;
    // For a pack's mask: its first foil of its colour not in a slot.
    std::optional<std::size_t> findFreeFoilOfPack(const SceneObject2d* node) const;
    std::optional<std::size_t> hitTestSlots(float x, float y) const;
    bool hasSlotMask() const;

    // The lightnings, the ring's particles and the looping hum.
    void setElectricityEnabled(bool on);
    void stopHotGlow();
    void updateDeviceView();
    void updateSceneFromModel();
    // On the lamps of the line; true when step is past its last lamp.
    bool showPathLineStep(std::size_t line, std::size_t step, bool on);

    void playSound(const char* path) const;

    const std::vector<SceneObject2d*>& getNoTrembleNodes() const { return noTrembleNodes_; }
    const std::vector<SceneObject2d*>& getTrembleNodes() const { return trembleNodes_; }
    const std::vector<SceneObject2d*>& getBrokenLamps() const { return brokenLamps_; }
    const DamageNodes& getDamageNodes() const { return damage_; }
    SceneObject2d* getButtonOff() const { return buttonOff_; }
    SceneObject2d* getButtonOn() const { return buttonOn_; }
    const std::vector<SlotNodes>& getSlots() const { return slots_; }
    const std::vector<SceneObject2d*>& getFoils() const { return foil_; }

    static constexpr float restingDepth = 8.0f;
    // A foil put back in its pack is all but hidden until the scene is redrawn.
    static constexpr float returnedAlpha = 0.01f;

private:
    void setup(Scene2d& scene);
    void showDigit(DateDigit& digit, std::uint8_t value);

    std::vector<DateDigit> digits_;
    std::vector<SceneObject2d*> foil_;
    std::vector<SlotNodes> slots_;
    std::vector<SceneObject2d*> packMasks_;
    std::vector<std::vector<SceneObject2d*>> pathLineLamps_;
    SceneObject2d* buttonOff_ = nullptr;
    SceneObject2d* buttonOn_ = nullptr;
    std::size_t lineIndex_ = 0;
    std::size_t hintSlot_ = 0;
    std::size_t hintPack_ = 0;
    std::array<boost::intrusive_ptr<TextureInst>, 10> numberTextures_;
    std::vector<SceneObject2d*> noTrembleNodes_;
    std::vector<SceneObject2d*> trembleNodes_;
    std::vector<SceneObject2d*> brokenLamps_;
    DamageNodes damage_;
    SceneNode* lightningsNode_ = nullptr;
    SceneNode* ringFxNode_ = nullptr;
    std::unique_ptr<SoundInst> electricitySound_;
};

// Lights (on) or passes lamp step of a path line: at most three lamps glow,
// the newest brightest; past the last lamp the last two go out. True when
// step is past the last lamp. Missing lamps are left out.
bool showLampTrail(const std::vector<SceneObject2d*>& lamps, std::size_t step, bool on);

class Active;
class SolvedIdle;
class Solved;

// Redraws the scene from the model each time; after a skip it runs the
// device over the slot the skip left.
class Init : public Fini::Ex::DefaultState<Puzzle, Init, 0, PuzzleInit>
{
public:
    struct Parameters
    {
        bool showPathLine = false;
    };

    Init();

private:
    Fini::Result route(const Gamecore::PuzzleModel& model) override;

    Puzzle& puzzle_;
    bool showPathLine_;
};

// A skip leaves the last slot to the device, which Init then runs.
class Active : public Fini::Ex::State<Puzzle, Active, 0, PuzzleActive>
{
public:
    Active();

private:
    Fini::Result afterSkip() override;

    Puzzle& puzzle_;
};

// The device's last run was the win; a click on a slot ends the pause.
class SolvedIdle : public Fini::Ex::State<Puzzle, SolvedIdle, 0, PuzzleSolvedIdle>
{
public:
    SolvedIdle();
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const MinigameEvents::Obj2dUpdateCursor& event);
    Fini::Result react(const MinigameEvents::Obj2dClick& event);

private:
    void finish();

    Puzzle& puzzle_;
    bool finishPosted_ = false;
};

class Solved : public Fini::Ex::State<Puzzle, Solved, 0, PuzzleSolved>
{
};
}
