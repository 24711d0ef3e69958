#pragma once

#include "game/src/fsm/location/puzzles/minigame_base.h"
#include "game/src/fsm/location/puzzles/puzzle_active.h"
#include "game/src/fsm/location/puzzles/puzzle_init.h"
#include "game/src/fsm/location/puzzles/puzzle_solved.h"
#include "game/src/fsm/location/puzzles/puzzle_solved_idle.h"
#include "game/src/spec/location/location.h"

#include "fini/event.h"
#include "fini/ex/state_impl.h"
#include "engine/internals/interp/value_changer.h"
#include "engine/internals/math/vector1.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class SceneNode;
class SceneObject2d;

namespace Gamecore::Puzzles::TeleportControl
{
class Model;
}

namespace FsmStates::LocationStates::Puzzles::TeleportControl
{
// The teleport device: a power button, switches that light coloured pipes,
// and lamps that show the mixture of their lit pipes. Newly lit pipes and
// lamps flicker before they settle, a broken pipe fails and throws its
// switch back, a switch thrown while the device is off springs back, and the
// location is drawn gray while the device is off.
class Puzzle : public Fini::Ex::State<Location, Puzzle, 1, MinigameBase>
{
public:
    using Model = Gamecore::Puzzles::TeleportControl::Model;

    struct PipeView
    {
        SceneObject2d* node = nullptr;
        float blinkTime = 0.0f;
        std::optional<std::size_t> switchId; // the first switch that drives the pipe
        bool broken = false;
        bool failLogged = false;
    };
    struct LampView
    {
        SceneObject2d* node = nullptr;
        float blinkTime = 0.0f;
        std::uint32_t currentColor = 0;
        std::uint32_t previousColor = 0;
    };
    struct SwitchView
    {
        SceneObject2d* on = nullptr;
        SceneObject2d* off = nullptr;
        SceneObject2d* mask = nullptr;
    };

    static constexpr const char* powerVariable = "pz_teleport_device_on";

    Puzzle();
    ~Puzzle() override;

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const MinigameEvents::Obj2dUpdateCursor& event);
    Fini::Result react(const MinigameEvents::Obj2dPress&) { return Fini::Result::handled(); }
    Fini::Result react(const MinigameEvents::Obj2dUnpress&) { return Fini::Result::handled(); }
    Fini::Result react(const MinigameEvents::Obj2dClick& event);
    Fini::Result react(const HudEvents::HintRequested& event);

    // Lit from the blink stop time on; before it the "on" moments come ever faster.
    bool isBlinkLit(float time) const;
    float getCurrentAlpha() const;
    // Shows the model: at once, or with the newly lit items flickering; when
    // switching off, the pipes that go dark lose their particles.
    void refreshDevice(bool instant, bool switchingOff);
    // The flicker, the broken pipes and the switches springing back.
    void animateDevice(float dt);
    void setDeviceAlpha(float alpha);
    // Some lit pipe still flickers.
    bool isBlinking() const;
    void togglePowerButton();
    void startFinalEffects();

    // None when the section holds another game's model.
    Model* getDevice() const { return device_; }

private:
    void setupNodes();
    void updatePipe(PipeView& pipe, float dt);
    void refreshPipe(PipeView& pipe, bool shown, bool instant, bool clearParticles) const;
    void refreshScreenEffect();
    std::optional<std::size_t> findSwitchByNode(const SceneObject2d* node) const;
    bool isButton(const SceneObject2d* node) const;
    int playSound(const char* name, bool looped = false) const;
    std::optional<Vector2> hintTarget() const;

    Model* device_;
    std::vector<PipeView> pipes_;
    std::vector<LampView> lamps_;
    std::vector<SwitchView> switches_;
    SceneObject2d* buttonOn_ = nullptr;
    SceneObject2d* buttonOff_ = nullptr;
    PipeView powerPipe_;
    SceneObject2d* symbols_ = nullptr;
    SceneNode* glow_ = nullptr;
    float grayTimer_ = 0.0f;
    float glintIdleTime_ = 0.0f;
    float glintTimer_ = 0.0f;
    std::optional<int> sfxBuzzId_;
};

class Init;
class Active;
class SolvedIdle;
class Solved;

class Init : public Fini::Ex::DefaultState<Puzzle, Init, 0, PuzzleInit>
{
public:
    Init();
};

class Active : public Fini::Ex::State<Puzzle, Active, 0, PuzzleActive>
{
public:
    struct EventGotoInit : Fini::EventTyped<EventGotoInit>
    {
    };

    Active();
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const LocationEvents::UpdateCursor& event);
    Fini::Result react(const LocationEvents::MouseEvent& event);
    Fini::Result react(const EventGotoInit& event);

private:
    // A skip switches the device on first.
    void endPlayForSkip() override;
    bool isSolved() const;

    Puzzle& puzzle_;
};

// The lit device fades to its solved alpha while the win effects play.
class SolvedIdle : public Fini::Ex::State<Puzzle, SolvedIdle, 0, PuzzleSolvedIdle>
{
public:
    SolvedIdle();
    static void declare(Fini::StateDesc& desc);
    Fini::Result react(const FsmEvents::Update& event);

private:
    Puzzle& puzzle_;
    ValueChanger<Vector1> alpha_;
};

class Solved : public Fini::Ex::State<Puzzle, Solved, 0, PuzzleSolved>
{
public:
    Solved();
};
}
