#pragma once

#include "game/src/spec/minigames/16_getting_the_address/gamecore/gamecore_pz16_config.h"

#include "engine/internals/interp/value_changer.h"
#include "engine/internals/math/vector1.h"

#include <cstddef>
#include <string>
#include <vector>

namespace FsmStates::LocationStates::Puzzles::GettingTheAddress
{
// What the device finds in the slot it runs over.
enum class SlotOutcome
{
    Right,
    Wrong,
    Empty,
};

enum class DamagePicture
{
    Crack,
    Deform,
    Hot,
    Melt1,
    Melt2,
};

// One damage picture fading in or out once its delay has passed.
struct DamageProcess
{
    DamagePicture picture;
    float delay;
    ValueChanger<Vector1> alpha;
    // The opacity goes to the picture's whole subtree, not to its own quad.
    bool wholeSubtree;

    bool emitting() const { return alpha.target_.x == 1.0f; }
};

// Which damage pictures the scene has.
struct DamagePictures
{
    bool crack = false;
    bool deform = false;
    bool hot = false;
    bool melt1 = false;
    bool melt2 = false;
};

struct DamageStages
{
    using Stage = Gamecore::Puzzles::GettingTheAddress::Config::DamageStage;

    explicit DamageStages(const Gamecore::Puzzles::GettingTheAddress::Config& config)
        : crack(config.getCrackStage()), deform(config.getDeformStage()), hot(config.getHotStage()),
          melt(config.getMeltStage())
    {
    }
    DamageStages(Stage crack, Stage deform, Stage hot, Stage melt) : crack(crack), deform(deform), hot(hot), melt(melt)
    {
    }

    Stage crack;
    Stage deform;
    Stage hot;
    Stage melt;
};

// The stages a run that locks its slot reaches, and their fades.
struct DamagePlan
{
    bool crack = false;
    bool deform = false;
    bool hot = false;
    bool melt = false;
    std::vector<DamageProcess> processes;
    float maxDuration = 0.0f;
};

// The stages whose threshold equals the number of slots locked once this run
// locks its own; a stage without its picture is not reached, but for melting.
DamagePlan planDamage(const DamageStages& stages, std::size_t lockedAfter, const DamagePictures& present);

// What a run shows; the device run calls it from its frames.
class DeviceRunView
{
public:
    // Lights (on) or passes the lamp; true when step is past the line's last.
    virtual bool showPathLineStep(std::size_t step, bool on) = 0;
    virtual void beginOutcome(SlotOutcome outcome) = 0;
    // How far the locked slot's symbol has come in, 0 to 1.
    virtual void showSymbol(float shown) = 0;
    virtual void fadeWrongFoil(float alpha) = 0;
    virtual void endOutcome(SlotOutcome outcome) = 0;
    virtual void showTremble(float alpha) = 0;
    virtual void showDamage(const DamageProcess& process) = 0;
    virtual void breakLamp(const std::string& name) = 0;

protected:
    ~DeviceRunView() = default;
};

struct DeviceRunSettings
{
    float stepTime = 0.2f;
    float symbolShowingTime = 1.5f;
    float emptySlotTime = 1.0f;
    float wrongSlotTime = 3.0f;
    std::size_t numSteps = 2;
    SlotOutcome outcome = SlotOutcome::Empty;
    // The run over the last slot, right.
    bool finalSequence = false;
    // Per step of the line, the lamp that bursts there in the final sequence (empty: none).
    std::vector<std::string> brokenLampsOnPath;
    // The broken lamps off the line, in scene order.
    std::vector<std::string> otherBrokenLamps;
};

// One run of the device over a slot, in plain numbers: the lamps along the
// line, the slot's outcome, the trembling, the damage fades and, in the final
// sequence, the lamps bursting one after the other.
class DeviceRun
{
public:
    struct LampToBreak
    {
        std::string name;
        bool onPath_;
        float timer;
    };

    static constexpr float onPathBreakDelay = 0.25f;
    static constexpr float otherBreakSteps = 2.5f;
    static constexpr float trembleSpeed = 3.0f;

    DeviceRun(DeviceRunSettings settings, DamagePlan damage);

    // Lights the first lamp.
    void start(DeviceRunView& view);
    // One frame; false once the run is over (nothing is shown that frame).
    bool update(float dt, DeviceRunView& view);

    std::size_t getStep() const { return step_; }
    float getDamageDelay() const { return damageDelay_; }
    const std::vector<DamageProcess>& getProcesses() const { return processes_; }
    const std::vector<LampToBreak>& getLampsToBreak() const { return lampsToBreak_; }

private:
    void updateLine(DeviceRunView& view);
    void updateOutcome(float dt, DeviceRunView& view);
    void updateDeviceDamage(float dt, DeviceRunView& view);
    void addLampToBreakOnPath(const std::string& name);

    DeviceRunSettings settings_;
    std::size_t step_ = 0;
    float stepTimer_ = 0.0f;
    float symbolTimer_ = 0.0f;
    float emptyTimer_ = 0.0f;
    float wrongTimer_ = 0.0f;
    bool done_ = false;
    std::vector<DamageProcess> processes_;
    float damageDelay_;
    ValueChanger<Vector1> trembleAlpha_;
    std::vector<LampToBreak> lampsToBreak_;
    std::size_t numTotalLampsOnPath_ = 0;
    std::size_t numLampsBrokenOnPath_ = 0;
};
}
