/*
 * Loads the sample configuration, whole or with one piece of its text replaced, and checks the
 * converted values, the logged lines and the defaults that a refused load must fall back to. The
 * table tests take each row along one path: startAs sets the development switch and empties the
 * captured log, sampleWith edits the text, load parses it, and then config_ and log_ are examined.
 * GlobalConfig and config_ both outlive a row, so startAs comes before each row's load. The last
 * tests read the file through PhysFS instead of from memory.
 */
#include "game/src/spec/spec_fsm_config.h"

#include "engine/internals/logger/global_config.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/logger/testing/temporary_folder.h"

#include <gtest/gtest.h>
#include <physfs.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace
{
// The macro has to expand to a string literal, because it is joined to "/resources" by literal
// concatenation.
const std::string sampleFolder = ORB_GAME_DATA_DIR "/resources";

std::string sampleFile(const char* name)
{
    // A file that cannot be opened gives an empty string and no failure here; the trouble shows
    // later, when sampleWith does not find its piece or the load fails.
    std::ifstream in(sampleFolder + "/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string sampleText()
{
    return sampleFile("config.xml");
}

// The sample with one piece of text replaced; the piece must be there.
std::string sampleWith(const std::string& from, const std::string& to)
{
    std::string text = sampleText();
    // Only the first occurrence is replaced, so a piece that occurs more than once in the sample
    // needs enough surrounding text to pick out the right one.
    const std::size_t at = text.find(from);
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value.
    // After a miss the sample comes back unchanged and the test goes on, already marked as failed.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// One config_ and one log_ serve a whole test. In the table tests a row therefore starts with
// whatever the row before left in config_, which is what makes the checks for defaults after a
// refusal meaningful.
class FsmConfigTest : public testing::Test
{
protected:
    void TearDown() override { GlobalConfig::shutdown(); }

    // Start-up options with logging on; devMode as the "/dev" switch.
    void startAs(bool devMode)
    {
        // The table tests call this once per row, so the settings of the row before are taken down
        // first. An int thrown by the shutdown is swallowed so that initialize is still reached;
        // an exception of another type would end the test.
        try
        {
            GlobalConfig::shutdown();
        }
        catch (int)
        {
        }
        GlobalConfig::initialize(devMode, true);
        // Cleared last, so that lines logged by the restart or by an earlier row cannot satisfy or
        // spoil this row's checks.
        log_.clear();
    }

    std::vector<std::string> errors() const { return log_.messagesAtLevel(LogLevel::Error); }

    // The shell's file from text, beside the sample's product file.
    bool load(const std::string& text)
    {
        // The product file is the sample's, unchanged, in every call. A replacement made by
        // sampleWith therefore only reaches the text of config.xml.
        return config_.loadFromTexts(text, sampleFile(SpecFsmConfig::productFileName));
    }

    // Declared before config_, so it is constructed first and destroyed last, and is there for the
    // whole life of config_.
    LogCapture log_;
    SpecFsmConfig config_;
};

// Everything a failed load must leave at its default, the lists included.
void expectDefaults(const FsmConfig& config)
{
    // Many of these defaults differ from the sample's values, for example 2 profiles against 5 and
    // a squared drag threshold of 1 against 16. A value left over from an earlier successful load
    // would show here.
    EXPECT_EQ(config.edition_, Edition::Original);
    EXPECT_EQ(config.mainMenuGameRootPath_, "game_mainmenu");
    EXPECT_EQ(config.gameRootPath_, "scenes");
    EXPECT_TRUE(config.splashResources_.empty());
    EXPECT_TRUE(config.commonResources_.empty());
    EXPECT_EQ(config.maxProfiles_, 2u);
    EXPECT_FLOAT_EQ(config.sfxDefaultVolume_, 0.0f);
    EXPECT_FLOAT_EQ(config.dragMoveThresholdSquared_, 1.0f);
    EXPECT_FLOAT_EQ(config.loadingScreenFadeTime_, 0.1f);
    EXPECT_EQ(config.credits_.faderTexture, "common/black");
    EXPECT_TRUE(config.credits_.animsets.empty());
    EXPECT_FLOAT_EQ(config.credits_.scrollDirection.y, -1.0f);
    EXPECT_EQ(config.locations_.pickedItems.particles, "particles/tracer/item_found.psysl");
    EXPECT_FLOAT_EQ(config.locations_.pickedItems.attach.eps, 0.001f);
    EXPECT_TRUE(config.locations_.neighboursToLoad.empty());
    EXPECT_EQ(config.hud_.inventoryCellSize, 67);
    EXPECT_EQ(config.hud_.inventoryPanelActiveRect.top, 750);
    EXPECT_FLOAT_EQ(config.hintsRefillRate_, 1.0f);
    EXPECT_EQ(config.hobPenaltyClicks_, 2u);
    // The default layout is part of the defaults, so a reset list holds this one entry and is not
    // empty.
    EXPECT_EQ(config.keyboardLayouts_, std::vector<std::string>{"00000409"});
    EXPECT_TRUE(config.alphabetExtraCharacters_.empty());
}

TEST_F(FsmConfigTest, SampleIsReadCompletelyWithItsConversions)
{
    startAs(false);
    ASSERT_TRUE(load(sampleText()));
    EXPECT_TRUE(errors().empty()) << testing::PrintToString(errors());

    // The leading slash tells the loaded path from the default, which is "game_mainmenu" without
    // one.
    EXPECT_EQ(config_.mainMenuGameRootPath_, "/game_mainmenu");
    EXPECT_TRUE(config_.autoPauseEnabled_); // "final" without the development switch
    ASSERT_EQ(config_.commonResources_.size(), 2u);
    EXPECT_EQ(config_.commonResources_[1].path, "/cursors");
    EXPECT_FALSE(config_.commonResources_[1].recursive);
    EXPECT_EQ(config_.maxProfiles_, 5u);
    // The sample writes move_threshold="4" and the field holds the square, 4 * 4 = 16.
    EXPECT_FLOAT_EQ(config_.dragMoveThresholdSquared_, 16.0f);
    EXPECT_FLOAT_EQ(config_.cutsceneMouseMoveThresholdSquared_, 9.0f);
    EXPECT_FLOAT_EQ(config_.loadingScreenFadeTime_, 0.3f);
    EXPECT_FLOAT_EQ(config_.locations_.crossfadeTime, 0.8f);
    EXPECT_EQ(config_.menuMusicPlaylist_, "/music/menu.playlist");
    EXPECT_EQ(config_.credits_.fontGeneral.color, 0xFFE8E0D0u);
    EXPECT_FALSE(config_.credits_.fontGeneral.borderColor);
    EXPECT_EQ(config_.credits_.fontSection.borderColor, 0xFF302010u);
    EXPECT_TRUE(config_.credits_.clipperTexture.empty());
    // The detach spring has time_mul="1.2" in the sample. The attach spring has neither time_mul
    // nor eps there, so the eps on the next line is the default of 0.001, and this pair covers a
    // value read and a value left out.
    EXPECT_FLOAT_EQ(config_.locations_.pickedItems.detach.timeMul, 1.2f);
    EXPECT_FLOAT_EQ(config_.locations_.pickedItems.attach.eps, 0.001f);
    EXPECT_EQ(config_.locations_.pickedItems.combinePosition, Vector3(512, 384, 0));
    EXPECT_FALSE(config_.locations_.pickedItems.combineWaitsForMessageBox);
    ASSERT_EQ(config_.locations_.neighboursToLoad.size(), 2u);
    EXPECT_EQ(config_.locations_.neighboursToLoad[1].memory, 512u);
    EXPECT_EQ(config_.locations_.neighboursToLoad[1].maxDistance, 2u);
    // The sample gives a refill time of 60 and the field holds the rate, 1 / 60.
    EXPECT_FLOAT_EQ(config_.hintsRefillRate_, 1.0f / 60.0f);
    // The sample lists only 00000407; the default 00000409 stays in front of it.
    EXPECT_EQ(config_.keyboardLayouts_, (std::vector<std::string>{"00000409", "00000407"}));
    EXPECT_EQ(config_.alphabetExtraCharacters_, L"\u00e4\u00f6\u00fc\u00df");
}

TEST_F(FsmConfigTest, FragmentsConvertCheckAndFailAsAWhole)
{
    struct Case
    {
        const char* name;
        // The piece has to match the sample character for character, line breaks and indentation
        // included. An empty replacement deletes it, which is how the rows for missing elements
        // and attributes are made.
        std::string from;
        std::string to;
        bool devMode;
        // Separate from the error text, because a load may succeed and still log an error, as the
        // row with the bool "maybe" does.
        bool loads;
        // Some error line must contain it; none may appear when empty.
        std::string error;
        // Called after refused loads as well as successful ones; the rows that fail pass
        // expectDefaults here.
        std::function<void(const FsmConfig&)> check;
    };
    const std::string edition = "<edition type=\"original\"/>";
    // The two attributes differ so that the row shows which one was read: under /dev release="0"
    // turns auto-pause off, without it final="1" turns it on. The row for release replaces this
    // text with itself, since only the switch matters there.
    const std::string autoPause = "<enable_auto_pause release=\"0\" final=\"1\"/>";
    const std::string drag = "move_threshold=\"4\"";
    const std::string hints = "refill_time=\"60\" force_refill_time=\"10\"";
    const std::string layouts = "<layout>00000407</layout>";
    const std::string clipper = "clipper_texture=\"\"";
    const std::string combineFlag = "wait_for_message_box=\"no\"";
    // The direction is scaled to length 1, and y must be below 0. The row with (3, -4) has length
    // 5 and gives (0.6, -0.8); the row with (1, 0) is refused.
    const std::string scroll = "dir_x=\"0\" dir_y=\"-1\"";
    // The scroll's spring, told from the frame's by the element after it.
    const auto scrollSpringOf = [](const std::string& values) { return values + "/>\n    <inventory_panel"; };
    // The piece runs over the line break and four spaces up to the next element, so a change of
    // indentation in the sample makes the search fail.
    const std::string scrollSpring = scrollSpringOf("stiffness=\"150\" damping=\"18\" mass=\"1\"");
    // The edition counts only under /dev, so an unknown type is tried there. The profile count
    // must be 2 to 1000, and a count of -1 is reported as -1 rather than as a huge unsigned
    // number. A backup count may be 0. Its row with 4294967295, which is -1 when wrapped to 32
    // bits, must fail as a bad cast and not pass as a number.
    const Case cases[] = {
        {"screensaver edition under /dev", edition, "<edition type=\"screensaver\"/>", true, true, "",
         [](const FsmConfig& c) { EXPECT_EQ(c.edition_, Edition::Screensaver); }},
        {"edition ignored without /dev", edition, "<edition type=\"screensaver\"/>", false, true, "",
         [](const FsmConfig& c) { EXPECT_EQ(c.edition_, Edition::Original); }},
        {"unknown edition under /dev", edition, "<edition type=\"deluxe\"/>", true, false,
         "SpecFsmConfig: unknown edition type 'deluxe'", expectDefaults},
        {"no auto-pause element", autoPause, "", true, true, "",
         [](const FsmConfig& c) { EXPECT_TRUE(c.autoPauseEnabled_); }},
        {"auto-pause from release under /dev", autoPause, autoPause, true, true, "",
         [](const FsmConfig& c) { EXPECT_FALSE(c.autoPauseEnabled_); }},
        {"one profile is too few", "max_quantity=\"5\"", "max_quantity=\"1\"", false, false,
         "invalid max profiles quantity 1 (must be at least 2)", expectDefaults},
        {"a negative profile count", "max_quantity=\"5\"", "max_quantity=\"-1\"", false, false,
         "invalid max profiles quantity -1 (must be at least 2)", expectDefaults},
        {"absurdly many profiles", "max_quantity=\"5\"", "max_quantity=\"1000000\"", false, false,
         "attribute \"max_quantity\" is beyond 1000", expectDefaults},
        {"a negative backup count", "auto_backups_quantity=\"3\"", "auto_backups_quantity=\"-1\"", false, false,
         "invalid auto backups quantity -1 (must not be negative)", expectDefaults},
        {"a backup count that wraps", "auto_backups_quantity=\"3\"", "auto_backups_quantity=\"4294967295\"", false,
         false, "Bad lexical cast '4294967295'", expectDefaults},
        {"no backups", "auto_backups_quantity=\"3\"", "auto_backups_quantity=\"0\"", false, true, "",
         [](const FsmConfig& c) { EXPECT_EQ(c.autoBackupsQuantity_, 0u); }},
        {"threshold stored squared", drag, "move_threshold=\"3\"", false, true, "",
         [](const FsmConfig& c) { EXPECT_FLOAT_EQ(c.dragMoveThresholdSquared_, 9.0f); }},
        {"refill times as rates", hints, "refill_time=\"0\" force_refill_time=\"4\"", false, true, "",
         [](const FsmConfig& c) {
             // A refill time of 0 has no reciprocal; the rate becomes 10000 instead of infinity.
             // The other time of 4 gives 1 / 4 = 0.25.
             EXPECT_FLOAT_EQ(c.hintsRefillRate_, 10000.0f);
             EXPECT_FLOAT_EQ(c.hintsForceRefillRate_, 0.25f);
         }},
        {"milliseconds in seconds", "<fade_in_time ms=\"400\"/>", "<fade_in_time ms=\"250\"/>", false, true, "",
         [](const FsmConfig& c) { EXPECT_FLOAT_EQ(c.locations_.fadeInTime, 0.25f); }},
        {"layouts after the default", layouts, "<layout>a</layout><layout>b</layout><layout>c</layout>", false, true,
         "",
         [](const FsmConfig& c) {
             // The sample's single layout is replaced by three, which follow the default in the
             // order of the file.
             EXPECT_EQ(c.keyboardLayouts_, (std::vector<std::string>{"00000409", "a", "b", "c"}));
         }},
        {"clipper with its position", clipper, "clipper_texture=\"common/clip\" clipper_x=\"5\" clipper_y=\"6\"", false,
         true, "",
         [](const FsmConfig& c) {
             // Naming a texture makes its position necessary: the next row names one without
             // clipper_x and is refused.
             EXPECT_EQ(c.credits_.clipperTexture, "/common/clip");
             EXPECT_EQ(c.credits_.clipperPosition, Vector2(5, 6));
         }},
        {"clipper without its position", clipper, "clipper_texture=\"common/clip\"", false, false,
         "absent attribute \"clipper_x\"", expectDefaults},
        {"bool written yes", combineFlag, "wait_for_message_box=\"yes\"", false, true, "",
         [](const FsmConfig& c) { EXPECT_TRUE(c.locations_.pickedItems.combineWaitsForMessageBox); }},
        {"bool of another word", "<hide_during_cutscene force=\"1\"/>", "<hide_during_cutscene force=\"maybe\"/>",
         false, true, "Bad bool value in XML attribute: \"maybe\"! Defaulting to false.",
         [](const FsmConfig& c) { EXPECT_FALSE(c.hud_.forceHideDuringCutscene); }},
        {"scroll not upwards", scroll, "dir_x=\"1\" dir_y=\"0\"", false, false,
         "Invalid credits scroll direction: y must be < 0", expectDefaults},
        {"scroll normalised", scroll, "dir_x=\"3\" dir_y=\"-4\"", false, true, "",
         [](const FsmConfig& c) { EXPECT_EQ(c.credits_.scrollDirection, Vector2(0.6f, -0.8f)); }},
        // The scroll step divides by the cell size and every spring by its mass.
        {"no cell size", "cell_size=\"67\"", "cell_size=\"0\"", false, false,
         "invalid inventory cell size 0 (must be above 0)", expectDefaults},
        {"negative cell size", "cell_size=\"67\"", "cell_size=\"-67\"", false, false,
         "invalid inventory cell size -67 (must be above 0)", expectDefaults},
        {"scroll spring without mass", scrollSpring, scrollSpringOf("stiffness=\"150\" damping=\"18\" mass=\"0\""),
         false, false, "invalid mass 0 of spring \"inventory_scroll\" (must be above 0)", expectDefaults},
        {"negative mass of a picked item's spring", "<attach stiffness=\"120\" damping=\"14\" mass=\"1\"/>",
         "<attach stiffness=\"120\" damping=\"14\" mass=\"-1\"/>", false, false,
         "invalid mass -1 of spring \"attach\" (must be above 0)", expectDefaults},
        {"mass that is no number", scrollSpring, scrollSpringOf("stiffness=\"150\" damping=\"18\" mass=\"nan\""), false,
         false, "<inventory_scroll>: attribute \"mass\" is not a finite number (nan)", expectDefaults},
        {"huge spring values load", scrollSpring, scrollSpringOf("stiffness=\"1e30\" damping=\"1e30\" mass=\"1e30\""),
         false, true, "",
         [](const FsmConfig& c) {
             // The value 1e30 fits a float, and the spring still settles because its motion
             // depends on stiffness and damping divided by mass. Here both quotients are 1, far
             // inside the limits that the next test checks.
             EXPECT_FLOAT_EQ(c.hud_.inventoryScroll.mass, 1e30f);
             EXPECT_EQ(c.hud_.inventoryCellSize, 67);
         }},
        {"number that is none", "cell_size=\"67\"", "cell_size=\"wide\"", false, false,
         "SpecFsmConfig: could not parse file \"config.xml\": TiXmlExt::AttributeException caught", expectDefaults},
        {"required element missing", "<skip_puzzle fade_time=\"0.5\"/>", "", false, false,
         "SpecFsmConfig: could not parse file \"config.xml\": TiXmlExt::ElementException caught", expectDefaults},
        {"required attribute missing", "clicks=\"3\"", "", false, false, "absent attribute \"clicks\"", expectDefaults},
        {"another root element", "<config>", "<settings>", false, false, "SpecFsmConfig: could not parse file",
         expectDefaults},
        {"not XML at all", "</config>", "", false, false,
         "SpecFsmConfig: could not parse file \"config.xml\": ", expectDefaults},
    };
    for (const Case& c : cases)
    {
        // Adds the row's name to each failure reported inside this pass of the loop, as all rows
        // share the same lines of code.
        SCOPED_TRACE(c.name);
        startAs(c.devMode);
        // EXPECT lets the remaining rows run after a failure. The result is not used to skip the
        // check below, because a refused load also has to leave config_ in a known state.
        EXPECT_EQ(load(sampleWith(c.from, c.to)), c.loads);
        c.check(config_);
        if (c.error.empty())
            EXPECT_TRUE(errors().empty()) << testing::PrintToString(errors());
        else
            EXPECT_TRUE(log_.contains(c.error)) << testing::PrintToString(log_.lines());
    }
}

// Springs are stepped at the damper's largest step: a spring that would
// diverge or swing for ever there, a time multiplier of none or an absurd
// one, a tolerance it never comes within, a fade or a scroll of no speed, a
// volume out of 0 to 1 and a number that is not finite each fail the load
// with a line naming the file, the element and the value.
TEST_F(FsmConfigTest, SpringsThatNeverSettleStillFadesAndNumbersOutOfRangeAreRefused)
{
    // Needs no flag for success as the table above does: an empty error text means that the row
    // must load. The rows all run without /dev.
    struct Case
    {
        const char* name;
        std::string from;
        std::string to;
        // The refusal's line; none when the sample loads.
        std::string error;
    };
    // Stops before the closing "/>", so that a row can append another attribute, as the one with
    // time_mul="0" does. The frame and color_flash pieces below end early too and leave the rest
    // of their elements as they are.
    const std::string attach = "<attach stiffness=\"120\" damping=\"14\" mass=\"1\"";
    const std::string detachTime = "time_mul=\"1.2\"";
    const std::string frame = "<frame stiffness=\"150\" damping=\"18\"";
    const std::string flash = "<color_flash stiffness=\"60\"";
    const std::string fade = "replace_fade_speed=\"2\"";
    const std::string scrollSpeed = "px_per_sec=\"60\"";
    // Starts with the quote that closes the attribute's name, so a row writes the name, this text
    // and then the value. It is for attributes that must be above 0; the text below is for those
    // that need only be finite. The bracket straight after "number" there keeps the two from
    // matching each other's lines.
    const std::string above0 = "\" is not a finite number above 0 (";
    const std::string finite = "\" is not a finite number (";
    // The bound on stiffness puts the two frame rows on either side: 2500 is below 2582 and loads,
    // 2700 is above and is refused. With damping 130 the term 4 - 2 * 130 * 0.033 is about -4.6,
    // so no positive stiffness would settle, not even 150. The limits themselves are tried as
    // well: a time multiplier of 100 and volumes of 0 and 1 must load, while a time multiplier,
    // tolerance or speed of 0 must not.
    const Case cases[] = {
        {"no time multiplier", attach, attach + " time_mul=\"0\"",
         "config.xml: invalid time_mul 0 of spring \"attach\" (must be above 0 and at most 100)"},
        {"negative time multiplier", detachTime, "time_mul=\"-1.2\"", "invalid time_mul -1.2 of spring \"detach\""},
        {"absurd time multiplier", detachTime, "time_mul=\"1e6\"", "invalid time_mul 1e+06 of spring \"detach\""},
        {"time multiplier that is no number", detachTime, "time_mul=\"nan\"", "nan of spring \"detach\""},
        {"largest time multiplier", detachTime, "time_mul=\"100\"", ""},
        {"undamped, it swings for ever", frame, "<frame stiffness=\"150\" damping=\"0\"",
         "config.xml: spring \"frame\" of stiffness 150, damping 0 and mass 1 never comes to rest at steps of 0.033 s"},
        {"negative damping", frame, "<frame stiffness=\"150\" damping=\"-18\"", "spring \"frame\" of stiffness 150"},
        {"no stiffness, it never reaches its target", flash, "<color_flash stiffness=\"0\"",
         "spring \"color_flash\" of stiffness 0, damping 6"},
        // Damping 18 at mass 1 allows a stiffness below (4 - 2 * 18 * 0.033) / 0.033^2, about 2582.
        {"stiff, still settling", frame, "<frame stiffness=\"2500\" damping=\"18\"", ""},
        {"too stiff, it diverges", frame, "<frame stiffness=\"2700\" damping=\"18\"",
         "spring \"frame\" of stiffness 2700, damping 18 and mass 1 never comes to rest"},
        {"too damped, it diverges", "<inventory_scroll cell_size=\"67\" stiffness=\"150\" damping=\"18\"",
         "<inventory_scroll cell_size=\"67\" stiffness=\"150\" damping=\"130\"",
         "spring \"inventory_scroll\" of stiffness 150, damping 130 and mass 1 never comes to rest"},
        {"a fade of no speed", fade, "replace_fade_speed=\"0\"",
         "config.xml: invalid replace_fade_speed 0 of \"inventory_items\" (must be above 0)"},
        {"a fade running backwards", fade, "replace_fade_speed=\"-2\"", "invalid replace_fade_speed -2"},
        {"an infinite mass never moves", attach, "<attach stiffness=\"120\" damping=\"14\" mass=\"inf\"",
         "<config.xml><config><locations><picked_items><attach>: attribute \"mass\" is not a finite number (inf)"},
        {"no rest without a tolerance", "eps=\"0.01\"", "eps=\"0\"",
         "config.xml: invalid eps 0 of spring \"detach\" (must be above 0)"},
        {"a negative tolerance", "eps=\"0.01\"", "eps=\"-1\"", "invalid eps -1 of spring \"detach\""},
        {"a tolerance that is no number", "eps=\"0.01\"", "eps=\"nan\"",
         "<detach>: attribute \"eps\" is not a finite number (nan)"},
        {"credits that never fade in", "<fade speed=\"1.5\"", "<fade speed=\"0\"",
         "<config.xml><config><credits><fade>: attribute \"speed" + above0 + "0)"},
        {"credits fading backwards", "<fade speed=\"1.5\"", "<fade speed=\"-1.5\"",
         "<fade>: attribute \"speed" + above0 + "-1.5)"},
        {"credits that never scroll", scrollSpeed, "px_per_sec=\"0\"",
         "<credits><scroll>: attribute \"px_per_sec" + above0 + "0)"},
        {"credits scrolling backwards", scrollSpeed, "px_per_sec=\"-60\"", "<scroll>: attribute \"px_per_sec" + above0},
        {"credits scrolling past at once", scrollSpeed, "px_per_sec=\"inf\"",
         "<scroll>: attribute \"px_per_sec" + above0 + "inf)"},
        {"a volume above 1", "<sfx default_volume=\"0.8\"/>", "<sfx default_volume=\"1.5\"/>",
         "config.xml: invalid default_volume 1.5 of \"sfx\" (must be 0 to 1)"},
        {"a volume below 0", "<environment default_volume=\"0.6\"/>", "<environment default_volume=\"-0.1\"/>",
         "invalid default_volume -0.1 of \"environment\""},
        {"a volume that is no number", "<music default_volume=\"0.5\"", "<music default_volume=\"nan\"",
         "<music>: attribute \"default_volume" + finite},
        {"the loudest volume", "<music default_volume=\"0.5\"", "<music default_volume=\"1\"", ""},
        {"silence", "<sfx default_volume=\"0.8\"/>", "<sfx default_volume=\"0\"/>", ""},
        {"a frame that never hides", "hide_time=\"4\">\n      <y_values", "hide_time=\"inf\">\n      <y_values",
         "<frame>: attribute \"hide_time" + finite},
        {"a fade time of minus infinity", "<fade_in_time ms=\"400\"/>", "<fade_in_time ms=\"-inf\"/>",
         "<fade_in_time>: attribute \"ms" + finite},
        {"hints that never refill", "refill_time=\"60\"", "refill_time=\"inf\"",
         "<hints>: attribute \"refill_time" + finite},
        {"a scale that is no number", "<scale value=\"0.75\"/>", "<scale value=\"nan\"/>",
         "<scale>: attribute \"value" + finite},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        startAs(false);
        // Decides both the expected result of the load and which checks follow.
        const bool refused = !c.error.empty();
        EXPECT_EQ(load(sampleWith(c.from, c.to)), !refused);
        if (refused)
        {
            // The row's text need only be part of a logged line, so many rows give just the piece
            // that names the element and the value.
            EXPECT_TRUE(log_.contains(c.error)) << testing::PrintToString(log_.lines());
            expectDefaults(config_);
            // These four are not covered by expectDefaults. The sample sets each to something
            // else, 2, 1.2, 1.5 and 60 in this order, so a value kept from the refused text or
            // from an earlier row would be noticed.
            EXPECT_FLOAT_EQ(config_.hud_.inventoryItemsReplaceFadeSpeed, 1.0f);
            EXPECT_FLOAT_EQ(config_.locations_.pickedItems.detach.timeMul, 1.0f);
            EXPECT_FLOAT_EQ(config_.credits_.fadeSpeed, 1.0f);
            EXPECT_FLOAT_EQ(config_.credits_.scrollPxPerSec, 100.0f);
        }
        else
        {
            // Rows at the edge of a range must load without any error line, not merely load.
            EXPECT_TRUE(errors().empty()) << testing::PrintToString(errors());
        }
    }
}

// Counts the product's hooks and can refuse its own part of the load.
class ProductConfig : public FsmConfig
{
public:
    bool refuse = false;
    // Counts the calls of the hook, so that a test can tell that a refusal set the defaults again.
    int defaultsSet = 0;

protected:
    void onInitialized() override {}
    void setGameSpecificDefaults() override { ++defaultsSet; }
    bool loadGameSpecific(const TiXmlElement&) override
    {
        // Changes a shared field before the answer is given. After a refusal, expectDefaults finds
        // "game_mainmenu" there only if the reset came after this hook.
        mainMenuGameRootPath_ = "changed before refusing";
        return !refuse;
    }
};

TEST_F(FsmConfigTest, ProductRefusingItsPartResetsEverything)
{
    startAs(false);
    // Uses its own object instead of the fixture's config_, because the hooks to count and to
    // refuse with are those of ProductConfig.
    ProductConfig config;
    config.refuse = true;
    // The sample is valid, as the first test shows, so the refusal by the hook is what makes this
    // load fail.
    EXPECT_FALSE(config.loadFromText(sampleText()));
    expectDefaults(config);
    EXPECT_GE(config.defaultsSet, 2); // at the start and after the refusal
}

// The file itself, through the virtual file system.
class FsmConfigFileTest : public FsmConfigTest
{
protected:
    void SetUp() override
    {
        // Has to come before the tests mount a folder, as PhysFS calls fail until it is
        // initialised. Each test mounts its own folder, so nothing is mounted here.
        PHYSFS_init(nullptr);
        startAs(false);
    }
    void TearDown() override
    {
        // Also drops the mounted folders, so the next test starts with an empty search path.
        PHYSFS_deinit();
        // This override replaces the base version, which would not run unless called here, and
        // GlobalConfig would stay up after the test.
        FsmConfigTest::TearDown();
    }
};

TEST_F(FsmConfigFileTest, SampleFileLoadsWithoutAnError)
{
    // A null mount point puts the folder at the root of the virtual file system, so the sample is
    // found there as "config.xml". ASSERT, because without the mount the checks below would only
    // repeat the same failure.
    ASSERT_TRUE(PHYSFS_mount(sampleFolder.c_str(), nullptr, 1));
    EXPECT_TRUE(config_.initialize());
    EXPECT_TRUE(errors().empty()) << testing::PrintToString(errors());
    // The default is 2, so 5 shows that the values came from the file.
    EXPECT_EQ(config_.maxProfiles_, 5u);
}

TEST_F(FsmConfigFileTest, MissingFileLeavesDefaults)
{
    // An empty folder is mounted so that the file system itself works and only the file is
    // missing.
    TemporaryFolder empty;
    ASSERT_TRUE(PHYSFS_mount(empty.path().c_str(), nullptr, 1));
    // Neither the default 2 nor the sample's 5, so expectDefaults can tell a reset from a field
    // that was never touched.
    config_.maxProfiles_ = 9;
    EXPECT_FALSE(config_.load());
    EXPECT_TRUE(log_.contains("SpecFsmConfig: could not open file \"config.xml\""));
    expectDefaults(config_);
}

TEST_F(FsmConfigFileTest, ChangedFileIsReloaded)
{
    ASSERT_TRUE(PHYSFS_mount(sampleFolder.c_str(), nullptr, 1));
    // Again a value that neither the defaults nor the sample have; it turns into 5 only if the
    // call below really reads the file.
    config_.maxProfiles_ = 9;
    config_.resourceChanged("/config.xml");
    // Compares the whole list, so a second warning would fail the test as much as a missing one.
    EXPECT_EQ(log_.messagesAtLevel(LogLevel::Warning),
              std::vector<std::string>{"SpecFsmConfig: \"/config.xml\" has changed, reloading!"});
    EXPECT_EQ(config_.maxProfiles_, 5u);
}
}
