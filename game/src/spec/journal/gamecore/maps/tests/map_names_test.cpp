/*
 * Checks the conversions between names and enumerators for maps and marker types, together with
 * what they log. The fixture starts logging anew for each test, and the captured log tells a
 * silent refusal from a reported one. Map names are matched in any letter case, marker types
 * exactly, and values outside either enumeration must come back as "unknown" with a failed check.
 */
#include "game/src/spec/journal/gamecore/maps/map_id.h"
#include "game/src/spec/journal/gamecore/maps/map_marker_type.h"

#include "engine/internals/logger/global_config.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/logger/testing/log_capture.h"

#include <gtest/gtest.h>

namespace
{
using namespace Gamecore;

class MapNamesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        try
        {
            // Logging may have been left in some state by earlier code, so it is shut down first;
            // an int thrown by that is swallowed and the set-up goes on.
            GlobalConfig::shutdown();
        }
        catch (int)
        {
        }
        GlobalConfig::initialize(false, true);
        log_.clear();
    }
    void TearDown() override { GlobalConfig::shutdown(); }

    LogCapture log_;
};

TEST_F(MapNamesTest, MapNamesIgnoreCaseAndUnknownOnesAreLogged)
{
    struct Case
    {
        const char* name;
        std::optional<MapId> id;
        // Null means that nothing may be logged, at any level.
        const char* error;
    };
    const Case cases[] = {
        {"present_days", MID_PresentDays, nullptr},
        {"Present_DAYS", MID_PresentDays, nullptr},
        {"city_lab", MID_CityLab, nullptr},
        {"grand_hotel", MID_GrandHotel, nullptr},
        {"brackenmoore_tower", MID_Brackenmoore, nullptr},
        {"NONE", std::nullopt, nullptr},
        {"", std::nullopt, "getMapIdByName(): unrecognized name ''"},
        {"Atlantis", std::nullopt, "getMapIdByName(): unrecognized name 'Atlantis'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        log_.clear();
        EXPECT_EQ(getMapIdByName(c.name), c.id);
        if (c.error)
        {
            EXPECT_EQ(log_.messagesAtLevel(LogLevel::Error), std::vector<std::string>{c.error});
        }
        else
        {
            EXPECT_TRUE(log_.lines().empty()) << testing::PrintToString(log_.lines());
        }
        if (c.id)
        {
            // A found id must lead back to itself through its name, which catches a table out of
            // step with the enumeration.
            EXPECT_EQ(getMapIdByName(getMapNameById(*c.id)), c.id);
        }
    }
}

TEST_F(MapNamesTest, MarkerTypesAreExactAndOutOfRangeValuesAreUnknown)
{
    EXPECT_EQ(getMapMarkerTypeFromString("story"), MMT_Story);
    EXPECT_EQ(getMapMarkerTypeFromString("goal"), MMT_Goal);
    EXPECT_EQ(std::string(getStringForMapMarkerType(MMT_Goal)), "goal");
    EXPECT_TRUE(log_.lines().empty());

    EXPECT_EQ(getMapMarkerTypeFromString("Goal"), std::nullopt);
    EXPECT_TRUE(log_.contains("getMapMarkerTypeFromString(): unrecognized name 'Goal'"));

    log_.clear();
    // 4 and 2 are the first values past the two enumerations.
    EXPECT_EQ(std::string(getMapNameById(static_cast<MapId>(4))), "unknown");
    EXPECT_EQ(std::string(getStringForMapMarkerType(static_cast<MapMarkerType>(2))), "unknown");
    // One failed check from each of the two calls; both still returned.
    EXPECT_EQ(log_.count("debug check (noentry) failed"), 2u);
}
}
