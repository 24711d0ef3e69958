// The drifting round's hint operations over the sample drift, asked through
// the hint search as the explore core asks them: which searchable objects a
// hint may aim at, when they reach the zone, where they stop (with the
// common multiplier ramping) and their release.
#include "game/src/spec/ether/gamecore/ether_hob.h"

#include "game/src/fsm/fsm_location_hint_search.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/helpers/tests/logged_errors.h"
#include "game/src/spec/ether/gamecore/ether_hob_searchable_object.h"
#include "game/src/spec/ether/gamecore/tests/drift_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace EtherTest
{
namespace
{
// Zone x 256..768; rails straight along y = 400 from x 0 to 1000; objects
// move at 0.1 of their rail a second.
class EtherHobHintsTest : public ::testing::Test
{
protected:
    EtherHobHintsTest()
    {
        drift_.configure(objects(R"(num_visible="4" final_speed_mul="3" speed_mul_speed="1")"),
                         R"(<rails offscreen_length="0" start_scale="1" end_scale="1" fade_out_start="1">)"
                         R"(<left start_y="400" start_x="0" end_y="400" end_x="1000"/>)"
                         R"(<right start_y="400" start_x="0" end_y="400" end_x="1000"/></rails>)");
        drift_.step(0.0f);
        for (const auto& object : drift_.round.getObjects())
            object->speed_ = 0.1f;
    }

    Gamecore::EtherHobSearchableObject& key() const
    {
        return static_cast<Gamecore::EtherHobSearchableObject&>(drift_.hobObject(0));
    }

    std::set<std::string> candidates()
    {
        std::set<std::string> names;
        FsmStates::LocationStates::HintSearch search(drift_.world.model, *drift_.section, &drift_.round);
        for (const auto& target : search.findCandidates(nullptr))
            names.insert(target.state_->getObject().getName());
        return names;
    }

    DriftWorld drift_;
};
}

// Every rail the sample drift draws crosses its hint zone, so a hint asked
// while a searchable object rides in on any of them can meet it there.
TEST(SampleDriftHints, EveryRailCrossesTheHintZone)
{
    LogCapture::instance().clear();
    DriftWorld drift;
    drift.step(0.0f);
    Gamecore::EtherHobObjectBase& key = drift.hobObject(0);
    for (const float r : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
    {
        SCOPED_TRACE(r);
        drift.round.getConfig().calcRailLerp(r, key.start_, key.end_);
        key.animProgress_ = 0.0f;
        EXPECT_TRUE(drift.round.estimateSearchableObjectArrivalToHintZone(0));
    }
    EXPECT_EQ(loggedErrors(LogCapture::instance()), std::vector<std::string>{});
}

TEST_F(EtherHobHintsTest, TheSearchOffersOnlyObjectsAHintCanMeetInTheZone)
{
    using Names = std::set<std::string>;
    struct Case
    {
        const char* what;
        std::optional<float> progress;
        bool frozen;
        Names expected;
    };
    const Case cases[] = {
        {"before the zone", 0.1f, false, {"searchable-00", "searchable-01"}},
        {"in the zone", 0.6f, false, {"searchable-00", "searchable-01"}},
        {"past half and past the zone", 0.8f, false, {"searchable-01"}},
        {"off its rail", std::nullopt, false, {"searchable-01"}},
        {"frozen for another hint", 0.4f, true, {"searchable-01"}},
    };
    drift_.hobObject(1).animProgress_ = 0.4f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        key().animProgress_ = c.progress;
        key().freezeProgress_.reset();
        if (c.frozen)
            key().freezeProgress_ = 0.5f;
        EXPECT_EQ(candidates(), c.expected);
    }
    drift_.world.model.setCurrentLocationName("place");
    EXPECT_EQ(candidates(), (Names{"searchable-00", "searchable-01"})) << "the round runs elsewhere";
    EXPECT_EQ(drift_.round.getSearchableObjectId(drift_.object("garbage-00")), std::nullopt);
    EXPECT_EQ(drift_.round.getSearchableObjectId(drift_.object("searchable-01")), 1u);
}

TEST_F(EtherHobHintsTest, TheArrivalIsTheDistanceToTheZoneEdgeAtTheObjectsSpeed)
{
    key().animProgress_ = 0.1f; // x 100: the zone's left edge is 156 away
    std::optional<float> target;
    const std::optional<float> arrival = drift_.round.estimateSearchableObjectArrivalToHintZone(0, &target);
    ASSERT_TRUE(arrival && target);
    EXPECT_NEAR(*target, 0.256f, 1e-3f);
    EXPECT_NEAR(*arrival, 1.56f, 1e-2f);
    key().animProgress_ = 0.4f;
    EXPECT_EQ(drift_.round.estimateSearchableObjectArrivalToHintZone(0), 0.0f);
}

// Where it stops: the predicted point when it lies in the zone, else where
// it is when that is in the zone, else the zone's entry with the extra wait.
TEST_F(EtherHobHintsTest, AFreezeStopsTheObjectWhereTheEffectMeetsItInTheZone)
{
    struct Case
    {
        float progress;
        float flightTime;
        float stop;
        float extraWait;
    };
    const Case cases[] = {
        {0.3f, 2.0f, 0.5f, 0.0f},    // predicted 0.5, in the zone
        {0.6f, 10.0f, 0.6f, 0.0f},   // predicted past the rail's end: stays where it is
        {0.1f, 0.5f, 0.256f, 1.06f}, // predicted 0.15, short of the zone: waits at the entry
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.progress);
        key().animProgress_ = c.progress;
        key().freezeProgress_.reset();
        float extraWait = -1.0f;
        const Vector2 point = drift_.round.freezeSearchableObjectForHint(0, c.flightTime, extraWait);
        ASSERT_TRUE(key().freezeProgress_);
        EXPECT_NEAR(*key().freezeProgress_, c.stop, 1e-3f);
        EXPECT_NEAR(extraWait, c.extraWait, 1e-2f);
        EXPECT_EQ(point, key().getPosition(*key().freezeProgress_));
        EXPECT_TRUE(drift_.round.isSearchableObjectFrozenForHint(0));
    }
}

// While a find ramps the common multiplier up, the prediction follows the
// ramp, so the object is where the effect arrives; it then waits there until
// the effect is deleted.
TEST_F(EtherHobHintsTest, TheStopFollowsTheMultipliersRampAndHoldsUntilTheEffectIsDeleted)
{
    ASSERT_TRUE(drift_.object("searchable-01").gotoState("found", true));
    drift_.step(0.0f);
    ASSERT_EQ(drift_.round.getSpeedMul().target_.x, 2.0f);
    for (const float flightTime : {0.5f, 2.0f})
    {
        SCOPED_TRACE(flightTime);
        key().animProgress_ = 0.3f;
        key().freezeProgress_.reset();
        float extraWait = 0.0f;
        drift_.round.freezeSearchableObjectForHint(0, flightTime, extraWait);
        const float stop = *key().freezeProgress_;
        const int frames = int(std::lround(flightTime * 100.0f));
        drift_.step(0.01f, frames);
        EXPECT_NEAR(*key().animProgress_, stop, 2e-3f) << "the object arrives with the effect";
        drift_.step(0.01f, 100);
        EXPECT_FLOAT_EQ(*key().animProgress_, *key().freezeProgress_) << "and waits there";
        drift_.round.onBeforeDeleteHintVfx(0);
        EXPECT_FALSE(drift_.round.isSearchableObjectFrozenForHint(0));
        drift_.step(0.1f);
        EXPECT_GT(*key().animProgress_, stop) << "released";
    }
}
}
