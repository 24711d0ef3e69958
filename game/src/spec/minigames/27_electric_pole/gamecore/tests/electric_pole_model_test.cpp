// The pole's lists, placement rules, solved test, hint target and record.
#include "game/src/spec/minigames/27_electric_pole/gamecore/gamecore_pz27.h"

#include "game/src/gamecore/tests/minigame_fixture.h"
#include "game/src/spec/minigames/tests/sample_config_text.h"

#include "engine/internals/serialize/tests/stored_archive.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Named: the test program is built as one unit with the other games' tests.
namespace ElectricPoleModelTests
{
using Gamecore::Puzzles::ElectricPole::Cell;
using Gamecore::Puzzles::ElectricPole::Config;
using Gamecore::Puzzles::ElectricPole::Model;
using Gamecore::Puzzles::ElectricPole::readPinList;
using Gamecore::Puzzles::ElectricPole::Row;
using Gamecore::Puzzles::ElectricPole::Table;
using SerializeTest::ArchiveForm;
using SerializeTest::StoredArchive;
using Ints = std::vector<int>;
using Strings = std::vector<std::string>;

// The reload test writes its second file to this same path and then names it to resourceChanged,
// and the sample's text is looked up by it too.
const std::string path = "/minigames/pz27_electric_pole/config.xml";

struct Free
{
    std::string pins;
    std::string final;
};

// Builds a whole configuration as text. The count is a string so that a case can leave it empty,
// and the source pins are 0;1 for every pole. Nothing is checked here, which lets the refusal
// cases pass lists that do not fit.
std::string pole(const std::string& count, const std::string& finals, const std::string& fixedPins,
                 const std::string& fixedFinal, const std::vector<Free>& free)
{
    std::string text = "<config>" + GamecoreTest::commonConfigElements() + "<pins count='" + count +
                       "' source='0;1' final='" + finals + "'/><fixed_connectors pins='" + fixedPins + "' final='" +
                       fixedFinal + "'/><free_connectors>";
    for (const Free& connector : free)
        text += "<connector pins='" + connector.pins + "' final='" + connector.final + "'/>";
    return text + "</free_connectors></config>";
}

// Eight pins; fixed connectors anchored on 0 and 1 whose ends belong on 2 and
// 3; free connector 2 from 4, 5 to 2, 6 and free connector 3 from 2, 3, 6 to
// 5, 3, 7; the finals are 6 and 7.
std::string eightPins()
{
    return pole("8", "6;7", "0;1", "2;3", {{"4;5", "2;6"}, {"2;3;6", "5;3;7"}});
}

// Every occurrence of from replaced.
std::string renamed(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes after the inserted text, so a replacement that contains the searched text
    // is not replaced again. The searched text must not be empty, since that would match at every
    // position without end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Gives a filled Cell, so that a row in braces can mix pins with loose.
Cell pin(std::uint32_t index)
{
    return index;
}

const Cell loose = std::nullopt;

class ElectricPoleModelTest : public GamecoreTest::MinigameTest
{
protected:
    // A refused file still yields a model, one with no connectors, which the refusal tests go on
    // to query.
    std::unique_ptr<Model> load(const std::string& text) { return loadMinigame<Model>(path, text); }
};

TEST(ElectricPolePinList, ReadsPiecesAsAtoiDoes)
{
    // "x" has no digits and reads as 0, while "3a" stops at the letter and reads as 3. The
    // negative number is kept: refusing it is left to the range check of a loaded configuration.
    // The last case is past int's range and is held at its end.
    const struct
    {
        const char* text;
        Ints pins;
    } cases[] = {
        {"1;;2;", {1, 2}},  {"", {}},     {";", {}},
        {"x", {0}},         {" 7", {7}},  {"3a;4", {3, 4}},
        {"-2;+5", {-2, 5}}, {";;9", {9}}, {"99999999999", {INT_MAX}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readPinList(c.text), c.pins) << '"' << c.text << '"';
}

TEST_F(ElectricPoleModelTest, ReadsItsListsAndStartsWithTheLooseEndsLoose)
{
    const auto model = load(eightPins());
    EXPECT_EQ(errors(), Strings{});
    const Config& config = model->getConfig();
    EXPECT_EQ(config.getNumPins(), 8u);
    EXPECT_EQ(config.getSourcePins(), (Ints{0, 1}));
    EXPECT_EQ(config.getFinalPins(), (Ints{6, 7}));
    EXPECT_EQ(config.getFixedAnchorPins(), (Ints{0, 1}));
    EXPECT_EQ(config.getFixedTargetPins(), (Ints{2, 3}));
    EXPECT_EQ(config.getFreeStartPins(), (std::vector<Ints>{{4, 5}, {2, 3, 6}}));
    EXPECT_EQ(config.getFreeTargetPins(), (std::vector<Ints>{{2, 6}, {5, 3, 7}}));
    // A fixed row is built from the anchor alone, with an empty second cell. A free row takes its
    // start pins as they are.
    EXPECT_EQ(model->getConnections(),
              (Table{{pin(0), loose}, {pin(1), loose}, {pin(4), pin(5)}, {pin(2), pin(3), pin(6)}}));
    // A fixed connector's solution joins the two parallel lists: anchor 0 and target 2 for
    // connector 0.
    EXPECT_EQ(model->getSolutionRow(0), (Row{pin(0), pin(2)}));
    EXPECT_EQ(model->getSolutionRow(3), (Row{pin(5), pin(3), pin(7)}));
    EXPECT_FALSE(model->isSolved());

    // With no final pins the solved test has nothing to fail on, so the pole counts as solved
    // although its end is loose.
    const auto onlyFixed = load(pole("2", "", "0", "1", {}));
    EXPECT_EQ(onlyFixed->getConnections(), (Table{{pin(0), loose}}));
    EXPECT_TRUE(onlyFixed->isSolved()) << "no final pin to feed";
}

// Each file breaks one rule the tables and the scene rely on: it is refused
// whole, and the pole has no pins and no connectors.
TEST_F(ElectricPoleModelTest, AFileWhoseListsDoNotFitIsRefused)
{
    // Each text breaks one rule and keeps the others, so the expected message can come from that
    // rule alone. The negative target "-1;6", for example, still has two entries for two points
    // and so gets past the length check. The renamed case changes opening and closing tags alike,
    // which keeps the XML well formed and leaves only the element missing.
    const struct
    {
        const char* name;
        std::string text;
        // The last two cases fail while the document is being read, before checkLists runs, so
        // they expect the XML helpers' exceptions and not a message about lists.
        const char* message;
    } cases[] = {
        {"a fixed connector without a final pin", pole("8", "6", "0;1", "2", {}),
         "2 fixed connectors have 1 final pins"},
        {"a free connector with a final pin fewer", pole("8", "6", "0", "2", {{"4;5", "6"}}),
         "free connector 0 has 2 points but 1 final pins"},
        {"a final pin past the pins", pole("8", "8", "0", "2", {}), "final pins: pin 8 is not one of the 8 pins"},
        {"a free point past the pins", pole("8", "6", "0", "2", {{"4;12", "2;6"}}),
         "free connector's pins: pin 12 is not one of the 8 pins"},
        {"a negative target", pole("8", "6", "0", "2", {{"4;5", "-1;6"}}),
         "free connector's final pins: pin -1 is not one of the 8 pins"},
        {"a fixed end's target past the pins", pole("8", "6", "0", "9", {}),
         "fixed connectors' final pins: pin 9 is not one of the 8 pins"},
        {"an anchor on a pin the player can reach", pole("8", "6", "0;5", "2;3", {}),
         "fixed connector anchored on pin 5, not on one of the first 2 pins"},
        {"no pin count", pole("", "6", "0", "2", {}), "TiXmlExt::AttributeException caught"},
        {"no free connectors", renamed(eightPins(), "free_connectors", "free_wires"),
         "TiXmlExt::ElementException caught"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto model = load(c.text);
        EXPECT_TRUE(log_.contains(c.message)) << ::testing::PrintToString(log_.lines());
        // The message of a failed list check is logged before the throw; this second text shows
        // that the exception also ended the load.
        EXPECT_TRUE(log_.contains("caught")) << "the load ends";
        const Config& config = model->getConfig();
        EXPECT_EQ(config.getNumPins(), 0u);
        EXPECT_EQ(config.getNumConnectors(), 0u);
        EXPECT_EQ(config.getFinalPins(), Ints{});
        // The model keeps its own table beside the configuration's lists, so it has to be seen
        // empty separately.
        EXPECT_EQ(model->getNumConnectors(), 0u);
    }
}

TEST_F(ElectricPoleModelTest, AFailedReloadLeavesNoConnectorBehind)
{
    const auto model = load(eightPins());
    // Hanging a loose end first makes the table differ from its start, so the reload has a played
    // state to drop.
    model->setPin(0, 1, 2u);
    // Two anchors with a single target: the length check refuses this file after its lists have
    // been read.
    folder_.write(path, pole("8", "6;7", "0;1", "2", {}));
    model->getConfig().resourceChanged(path);
    EXPECT_EQ(model->getConfig().getNumConnectors(), 0u);
    EXPECT_EQ(model->getNumConnectors(), 0u);
    // No final pins are left, so the solved test passes on an empty pole, as it does for a pole
    // configured without finals.
    EXPECT_TRUE(model->isSolved());
    EXPECT_EQ(model->findHintTarget(), std::nullopt);
}

// Each drop from the start layout of eightPins, with the table changed first where given.
TEST_F(ElectricPoleModelTest, CanPlaceKeepsPointsOffAnchorsAndFreePointsAndWiresOffTwoFixedPointsOrFinals)
{
    // The start table is 0 and loose, 1 and loose, 4 and 5, then 2, 3 and 6. Moving connector 3's
    // first point to 7 is refused because its last point stays on final 6, while moving that last
    // point from 6 to 7 leaves it on one final. In the last case connector 3 already touches the
    // end hung on 2, so a second end on 3 would make it touch two fixed points.
    const struct
    {
        const char* name;
        // Pairs of connector and point, with the cell to store there. They go in through setPin,
        // which does not ask the placement rules, so a case can start from a layout no drop would
        // give, such as both loose ends on pin 7.
        std::vector<std::pair<std::pair<std::size_t, std::size_t>, Cell>> before;
        std::size_t connector;
        std::size_t point;
        std::uint32_t pin;
        bool allowed;
    } cases[] = {
        {"a loose end on an empty pin", {}, 0, 1, 7, true},
        {"a loose end on a free point's pin", {}, 0, 1, 2, true},
        {"a loose end on the other anchor", {}, 0, 1, 1, false},
        {"a loose end on the other loose end's pin", {{{1, 1}, pin(7)}}, 0, 1, 7, false},
        {"a loose end where it hangs already", {{{0, 1}, pin(7)}}, 0, 1, 7, true},
        {"a free point on an anchor", {}, 2, 0, 0, false},
        {"a free point on another free connector's point", {}, 2, 1, 3, false},
        {"a free point on its own connector's other point", {}, 2, 1, 4, false},
        {"a free point on a loose end's pin", {{{0, 1}, pin(7)}}, 2, 1, 7, true},
        {"a free point that would touch two fixed points", {{{0, 1}, pin(4)}, {{1, 1}, pin(7)}}, 2, 1, 7, false},
        {"one point on a pin shared by two fixed points", {{{0, 1}, pin(7)}, {{1, 1}, pin(7)}}, 2, 1, 7, false},
        {"a free connector onto a second final", {}, 3, 0, 7, false},
        {"a free point from one final onto another", {}, 3, 2, 7, true},
        {"a loose end that would make another connector touch twice", {{{0, 1}, pin(2)}}, 1, 1, 3, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh model for each case keeps one case's changes out of the next.
        const auto model = load(eightPins());
        for (const auto& [cell, value] : c.before)
            model->setPin(cell.first, cell.second, value);
        // Taken after the case's own changes, so the comparison below shows only what canPlace
        // did.
        const Table before = model->getConnections();
        EXPECT_EQ(model->canPlace(c.connector, c.point, c.pin), c.allowed);
        EXPECT_EQ(model->getConnections(), before) << "asking changes nothing";
    }
}

// Layouts of eightPins' connectors; finals 6 and 7.
TEST_F(ElectricPoleModelTest, AFinalPinIsFedByTheFirstConnectorOnItWhenThatSharesAPinWithAFixedOne)
{
    // In the second case connector 3 lies on final 7 but loses its contact on pin 3 when connector
    // 1's end is off. In the third, a fixed connector on a final counts as sharing a pin with
    // itself. In the last, connectors 2 and 3 both lie on 7: connector 3 touches a fixed one on
    // pin 3, but connector 2 comes first and its pins 4 and 7 touch none, so final 7 is not fed.
    const struct
    {
        const char* name;
        Table connections;
        bool solved;
    } cases[] = {
        {"the solution", {{pin(0), pin(2)}, {pin(1), pin(3)}, {pin(2), pin(6)}, {pin(5), pin(3), pin(7)}}, true},
        {"a loose end off", {{pin(0), pin(2)}, {pin(1), loose}, {pin(2), pin(6)}, {pin(5), pin(3), pin(7)}}, false},
        {"fixed connectors on the finals themselves",
         {{pin(0), pin(6)}, {pin(1), pin(7)}, {pin(4), pin(5)}, {pin(2), pin(3), pin(3)}},
         true},
        {"a final nothing lies on",
         {{pin(0), pin(2)}, {pin(1), pin(3)}, {pin(2), pin(6)}, {pin(5), pin(3), pin(4)}},
         false},
        {"the first connector on a final touches no fixed one, a later one does",
         {{pin(0), pin(6)}, {pin(1), pin(3)}, {pin(4), pin(7)}, {pin(5), pin(3), pin(7)}},
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto model = load(eightPins());
        // Cells are set one at a time without the placement rules, so layouts on the way may break
        // them; only the finished table is judged.
        for (std::size_t connector = 0; connector < c.connections.size(); ++connector)
            for (std::size_t point = 0; point < c.connections[connector].size(); ++point)
                model->setPin(connector, point, c.connections[connector][point]);
        EXPECT_EQ(model->isSolved(), c.solved);
    }
}

TEST_F(ElectricPoleModelTest, SkipLaysTheSolutionWhichNeedNotSolve)
{
    const auto model = load(eightPins());
    model->skip();
    EXPECT_EQ(model->getConnections(),
              (Table{{pin(0), pin(2)}, {pin(1), pin(3)}, {pin(2), pin(6)}, {pin(5), pin(3), pin(7)}}));
    EXPECT_TRUE(model->isSolved());

    // The lists fit together, so the file loads, but its solution lays connectors on 0, 2, 3 and 6
    // and leaves final 7 bare. Skipping therefore does not guarantee a solved pole.
    const auto unsolvable = load(pole("8", "7", "0", "2", {{"4;5", "3;6"}}));
    unsolvable->skip();
    EXPECT_FALSE(unsolvable->isSolved());
}

// The hint searches from the first connector: loose ends come first, and a
// free connector lying on its targets backwards counts as placed.
TEST_F(ElectricPoleModelTest, TheHintTargetIsTheFirstConnectorOffItsSolutionEitherWay)
{
    // Connector 3 starts on 2, 3, 6 and belongs on 5, 3, 7, so its middle is right from the start
    // and most cases move only its ends. Lying on 7, 3, 5 matches when read backwards; 7, 4, 5
    // matches neither way, and the hint returns to connector 3.
    const struct
    {
        const char* name;
        std::vector<std::pair<std::pair<std::size_t, std::size_t>, Cell>> changes;
        // None means that no connector is left to point at.
        std::optional<std::size_t> target;
    } cases[] = {
        {"the start", {}, 0},
        {"the first loose end hung", {{{0, 1}, pin(2)}}, 1},
        {"both ends hung", {{{0, 1}, pin(2)}, {{1, 1}, pin(3)}}, 2},
        {"a free connector on its targets backwards",
         {{{0, 1}, pin(2)}, {{1, 1}, pin(3)}, {{2, 0}, pin(6)}, {{2, 1}, pin(2)}},
         3},
        {"a three-point connector backwards",
         {{{0, 1}, pin(2)}, {{1, 1}, pin(3)}, {{2, 0}, pin(2)}, {{2, 1}, pin(6)}, {{3, 0}, pin(7)}, {{3, 2}, pin(5)}},
         std::nullopt},
        {"every connector placed",
         {{{0, 1}, pin(2)}, {{1, 1}, pin(3)}, {{2, 0}, pin(2)}, {{2, 1}, pin(6)}, {{3, 0}, pin(5)}, {{3, 2}, pin(7)}},
         std::nullopt},
        {"a three-point connector with its middle elsewhere",
         {{{0, 1}, pin(2)},
          {{1, 1}, pin(3)},
          {{2, 0}, pin(2)},
          {{2, 1}, pin(6)},
          {{3, 0}, pin(7)},
          {{3, 1}, pin(4)},
          {{3, 2}, pin(5)}},
         3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto model = load(eightPins());
        for (const auto& [cell, value] : c.changes)
            model->setPin(cell.first, cell.second, value);
        EXPECT_EQ(model->findHintTarget(), c.target);
    }
}

TEST_F(ElectricPoleModelTest, TheRecordKeepsLooseEndsLoose)
{
    const auto saved = load(eightPins());
    // Two changes set the saved table apart from the start layout, so a load that merely reset the
    // pole would be noticed.
    saved->setPin(1, 1, 7u);
    saved->setPin(3, 0, 5u);
    for (ArchiveForm form : {ArchiveForm::Binary, ArchiveForm::Xml})
    {
        SCOPED_TRACE(SerializeTest::archiveFormName(form));
        const auto loaded = load(eightPins());
        // Connector 0's end is hung here but loose in the saved model, so loading has to empty a
        // filled cell and not just overwrite pins with pins.
        loaded->setPin(0, 1, 2u);
        StoredArchive stored(form);
        stored.save(*saved);
        stored.load(*loaded);
        EXPECT_EQ(errors(), Strings{});
        EXPECT_EQ(loaded->getConnections(), saved->getConnections());
        EXPECT_EQ(loaded->getPin(0, 1), std::nullopt);
        EXPECT_EQ(loaded->getSolutionRow(2), (Row{pin(2), pin(6)})) << "the solution is the configuration's";
    }
}

// Saved under another configuration, or damaged: the table does not fit the
// pole now loaded, and the pole starts afresh.
TEST_F(ElectricPoleModelTest, ASavedTableThatDoesNotFitIsReset)
{
    // The record is made by a model with its own configuration and read by one with eightPins. Pin
    // 11 is valid among the twelve pins it was saved with but not among eight. The cases that keep
    // eightPins damage the table through setPin, which accepts even a moved or emptied anchor.
    const struct
    {
        const char* name;
        std::string savedWith;
        std::vector<std::pair<std::pair<std::size_t, std::size_t>, Cell>> changes;
    } cases[] = {
        {"a connector fewer", pole("8", "6;7", "0;1", "2;3", {{"4;5", "2;6"}}), {}},
        {"a point more", pole("8", "6;7", "0;1", "2;3", {{"4;5;7", "2;6;3"}, {"2;3;6", "5;3;7"}}), {}},
        {"an anchor left empty", eightPins(), {{{1, 0}, loose}}},
        {"an anchor moved", eightPins(), {{{0, 0}, pin(7)}}},
        {"a free point loose", eightPins(), {{{2, 1}, loose}}},
        {"a pin past the pins", pole("12", "6;7", "0;1", "2;3", {{"4;11", "2;6"}, {"2;3;6", "5;3;7"}}), {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto saved = load(c.savedWith);
        for (const auto& [cell, value] : c.changes)
            saved->setPin(cell.first, cell.second, value);
        // Loaded with the configuration the result must fit, whichever one the record was saved
        // under.
        const auto loaded = load(eightPins());
        StoredArchive stored(ArchiveForm::Binary);
        stored.save(*saved);
        stored.load(*loaded);
        EXPECT_TRUE(log_.contains("does not fit its configuration: reset"));
        // A newly loaded model gives the expected table, so the test follows eightPins if its
        // layout changes.
        EXPECT_EQ(loaded->getConnections(), load(eightPins())->getConnections());
    }
}

TEST_F(ElectricPoleModelTest, APointBeyondTheTableIsAFailedCheckThatChangesNothing)
{
    const auto model = load(eightPins());
    // Connectors run from 0 to 3 and a fixed row has two points, so these two calls go just one
    // past each bound.
    model->setPin(4, 0, 3u);
    model->setPin(0, 2, 3u);
    EXPECT_EQ(model->getPin(2, 5), std::nullopt);
    EXPECT_FALSE(model->canPlace(9, 0, 3));
    // The expected text is the condition as the model's check spells it, so rewording that
    // condition means changing it here as well.
    EXPECT_TRUE(log_.hasFailedCheck("connector < connections_.size() && point < connections_[connector].size()"));
    EXPECT_EQ(model->getConnections(), load(eightPins())->getConnections());
}

// The sample's order of moves, as its file tells it, is allowed at each step
// and solves the pole.
TEST_F(ElectricPoleModelTest, TheSamplePoleIsSolvedByItsOrderOfMoves)
{
    const std::string text = MinigameSample::sampleText(path);
    // Stops the test here, since the steps below mean nothing without the sample's text.
    ASSERT_FALSE(text.empty());
    const auto model = load(text);
    EXPECT_EQ(errors(), Strings{});
    EXPECT_FALSE(model->isSolved());
    // The order counts, because each drop is judged against the table left by the drops before it.
    const struct
    {
        std::size_t connector;
        std::size_t point;
        std::uint32_t pin;
    } moves[] = {{2, 1, 6}, {3, 0, 7}, {2, 0, 2}, {0, 1, 2}, {1, 1, 3}};
    for (const auto& move : moves)
    {
        // Asked before the point is hung, because setPin would store the pin even where the rules
        // refuse it.
        EXPECT_TRUE(model->canPlace(move.connector, move.point, move.pin)) << move.connector << "," << move.point;
        model->setPin(move.connector, move.point, move.pin);
    }
    EXPECT_TRUE(model->isSolved());
    // Solved and fully placed are separate tests, so the moves must satisfy both.
    EXPECT_EQ(model->findHintTarget(), std::nullopt);
}
}
