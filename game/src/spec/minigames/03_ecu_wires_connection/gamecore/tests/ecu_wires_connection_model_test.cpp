// The control unit's settings, its rules and its record.
#include "game/src/spec/minigames/03_ecu_wires_connection/gamecore/gamecore_pz03.h"

#include "game/src/gamecore/puzzle_desc_base.h"
#include "game/src/gamecore/tests/minigame_fixture.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/tests/stored_archive.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// Named: the test program is built as one unit with the other games' tests.
namespace ECUWiresConnectionModelTests
{
using Gamecore::Puzzles::ECUWiresConnection::Config;
using Gamecore::Puzzles::ECUWiresConnection::leftSide;
using Gamecore::Puzzles::ECUWiresConnection::Model;
using Gamecore::Puzzles::ECUWiresConnection::rightSide;
using SerializeTest::ArchiveForm;
using SerializeTest::StoredArchive;
using Strings = std::vector<std::string>;

// The relative texture name in the documents below resolves against this folder, and the expected
// texture path counts on that.
const std::string path = "/minigames/pz03_ecu_wires_connection/config.xml";

// Each node name is derived from the pin's name, so a mixed-up pin or field shows in the value: l2
// gives l2_start, l2, l2_cursor, l2_on and l2_lamp. The extra text goes into the tag as it stands
// and needs its own leading space.
std::string pin(const std::string& name, const std::string& color, const std::string& extra = "")
{
    return "<pin color='" + color + "'" + extra + "><start_placement_node value='" + name +
           "_start'/><pin_node value='" + name + "'/><pin_node_cursor value='" + name +
           "_cursor'/><pin_node_connected value='" + name + "_on'/><light_node value='" + name + "_lamp'/></pin>";
}

// Both arguments are pasted in as raw attributes, so a case can leave one out or give it a bad
// value. The mask and anchor names are the same for every cleat and differ only by side.
std::string cleat(const std::string& colors, const std::string& pins)
{
    return "<cleat " + colors + " " + pins + "><mask left='ml' right='mr'/><obj left='ol' right='or'/></cleat>";
}

// The drag offset's x is the one number that varies, which lets a test tell the left parameters
// from the right ones.
std::string pinParams(const char* side, const char* dragX)
{
    return std::string("<") + side + "_pin_params><drag_offset x='" + dragX + "' y='2' z='3'/>" +
           "<wire_offset x='4' y='5' z='6'/></" + side + "_pin_params>";
}

// The width, the powers and the lamp numbers all differ from the defaults in Config, so a value
// that was never read cannot pass for one that was.
std::string wiresAndLight()
{
    return "<wires width='8' root_power='120' pin_power='80'><texture src='wire.png'/>"
           "<left_wire_root_dir x='1' y='0' z='0'/><left_wire_pin_dir x='-1' y='0' z='0'/>"
           "<right_wire_root_dir x='-1' y='0' z='0'/><right_wire_pin_dir x='1' y='0' z='0'/>"
           "<left_wire_pin_offset x='0' y='3' z='0'/><right_wire_pin_offset x='0' y='-3' z='0'/></wires>"
           "<light><alpha insufficient='0.3' correct_ingame='0.7' solved='0.9'/>"
           "<blink interval_min='0.5' interval_max='2' right_pin_offset='0.25'/></light>";
}

// Left pins red (locked), red, green; right pins blue, green, red. Cleat 0
// wants red and blue and starts with the locked pin; cleat 1 wants green twice.
std::string unit(
    const std::string& cleats = cleat("color1='red' color2='blue'",
                                      "solution_left_pin='0' solution_right_pin='0' left_pin='0'") +
                                cleat("color1='green' color2='green'", "solution_left_pin='2' solution_right_pin='1'"),
    const std::string& colors = "<color name='red' value='FFE03A2E'/><color name='blue' value='ff0000ff'/>")
{
    // Only cleats and colours can be replaced; the pins stay fixed, so indices 0 to 2 are valid on
    // both sides in every document built here. Green is used by pins and a cleat but has no value
    // in the default colour list, which does not matter to the rules, as they compare colour
    // indices.
    return "<config>" + GamecoreTest::commonConfigElements() +
           "<hints><cleat_center_offset left_x='-6' left_y='1' right_x='6' right_y='2'/>"
           "<pin_center_offset left_x='0' left_y='-4' right_x='0' right_y='-5'/></hints><colors>" +
           colors + "</colors><left_pins>" + pin("l0", "red", " locked='1'") + pin("l1", "red") + pin("l2", "green") +
           "</left_pins><right_pins>" + pin("r0", "blue") + pin("r1", "green") + pin("r2", "red") + "</right_pins>" +
           pinParams("left", "-10") + pinParams("right", "10") + "<cleats>" + cleats + "</cleats>" + wiresAndLight() +
           "</config>";
}

// Going through the name lookup keeps the expectations free of any fixed colour index.
int bit(const char* name)
{
    return 1 << Config::getColorByName(name);
}

// Binds the shared loader to this model and path, so a test hands over only the text of its
// document.
class ECUWiresConnectionModelTest : public GamecoreTest::MinigameTest
{
protected:
    std::unique_ptr<Model> load(const std::string& text) { return loadMinigame<Model>(path, text); }
};

// Takes samples from every section, many from the right side or a later entry, so that swapped
// sides or a list read only at its start would show. The last part checks that the model took its
// first connections from the config.
TEST_F(ECUWiresConnectionModelTest, ReadsItsSettingsAndStartsFromThem)
{
    const auto model = load(unit());
    const Config& config = model->getConfig();
    EXPECT_EQ(errors(), Strings{});
    // The counts are asserted because getPin and getCleat index without a check; going on after a
    // wrong count could read past the lists.
    ASSERT_EQ(config.getPinCount(leftSide), 3u);
    ASSERT_EQ(config.getPinCount(rightSide), 3u);
    ASSERT_EQ(config.getCleatCount(), 2u);
    EXPECT_EQ(config.getPin(leftSide, 2).pinNodeConnected, "l2_on");
    EXPECT_EQ(config.getPin(rightSide, 0).lightNode, "r0_lamp");
    EXPECT_EQ(config.getPinColor(rightSide, 0), Config::getColorByName("blue"));
    EXPECT_TRUE(config.isPinLocked(leftSide, 0));
    EXPECT_FALSE(config.isPinLocked(leftSide, 1));
    EXPECT_EQ(config.getCleatColorMask(0), bit("red") | bit("blue"));
    // Two equal colours make a mask of one bit.
    EXPECT_EQ(config.getCleatColorMask(1), bit("green"));
    EXPECT_EQ(config.getCleat(1).mask[rightSide], "mr");
    EXPECT_EQ(config.getCleat(1).anchor[leftSide], "ol");
    EXPECT_EQ(config.getCleatSolutionPin(1, leftSide), 2);
    EXPECT_EQ(config.getCleatStartPin(0, leftSide), 0);
    EXPECT_EQ(config.getCleatStartPin(0, rightSide), std::nullopt);
    EXPECT_EQ(config.getPinParams(rightSide).dragOffset.x, 10.0f);
    EXPECT_EQ(config.getPinParams(leftSide).wireOffset.z, 6.0f);
    // The document says only wire.png; the folder comes from the path of the config.
    EXPECT_EQ(config.getWires().texture, "/minigames/pz03_ecu_wires_connection/wire.png");
    EXPECT_EQ(config.getWires().pinPower, 80.0f);
    EXPECT_EQ(config.getWires().side[rightSide].pinOffset.y, -3.0f);
    EXPECT_EQ(config.getLight().correctInGame, 0.7f);
    EXPECT_EQ(config.getLight().rightPinOffset, 0.25f);
    EXPECT_EQ(config.getHintOffsets().cleatCenter[rightSide].y, 2.0f);
    EXPECT_EQ(config.getHintOffsets().pinCenter[rightSide].y, -5.0f);

    // Cleat 0 has a left_pin attribute and no right_pin, so one side starts filled and the other
    // empty, which is enough to leave the board unsolved.
    EXPECT_EQ(model->getConnectedPin(0, leftSide), 0);
    EXPECT_EQ(model->getConnectedPin(0, rightSide), std::nullopt);
    EXPECT_EQ(model->findCleatByPin(leftSide, 0), 0u);
    // Left pin 0 is on a cleat and right pin 0 is not: the same index on the two sides means two
    // different pins.
    EXPECT_EQ(model->findCleatByPin(rightSide, 0), std::nullopt);
    EXPECT_FALSE(model->isSolved());
}

// Follows a colour from its text in the document to the value getColor returns, including the
// fallback for text that does not convert. Every case replaces the whole colour list, so red and
// blue have no value here although the cleat still uses them.
TEST_F(ECUWiresConnectionModelTest, ColourValuesAndNames)
{
    const struct
    {
        const char* name;
        std::string colors;
        const char* colorName;
        std::uint32_t value;
        bool failedCheck;
    } cases[] = {
        {"eight digits", "<color name='orange' value='80ff8000'/>", "orange", 0x80FF8000u, false},
        {"fewer digits", "<color name='orange' value='1a'/>", "orange", 0x1Au, false},
        {"not hexadecimal", "<color name='orange' value='zz'/>", "orange", 0xFFFFFFFFu, false},
        {"not listed", "", "orange", 0xFFFFFFFFu, false},
        // Names match exactly: a capital letter is no colour and sets entry 0.
        {"capitalised name", "<color name='Orange' value='12345678'/>", "UNKNOWN_COLOR!!!", 0x12345678u, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto model =
            load(unit(cleat("color1='red' color2='blue'", "solution_left_pin='0' solution_right_pin='0'"), c.colors));
        // The failed check for an unknown name is logged but is not among the errors, so this
        // holds for the last case too.
        EXPECT_EQ(errors(), Strings{});
        // Entry 0 is found by its own name without a failed check, so the one expected in the last
        // case comes from reading the capitalised name.
        EXPECT_EQ(model->getConfig().getColor(Config::getColorByName(c.colorName)), c.value);
        EXPECT_EQ(log_.contains("debug check (noentry) failed"), c.failedCheck);
    }
}

// A cleat naming a colour that is not in the table wants colour 0, which a
// pin of an unknown colour then matches.
TEST_F(ECUWiresConnectionModelTest, AnUnknownColourIsColourZero)
{
    std::string text = unit(cleat("color1='Red' color2='blue'", "solution_left_pin='0' solution_right_pin='0'"));
    // The quoted colour attribute is 11 characters long and is swapped for one of the same length.
    // Searching with " locked" after it finds left pin 0, the only locked pin, and leaves the
    // other red pins as they are.
    text.replace(text.find("color='red' locked"), 11, "color='Red'");
    const auto model = load(text);
    // An unknown colour does not end the load: the cleat is still there, and the assertion guards
    // the unchecked index below.
    ASSERT_EQ(model->getConfig().getCleatCount(), 1u);
    EXPECT_TRUE(log_.contains("debug check (noentry) failed"));
    // Colour 0 is bit 1 and blue is bit 128, so the mask is 129. Left pin 0 gives the 1 and right
    // pin 0 the 128, which is why the two solve the cleat.
    EXPECT_EQ(model->getConfig().getCleatColorMask(0), 1 | bit("blue"));
    EXPECT_EQ(model->getConfig().getPinColor(leftSide, 0), 0);
    model->setConnection(0, leftSide, 0);
    model->setConnection(0, rightSide, 0);
    EXPECT_TRUE(model->isSolved());
}

// With three pins a side, 2 is the last valid index and 3 the first bad one. In the last case only
// the left pin is bad, and the right side must still get its pin 0, since each side is judged
// alone.
TEST_F(ECUWiresConnectionModelTest, AStartingPinOutOfRangeLeavesItsSideEmpty)
{
    const struct
    {
        const char* name;
        const char* pins;
        std::optional<int> left;
        std::optional<int> right;
    } cases[] = {
        {"in range", "left_pin='2' right_pin='1'", 2, 1},
        {"one past the last", "left_pin='3' right_pin='3'", std::nullopt, std::nullopt},
        {"negative", "left_pin='-1' right_pin='0'", std::nullopt, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto model = load(unit(cleat("color1='red' color2='blue'",
                                           std::string("solution_left_pin='0' solution_right_pin='0' ") + c.pins)));
        // A dropped starting pin is reported as a warning, so the list of errors stays empty.
        EXPECT_EQ(errors(), Strings{});
        EXPECT_EQ(model->getConnectedPin(0, leftSide), c.left);
        EXPECT_EQ(model->getConnectedPin(0, rightSide), c.right);
    }
}

// Each damaged file ends the load as the base says and leaves the empty
// settings, which are solved at once since no cleat is there to fail.
TEST_F(ECUWiresConnectionModelTest, ADamagedFileLeavesTheEmptySettings)
{
    // Cuts out the first match only, so the anchors go missing from cleat 0 while cleat 1 keeps
    // its own. If the part is not in the text, erase throws at the npos position, so a case cannot
    // quietly load an undamaged document.
    const auto without = [](std::string text, const std::string& part) {
        return text.erase(text.find(part), part.size());
    };
    // The damage sits at different depths of the read. Missing hints stop it at the very start,
    // whereas missing blink times stop it after pins, cleats and wires have been filled, so the
    // empty lists expected below show that partly read settings are thrown away.
    const struct
    {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"no hints", without(unit(), "<cleat_center_offset left_x='-6' left_y='1' right_x='6' right_y='2'/>"),
         "TiXmlExt::ElementException caught"},
        {"a colour without a value", without(unit(), " value='ff0000ff'"), "TiXmlExt::AttributeException caught"},
        {"a pin without its lamp", without(unit(), "<light_node value='r1_lamp'/>"),
         "TiXmlExt::ElementException caught"},
        {"no right pin parameters", without(unit(), pinParams("right", "10")), "TiXmlExt::ElementException caught"},
        {"a cleat without anchors", without(unit(), "<obj left='ol' right='or'/>"),
         "TiXmlExt::ElementException caught"},
        {"a starting pin that is no number",
         unit(cleat("color1='red' color2='blue'", "solution_left_pin='0' solution_right_pin='0' right_pin='x'")),
         "TiXmlExt::AttributeException caught"},
        {"no blink times", without(unit(), "<blink interval_min='0.5' interval_max='2' right_pin_offset='0.25'/>"),
         "TiXmlExt::ElementException caught"},
        {"no wire width", without(unit(), " width='8'"), "TiXmlExt::AttributeException caught"},
        // The skip would put it on the cleat and the solved test read its colour.
        {"a solution pin beyond its side",
         unit(cleat("color1='red' color2='blue'", "solution_left_pin='3' solution_right_pin='0'")),
         "names no pin of its side"},
        {"a negative solution pin",
         unit(cleat("color1='red' color2='blue'", "solution_left_pin='0' solution_right_pin='-1'")),
         "names no pin of its side"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto model = load(c.text);
        // The whole log is printed on failure, since the message alone would not tell which
        // exception came instead.
        EXPECT_TRUE(log_.contains(c.message)) << ::testing::PrintToString(log_.lines());
        EXPECT_TRUE(log_.contains("could not parse file"));
        const Config& config = model->getConfig();
        EXPECT_EQ(config.getCleatCount(), 0u);
        EXPECT_EQ(config.getPinCount(leftSide) + config.getPinCount(rightSide), 0u);
        // The expected values from here on are the defaults, and each differs from what the
        // undamaged document gives: red would be FFE03A2E, the width 8 and the right pin offset
        // 0.25.
        EXPECT_EQ(config.getColor(Config::getColorByName("red")), 0xFFFFFFFFu);
        EXPECT_EQ(config.getLight().insufficient, 0.0f);
        EXPECT_EQ(config.getLight().solved, 1.0f);
        EXPECT_EQ(config.getLight().rightPinOffset, 0.5f);
        EXPECT_EQ(config.getWires().texture, "");
        EXPECT_EQ(config.getWires().width, 1.0f);
        EXPECT_EQ(config.getHintOffsets().cleatCenter[leftSide].x, 0.0f);
        // With no cleats the skip has nothing to fill in, so it must get by without touching the
        // empty pin lists.
        model->skip();
        EXPECT_TRUE(model->isSolved());
    }
}

// One model serves all the rows, because each row sets all four sides and so takes nothing over
// from the row before.
TEST_F(ECUWiresConnectionModelTest, SolvedByTheColoursOnEveryCleatNotByWhichPins)
{
    const auto model = load(unit());
    // In the fourth row right pin 2 is red, so cleat 0 gets 8 | 8 = 8 where 136 is wanted. In the
    // last row cleat 1 gets green and red, 4 | 8 = 12, where 4 is wanted; the extra bit counts as
    // much as a missing one.
    const struct
    {
        const char* name;
        std::optional<int> left0, right0, left1, right1;
        bool solved;
    } cases[] = {
        {"red and blue, green twice", 0, 0, 2, 1, true},
        // Pin 1 is red as well: either red pin serves.
        {"the other red pin", 1, 0, 2, 1, true},
        {"a side empty", 0, 0, 2, std::nullopt, false},
        {"red twice on red and blue", 0, 2, 2, 1, false},
        {"green and red on green and green", 0, 0, 2, 2, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cleat 0 starts with a locked pin, yet it can be replaced here: setConnection does not
        // look at the lock.
        model->setConnection(0, leftSide, c.left0);
        model->setConnection(0, rightSide, c.right0);
        model->setConnection(1, leftSide, c.left1);
        model->setConnection(1, rightSide, c.right1);
        EXPECT_EQ(model->isSolved(), c.solved);
        // The operators ask whether each optional holds a value, so pin 0 counts as filled. The
        // last two rows are filled and still unsolved, which keeps the two questions apart.
        EXPECT_EQ(model->allSidesFilled(), c.left0 && c.right0 && c.left1 && c.right1);
    }
}

TEST_F(ECUWiresConnectionModelTest, TwoPinsOfTheSameColourSwappedBetweenCleatsStillSolve)
{
    // Both cleats want a red pin on the left, and left pins 0 and 1 are both red, so exchanging
    // them changes neither mask: 136 for cleat 0 and 12 for cleat 1.
    const auto model = load(unit(cleat("color1='red' color2='blue'", "solution_left_pin='0' solution_right_pin='0'") +
                                 cleat("color1='green' color2='red'", "solution_left_pin='1' solution_right_pin='1'")));
    model->skip();
    ASSERT_TRUE(model->isSolved());
    // Both left pins are red.
    model->setConnection(0, leftSide, 1);
    // Until this line runs, left pin 1 is on both cleats, since setting it on cleat 0 did not take
    // it off cleat 1.
    model->setConnection(1, leftSide, 0);
    EXPECT_TRUE(model->isSolved());
    // The first cleat in order is the one found for a pin held twice.
    model->setConnection(1, leftSide, 1);
    EXPECT_EQ(model->findCleatByPin(leftSide, 1), 0u);
}

TEST_F(ECUWiresConnectionModelTest, SkipPutsTheSolutionPinsOnAndResetTheStartingOnes)
{
    const auto model = load(unit());
    // Both flags are raised before the skip, so that the test can see them survive it and then
    // fall with the reset.
    model->pinTakenShown_ = model->wrongActionShown_ = true;
    model->skip();
    EXPECT_TRUE(model->isSolved());
    EXPECT_EQ(model->getConnectedPin(1, leftSide), 2);
    EXPECT_EQ(model->getConnectedPin(1, rightSide), 1);
    // The texts shown stay shown until the game is reset.
    EXPECT_TRUE(model->pinTakenShown_);
    model->reset();
    EXPECT_FALSE(model->pinTakenShown_ || model->wrongActionShown_);
    EXPECT_EQ(model->getConnectedPin(0, leftSide), 0);
    // Cleat 1 names no starting pins, so the reset has to empty the side and not leave the
    // solution pin the skip put there.
    EXPECT_EQ(model->getConnectedPin(1, leftSide), std::nullopt);
    EXPECT_FALSE(model->isSolved());
}

// Saves one changed model and loads it into a new one, once through each archive form.
TEST_F(ECUWiresConnectionModelTest, TheRecordKeepsConnectionsAndFlags)
{
    const auto saved = load(unit());
    // The starting pin is removed so that the record must carry an empty side over a filled one:
    // the model it is loaded into begins with pin 0 here.
    saved->setConnection(0, leftSide, std::nullopt);
    saved->setConnection(0, rightSide, 2);
    saved->setConnection(1, leftSide, 1);
    // Only one of the two flags is set, so a record that swapped them would be noticed.
    saved->wrongActionShown_ = true;
    for (ArchiveForm form : {ArchiveForm::Binary, ArchiveForm::Xml})
    {
        SCOPED_TRACE(SerializeTest::archiveFormName(form));
        // Each form gets a model of its own, so the second pass cannot succeed on what the first
        // one loaded.
        const auto loaded = load(unit());
        StoredArchive stored(form);
        stored.save(*saved);
        stored.load(*loaded);
        EXPECT_EQ(errors(), Strings{});
        EXPECT_EQ(loaded->getConnectedPin(0, leftSide), std::nullopt);
        EXPECT_EQ(loaded->getConnectedPin(0, rightSide), 2);
        EXPECT_EQ(loaded->getConnectedPin(1, leftSide), 1);
        EXPECT_EQ(loaded->getConnectedPin(1, rightSide), std::nullopt);
        EXPECT_FALSE(loaded->pinTakenShown_);
        EXPECT_TRUE(loaded->wrongActionShown_);
    }
}

// A record written for another control unit is reset on loading rather
// than judged against cleats and pins that are not there.
TEST_F(ECUWiresConnectionModelTest, ARecordThatDoesNotFitIsReset)
{
    const std::string oneCleat =
        unit(cleat("color1='red' color2='blue'", "solution_left_pin='0' solution_right_pin='0'"));
    std::string fewerPins = unit();
    // Calling pin with the same arguments rebuilds the exact text to cut. Right pins 0 and 1
    // remain, so both solution pins are still valid and the document loads, while a stored right
    // pin 2 is out of range.
    fewerPins.erase(fewerPins.find(pin("r2", "red")), pin("r2", "red").size());
    const struct
    {
        const char* name;
        std::string savedWith;
        std::string loadedWith;
    } cases[] = {
        {"one cleat fewer", oneCleat, unit()},
        {"one cleat more", unit(), oneCleat},
        {"a pin beyond the right pins", unit(), fewerPins},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto saved = load(c.savedWith);
        // Right pin 2 exists in every document saved with here, so the record is valid for its own
        // unit. In the first two cases the cleat count alone makes it unfit for the other.
        saved->setConnection(0, rightSide, 2);
        saved->pinTakenShown_ = true;
        const auto loaded = load(c.loadedWith);
        StoredArchive stored(ArchiveForm::Binary);
        stored.save(*saved);
        stored.load(*loaded);
        EXPECT_TRUE(log_.contains("does not fit its configuration: reset"));
        // The flag was true in the record, so finding it false shows that the reset covers
        // everything read and not just the connections.
        EXPECT_FALSE(loaded->pinTakenShown_);
        // No document here gives cleat 0 a right starting pin, so the side is empty after a reset
        // whichever unit was loaded.
        EXPECT_EQ(loaded->getConnectedPin(0, rightSide), std::nullopt);
        loaded->skip();
        // Every unit loaded here has at least one cleat, so solved is expected each time: after
        // the reset the list has the right size again for the skip to fill.
        EXPECT_EQ(loaded->isSolved(), loaded->getConfig().getCleatCount() > 0);
    }
}

TEST_F(ECUWiresConnectionModelTest, TheSampleUnitReadsWithoutAnError)
{
    // A file that cannot be opened reads as empty text, and the count of three cleats expected
    // below would then fail.
    std::ifstream file(ORB_SAMPLE_DATA_DIR "/minigames/pz03_ecu_wires_connection/config.xml");
    const auto model = load(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
    EXPECT_EQ(errors(), Strings{});
    EXPECT_EQ(model->getConfig().getCleatCount(), 3u);
    EXPECT_FALSE(model->isSolved());
    model->skip();
    EXPECT_TRUE(model->isSolved());
    // The addresses are compared, so the lookup by name must return the very object that
    // registration holds, not an equal one.
    EXPECT_EQ(Gamecore::PuzzleDescBase::find("ecu_wires_connection"),
              &Gamecore::Puzzles::ECUWiresConnection::registration());
}
}
