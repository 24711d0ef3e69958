/*
 * Checks that the product's configuration and the shell's are read together as one unit: either
 * both give their values or everything is back at its defaults. Most tests pass two strings to
 * loadFromTexts(): the sample's shell text and its product text, the latter often with one
 * fragment replaced in memory. The file tests at the end write the same texts into a temporary
 * folder and mount it with PhysicsFS, to cover opening and reloading. Logged errors are part of
 * the expected result; they are read from a log capture that start() clears after it has restarted
 * the global configuration.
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
// The macro has to expand to a string literal, since it is joined with the next literal by the
// preprocessor's usual concatenation. The path is one on disk and serves both the plain file reads
// and the PhysicsFS mount.
const std::string sampleFolder = ORB_GAME_DATA_DIR "/resources";

// Reads straight from disk, so it works in tests that do not start PhysicsFS. A file that cannot
// be opened gives an empty text and no error here; the failure shows later, in the load or in
// replaced().
std::string sampleFile(const std::string& name)
{
    std::ifstream in(sampleFolder + "/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const std::string& shellText()
{
    // Read on the first call and then kept; the edits below work on copies, so every test starts
    // from the same text.
    static const std::string text = sampleFile("config.xml");
    return text;
}

const std::string& productText()
{
    static const std::string text = sampleFile(SpecFsmConfig::productFileName);
    return text;
}

// The text with one piece replaced; the piece must be there.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    // Finds the first occurrence only. A fragment has to be long enough that its first match is
    // the intended place, which is why some carry a neighbouring attribute, such as
    // font="/fonts/body" pos_x.
    const std::size_t at = text.find(from);
    // When the sample changes and the piece is gone, the text comes back unedited. This check
    // reports the lost piece, which the failed case alone would not explain.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

std::string productWith(const std::string& from, const std::string& to)
{
    // replaced() takes its text by value, so the cached product text is copied and not edited.
    return replaced(productText(), from, to);
}

// The element of the sample that starts with the opening text, up to its closing tag.
std::string sampleElement(const std::string& opening, const std::string& closing)
{
    const std::string& text = productText();
    const std::size_t from = text.find(opening);
    const std::size_t to = text.find(closing, from);
    // One check covers both tags: if the opening is missing, `from` is npos, and a search that
    // begins at npos finds nothing either.
    EXPECT_NE(to, std::string::npos) << opening;
    // The length includes the closing tag: an opening at 10 and a 7-character closing tag at 30
    // give 30 + 7 - 10 = 27 characters.
    return text.substr(from, to + closing.size() - from);
}

// Gives each test a freshly started global configuration, a log capture and a configuration object
// that has not loaded anything yet.
class SpecFsmConfigTest : public testing::Test
{
protected:
    void SetUp() override { start(); }
    void TearDown() override { GlobalConfig::shutdown(); }

    // Run before each test and again for each case of the fragments table. It renews the global
    // configuration and the log but leaves config_ as it is.
    void start()
    {
        // An int thrown by shutdown() is dropped, so that start() goes on to initialize() in that
        // case too.
        try
        {
            GlobalConfig::shutdown();
        }
        catch (int)
        {
        }
        GlobalConfig::initialize(false, true);
        // Comes last, so that messages from the restart do not count as errors of the load under
        // test.
        log_.clear();
    }

    // Lower levels are left out, so warnings and notes do not disturb a check for an empty list.
    std::vector<std::string> errors() const { return log_.messagesAtLevel(LogLevel::Error); }

    LogCapture log_;
    // One object per test, not per case. In the fragments table a refused file follows cases that
    // loaded, so the defaults it is checked for must have been put back and cannot simply be
    // untouched.
    SpecFsmConfig config_;
};

// Every product value and a few of the shell's at their defaults.
void expectDefaults(const SpecFsmConfig& config)
{
    // A value of the shell: the sample sets it to 5, so finding 2 after a failed product file
    // shows that the shell's part was taken back as well.
    EXPECT_EQ(config.maxProfiles_, 2u);
    EXPECT_EQ(config.menuButtonsStartFadeDelay_, 0.0f);
    EXPECT_EQ(config.menuButtonsFadeSpeed_, 1.0f);
    // The default journal has one default-made subtype for story and one for goal, so that index 0
    // exists for both; the expected value is built to match.
    JournalConfig journal;
    journal.markerSubtypes[Gamecore::MMT_Story].resize(1);
    journal.markerSubtypes[Gamecore::MMT_Goal].resize(1);
    EXPECT_EQ(config.journal_, journal);
    EXPECT_EQ(config.skipPuzzleFadeTime_, 1.0f);
    // Whole structs are compared from here on, so a field left over from a refused file shows up
    // as far as the struct's operator== covers it.
    EXPECT_EQ(config.hintsLamp_, HintsLampConfig{});
    EXPECT_EQ(config.newGoalVfxPlayTime_, 0.0f);
    EXPECT_EQ(config.inventoryTooltip_, InventoryTooltipConfig{});
    EXPECT_EQ(config.inventoryTooltipClue_, InventoryTooltipConfig{});
    EXPECT_EQ(config.cursorTooltip_, CursorTooltipConfig{});
    EXPECT_EQ(config.reactiveTooltip_, CursorTooltipConfig{});
    EXPECT_EQ(config.hintsVfx_, FlyVfxConfig{});
    EXPECT_EQ(config.journalUpdateVfx_, FlyVfxConfig{});
    EXPECT_EQ(config.transitHintsVfx_, TransitHintsVfxConfig{});
    EXPECT_EQ(config.commonReactives_, ReactiveTextsConfig{});
    EXPECT_EQ(config.mouseReactives_, MouseReactivesConfig{});
    EXPECT_EQ(config.newGoalNotifications_, NewGoalNotificationConfig{});
    EXPECT_EQ(config.hintBottleNotChargedText_, HintBottleTextConfig{});
}

TEST_F(SpecFsmConfigTest, DefaultsAreTheDocumentedOnes)
{
    config_.setDefaults();
    expectDefaults(config_);
    // expectDefaults() compares with value-initialised structs and would go along if a default in
    // a struct changed. The literal values here and below hold the defaults themselves in place.
    EXPECT_EQ(config_.inventoryTooltip_.font, (TextFontConfig{"/engine/fonts/system", 0xFFFFFFFF, false, 0xFFFF0000}));
    EXPECT_EQ(config_.mouseReactives_.font, (TextFontConfig{"/font/engine/system", 0xFFFFFFFF, true, 0xFF000000}));
    EXPECT_EQ(config_.mouseReactives_.mouseDisplace, Vector2(30.0f, -30.0f));
    EXPECT_EQ(config_.commonReactives_.font.borderColor, 0u);
    EXPECT_EQ(config_.hintBottleNotChargedText_.fontPath, "/font/engine/system");
    EXPECT_EQ(config_.hintsVfx_.startPosition, Vector2(0.0f, 768.0f));
    // An optional value: by default there is no width at all, which is different from a width of
    // 0.
    EXPECT_FALSE(config_.reactiveTooltip_.defaultWidth);
}

TEST_F(SpecFsmConfigTest, SampleIsReadWholeWithAbsolutePathsAndColours)
{
    // Fatal on purpose: after a refused load the object holds defaults, and each check below would
    // fail for that one reason.
    ASSERT_TRUE(config_.loadFromTexts(shellText(), productText()));
    EXPECT_TRUE(errors().empty()) << testing::PrintToString(errors());
    EXPECT_EQ(config_.maxProfiles_, 5u); // the shell's file was read too
    EXPECT_EQ(config_.menuButtonsStartFadeDelay_, 0.5f);
    EXPECT_EQ(config_.menuButtonsFadeSpeed_, 2.0f);
    EXPECT_EQ(config_.journal_.openCloseSpeed, 2.5f);
    // The sizes are asserted before the elements are indexed; a short list would otherwise be read
    // past its end.
    ASSERT_EQ(config_.journal_.markerSubtypes[Gamecore::MMT_Story].size(), 1u);
    ASSERT_EQ(config_.journal_.markerSubtypes[Gamecore::MMT_Goal].size(), 2u);
    // The second goal subtype is checked because it also shows that the subtypes keep their order,
    // with the base path put before each of the four pictures.
    EXPECT_EQ(config_.journal_.markerSubtypes[Gamecore::MMT_Goal][1],
              (MapMarkerSubtypeConfig{"/journal/markers/goal_star_normal.png", "/journal/markers/goal_star_hover.png",
                                      "/journal/markers/goal_star_clicked.png", "/journal/markers/goal_star_mask.png",
                                      16, 16}));
    EXPECT_EQ(config_.newGoalVfxPlayTime_, 1.5f);
    // The eight digits are taken as they are written: "FFFFE080" becomes 0xFFFFE080. The relative
    // "fonts/body" of the file becomes an absolute path.
    EXPECT_EQ(config_.inventoryTooltipClue_.font, (TextFontConfig{"/fonts/body", 0xFFFFE080, true, 0xFF201008}));
    EXPECT_EQ(config_.inventoryTooltipClue_.textOffset[1], -74);
    EXPECT_EQ(config_.cursorTooltip_.autoHideDelay, 4.0f);
    EXPECT_EQ(config_.cursorTooltip_.mouseMovePixelThresholdSquared, 16.0f);
    EXPECT_EQ(config_.cursorTooltip_.minTimeNonRepeatable, 1.5f);
    EXPECT_EQ(config_.reactiveTooltip_.defaultWidth, 320.0f);
    EXPECT_EQ(config_.reactiveTooltip_.clip, (CursorTooltipConfig::Clip{8, 8, 1016, 700}));
    EXPECT_EQ(config_.hintsVfx_.particlePath, "/particles/flights/hint_trail.psysl");
    EXPECT_EQ(config_.hintsVfx_.catmullRomExtraPointsOffset, 120.0f);
    // Fatal, as the next check reads element 0.
    ASSERT_EQ(config_.journalUpdateVfx_.finalVfx.size(), 1u);
    EXPECT_EQ(config_.journalUpdateVfx_.finalVfx[0],
              (FlyVfxParticle{0.5f, false, "/particles/flights/journal_update_arrival.psysl", 1.0f}));
    EXPECT_EQ(config_.journalUpdateVfx_.directShotMaxY, 768.0f); // no limits given
    // Positions 1 and 7 pin the order of the arrows in the array; with two directions exchanged, a
    // hint would point the wrong way though all the files loaded.
    EXPECT_EQ(config_.transitHintsVfx_.textures[1], "/hud/transit/arrow_up_left.png");
    EXPECT_EQ(config_.transitHintsVfx_.textures[7], "/hud/transit/arrow_down_left.png");
    EXPECT_EQ(config_.transitHintsVfx_.z, 0.9f);
    EXPECT_EQ(config_.commonReactives_.maxVisible, 3u);
    EXPECT_EQ(config_.commonReactives_.velocity, Vector3(0.0f, -12.0f, 0.0f));
    EXPECT_EQ(config_.commonReactives_.charactersOffsetSpeedX, 40.0f);
    EXPECT_EQ(config_.mouseReactives_.font, (TextFontConfig{"/fonts/body", 0xFFFFF4D8, true, 0xFF201008}));
    EXPECT_EQ(config_.newGoalNotifications_.header.font.fontPath, "/fonts/heading");
    EXPECT_EQ(config_.newGoalNotifications_.name.offsetY, 10.0f);
    EXPECT_EQ(config_.newGoalNotifications_.hidingMinDelay, 1.0f);
    EXPECT_EQ(config_.hintBottleNotChargedText_.fontPath, "/fonts/body");
    EXPECT_EQ(config_.hintBottleNotChargedText_.position, Vector3(40.0f, 560.0f, 0.0f));
}

// Small changes to the sample, each with what it must give: a value read, or a
// failed load that puts everything back to its default.
TEST_F(SpecFsmConfigTest, FragmentsReadTheirValuesOrFailAsAWhole)
{
    // These fragments must match the sample character for character, including spaces and the
    // order of attributes, as replaced() compares plain text and not XML.
    const std::string cursorAutoHide = R"(<auto_hide delay="4"/>)";
    const std::string cursorShow = R"(<show delay="0.6" mouse_move_pixel_threshold_squared="16"/>)";
    const std::string cursorHide = R"(<mouse_move_hide min_time_repeatable="0.5" min_time_non_repeatable="1.5"/>)";
    const std::string story = sampleElement("<story>", "</story>");
    const std::string goal = sampleElement("<goal>", "</goal>");
    // The line break and the six spaces are part of the search text. Other blocks have a
    // <final_vfx> too, and the particle's path is what selects the one of the hints.
    const std::string hintsFinal =
        sampleElement("<final_vfx>\n      <particle src=\"particles/flights/hint_arrival", "</final_vfx>");
    const std::string storySubtype =
        R"(<subtype id="%" normal="n.png" hover="h.png" clicked="c.png" mask="m.png" pivot_x="1" pivot_y="2"/>)";
    // Puts one character in place of the percent sign, so it serves ids from 0 to 9. The first
    // percent sign found is the one in the id attribute.
    const auto subtypeWithId = [&](char id) {
        std::string text = storySubtype;
        text[text.find('%')] = id;
        return text;
    };
    using Check = std::function<void(const SpecFsmConfig&)>;
    // One edit of the product text with its expected outcome. A refused file is checked with
    // expectDefaults, a file that loads with a lambda that looks at the value concerned.
    struct Case
    {
        const char* name;
        std::string product;
        // Separate from the error text because the two do not go together in all cases: the colour
        // "pink" is logged as a bad cast, yet the file loads and the colour keeps its default.
        bool loads;
        Check check;
        // A part of the expected message. Left empty, it demands that nothing was logged at error
        // level.
        std::string error = "";
    };
    // Of no speed, or running backwards, a fade or a motion never ends: the
    // book would never open, the menu never fade in.
    const std::string above0 = "\" is not a finite number above 0 (";
    // Both fragments begin with the quote that closes the attribute's name. "speed" + above0 +
    // "0)" thus becomes: speed" is not a finite number above 0 (0). The number at the end is the
    // refused value.
    const std::string finite = "\" is not a finite number (";
    // The message names the chain of elements down to the attribute. Spelling out the chain
    // matters here because <appearing> and <hiding> occur under the goals as well.
    const std::string reactives = "config_velto.xml><velto><reactives><common>";
    const std::string goals = "config_velto.xml><velto><new_goal_notifications>";
    // The first case shows the rule for subtype ids: they count up from 0 without a gap, so after
    // 0 and 1 the id 3 is refused where 2 was due. Further down, durations and speeds that must be
    // above 0 refuse 0, negative numbers and nan, while plain delays and positions must just be
    // finite. The skip panel's fade time may be 0.
    const Case cases[] = {
        {"story subtypes 0, 1 and 3",
         productWith(story, "<story>" + subtypeWithId('0') + subtypeWithId('1') + subtypeWithId('3') + "</story>"),
         false, expectDefaults, "wrong map marker subtype id 3 (expecting 2) for type 0"},
        {"a goal without subtypes", productWith(goal, "<goal/>"), false, expectDefaults,
         "no map marker subtypes specified for type 1"},
        {"auto-hide delay 0 clears it", productWith(cursorAutoHide, R"(<auto_hide delay="0"/>)"), true,
         [](const SpecFsmConfig& c) { EXPECT_FALSE(c.cursorTooltip_.autoHideDelay); }},
        {"auto-hide delay -1 clears it", productWith(cursorAutoHide, R"(<auto_hide delay="-1"/>)"), true,
         [](const SpecFsmConfig& c) { EXPECT_FALSE(c.cursorTooltip_.autoHideDelay); }},
        {"auto-hide delay 0.5", productWith(cursorAutoHide, R"(<auto_hide delay="0.5"/>)"), true,
         [](const SpecFsmConfig& c) { EXPECT_EQ(c.cursorTooltip_.autoHideDelay, 0.5f); }},
        {"auto-hide without its delay", productWith(cursorAutoHide, "<auto_hide/>"), false, expectDefaults,
         "absent attribute \"delay\""},
        {"a cursor tooltip without show and mouse-move hide", replaced(productWith(cursorShow, ""), cursorHide, ""),
         true,
         [](const SpecFsmConfig& c) {
             // Leaving out a whole element is allowed and gives these values, with the movement
             // threshold at 1 and not at 0. An element that is present but lacks its attribute is
             // refused, as the auto-hide case shows.
             EXPECT_EQ(c.cursorTooltip_.showDelay, 0.0f);
             EXPECT_EQ(c.cursorTooltip_.mouseMovePixelThresholdSquared, 1.0f);
             EXPECT_EQ(c.cursorTooltip_.minTimeRepeatable, 0.0f);
             EXPECT_EQ(c.cursorTooltip_.minTimeNonRepeatable, 0.0f);
         }},
        {"final effects without a particle", productWith(hintsFinal, "<final_vfx><sound/></final_vfx>"), false,
         expectDefaults, "absent tag \"particle\""},
        {"no final effects", productWith(hintsFinal, ""), true,
         [](const SpecFsmConfig& c) { EXPECT_TRUE(c.hintsVfx_.finalVfx.empty()); }},
        {"every element from the first particle on is a final effect",
         productWith(hintsFinal, R"(<final_vfx><note/><particle src="a.psysl" run_time="1"/>)"
                                 R"(<extra src="b.psysl" run_time="2" zero_pos="1" z="3"/></final_vfx>)"),
         true,
         [](const SpecFsmConfig& c) {
             // <note/> stands before the first particle and is skipped; <extra> comes after it and
             // counts in spite of its tag. The first entry gives neither zero_pos nor z and gets
             // false and 0; both paths gain a leading slash.
             EXPECT_EQ(c.hintsVfx_.finalVfx,
                       (std::vector<FlyVfxParticle>{{0.0f, false, "/a.psysl", 1.0f}, {3.0f, true, "/b.psysl", 2.0f}}));
         }},
        {"a relative marker base path with dots",
         productWith(R"(texture_base_path="journal/markers/")", R"(texture_base_path="journal/./old/../markers/")"),
         true,
         [](const SpecFsmConfig& c) {
             // The path is cleaned up as it is made absolute: "." is dropped and "old/.." cancels
             // out, so "journal/./old/../markers/" ends as "/journal/markers/".
             EXPECT_EQ(c.journal_.markerSubtypes[Gamecore::MMT_Story][0].normal,
                       "/journal/markers/story_scroll_normal.png");
         }},
        {"an absolute marker base path",
         productWith(R"(texture_base_path="journal/markers/")", R"(texture_base_path="/journal/markers/")"), true,
         [](const SpecFsmConfig& c) {
             // A base path that already begins with a slash must not get a second one.
             EXPECT_EQ(c.journal_.markerSubtypes[Gamecore::MMT_Goal][0].mask, "/journal/markers/goal_pin_mask.png");
         }},
        {"the hint bottle's font as written", productWith(R"(font="/fonts/body" pos_x)", R"(font="fonts/../x" pos_x)"),
         true, [](const SpecFsmConfig& c) { EXPECT_EQ(c.hintBottleNotChargedText_.fontPath, "fonts/../x"); }},
        {"eight digits of colour and no border colour",
         productWith(R"(<font src="fonts/body" color="FFFFE080" draw_border="1" border_color="FF201008"/>)",
                     R"(<font src="fonts/body" color="80402010"/>)"),
         true,
         [](const SpecFsmConfig& c) {
             // A border colour missing from a font that is given reads as 0, although the font's
             // own default is 0xFFFF0000. The value 0x80402010 also has its top bit set, so the
             // digits must be read as an unsigned number.
             EXPECT_EQ(c.inventoryTooltipClue_.font, (TextFontConfig{"/fonts/body", 0x80402010, false, 0}));
         }},
        {"a colour without digits keeps the default",
         productWith(R"(color="FFFFE080" draw_border="1")", R"(color="pink" draw_border="1")"), true,
         [](const SpecFsmConfig& c) { EXPECT_EQ(c.inventoryTooltipClue_.font.color, 0xFFFFFFFFu); },
         "Bad lexical cast 'pink' -> 'color'"},
        {"the mouse reactives' border is required", productWith(R"(border="1" color)", "color"), false, expectDefaults,
         "absent attribute \"border\""},
        {"a required value missing in the last block", productWith(R"(pos_y="560" show_time="2.5")", R"(pos_y="560")"),
         false, expectDefaults, "absent attribute \"show_time\""},
        {"a book that never opens", productWith(R"(<open_close speed="2.5"/>)", R"(<open_close speed="0"/>)"), false,
         expectDefaults, "<config_velto.xml><velto><journal><open_close>: attribute \"speed" + above0 + "0)"},
        {"a book opening backwards", productWith(R"(<open_close speed="2.5"/>)", R"(<open_close speed="-2.5"/>)"),
         false, expectDefaults, "<open_close>: attribute \"speed" + above0 + "-2.5)"},
        {"a book opening at once", productWith(R"(<open_close speed="2.5"/>)", R"(<open_close speed="1e30"/>)"), true,
         [](const SpecFsmConfig& c) { EXPECT_EQ(c.journal_.openCloseSpeed, 1e30f); }},
        {"pages that never turn", productWith(R"(<switch_mode speed="3"/>)", R"(<switch_mode speed="0"/>)"), false,
         expectDefaults, "<switch_mode>: attribute \"speed" + above0},
        {"a menu that never fades in", productWith(R"(fade_speed="2")", R"(fade_speed="0")"), false, expectDefaults,
         "<menu><buttons>: attribute \"fade_speed" + above0 + "0)"},
        {"a menu fading backwards", productWith(R"(fade_speed="2")", R"(fade_speed="-1")"), false, expectDefaults,
         "<buttons>: attribute \"fade_speed" + above0 + "-1)"},
        {"an arrow that never appears", productWith(R"(<appear speed="3")", R"(<appear speed="0")"), false,
         expectDefaults, "<transit_hints_vfx><appear>: attribute \"speed" + above0},
        {"an arrow that never goes", productWith(R"(<disappear speed="2")", R"(<disappear speed="-2")"), false,
         expectDefaults, "<disappear>: attribute \"speed" + above0},
        {"a remark that never appears", productWith(R"(<appearing time="0.3"/>)", R"(<appearing time="0"/>)"), false,
         expectDefaults, reactives + "<appearing>: attribute \"time" + above0},
        {"a remark that never hides",
         productWith(R"(<hiding delay="2.5" time="0.6" final_scale="1.4"/>)",
                     R"(<hiding delay="2.5" time="-0.6" final_scale="1.4"/>)"),
         false, expectDefaults, reactives + "<hiding>: attribute \"time" + above0},
        {"a wave that never starts", productWith(R"(start_time="0.2")", R"(start_time="0")"), false, expectDefaults,
         "<characters_offset>: attribute \"start_time" + above0},
        {"a goal that never appears", productWith(R"(<appearing time="0.4"/>)", R"(<appearing time="0"/>)"), false,
         expectDefaults, goals + "<appearing>: attribute \"time" + above0},
        {"a goal that never hides", productWith(R"(min_delay="1" time="0.6")", R"(min_delay="1" time="0")"), false,
         expectDefaults, goals + "<hiding>: attribute \"time" + above0},
        {"a speed that is no number", productWith(R"(<appear speed="3")", R"(<appear speed="nan")"), false,
         expectDefaults, "<appear>: attribute \"speed" + above0 + "nan)"},
        {"a delay that is no number", productWith(R"(start_fade_delay="0.5")", R"(start_fade_delay="nan")"), false,
         expectDefaults, "<buttons>: attribute \"start_fade_delay" + finite},
        {"a flight that never arrives", productWith(R"(<move_time sec="1.2"/>)", R"(<move_time sec="inf"/>)"), false,
         expectDefaults, "<hints_vfx><move_time>: attribute \"sec" + finite + "inf)"},
        {"an arrow at minus infinity", productWith(R"(<transit_hints_vfx z="0.9">)", R"(<transit_hints_vfx z="-inf">)"),
         false, expectDefaults, "<transit_hints_vfx>: attribute \"z" + finite},
        {"a flight from nowhere", productWith(R"(<start_position x="102")", R"(<start_position x="nan")"), false,
         expectDefaults, "<start_position>: attribute \"x" + finite},
        {"a skip panel hidden at once",
         productWith(R"(<skip_puzzle fade_time="0.5"/>)", R"(<skip_puzzle fade_time="0"/>)"), true,
         [](const SpecFsmConfig& c) { EXPECT_EQ(c.skipPuzzleFadeTime_, 0.0f); }},
        {"a number that does not convert", productWith(R"(<open_close speed="2.5"/>)", R"(<open_close speed="fast"/>)"),
         false, expectDefaults, "Bad lexical cast 'fast'"},
        {"another root element", replaced(productWith("<velto>", "<config>"), "</velto>", "</config>"), false,
         expectDefaults, "config_velto.xml: absent tag \"velto\""},
        {"not XML at all", "<velto", false, expectDefaults,
         "SpecFsmConfig: could not parse file \"config_velto.xml\": "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clears the log of the previous case; otherwise an old message could satisfy this case's
        // check or spoil a case that expects none.
        start();
        // The shell's text stays unedited throughout, so a refusal always comes from the product
        // text.
        EXPECT_EQ(config_.loadFromTexts(shellText(), c.product), c.loads);
        // Also run for refused files, where the returned false alone would not show whether values
        // were left half read.
        c.check(config_);
        if (!c.error.empty())
        {
            // Looks for the fragment anywhere in the captured log, so a case needs to name just
            // the telling part of the message.
            EXPECT_TRUE(log_.contains(c.error)) << testing::PrintToString(log_.lines());
        }
        else
        {
            EXPECT_TRUE(errors().empty()) << testing::PrintToString(errors());
        }
    }
}

// The three values a successful read sets beyond the documented defaults
// must not outlive a failed reload, nor be garbage before the first read.
TEST_F(SpecFsmConfigTest, AFailedReloadLeavesNothingOfTheFileItRefused)
{
    ASSERT_TRUE(config_.loadFromTexts(shellText(), productText()));
    // These three checks make sure that the first load moved the values away from their defaults.
    // If it had not, finding defaults after the failed reload would prove nothing.
    ASSERT_NE(config_.inventoryTooltipClue_, InventoryTooltipConfig{});
    ASSERT_NE(config_.newGoalVfxPlayTime_, 0.0f);
    ASSERT_TRUE(config_.reactiveTooltip_.defaultWidth);

    // Turning the closing tag into another opening tag leaves the document unclosed, so it is
    // refused although all its values are still in the text.
    EXPECT_FALSE(config_.loadFromTexts(shellText(), productWith("</velto>", "<velto>")));
    expectDefaults(config_);

    // A refusal must not leave the object unusable: the same instance reads the good text again.
    EXPECT_TRUE(config_.loadFromTexts(shellText(), productText()));
    EXPECT_EQ(config_.reactiveTooltip_.defaultWidth, 320.0f);
}

// Through the virtual file system: the product file beside "config.xml".
class SpecFsmConfigFileTest : public SpecFsmConfigTest
{
protected:
    void SetUp() override
    {
        // PhysicsFS has to be running before a test mounts anything, and it starts with an empty
        // search path.
        PHYSFS_init(nullptr);
        SpecFsmConfigTest::SetUp();
    }
    void TearDown() override
    {
        // Drops the mounts as well, so the next test does not see this one's folder. It also
        // happens before folder_ is destroyed, as members outlive TearDown().
        PHYSFS_deinit();
        SpecFsmConfigTest::TearDown();
    }

    // A root folder with the sample's "config.xml" and this product file.
    void mountWith(const std::string* product)
    {
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before the folder is mounted.
        std::ofstream(folder_.path() / "config.xml") << shellText();
        // A null pointer leaves the product file out altogether, which is a different case from an
        // empty or damaged one.
        if (product)
            std::ofstream(folder_.path() / SpecFsmConfig::productFileName) << *product;
        // The null mount point means the root of the virtual tree, so the files are found as
        // "/config.xml" and beside it.
        ASSERT_TRUE(PHYSFS_mount(folder_.path().c_str(), nullptr, 1));
    }

    TemporaryFolder folder_;
};

TEST_F(SpecFsmConfigFileTest, BothFilesOfTheSampleLoadWithoutAnError)
{
    // Mounts the real sample folder, so this test goes through the file system for both files and
    // needs no temporary copies.
    ASSERT_TRUE(PHYSFS_mount(sampleFolder.c_str(), nullptr, 1));
    EXPECT_TRUE(config_.initialize());
    EXPECT_TRUE(errors().empty()) << testing::PrintToString(errors());
    // A value of the product's file, read here to show that more than the shell's file was opened.
    EXPECT_EQ(config_.hintsLamp_.particlesSwitchTime, 0.25f);
}

TEST_F(SpecFsmConfigFileTest, AMissingProductFileFailsTheWholeLoad)
{
    // The shell's file is there and good, so the failure can come from the missing product file
    // alone.
    mountWith(nullptr);
    EXPECT_FALSE(config_.load());
    EXPECT_TRUE(log_.contains("SpecFsmConfig: could not open file \"config_velto.xml\""));
    // The shell's values must be back at their defaults too, although their own file could be
    // read.
    expectDefaults(config_);
}

TEST_F(SpecFsmConfigFileTest, AChangedProductFileIsReadOnTheShellsReload)
{
    // Without its closing bracket the first tag is malformed, so the product text cannot be
    // parsed.
    const std::string damaged = productWith("<velto>", "<velto");
    mountWith(&damaged);
    EXPECT_FALSE(config_.initialize());
    expectDefaults(config_);
    // Overwrites the damaged file in place. The folder is mounted as a directory, so the new
    // content is visible without mounting it again.
    std::ofstream(folder_.path() / SpecFsmConfig::productFileName) << productText();
    // The notice names the shell's file although it is the product's that changed: a reload of the
    // first must read the second again as well.
    config_.resourceChanged("/config.xml");
    // Back from the default 2 to the sample's 5, and the fade speed below from 1 to 2: both files
    // took effect after the failed start.
    EXPECT_EQ(config_.maxProfiles_, 5u);
    EXPECT_EQ(config_.menuButtonsFadeSpeed_, 2.0f);
}
}
