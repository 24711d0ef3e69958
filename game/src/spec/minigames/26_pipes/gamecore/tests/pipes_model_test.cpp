// The pipes' file, their switch groups, the solving rule and the record.
#include "game/src/spec/minigames/26_pipes/gamecore/gamecore_pz26.h"

#include "game/src/gamecore/puzzle_desc_base.h"
#include "game/src/gamecore/tests/minigame_fixture.h"
#include "game/src/spec/minigames/tests/sample_config_text.h"

#include "engine/internals/serialize/tests/stored_archive.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <string>
#include <vector>

// Named: the test program is built as one unit with the other games' tests.
namespace PipesModelTests
{
using namespace Gamecore::Puzzles::Pipes;
using SerializeTest::ArchiveForm;
using SerializeTest::StoredArchive;
using Strings = std::vector<std::string>;

// Used both to store the text and to build the expected parse failure, which quotes it.
const std::string path = "/minigames/pz26_pipes/config.xml";
constexpr float pi = std::numbers::pi_v<float>;

// Values are written as given, valid or not, so that tests can build faulty elements. The default
// angles differ because equal ones would be refused.
std::string switchElement(unsigned id, unsigned group, bool open, const std::string& angleOpen = "0",
                          const std::string& angleClosed = "90")
{
    return "<switch id='" + std::to_string(id) + "' group='" + std::to_string(group) + "' open='" + (open ? "1" : "0") +
           "' angle_open='" + angleOpen + "' angle_closed='" + angleClosed + "'/>";
}

// An empty list gives a pipe element without solutions, which the reader refuses. The strings go
// into single-quoted attributes unescaped, so they must not contain that quote.
std::string pipe(unsigned id, const Strings& solutions)
{
    std::string text = "<pipe id='" + std::to_string(id) + "'>";
    for (const std::string& solution : solutions)
        text += "<solution closed_switches='" + solution + "'/>";
    return text + "</pipe>";
}

// Attributes are passed as whole strings so that a case can spoil one or leave it out, as the case
// without a sound fade time does.
std::string pipesConfig(const std::string& switchesAttributes, const std::string& switches,
                        const std::string& pipesAttributes, const std::string& pipes, const std::string& full)
{
    return "<config>" + GamecoreTest::commonConfigElements() + "<switches " + switchesAttributes + ">" + switches +
           "</switches><pipes " + pipesAttributes + ">" + pipes + "</pipes><solution closed_switches='" + full +
           "'/></config>";
}

// Four switches in three groups: 0 (open) and 1 (closed) turn together.
// Pipe 0 stops with switch 0, pipe 1 with switch 2 or with 1 and 3 both,
// pipe 2 with switch 3.
std::string sample(const std::string& full = "0,2,3")
{
    // The default full solution leaves switch 1 open, since closing 0 turns it too. Pipe 1 then
    // stops through switch 2, not through 1 and 3.
    return pipesConfig("quantity='4' groups_quantity='3' rotation_speed='180'",
                       switchElement(0, 0, true) + switchElement(1, 0, false) + switchElement(2, 1, true) +
                           switchElement(3, 2, true),
                       "quantity='3' water_fade_speed='2' sound_fade_time='0.5'",
                       pipe(0, {"0"}) + pipe(1, {"2", "1,3"}) + pipe(2, {"3"}), full);
}

// The helpers gather the state of all switches or pipes into one vector, so a single comparison
// covers the whole board and a failure prints it.
class PipesModelTest : public GamecoreTest::MinigameTest
{
protected:
    std::unique_ptr<Model> load(const std::string& text) { return loadMinigame<Model>(path, text); }

    static std::vector<bool> open(const Model& model)
    {
        std::vector<bool> states;
        for (std::size_t i = 0; i < model.getConfig().getSwitchCount(); ++i)
            states.push_back(model.isSwitchOpen(i));
        return states;
    }

    static std::vector<bool> solved(const Model& model)
    {
        std::vector<bool> states;
        for (std::size_t i = 0; i < model.getPipeCount(); ++i)
            states.push_back(model.isPipeSolved(i));
        return states;
    }
};

TEST_F(PipesModelTest, ReadsSwitchesPipesAndTheFullSolution)
{
    const auto model = load(sample());
    EXPECT_EQ(errors(), Strings{});
    const Config& config = model->getConfig();
    EXPECT_EQ(config.getGroupsQuantity(), 3u);
    ASSERT_EQ(config.getSwitchCount(), 4u);
    EXPECT_EQ(config.getSwitch(1).group_, 0u);
    EXPECT_FALSE(config.getSwitch(1).open_);
    EXPECT_NEAR(config.getSwitch(2).angleClosed_, pi / 2, 1e-6);
    // 180 degrees per second in the file is pi radians per second here.
    EXPECT_NEAR(config.getRotationSpeed(), pi, 1e-5);
    ASSERT_EQ(config.getPipeCount(), 3u);
    // Solutions keep the order they have in the file.
    EXPECT_EQ(config.getPipe(1), (Config::Pipe{{2}, {1, 3}}));
    EXPECT_EQ(config.getWaterFadeSpeed(), 2.0f);
    EXPECT_EQ(config.getSoundFadeTime(), 0.5f);
    EXPECT_EQ(config.getFullSolution(), (Config::Solution{0, 2, 3}));
    EXPECT_EQ(open(*model), (std::vector<bool>{true, false, true, true}));
    // Pipe 1 comes closest: switch 1 of its second solution is closed already, but switch 3 is
    // open.
    EXPECT_EQ(solved(*model), (std::vector<bool>{false, false, false}));
    // Compares addresses: the lookup by name must give the very object that registration()
    // returns.
    EXPECT_EQ(Gamecore::PuzzleDescBase::find("pipes"), &registration());
}

// Angles within one turn, then the larger brought down so that the two are
// never more than half a turn apart.
TEST_F(PipesModelTest, SwitchAnglesTurnTheShortWay)
{
    // Expected values follow the wrap and then the shortening. -90 wraps to 270, which is more
    // than half a turn from 0, and so comes back to -90. 450 wraps to 90, only 60 degrees from 30,
    // and stays. 0 and 180 are exactly half a turn apart, so neither moves.
    const struct
    {
        const char* open;
        const char* closed;
        float angleOpen;
        float angleClosed;
    } cases[] = {
        {"350", "10", -10 * pi / 180, 10 * pi / 180},
        {"10", "350", 10 * pi / 180, -10 * pi / 180},
        {"-90", "0", -pi / 2, 0.0f},
        {"0", "180", 0.0f, pi},
        {"450", "30", pi / 2, pi / 6},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.open) + " to " + c.closed);
        const auto model = load(pipesConfig(
            "quantity='1' groups_quantity='1' rotation_speed='1'", switchElement(0, 0, true, c.open, c.closed),
            "quantity='1' water_fade_speed='1' sound_fade_time='0'", pipe(0, {"0"}), "0"));
        EXPECT_EQ(errors(), Strings{});
        EXPECT_NEAR(model->getConfig().getSwitch(0).angleOpen_, c.angleOpen, 1e-5);
        EXPECT_NEAR(model->getConfig().getSwitch(0).angleClosed_, c.angleClosed, 1e-5);
    }
}

// Pairs a faulty text with the message it must log. The model is still created after the failure,
// so it must hold the complete built-in set and nothing of the half-read file.
TEST_F(PipesModelTest, EachFaultOfTheFileStopsTheLoadWithItsMessage)
{
    // Sound pieces shared by the cases. Keeping the rest of a text valid lets the reader get past
    // its earlier checks to the fault being tested.
    const std::string one = switchElement(0, 0, true);
    const std::string pipes = "quantity='1' water_fade_speed='1' sound_fade_time='0'";
    const std::string switches = "quantity='1' groups_quantity='1' rotation_speed='1'";
    // Starts the message for exceptions that come from a conversion or an attribute read, where
    // the reader logs no line of its own. In "0, 1" the second piece keeps its space, which
    // lexical_cast refuses for an integer.
    const std::string parseFailure = "could not parse file \"" + path + "\": ";
    // Some faults show only after conversion: 360 degrees wraps to 0 and so equals the open angle,
    // and ",," yields no pieces at all.
    const struct
    {
        const char* name;
        std::string text;
        std::string message;
    } cases[] = {
        {"no switches",
         pipesConfig("quantity='0' groups_quantity='1' rotation_speed='1'", "", pipes, pipe(0, {"0"}), "0"),
         "invalid switches quantity: 0"},
        {"no groups",
         pipesConfig("quantity='1' groups_quantity='0' rotation_speed='1'", one, pipes, pipe(0, {"0"}), "0"),
         "invalid switch groups quantity: 0"},
        {"more groups than switches",
         pipesConfig("quantity='1' groups_quantity='2' rotation_speed='1'", one, pipes, pipe(0, {"0"}), "0"),
         "invalid switch groups quantity: 2"},
        {"a group beyond the count", pipesConfig(switches, switchElement(0, 1, true), pipes, pipe(0, {"0"}), "0"),
         "invalid group index 1"},
        {"equal angles", pipesConfig(switches, switchElement(0, 0, true, "0", "360"), pipes, pipe(0, {"0"}), "0"),
         "open and close angles must be different"},
        {"switches out of order",
         pipesConfig("quantity='2' groups_quantity='1' rotation_speed='1'", one + switchElement(2, 0, true), pipes,
                     pipe(0, {"0"}), "0"),
         "switch id 2 is out of order (expecting 1"},
        {"a switch missing",
         pipesConfig("quantity='2' groups_quantity='1' rotation_speed='1'", one, pipes, pipe(0, {"0"}), "0"),
         "1 switches described, expected: 2"},
        {"a standing switch",
         pipesConfig("quantity='1' groups_quantity='1' rotation_speed='0'", one, pipes, pipe(0, {"0"}), "0"),
         "invalid switch anim rotation speed 0.000000"},
        {"no pipes", pipesConfig(switches, one, "quantity='0' water_fade_speed='1' sound_fade_time='0'", "", "0"),
         "invalid pipes quantity: 0"},
        {"pipes out of order", pipesConfig(switches, one, pipes, pipe(1, {"0"}), "0"),
         "pipe id 1 is out of order (expecting 0"},
        {"a switch beyond the list", pipesConfig(switches, one, pipes, pipe(0, {"1"}), "0"), "invalid switch index 1"},
        {"a negative switch", pipesConfig(switches, one, pipes, pipe(0, {"-1"}), "0"), "invalid switch index -1"},
        {"a solution of commas only", pipesConfig(switches, one, pipes, pipe(0, {",,"}), "0"), "no switches specified"},
        {"a pipe without solutions", pipesConfig(switches, one, pipes, pipe(0, {}), "0"), "no solutions specified"},
        {"a pipe too many", pipesConfig(switches, one, pipes, pipe(0, {"0"}) + pipe(1, {"0"}), "0"),
         "2 pipes described, expected: 1"},
        {"still water",
         pipesConfig(switches, one, "quantity='1' water_fade_speed='-1' sound_fade_time='0'", pipe(0, {"0"}), "0"),
         "invalid water fade speed -1.000000"},
        {"an empty full solution", pipesConfig(switches, one, pipes, pipe(0, {"0"}), ","), "full solution is empty"},
        {"a full solution beyond the switches", pipesConfig(switches, one, pipes, pipe(0, {"0"}), "0,1"),
         "invalid switch index 1"},
        {"a piece that is no number", pipesConfig(switches, one, pipes, pipe(0, {"0, 1"}), "0"),
         parseFailure + "boost::bad_lexical_cast caught"},
        {"no sound fade time", pipesConfig(switches, one, "quantity='1' water_fade_speed='1'", pipe(0, {"0"}), "0"),
         parseFailure + "TiXmlExt::AttributeException caught"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto model = load(c.text);
        const Strings logged = errors();
        // Only a minimum is asked, as the message may stand on any line of the log.
        ASSERT_GE(logged.size(), 1u);
        EXPECT_TRUE(log_.contains(c.message)) << ::testing::PrintToString(logged);
        // The built-in pipes: three, each stopped by its own open switch.
        const Config& config = model->getConfig();
        // None of the texts describes three switches or three pipes, so leftovers of the file
        // would show in these counts.
        EXPECT_EQ(config.getSwitchCount(), 3u);
        EXPECT_EQ(config.getPipeCount(), 3u);
        EXPECT_EQ(config.getPipe(2), (Config::Pipe{{2}}));
        EXPECT_EQ(config.getFullSolution(), (Config::Solution{0, 1, 2}));
        EXPECT_NEAR(config.getSwitch(1).angleClosed_, pi / 2, 1e-6);
        // A speed of 1 in the file would read as about 0.01745 radians per second, so exactly 1
        // can only be the built-in value.
        EXPECT_EQ(config.getRotationSpeed(), 1.0f);
        EXPECT_EQ(open(*model), (std::vector<bool>{true, true, true}));
    }
}

TEST_F(PipesModelTest, LogLinesOfASolutionNameItsPipeAndIndex)
{
    // The file has one switch, so the 4 in the second solution is out of range. One solution is
    // stored by then, which makes the number in the prefix 1.
    load(pipesConfig("quantity='1' groups_quantity='1' rotation_speed='1'", switchElement(0, 0, true),
                     "quantity='1' water_fade_speed='1' sound_fade_time='0'", pipe(0, {"0", "4"}), "0"));
    EXPECT_TRUE(log_.contains("pipe 0")) << ::testing::PrintToString(log_.lines());
    EXPECT_TRUE(log_.contains("solution #1"));
}

TEST_F(PipesModelTest, EmptyPiecesOfASwitchListAreDropped)
{
    // Leading, doubled and trailing commas must all give the same two indices. The list serves as
    // a pipe's solution and as the full solution, so both uses of the reader are covered.
    for (const char* list : {"1,2", "1,,2", ",1,2,", "1,2,,"})
    {
        SCOPED_TRACE(list);
        const auto model =
            load(pipesConfig("quantity='3' groups_quantity='3' rotation_speed='1'",
                             switchElement(0, 0, true) + switchElement(1, 1, true) + switchElement(2, 2, true),
                             "quantity='1' water_fade_speed='1' sound_fade_time='0'", pipe(0, {list}), list));
        EXPECT_EQ(errors(), Strings{});
        EXPECT_EQ(model->getConfig().getPipe(0), (Config::Pipe{{1, 2}}));
        EXPECT_EQ(model->getConfig().getFullSolution(), (Config::Solution{1, 2}));
    }
}

TEST_F(PipesModelTest, AGroupTurnsTogetherAndEitherSolutionStopsAPipe)
{
    const auto model = load(sample());
    // Switch 1 belongs to group 0, so switch 0 turns with it: 0 closes and stops pipe 0, while 1
    // opens.
    model->toggleSwitchGroup(1);
    EXPECT_EQ(open(*model), (std::vector<bool>{false, true, true, true}));
    EXPECT_EQ(solved(*model), (std::vector<bool>{true, false, false}));
    // Switch 3 is alone in group 2. Closing it stops pipe 2, but pipe 1 also needs switch 1
    // closed, or else switch 2.
    model->toggleSwitchGroup(3);
    EXPECT_EQ(solved(*model), (std::vector<bool>{true, false, true})) << "switch 1 is open again";
    // The second turn of group 0 restores its configured states. Switch 0 is open, so pipe 0 pours
    // again, and 1 and 3 are now both closed, which stops pipe 1.
    model->toggleSwitchGroup(0);
    EXPECT_EQ(open(*model), (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(solved(*model), (std::vector<bool>{false, true, true})) << "1 and 3 closed";
    // Now both solutions of pipe 1 hold, which changes nothing, as one is enough.
    model->toggleSwitchGroup(2);
    EXPECT_EQ(solved(*model), (std::vector<bool>{false, true, true}));
    EXPECT_FALSE(model->isSolved());
    // A third turn closes switch 0 and opens 1. Pipe 1 loses its second solution but keeps the
    // first, so the three pipes are stopped together.
    model->toggleSwitchGroup(0);
    EXPECT_TRUE(model->isSolved());
    // Group 0 was turned three times and the others once; odd counts all read as flipped.
    EXPECT_EQ(model->getGroupFlipped(), (std::vector<bool>{true, true, true}));
    model->reset();
    EXPECT_EQ(model->getGroupFlipped(), (std::vector<bool>{false, false, false}));
}

TEST_F(PipesModelTest, SkipClosesTheFullSolution)
{
    const auto model = load(sample());
    // Closes switch 2 in advance. The skip has to leave it alone, since another turn of its group
    // would reopen it.
    model->toggleSwitchGroup(2);
    model->skip();
    EXPECT_TRUE(model->isSolved());
    // Switch 1 ends open because it turned along with switch 0 and is not in the full solution.
    EXPECT_EQ(open(*model), (std::vector<bool>{false, true, false, false}));
    // Has to be asked here, before the second model makes the same check fail in the same log.
    EXPECT_FALSE(log_.hasFailedCheck("isSolved()"));

    // A full solution that reopens its own switch through the group.
    const auto badly = load(pipesConfig(
        "quantity='2' groups_quantity='1' rotation_speed='1'", switchElement(0, 0, true) + switchElement(1, 0, false),
        "quantity='1' water_fade_speed='1' sound_fade_time='0'", pipe(0, {"0,1"}), "0,1"));
    // Turning for switch 0 closes it and opens 1; turning for switch 1 then closes that and
    // reopens 0. The group ends where it began, so the pipe still pours.
    badly->skip();
    EXPECT_TRUE(log_.hasFailedCheck("isSolved()"));
}

TEST_F(PipesModelTest, TheRecordRestoresTheGroupsAndRefusesOtherCounts)
{
    const auto saved = load(sample());
    // Flips groups 0 and 2 and leaves 1, so the flags differ from those of a freshly loaded model
    // and a record that restored nothing would be noticed.
    saved->toggleSwitchGroup(0);
    saved->toggleSwitchGroup(3);
    for (ArchiveForm form : {ArchiveForm::Binary, ArchiveForm::Xml})
    {
        SCOPED_TRACE(SerializeTest::archiveFormName(form));
        // A fresh model for each form, so that the flags of the first pass cannot make the second
        // succeed.
        const auto loaded = load(sample());
        StoredArchive stored(form);
        stored.save(*saved);
        stored.load(*loaded);
        EXPECT_EQ(errors(), Strings{});
        EXPECT_EQ(loaded->getGroupFlipped(), (std::vector<bool>{true, false, true}));
        EXPECT_EQ(open(*loaded), open(*saved));
    }
    // Saved with the built-in pipes' three groups, loaded over two.
    const auto other = load(pipesConfig("quantity='2' groups_quantity='2' rotation_speed='1'",
                                        switchElement(0, 0, true) + switchElement(1, 1, true),
                                        "quantity='1' water_fade_speed='1' sound_fade_time='0'", pipe(0, {"0"}), "0"));
    StoredArchive stored(ArchiveForm::Binary);
    // The record holds three flags and the target has two groups, so fitsConfig answers false. The
    // expected result is a reset to two unflipped flags, not the first two of the record.
    stored.save(*saved);
    stored.load(*other);
    EXPECT_TRUE(log_.contains("does not fit its configuration: reset"));
    EXPECT_EQ(other->getGroupFlipped(), (std::vector<bool>{false, false}));
}

// The built-in pipes have three groups: a reload that fails under more is reset.
TEST_F(PipesModelTest, AFailedReloadResetsGroupsThatNoLongerFit)
{
    // Runs the same failure twice: once with as many groups as the built-in set, where the flags
    // survive, and once with more, where they are reset.
    for (const bool fourGroups : {false, true})
    {
        SCOPED_TRACE(fourGroups ? "four groups" : "three groups");
        const std::string text =
            fourGroups ? pipesConfig("quantity='4' groups_quantity='4' rotation_speed='1'",
                                     switchElement(0, 0, true) + switchElement(1, 1, true) + switchElement(2, 2, true) +
                                         switchElement(3, 3, true),
                                     "quantity='1' water_fade_speed='1' sound_fade_time='0'", pipe(0, {"0"}), "0")
                       : sample();
        const auto model = load(text);
        // Switch 2 is in group 1 of the sample but in group 2 of the four-group text, hence the
        // second flag in the expected result for three groups.
        model->toggleSwitchGroup(2);
        // Without the "switches" element the read fails at its first step, and the built-in set
        // takes the place of the loaded one.
        folder_.write(path, "<config/>");
        model->getConfig().resourceChanged(path);
        EXPECT_EQ(model->getConfig().getSwitchCount(), 3u);
        // Three flags still fit the three built-in groups, so the player's turn is kept. Four do
        // not, and the reset gives three unflipped ones.
        EXPECT_EQ(model->getGroupFlipped(),
                  fourGroups ? (std::vector<bool>{false, false, false}) : (std::vector<bool>{false, true, false}));
    }
}

TEST_F(PipesModelTest, AnIndexBeyondTheConfigurationIsAFailedCheck)
{
    const auto model = load(sample());
    // The sample has four switches and three pipes, so 4 here and 3 below are the first indices
    // past the end.
    EXPECT_FALSE(model->isSwitchOpen(4));
    model->toggleSwitchGroup(9);
    EXPECT_FALSE(model->isPipeSolved(3));
    EXPECT_TRUE(log_.hasFailedCheck("switchIndex < config_.getSwitchCount()"));
    EXPECT_TRUE(log_.hasFailedCheck("pipeIndex < config_.getPipeCount()"));
    // The toggle with index 9 must leave the flags untouched, not merely log its failed check.
    EXPECT_EQ(model->getGroupFlipped(), (std::vector<bool>{false, false, false}));
}

// The laboratory's pipes: a pipe with two solutions, and a full solution
// that a skip closes without reopening any of its switches.
TEST_F(PipesModelTest, TheSamplePipesReadWithoutAnError)
{
    const std::string text = MinigameSample::sampleText(path);
    ASSERT_FALSE(text.empty());
    const auto model = load(text);
    EXPECT_EQ(errors(), Strings{});
    const Config& config = model->getConfig();
    EXPECT_EQ(config.getPipeCount(), 3u);
    EXPECT_EQ(config.getSwitchCount(), 4u);
    EXPECT_EQ(config.getGroupsQuantity(), 3u);
    EXPECT_EQ(config.getPipe(1).size(), 2u);
    // Makes sure the skip has something to do; on a board solved from the start the checks after
    // it would prove nothing.
    EXPECT_FALSE(model->isSolved());
    model->skip();
    EXPECT_TRUE(model->isSolved());
    EXPECT_FALSE(log_.hasFailedCheck("isSolved()"));
}
}
