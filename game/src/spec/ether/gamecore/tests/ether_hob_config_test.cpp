// The drifting round's configuration: the sample file, the rules that refuse
// a file whose values the round cannot use, and the rails it blends.
#include "game/src/spec/ether/gamecore/ether_hob_config.h"

#include "game/src/helpers/tests/logged_errors.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "game/src/spec/ether/gamecore/tests/drift_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace EtherTest
{
namespace
{
// Wraps one set of attributes in an otherwise valid configuration, so a refusal in a test can only
// come from the part the test changed.
std::string file(const std::string& objectAttributes, std::string_view rails = DriftWorld::defaultRails,
                 std::string_view hint = DriftWorld::defaultHint)
{
    std::string text = R"(<ether_hob><hob_location name="drift.loc"/>)";
    return text.append(rails).append(objects(objectAttributes)).append(hint).append("</ether_hob>");
}
}

TEST(EtherHobConfig, TheSampleFileLoadsWithoutAnError)
{
    mountSampleData();
    LogCapture& log = LogCapture::instance();
    // The capture is shared by the whole program, so messages from earlier tests must go before
    // the constructor reads the sample file.
    log.clear();
    const Gamecore::EtherHobConfig config;
    EXPECT_EQ(loggedErrors(log), std::vector<std::string>{});
    EXPECT_EQ(config.hobLocationName_, "/scenes/ether_world/drift.loc");
    EXPECT_EQ(config.numSearchableObjects_, 2u);
    EXPECT_EQ(config.numGarbageObjects_, 2u);
    // The distance is 40, and 40 × 40 = 1600, so it can be compared with a squared length without
    // a root.
    EXPECT_FLOAT_EQ(config.minMouseDistanceForSlowdownSq_, 1600.0f) << "kept squared";
    EXPECT_EQ(config.hintZone_, Rect(256, 192, 768, 600));
}

// Each file is refused with its message; the defaults come back and the
// name read before stays.
TEST(EtherHobConfig, AFileThatBreaksARuleIsRefusedForTheDefaults)
{
    struct Case
    {
        std::string text;
        const char* message;
    };
    // Equal depths are refused as well as reversed ones, and 1001 is the first count over the
    // limit. "nan" and "inf" do parse as numbers and are caught by the finite rule, while "x"
    // already fails in parsing. Text that is not XML has a message of its own.
    const Case cases[] = {
        {"<ether_hob/>", "failed to parse config, setting defaults"},
        {"<ether_hob", "could not parse file \"/scenes/ether_world/config_hob.xml\""},
        {file(R"(min_z="-2" max_z="-2")"), "min_z must be below max_z, setting defaults"},
        {file(R"(min_z="-1" max_z="-2")"), "min_z must be below max_z, setting defaults"},
        {file(R"(min_z="nan")"), "every number must be finite, setting defaults"},
        {file(R"(speed_max="inf")"), "every number must be finite, setting defaults"},
        {file(R"(num_visible="1001")"), "num_visible and each quantity must be at most 1000"},
        {file(R"(speed_mul_speed="0")"), "speed_mul_speed and slowdown_mul_speed must be above 0"},
        {file(R"(slowdown_mul_speed="-1")"), "speed_mul_speed and slowdown_mul_speed must be above 0"},
        {file("", DriftWorld::defaultRails,
              R"(<hint extra_time="0"><zone bottom="10" right="768" top="192" left="256"/></hint>)"),
         "the hint zone's left must not lie right of its right"},
        {file(R"(num_visible="x")"), "failed to parse config, setting defaults"},
    };
    LogCapture& log = LogCapture::instance();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Gamecore::EtherHobConfig config;
        // A valid file with values unlike the defaults goes first. Without it the checks below
        // would also pass if the refused load had simply left a new configuration alone.
        config.loadFromText(file(R"(min_z="5" max_z="9" num_visible="7")"));
        ASSERT_FLOAT_EQ(config.minObjectZ_, 5.0f);
        // Only messages of the refused load may count.
        log.clear();
        config.loadFromText(c.text);
        EXPECT_TRUE(log.contains(c.message));
        // The whole set goes back to defaults, not just the value that broke the rule: 5 to 0, 9
        // to 1 and 7 visible to 1.
        EXPECT_FLOAT_EQ(config.minObjectZ_, 0.0f);
        EXPECT_FLOAT_EQ(config.maxObjectZ_, 1.0f);
        EXPECT_EQ(config.numVisible_, 1u);
        EXPECT_EQ(config.numGarbageObjects_, 2u);
        EXPECT_EQ(config.hintZone_, Rect(0, 0, 1024, 768));
        EXPECT_EQ(config.hobLocationName_, "/scenes/ether_world/drift.loc");
    }
}

// A start inside the screen goes back along the rail to the border, then
// offscreen_length beyond; one already on the border only goes beyond.
TEST(EtherHobConfig, ARailStartsOnTheScreenBorderAndOffscreenLengthBeyondIt)
{
    struct Case
    {
        const char* rails;
        float r;
        Vector2 start;
        Vector2 end;
    };
    // In the first three cases both guides are equal, so r has no effect. First: the slope is 200
    // / 800, so going back 100 in x lowers y by 25 to 275. Second: 100 up to the top edge moves x
    // by 100 × 100 / 600 = 16.667, giving 483.333. Third: the direction (400, 300) has length 500,
    // so 50 further out is (-40, -30) from (0, 100). Fourth: the middles 400.5 and 300.5 round up
    // to 401 and 301.
    const Case cases[] = {
        // Inside: (100, 300) -> (900, 500) extended back to x = 0.
        {R"(<rails offscreen_length="0" start_scale="1" end_scale="1" fade_out_start="1">)"
         R"(<left start_y="300" start_x="100" end_y="500" end_x="900"/>)"
         R"(<right start_y="300" start_x="100" end_y="500" end_x="900"/></rails>)",
         0.5f,
         {0.0f, 275.0f},
         {900.0f, 500.0f}},
        // Inside, steep: reaches the top edge first.
        {R"(<rails offscreen_length="0" start_scale="1" end_scale="1" fade_out_start="1">)"
         R"(<left start_y="100" start_x="500" end_y="700" end_x="600"/>)"
         R"(<right start_y="100" start_x="500" end_y="700" end_x="600"/></rails>)",
         0.0f,
         {483.333f, 0.0f},
         {600.0f, 700.0f}},
        // On the border, pushed 50 further out along the rail.
        {R"(<rails offscreen_length="50" start_scale="1" end_scale="1" fade_out_start="1">)"
         R"(<left start_y="100" start_x="0" end_y="400" end_x="400"/>)"
         R"(<right start_y="100" start_x="0" end_y="400" end_x="400"/></rails>)",
         1.0f,
         {-40.0f, 70.0f},
         {400.0f, 400.0f}},
        // Blended halfway between the guides and rounded.
        {R"(<rails offscreen_length="0" start_scale="1" end_scale="1" fade_out_start="1">)"
         R"(<left start_y="201" start_x="0" end_y="101" end_x="1000"/>)"
         R"(<right start_y="600" start_x="0" end_y="500" end_x="1000"/></rails>)",
         0.5f,
         {0.0f, 401.0f},
         {1000.0f, 301.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rails);
        Gamecore::EtherHobConfig config;
        config.loadFromText(file("", c.rails));
        Vector2 start;
        Vector2 end;
        config.calcRailLerp(c.r, start, end);
        // The start comes from a division and needs a tolerance; the end is a guide point or a
        // rounded blend, so it must match exactly.
        EXPECT_NEAR(start.x, c.start.x, 0.1f);
        EXPECT_NEAR(start.y, c.start.y, 0.1f);
        EXPECT_EQ(end, c.end);
    }
}
}
