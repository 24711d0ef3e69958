#pragma once

#include "game/src/spec/minigames/16_getting_the_address/fsm/device_run.h"
#include "game/src/spec/minigames/16_getting_the_address/fsm/fsm_pz16.h"

#include "engine/internals/tinyxml_ext/crc_string.h"

#include <cstddef>
#include <optional>

class Lightning;

namespace FsmStates::LocationStates::Puzzles::GettingTheAddress
{
// The reactive text of the device started with a wrong date.
extern const CrcString wrongDate;

// A damage picture at its fade's opacity, its particles emitting while it fades in.
void showDamageProcess(SceneObject2d& picture, const DamageProcess& process);

// One run of the device over a slot: its lamps, its outcome, the damage the
// locking does and, over the last slot, the final sequence.
class PathLineShowing : public Fini::State<Active, PathLineShowing, 0>, private DeviceRunView
{
public:
    struct EventGoToInitState : Fini::EventTyped<EventGoToInitState>
    {
    };

    PathLineShowing();
    ~PathLineShowing() override;
    static void declare(Fini::StateDesc& desc);

    // Left unhandled: the puzzle's frame follows.
    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const MinigameEvents::Obj2dClick&) { return Fini::Result::handled(); }
    Fini::Result react(const MinigameEvents::Obj2dUpdateCursor& event);
    Fini::Result react(const EventGoToInitState& event);

    const DeviceRun& run() const { return *run_; }
    std::size_t getLineIndex() const { return lineIndex_; }
    bool isFinalSequence() const { return finalSequence_; }

private:
    DeviceRunSettings settingsFor(SlotOutcome outcome) const;
    DamagePlan damageFor(SlotOutcome outcome);

    bool showPathLineStep(std::size_t step, bool on) override;
    void beginOutcome(SlotOutcome outcome) override;
    void showSymbol(float shown) override;
    void fadeWrongFoil(float alpha) override;
    void endOutcome(SlotOutcome outcome) override;
    void showTremble(float alpha) override;
    void showDamage(const DamageProcess& process) override;
    void breakLamp(const std::string& name) override;

    SceneObject2d* pictureOf(DamagePicture picture) const;

    Puzzle& puzzle_;
    std::size_t lineIndex_ = 0;
    Lightning* lightningSymbol_ = nullptr;
    SceneNode* finalEffectNode_ = nullptr;
    bool finalSequence_ = false;
    std::optional<DeviceRun> run_;
    bool leaving_ = false;
};

// The device started with a wrong date says so after a pause.
class WrongDate : public Fini::State<Active, WrongDate, 0>
{
public:
    struct EventGotoInit : Fini::EventTyped<EventGotoInit>
    {
    };

    WrongDate();
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const LocationEvents::MouseEvent&) { return Fini::Result::handled(); }
    Fini::Result react(const LocationEvents::UpdateCursor& event);
    Fini::Result react(const EventGotoInit& event);

private:
    Puzzle& puzzle_;
    float timer_;
    bool told_ = false;
};
}
