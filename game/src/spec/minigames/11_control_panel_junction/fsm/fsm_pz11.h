#pragma once

#include "game/src/fsm/location/puzzles/minigame_base.h"
#include "game/src/gamecore/hint_vfx_callback.h"
#include "game/src/spec/location/location.h"
#include "game/src/spec/minigames/11_control_panel_junction/gamecore/gamecore_pz11.h"

#include "fini/event.h"
#include "fini/ex/state_impl.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class Scene2d;
class SceneObject2d;

namespace FsmStates::LocationStates::Puzzles::ControlPanelJunction
{
inline constexpr const char* registryId = "control_panel_junction";

namespace PuzzleEvents
{
// Every completed move passes through Init.
struct GotoInit : Fini::EventTyped<GotoInit>
{
};

// Leaves the puzzle and enters it anew from the model.
struct Reinit : Fini::EventTyped<Reinit>
{
};
}

// The gear train on screen: one node per gear kept at its peg in a depth
// order by x and turned as the train runs, the gear the player holds
// following the cursor, teeth fitted after every move, the running loop
// chosen by how many gears turn, the belt of gear 5 and the power light.
// The hint flies to a gear that must move and on to where one of its size
// belongs.
class Puzzle : public Fini::Ex::State<Location, Puzzle, 1, MinigameBase>, public HintVfxCallback
{
public:
    Puzzle();
    ~Puzzle() override;

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const HudEvents::HintRequested& event);
    Fini::Result react(const PuzzleEvents::GotoInit& event);
    Fini::Result react(const PuzzleEvents::Reinit& event);
    void onHintVfxFlyFinished(std::int32_t hintId) override;

    Gamecore::Puzzles::ControlPanelJunction::Model& model() const { return model_; }

    // Depth order and places of the gears, and the running loop.
    void updateGearNodes();
    // Raises the gear above the others and lets the cursor see through it.
    void takeGear(std::uint32_t gear);
    // Puts the taken gear down on the peg the model gives it and fits its teeth.
    void putGear();
    const std::optional<std::uint32_t>& getTakenGear() const { return takenGear_; }

    // The gear or peg a scene object stands for: its name read with the
    // pattern; an index beyond the lists is logged and counts as none.
    std::optional<std::uint32_t> gearOf(const SceneObject2d* object) const;
    std::optional<std::uint32_t> pegOf(const SceneObject2d* object) const;
    // A sound name of the configuration; an empty one plays nothing.
    void playSound(const std::string& name) const;

    // None when the scene lacks them.
    SceneObject2d* getGearNode(std::uint32_t gear) const;
    SceneObject2d* getBeltNode() const { return beltNode_; }
    SceneObject2d* getLightNode() const { return lightNode_; }
    std::optional<int> getGearsSoundId() const { return gearsSoundId_; }

private:
    void initNodes();
    bool isPowerOn() const;
    void updateGearAnimation(std::uint32_t gear);
    void updateGearsSound();
    void alignGearChain(std::uint32_t gear, bool useTurningReference);
    Vector2 pegPosition(std::uint32_t peg) const;

    Gamecore::Puzzles::ControlPanelJunction::Model& model_;
    Scene2d* scene_ = nullptr;
    std::vector<SceneObject2d*> gearNodes_;
    std::optional<std::uint32_t> takenGear_;
    Gamecore::Puzzles::ControlPanelJunction::GearSet takenGears_;
    SceneObject2d* beltNode_ = nullptr;
    SceneObject2d* lightNode_ = nullptr;
    std::optional<int> gearsSoundId_;
    std::uint32_t nextHintId_ = 0;
    // Source and destination peg of the hints whose first flight is under way.
    std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> gearHints_;
};
}
