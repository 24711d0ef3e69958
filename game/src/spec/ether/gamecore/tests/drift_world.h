#pragma once

#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/tests/test_model.h"
#include "engine/internals/particle/tests/scripted_random.h"
#include "game/src/spec/ether/gamecore/ether_hob.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace EtherTest
{
// Mounts the repository's sample data at the root, once per test program.
void mountSampleData();

// The sample drift as the player's location in a model of its own, its main
// view built, with a drifting round on the sample configuration. Random15
// draws follow the script when one is given (its last value repeats).
class DriftWorld
{
public:
    DriftWorld();
    ~DriftWorld();
    DriftWorld(const DriftWorld&) = delete;
    DriftWorld& operator=(const DriftWorld&) = delete;

    // The configuration from text; the hob location stays the sample drift.
    void configure(std::string_view objects, std::string_view rails = defaultRails,
                   std::string_view hint = defaultHint);
    void scriptRandom(std::vector<int> values);
    // One frame of the section and then of the round.
    void step(float dt, int frames = 1);

    Gamecore::Sections::ExploreObject& object(const std::string& name) const;
    Gamecore::EtherHobObjectBase& hobObject(std::size_t index) const { return *round.getObjects()[index]; }

    static constexpr std::string_view defaultRails =
        R"(<rails offscreen_length="0" start_scale="1" end_scale="1" fade_out_start="1">)"
        R"(<left start_y="200" start_x="0" end_y="100" end_x="1000"/>)"
        R"(<right start_y="600" start_x="0" end_y="500" end_x="1000"/></rails>)";
    static constexpr std::string_view defaultHint =
        R"(<hint extra_time="0.5"><zone bottom="576" right="768" top="192" left="256"/></hint>)";

    const bool mounted_ = (mountSampleData(), true);
    GamecoreTest::TestModel world{"/scenes/ether_world/drift.loc"};
    Gamecore::Sections::Explore* section = nullptr;
    Gamecore::EtherHob round{world.model};

private:
    std::unique_ptr<ScriptedRandom> random_;
};

// The objects element of a configuration: the given attributes over quiet
// defaults (nothing waits, nothing slows, everything moves at 0.1 per second).
std::string objects(std::string_view attributes, unsigned searchable = 2, unsigned garbage = 2);
}
