// The gear file: what it holds, what it refuses and what stands in for it.
#include "game/src/spec/minigames/11_control_panel_junction/gamecore/gamecore_pz11.h"
#include "game/src/spec/minigames/11_control_panel_junction/gamecore/tests/gear_texts.h"

#include "game/src/gamecore/tests/minigame_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// Named: the test program is built as one unit with the other games' tests.
namespace ControlPanelJunctionConfigTests
{
using Gamecore::Puzzles::ControlPanelJunction::Config;
using Gamecore::Puzzles::ControlPanelJunction::GearConfig;
using Gamecore::Puzzles::ControlPanelJunction::Model;
using namespace Gamecore::Puzzles::ControlPanelJunction;
using GearTexts::gear;
using Strings = std::vector<std::string>;

const std::string path = "/minigames/pz11_gears/config.xml";
// Messages are compared whole, so both prefixes have to match the logged text letter for letter.
const std::string loadPrefix = "Gamecore::Puzzles::ControlPanelJunction::Config::loadConfig() : ";
// Names gear 2, the one most diameter and tooth cases spoil; cases about gears 3 and 4 write their
// prefix out.
const std::string gearPrefix = "Gamecore::Puzzles::ControlPanelJunction::GearConfig (gear id: 2) : ";

// Begin, end, a free gear on peg 0 and two fixed gears on pegs 1 and 2
// joined by a belt; the free gear belongs on peg 3.
std::string train()
{
    // The fault table edits this text by literal search, so a changed attribute here can leave a
    // case with nothing to replace. Peg 3 is left empty at the start, which lets some cases put
    // another gear there without causing a second fault. The trailing comma in gear 4's list is
    // deliberate input: it makes an empty piece that the reader has to drop.
    return GearTexts::config(
        GearTexts::pegs({{100, 0}, {200, 0}, {300, 0}, {100, 200}}),
        {gear(0, "begin", 100, 90), gear(1, "end", 100, 90), gear(2, "free", 100, 90, " start='0'"),
         gear(3, "fixed", 100, 90, " start='1' connected='4'"), gear(4, "fixed", 100, 90, " start='2' connected='3,'")},
        GearTexts::solutionPair(2, 3), {400, 0}, 1.0f,
        "<sound min_num_gears='0' src='idle.ogg'/><sound min_num_gears='2' src='/sfx/two.ogg'/>");
}

// Changes the first occurrence only, so type='begin' touches gear 0 and nothing after it. When the
// text is not found the test is marked as failed and the text comes back unchanged, because
// std::string::replace would throw on npos.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

class ControlPanelJunctionConfigTest : public GamecoreTest::MinigameTest
{
protected:
    // Every text is loaded under the one path, on which the expected messages and the folder of
    // relative sound names depend.
    std::unique_ptr<Model> load(const std::string& text) { return loadMinigame<Model>(path, text); }

    // Checks the settings that stand when no file could be used. The counts differ from those of
    // train(), 5 pegs against 4 and 4 gears against 5, so settings left over from a refused file
    // would show. A failing ASSERT leaves only this function, not the test that called it.
    static void expectBuiltIn(const Config& config)
    {
        ASSERT_EQ(config.getNumPegs(), 5u);
        EXPECT_EQ(config.getPeg(4).x2d, 50.0f);
        ASSERT_EQ(config.getNumGears(), 4u);
        EXPECT_EQ(config.getGear(2).startPos_, 4u);
        EXPECT_EQ(config.getGear(3).type_, GT_Fixed);
        EXPECT_EQ(config.getGear(3).cogs_.size(), 10u);
        EXPECT_EQ(config.endPosition2d_, Vector2(500, 500));
        EXPECT_EQ(config.beginGearId_, 0u);
        EXPECT_EQ(config.endGearId_, 1u);
        EXPECT_EQ(config.rotationSpeed_, 90.0f);
        EXPECT_EQ(config.takenZOffset_, -10.0f);
        EXPECT_EQ(config.zStep_, -1.0f);
        // The text of train() holds a solution and two sounds, so empty lists here show that
        // nothing of a refused file stays behind.
        EXPECT_TRUE(config.solution_.empty());
        EXPECT_TRUE(config.gearsSounds_.empty());
        EXPECT_EQ(config.freeGearBlockedReactive_.text, "");
    }
};

TEST_F(ControlPanelJunctionConfigTest, ReadsEverySetting)
{
    const auto model = load(train());
    EXPECT_EQ(errors(), Strings{});
    const Config& config = model->getConfig();
    ASSERT_EQ(config.getNumPegs(), 4u);
    // A peg carries two positions. The one given to pegs() as (100, 200) is read back unchanged as
    // x2d and y2d, while x and y hold it moved by (1000, 2000), the begin gear's own position in
    // those coordinates.
    EXPECT_EQ(config.getPeg(3).x, 1100.0f);
    EXPECT_EQ(config.getPeg(3).y, 2200.0f);
    EXPECT_EQ(config.getPeg(3).x2d, 100.0f);
    EXPECT_EQ(config.getPeg(3).y2d, 200.0f);
    EXPECT_EQ(config.pegDiameter_, 4.0f);
    EXPECT_EQ(config.beginPosition_, Vector2(1000, 2000));
    EXPECT_EQ(config.endPosition_, Vector2(1400, 2000));
    EXPECT_EQ(config.endPosition2d_, Vector2(400, 0));
    ASSERT_EQ(config.getNumGears(), 5u);
    EXPECT_EQ(config.getGear(0).type_, GT_Begin);
    // The begin gear stands at a position of its own and not on a peg, so it has no start index;
    // gear 2 has one, and it is 0, which must not be confused with none.
    EXPECT_EQ(config.getGear(0).startPos_, std::nullopt);
    EXPECT_EQ(config.getGear(2).startPos_, 0u);
    EXPECT_EQ(config.getGear(2).numAnimFrames_, 12u);
    EXPECT_EQ(config.getGear(2).diameterAttach_, 100.0f);
    EXPECT_EQ(config.getGear(2).diameterCollision_, 90.0f);
    EXPECT_EQ(config.getGear(3).connectedGears_, std::vector<std::int32_t>{4});
    EXPECT_EQ(config.getGear(4).connectedGears_, std::vector<std::int32_t>{3}) << "empty pieces are dropped";
    // Pairs run gear first, then peg: gear 2 belongs on peg 3.
    EXPECT_EQ(config.solution_, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{2, 3}}));
    EXPECT_EQ(config.attachThreshold_, 1.0f);
    EXPECT_EQ(config.leftZ_, 5.0f);
    EXPECT_EQ(config.exitFadeTime_, 0.5f);
    // Loops are found beside the file; the other sounds are kept as written.
    ASSERT_EQ(config.gearsSounds_.size(), 2u);
    EXPECT_EQ(config.gearsSounds_[0].path, "/minigames/pz11_gears/idle.ogg");
    EXPECT_EQ(config.gearsSounds_[1].path, "/sfx/two.ogg");
    EXPECT_EQ(config.pickSound_, "pick");
    EXPECT_EQ(config.winSound_, "win");
    EXPECT_EQ(config.freeGearBlockedReactive_, CrcString("game/gears/blocked"));
}

// Each fault stops the load at its first error with its own message; the
// game then runs on the built-in settings.
TEST_F(ControlPanelJunctionConfigTest, RefusesAFaultyFileWithItsMessage)
{
    const std::string base = train();
    // Has to equal the element train() writes for gear 2, since the cases below swap it out as a
    // whole.
    const std::string freeGear = gear(2, "free", 100, 90, " start='0'");
    // Each case spoils one place of a good text. Where a begin or end gear is turned into a free
    // one it also gets start='3', the empty peg, so that the missing gear is the only fault left
    // to report. Turning gear 0 into an end gear makes gear 1 the duplicate, because the gears are
    // read in order. Teeth are numbered from 0, so with a quantity of 4 the number 4 is already
    // refused.
    const struct
    {
        const char* name;
        std::string text;
        // The message as it follows loadPrefix. Faults found within a single gear carry that
        // gear's prefix as well, so both prefixes stand in the logged line.
        std::string error;
    } cases[] = {
        {"pegs out of order", replaced(base, "<peg id='2'", "<peg id='3'"), "peg 3 : duplicate id"},
        {"fewer pegs than said", replaced(base, "quantity='4'>", "quantity='5'>"),
         "wrong number of pegs actually described: 4 (expected 5"},
        {"gears out of order", replaced(base, "<gear id='3'", "<gear id='5'"),
         "gear 5 : id is out of order (expecting 3)"},
        {"two begin gears", replaced(base, "type='end'", "type='begin'"), "gear 1 : duplicate begin gear"},
        {"two end gears", replaced(base, "type='begin'", "type='end'"), "gear 1 : duplicate end gear"},
        {"two gears on one peg", replaced(base, "start='1' connected", "start='0' connected"),
         "gear 3 : peg 0 is already occupied by gear 2"},
        {"no begin gear", replaced(base, "type='begin'", "type='free' start='3'"), "begin gear not specified"},
        {"no end gear", replaced(base, "type='end'", "type='free' start='3'"), "end gear not specified"},
        {"more gears than said", replaced(base, "<gears quantity='5'", "<gears quantity='4'"),
         "wrong number of gears actually described: 5 (expected 4)"},
        {"a belt to no gear", replaced(base, "connected='4'", "connected='4,9'"),
         "invalid connected gear index 9 for gear 3"},
        {"a belt to a negative index", replaced(base, "connected='4'", "connected='4,-1'"),
         "invalid connected gear index -1 for gear 3"},
        {"a belt on one side only", replaced(base, "connected='3,'", "connected=''"),
         "gears 3 and 4 are connected non-mutually"},
        {"a belt to itself", replaced(base, "connected='4'", "connected='3'"),
         "Gamecore::Puzzles::ControlPanelJunction::GearConfig (gear id: 3) : gear can't be connected to itself"},
        {"a belt twice", replaced(base, "connected='3,'", "connected='3,3'"),
         "Gamecore::Puzzles::ControlPanelJunction::GearConfig (gear id: 4) : duplicate connected gear index 3"},
        {"attach diameter not positive", replaced(base, freeGear, gear(2, "free", 0, -1, " start='0'")),
         gearPrefix + "invalid gear attach diameter 0.000000 - must be positive"},
        {"collision diameter not positive", replaced(base, freeGear, gear(2, "free", 10, 0, " start='0'")),
         gearPrefix + "invalid gear collision diameter 0.000000 - must be positive"},
        {"equal diameters", replaced(base, freeGear, gear(2, "free", 90, 90, " start='0'")),
         gearPrefix + "invalid gear diameters (attach: 90.000000, collision: 90.000000) - collision diameter must "
                      "be less than attach diameter"},
        {"no frames", replaced(base, freeGear, gear(2, "free", 100, 90, " start='0'", 0)),
         gearPrefix + "invalid animation frames quantity 0"},
        {"a free gear off the pegs", replaced(base, freeGear, gear(2, "free", 100, 90, " start='4'")),
         gearPrefix + "invalid start peg index for free gear: 4 (expected 0..3)"},
        {"a fixed gear off the pegs", replaced(base, "start='1' connected", "start='7' connected"),
         "Gamecore::Puzzles::ControlPanelJunction::GearConfig (gear id: 3) : invalid start peg index for fixed "
         "gear: 7 (expected 0..3)"},
        {"an unknown type", replaced(base, "type='free'", "type='loose'"),
         gearPrefix + "unknown gear type \"loose\" (expected begin, end, free or fixed)"},
        {"three teeth",
         replaced(base, freeGear,
                  gear(2, "free", 100, 90, " start='0'", 12, "<cogs quantity='3' center_x='0' center_y='0'/>")),
         gearPrefix + "invalid number of cogs 3 - must be at least 4"},
        {"teeth beyond reason",
         replaced(
             base, freeGear,
             gear(2, "free", 100, 90, " start='0'", 12, "<cogs quantity='4000000000' center_x='0' center_y='0'/>")),
         gearPrefix + "invalid number of cogs 4000000000 - must be at most 1000"},
        {"a tooth twice",
         replaced(base, freeGear,
                  gear(2, "free", 100, 90, " start='0'", 12,
                       "<cogs quantity='4' center_x='0' center_y='0'>"
                       "<cog id='1' x='1' y='0' x_sp='1' y_sp='1'/>"
                       "<cog id='1' x='1' y='0' x_sp='1' y_sp='1'/></cogs>")),
         gearPrefix + "duplicate cog 1"},
        {"a tooth beyond the count",
         replaced(base, freeGear,
                  gear(2, "free", 100, 90, " start='0'", 12,
                       "<cogs quantity='4' center_x='0' center_y='0'>"
                       "<cog id='4' x='1' y='0' x_sp='1' y_sp='1'/>"
                       "</cogs>")),
         gearPrefix + "duplicate cog 4"},
        {"a solution for a fixed gear", replaced(base, "<gear id='2' pos='3'/>", "<gear id='3' pos='3'/>"),
         "solution gear 3 is not a free gear"},
        {"a solution for no gear", replaced(base, "<gear id='2' pos='3'/>", "<gear id='8' pos='3'/>"),
         "solution gear 8 is not a free gear"},
        {"a solution off the pegs", replaced(base, "<gear id='2' pos='3'/>", "<gear id='2' pos='4'/>"),
         "solution peg 4 of gear 2 does not exist (expected 0..3)"},
    };
    // A refusal logs twice: first the fault itself, then this line from the load that catches the
    // exception.
    const std::string notParsed = loadPrefix + "could not parse file \"" + path + "\": TiXmlExt::Exception caught";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto model = load(c.text);
        // The whole list is compared in order, so a load that went on after its first fault and
        // logged another would fail here. A failing ASSERT ends the test, and the cases after it
        // are not run.
        ASSERT_EQ(errors(), (Strings{loadPrefix + c.error, notParsed}));
        expectBuiltIn(model->getConfig());
    }
}

TEST_F(ControlPanelJunctionConfigTest, ANumberThatIsNoNumberIsCaughtByTheLoad)
{
    // Here the conversion of the text to a number throws, not a refusal with a message of its own,
    // so the load has to catch this type of exception too. Only the last entry is compared, the
    // one that names what was caught.
    const auto model = load(replaced(train(), "connected='4'", "connected='four'"));
    EXPECT_EQ(errors().back(), loadPrefix + "could not parse file \"" + path + "\": boost::bad_lexical_cast caught");
    expectBuiltIn(model->getConfig());
}

TEST_F(ControlPanelJunctionConfigTest, WithoutAFileTheBuiltInGearsStand)
{
    // Built directly and not through load(), which would supply a file at the usual path.
    const auto model = std::make_unique<Model>(game_->model, std::string("/minigames/none/config.xml"));
    expectBuiltIn(model->getConfig());
    EXPECT_FALSE(model->isSolved());
    // The model's own positions come from the built-in start pegs as well, not only the settings.
    EXPECT_EQ(model->getGearPositionIndex(2), 4u);
}

// Teeth not described are the first described one turned in steps counted
// from tooth 0: the described tooth keeps its place whatever its number.
TEST_F(ControlPanelJunctionConfigTest, CompletesTheTeethFromTheFirstDescribed)
{
    // Places are written in the coordinates of the centre (10, 20) and kept relative to it: a
    // tooth at (20, 20) becomes (10, 0) and its gap at (10, 30) becomes (0, 10). Eight teeth make
    // each step 45 degrees.
    const auto teeth = [](const std::string& cogs) {
        return "<cogs quantity='8' center_x='10' center_y='20'>" + cogs + "</cogs>";
    };
    const struct
    {
        const char* name;
        std::string cogs;
        // The first described; tooth k lies where it lies turned by k x 45 degrees.
        unsigned described;
        // Set when tooth 0 has an element of its own at (10, 30). It must be kept as (0, 10),
        // where completing it from tooth 2 would give (10, 0).
        bool zeroDescribedToo;
    } cases[] = {
        {"tooth 0", teeth("<cog id='0' x='20' y='20' x_sp='10' y_sp='30'/>"), 0, false},
        {"tooth 2 alone", teeth("<cog id='2' x='20' y='20' x_sp='10' y_sp='30'/>"), 2, false},
        {"tooth 2 first, then tooth 0",
         teeth("<cog id='2' x='20' y='20' x_sp='10' y_sp='30'/>"
               "<cog id='0' x='10' y='30' x_sp='0' y_sp='20'/>"),
         2, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto model =
            load(GearTexts::config(GearTexts::pegs({{100, 0}}), {gear(0, "begin", 100, 90), gear(1, "end", 100, 90),
                                                                 gear(2, "free", 100, 90, " start='0'", 12, c.cogs)}));
        ASSERT_EQ(errors(), Strings{});
        const GearConfig& g = model->getConfig().getGear(2);
        ASSERT_EQ(g.cogs_.size(), 8u);
        ASSERT_EQ(g.cogSpaces_.size(), 8u);
        for (unsigned k = 0; k < 8; ++k)
        {
            SCOPED_TRACE(k);
            // A described tooth is not turned, so it is compared exactly, while the computed ones
            // get a tolerance. With tooth 2 alone described, tooth 2 stays at (10, 0), tooth 1
            // lies at 45 degrees, about (7.07, 7.07), and tooth 3 at 135 degrees.
            if (k == c.described)
            {
                EXPECT_EQ(g.cogs_[k], Vector2(10, 0));
                EXPECT_EQ(g.cogSpaces_[k], Vector2(0, 10));
                continue;
            }
            if (c.zeroDescribedToo && k == 0)
            {
                EXPECT_EQ(g.cogs_[0], Vector2(0, 10)) << "described, not completed";
                continue;
            }
            const float angle = float(k) * 6.2831855f / 8.0f;
            EXPECT_NEAR(g.cogs_[k].x, 10.0f * std::cos(angle), 1e-4f);
            EXPECT_NEAR(g.cogs_[k].y, 10.0f * std::sin(angle), 1e-4f);
            // The described gap lies at (0, 10), a quarter turn ahead of the tooth, hence minus
            // sine for x and cosine for y.
            EXPECT_NEAR(g.cogSpaces_[k].x, -10.0f * std::sin(angle), 1e-4f);
            EXPECT_NEAR(g.cogSpaces_[k].y, 10.0f * std::cos(angle), 1e-4f);
        }
    }
    // No tooth described: all at the centre.
    const auto bare =
        load(GearTexts::config(GearTexts::pegs({{100, 0}}), {gear(0, "begin", 100, 90), gear(1, "end", 100, 90),
                                                             gear(2, "free", 100, 90, " start='0'", 12, teeth(""))}));
    // The quantity alone sets the length of the list; eight default vectors are expected even
    // though no tooth was read.
    EXPECT_EQ(bare->getConfig().getGear(2).cogs_, std::vector<Vector2>(8, Vector2()));
}

TEST_F(ControlPanelJunctionConfigTest, ChoosesTheLoopByTheNumberOfTurningGears)
{
    // The entries are out of order and the limit 2 appears twice on purpose, so neither the order
    // in the file nor a later duplicate may decide the choice.
    const auto model = load(GearTexts::config(
        GearTexts::pegs({{100, 0}}), {gear(0, "begin", 100, 90), gear(1, "end", 100, 90)}, "", {400, 0}, 1.0f,
        "<sound min_num_gears='2' src='/two'/><sound min_num_gears='0' src='/none'/>"
        "<sound min_num_gears='4' src='/four'/><sound min_num_gears='2' src='/two_again'/>"));
    const Config& config = model->getConfig();
    // The entry with the highest limit not above the count wins, and the first listed wins a tie.
    // For 3 turning gears the limits 2, 0 and 2 qualify, which gives /two and not /two_again; 40
    // gears still get /four, as there is no upper end.
    const struct
    {
        std::uint32_t count;
        std::string sound;
    } cases[] = {{0, "/none"}, {1, "/none"}, {2, "/two"}, {3, "/two"}, {4, "/four"}, {40, "/four"}};
    for (const auto& c : cases)
        EXPECT_EQ(config.getGearsSoundName(c.count), c.sound) << c.count;
    // With the entry for 0 removed, one turning gear is below the lowest limit left, 2, and the
    // name is empty.
    const auto silent = load(replaced(train(), "<sound min_num_gears='0' src='idle.ogg'/>", ""));
    EXPECT_EQ(silent->getConfig().getGearsSoundName(1), "");
    EXPECT_EQ(silent->getConfig().getGearsSoundName(2), "/sfx/two.ogg");
}

// The sample the laboratory plays: it loads cleanly and a skip solves it.
TEST_F(ControlPanelJunctionConfigTest, TheSampleLoadsAndItsSolutionDrivesTheEndGear)
{
    // Binary mode hands the bytes to the load as they are stored, without translating line ends.
    std::ifstream file(std::string(ORB_SAMPLE_DATA_DIR) + path, std::ios::binary);
    // A missing sample skips the test and does not fail it, so a passing run alone does not prove
    // that the sample was read.
    if (!file)
        GTEST_SKIP() << "no sample gears yet";
    std::ostringstream text;
    text << file.rdbuf();
    const auto model = load(text.str());
    EXPECT_EQ(errors(), Strings{});
    const Config& config = model->getConfig();
    EXPECT_EQ(config.getNumGears(), 7u);
    EXPECT_EQ(config.getNumPegs(), 7u);
    EXPECT_FALSE(model->isSolved());
    // Solved is only noticed when the end gear's speed is asked for, which this count does.
    // Without the call the next check would hold even for a sample whose gears already drive the
    // end gear.
    model->countRotatingGears({});
    EXPECT_FALSE(model->isSolved()) << "solved from the start";
    model->skip();
    // Needed again after the skip, which moves the gears to their pegs but leaves it to the next
    // count to find the end gear turning.
    model->countRotatingGears({});
    EXPECT_TRUE(model->isSolved());
}
}
