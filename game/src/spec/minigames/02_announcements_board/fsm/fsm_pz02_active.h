#pragma once

#include "game/src/spec/minigames/02_announcements_board/fsm/fsm_pz02.h"

#include <cstddef>

namespace FsmStates::LocationStates::Puzzles::AnnouncementsBoard
{
// The play: loose papers swing back every frame; every move ends in Init.
class Active : public Fini::State<Puzzle, Active, 0>
{
public:
    struct EventGoToInitState : Fini::EventTyped<EventGoToInitState>
    {
    };

    Active();
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const GameEvents::SkipMinigame& event);
    Fini::Result react(const EventGoToInitState& event);

private:
    Puzzle& puzzle_;
};

class Idle : public Fini::DefaultState<Active, Idle, 0>
{
public:
    Idle();
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const MinigameEvents::Obj2dClick& event);
    Fini::Result react(const MinigameEvents::Obj2dUpdateCursor& event);
    Fini::Result react(const MinigameEvents::Obj2dDragAndDrop& event);

private:
    bool isTakeable(const SceneObject2d* object) const;
    void noteMagnetTaken(std::size_t magnetIndex, float x, float y);

    Puzzle& puzzle_;
};

class MagnetDragging : public Fini::State<Active, MagnetDragging, 0>
{
public:
    struct Parameters
    {
        std::size_t magnetIndex = 0;
    };

    MagnetDragging();
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const LocationEvents::MouseEvent& event);
    Fini::Result react(const LocationEvents::UpdateCursor& event);

private:
    Puzzle& puzzle_;
    std::size_t magnetIndex_;
};

// A paper turned after the pointer about its pin: the pointer near the pin
// turns nothing; the paper follows the pointer's turn, whole turns included,
// and stops against a thumbtack of an earlier paper, which it says once.
class PaperRotation : public Fini::State<Active, PaperRotation, 0>
{
public:
    struct Parameters
    {
        std::size_t paperIndex = 0;
        float x = 0.0f;
        float y = 0.0f;
    };

    PaperRotation();
    ~PaperRotation() override;
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const LocationEvents::MouseEvent& event);
    Fini::Result react(const LocationEvents::UpdateCursor& event);
    Fini::Result react(const GameplayEvents::QueryExitCurrentSection&) { return Fini::Result::handled(); }

    float getOffset() const { return offset_; }

private:
    void aim(float x, float y);
    // Turns the shown paper toward the target in small steps, so that no
    // thumbtack is jumped over, and holds it against the first one met.
    void turnTowardTarget();
    void release();

    Puzzle& puzzle_;
    std::size_t paperIndex_;
    float pressX_;
    float pressY_;
    float freeOffset_ = 0.0f;
    float mouseOffset_ = 0.0f;
    bool insideDeadZone_ = false;
    float offset_ = 0.0f;
    float targetOffset_ = 0.0f;
    float pressAngle_ = 0.0f;
    float lastMouseOffset_ = 0.0f;
    bool blockedShown_ = false;
    int soundId_ = -1;
    float volume_ = 0.0f;
};
}
