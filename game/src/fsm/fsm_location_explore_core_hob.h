#pragma once

#include "game/src/fsm/fsm_location_explore_core.h"

#include <chrono>
#include <deque>
#include <optional>

namespace Gamecore::Sections
{
class ExploreHobLink;
}

namespace FsmStates::LocationStates
{
// The explore core while the section's hidden-object round runs: the round's
// cursor, the miss penalty, the switch to the next round and the developer
// keys, over everything the plain core does.
class ExploreCoreHob : public ExploreCore
{
public:
    using Clock = std::chrono::steady_clock;

    ExploreCoreHob(LocationBase& location, GameBase& game, Gamecore::Sections::Explore& section,
                   const FsmConfig::Locations& config, const FsmConfigValues& penaltyConfig);
    ~ExploreCoreHob() override;

    void react(const LocationEvents::NotifyHobObjectClicked& event) override;
    bool react(const LocationEvents::UpdateCursor& event) override;
    bool react(const FsmEvents::KeyboardEvent& event) override;
    bool react(const LocationEvents::MouseEvent& event) override;
    int react(const FsmEvents::Update& event) override;
    void onBeforeExitSection() override;

    std::size_t getMissCount() const { return misses_.size(); }
    bool isPenaltyPending() const { return penaltyPending_; }
    const std::optional<float>& getPenaltyRemaining() const { return penaltyRemaining_; }

private:
    // A left press that the section's pick finds nothing under.
    void recordMissAt(int x, int y);
    void pruneMisses(Clock::time_point now);
    void restartRound(bool forgetDrawn);

    Gamecore::Sections::ExploreHobLink* hobLink_;
    const FsmConfigValues& penaltyConfig_;
    std::deque<Clock::time_point> misses_;
    bool penaltyPending_ = false;
    std::optional<float> penaltyRemaining_;
};
}
