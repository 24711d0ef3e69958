/*
 * Tests the box's model from the outside: each test writes a configuration text into the fixture's
 * folder, builds a model on it and checks the pairs, the last open pair and the log. The small
 * text builders above the fixture put the XML together, so a test can break one detail and leave
 * the rest sound. Later tests reload a changed file under a living box and pass saved records
 * between boxes. The last two check the sample data and the registry entry.
 */
#include "game/src/spec/minigames/01_spare_parts_box/gamecore/gamecore_pz01.h"

#include "game/src/gamecore/puzzle_desc_base.h"
#include "game/src/gamecore/tests/minigame_fixture.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/tests/stored_archive.h"

#include <tinyxml.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using Gamecore::Puzzles::SparePartsBox::Config;
using Gamecore::Puzzles::SparePartsBox::Model;
using Gamecore::Puzzles::SparePartsBox::PairConfig;
using GamecoreTest::MinigameTest;
using SerializeTest::ArchiveForm;
using SerializeTest::FunctionSerializable;
using SerializeTest::StoredArchive;
using Indices = std::vector<std::int32_t>;
using Strings = std::vector<std::string>;

namespace
{
// The boxes are built without a path, so this has to be the path the configuration finds by
// itself.
const std::string configPath = "/minigames/pz01_spare_parts_box/config.xml";

// One part's element; covering "" leaves the list out.
std::string part(const char* tag, const std::string& name, const std::string& covering = "")
{
    // The chosen look is derived from the name: "gear_a" gets "gear_a_chosen", which is what the
    // reading test expects.
    return "<" + std::string(tag) + " name='" + name + "' name_selected='" + name + "_chosen'>" + covering + "</" +
           tag + ">";
}

// Indices 1 and 2 give a list with two index elements in that order. An empty vector would give a
// list without an index, which the configuration refuses; a part that nothing covers leaves the
// list out instead.
std::string covering(const Indices& indices)
{
    std::string text = "<top_pairs_indexes>";
    for (std::int32_t index : indices)
        text += "<index value='" + std::to_string(index) + "'/>";
    return text + "</top_pairs_indexes>";
}

// The final particle can be replaced so that a test can break that section alone; the default uses
// three different numbers, one of them negative, so swapped coordinates or a lost sign would show.
std::string configText(const std::string& pairs,
                       const std::string& finalParticle =
                           "<final_particle><position x='3' y='-4' z='5'/><path src='sparks.psysl'/></final_particle>")
{
    return "<config><scripts><on_enter src=''/><on_exit src=''/><on_finish src=''/><on_help src=''/></scripts>"
           "<skip allow_after_seconds='10'/><after_solved_idle_time value='1'/><extra_resource_dependencies/>"
           "<pairs>" +
           pairs + "</pairs>" + finalParticle + "</config>";
}

// Three pairs: the gears under the springs, the springs under the bolts.
std::string threePairs()
{
    // The second gear lies under both later pairs, 1 and 2. The bolts have no list, so they are
    // free from the start.
    return "<pair>" + part("first", "gear_a", covering({1})) + part("second", "gear_b", covering({1, 2})) +
           "</pair>"
           "<pair>" +
           part("first", "spring_a", covering({2})) + part("second", "spring_b") +
           "</pair>"
           "<pair>" +
           part("first", "bolt_a") + part("second", "bolt_b") + "</pair>";
}

// The text with the first "from" replaced.
std::string with(std::string text, const std::string& from, const std::string& to)
{
    // The text must contain "from": otherwise find returns npos and replace throws. An element's
    // opening and closing tags are two different strings, so renaming an element takes two calls.
    return text.replace(text.find(from), from.size(), to);
}

// One pair that nothing covers, so 0 is the one index a box built on it can have open.
std::string onePair()
{
    return "<pair>" + part("first", "nut_a") + part("second", "nut_b") + "</pair>";
}

class SparePartsBoxModelTest : public MinigameTest
{
protected:
    // The file is written first because the configuration is read while the model is being built.
    // With nullopt the configuration falls back to its default path.
    std::unique_ptr<Model> makeBox(const std::string& text)
    {
        folder_.write(configPath, text);
        return std::make_unique<Model>(game_->model, std::nullopt);
    }

    // The tests compare this with an empty list to show that a load went through without a
    // complaint.
    Strings errors() const { return log_.messagesAtLevel(LogLevel::Error); }
};

TEST_F(SparePartsBoxModelTest, ReadsThePairsInFileOrderAndStartsWithAllOpen)
{
    const auto box = makeBox(configText(threePairs()));
    const std::vector<PairConfig>& pairs = box->getConfig().getPairs();
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0].firstName, "gear_a");
    EXPECT_EQ(pairs[0].firstSelectedName, "gear_a_chosen");
    EXPECT_EQ(pairs[0].secondName, "gear_b");
    EXPECT_EQ(pairs[0].secondSelectedName, "gear_b_chosen");
    EXPECT_EQ(pairs[0].firstCoveringPairs, Indices{1});
    // The extra parentheses keep the macro from taking the comma between the braces as the start
    // of another argument.
    EXPECT_EQ(pairs[0].secondCoveringPairs, (Indices{1, 2}));
    EXPECT_EQ(pairs[1].firstName, "spring_a");
    EXPECT_EQ(pairs[1].firstCoveringPairs, Indices{2});
    EXPECT_EQ(pairs[1].secondCoveringPairs, Indices{});
    EXPECT_EQ(pairs[2].secondSelectedName, "bolt_b_chosen");
    // Kept as written.
    EXPECT_EQ(box->getConfig().getFinalParticlePosition().x, 3.0f);
    EXPECT_EQ(box->getConfig().getFinalParticlePosition().y, -4.0f);
    EXPECT_EQ(box->getConfig().getFinalParticlePosition().z, 5.0f);
    EXPECT_EQ(box->getConfig().getFinalParticlePath(), "sparks.psysl");

    // The value is an index and not a count: three pairs start at 2.
    EXPECT_EQ(box->getLastOpenPair(), 2);
    EXPECT_FALSE(box->isFirstClickShown());
    EXPECT_FALSE(box->isSolved());
    EXPECT_TRUE(box->isSkipAllowed());
    EXPECT_TRUE(box->fitsConfig());
    EXPECT_EQ(errors(), Strings{});
}

// The index -1 stands for no open pair. With an empty list it is the starting value too, so the
// box counts as solved at once and still fits its configuration.
TEST_F(SparePartsBoxModelTest, ABoxWithoutPairsIsSolvedFromTheStart)
{
    const auto box = makeBox(configText(""));
    EXPECT_EQ(box->getLastOpenPair(), -1);
    EXPECT_TRUE(box->isSolved());
    EXPECT_TRUE(box->fitsConfig());
    EXPECT_EQ(errors(), Strings{});
}

// The index goes from 2 to 1 by completing one pair, and then straight to -1 by skipping, whatever
// was still open.
TEST_F(SparePartsBoxModelTest, PairsAreCompletedFromTheLastDownAndSkippingCompletesThemAll)
{
    const auto box = makeBox(configText(threePairs()));
    box->completeLastOpenPair();
    EXPECT_EQ(box->getLastOpenPair(), 1);
    box->skip();
    EXPECT_EQ(box->getLastOpenPair(), -1);
    EXPECT_TRUE(box->isSolved());
    // A solved box stays inside the pairs.
    box->completeLastOpenPair();
    EXPECT_EQ(box->getLastOpenPair(), -1);
    // Solved and finished are separate states: completing and skipping the pairs leaves the
    // finished flag unset.
    EXPECT_FALSE(box->isFinished());
}

// Every broken file is refused whole: no pair is kept, so a first load leaves
// a solved box, and the error names what was wrong.
TEST_F(SparePartsBoxModelTest, ABrokenFileKeepsNoPair)
{
    // Sound halves to set beside a broken one, so the message looked for comes from the broken
    // half.
    const std::string gear = part("first", "gear_a");
    const std::string bolt = part("second", "bolt_b");
    const struct
    {
        const char* name;
        std::string text;
        // Text the log must contain. In the case "index past the pairs" the file has four pairs,
        // so 0 to 3 are allowed: 2 passes and 4 is the index reported.
        const char* message;
    } cases[] = {
        {"no pairs", with(with(configText(threePairs()), "<pairs>", "<pears>"), "</pairs>", "</pears>"),
         "absent tag \"pairs\""},
        {"no first", configText("<pair>" + bolt + "</pair>"), "absent tag \"first\""},
        {"no second", configText("<pair>" + gear + "</pair>"), "absent tag \"second\""},
        {"no name", configText("<pair><first name_selected='a'/>" + bolt + "</pair>"), "absent attribute \"name\""},
        {"no chosen look", configText("<pair><first name='a'/>" + bolt + "</pair>"),
         "absent attribute \"name_selected\""},
        {"empty covering list", configText("<pair>" + part("first", "a", "<top_pairs_indexes/>") + bolt + "</pair>"),
         "absent tag \"index\""},
        {"index without value",
         configText("<pair>" + part("first", "a", "<top_pairs_indexes><index/></top_pairs_indexes>") + bolt +
                    "</pair>"),
         "absent attribute \"value\""},
        {"index not a number",
         configText("<pair>" + part("first", "a", covering({0})) + bolt +
                    "</pair>"
                    "<pair>" +
                    part("first", "c",
                         "<top_pairs_indexes><index value='top'/>"
                         "</top_pairs_indexes>") +
                    bolt + "</pair>"),
         "AttributeException caught"},
        {"index past the pairs",
         configText(threePairs() + "<pair>" + part("first", "x", covering({2, 4})) + bolt + "</pair>"),
         "covering index 4 names no pair"},
        {"index below the pairs", configText("<pair>" + gear + part("second", "b", covering({-1})) + "</pair>"),
         "covering index -1 names no pair"},
        {"no final particle", configText(threePairs(), ""), "absent tag \"final_particle\""},
        {"no position", configText(threePairs(), "<final_particle><path src='s'/></final_particle>"),
         "absent tag \"position\""},
        {"position not whole",
         configText(threePairs(), "<final_particle><position x='1.5' y='0' z='0'/>"
                                  "<path src='s'/></final_particle>"),
         "AttributeException caught"},
        {"no depth",
         configText(threePairs(), "<final_particle><position x='1' y='0'/><path src='s'/>"
                                  "</final_particle>"),
         "absent attribute \"z\""},
        {"no path", configText(threePairs(), "<final_particle><position x='1' y='0' z='0'/></final_particle>"),
         "absent tag \"path\""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Some cases expect the same message, such as the two that wait for "AttributeException
        // caught". Without clearing, an earlier case could satisfy a later one.
        log_.clear();
        const auto box = makeBox(c.text);
        // The final particle is read after the pairs, so in those cases three pairs were already
        // in the list. Zero here shows that they are dropped as well.
        EXPECT_EQ(box->getConfig().getPairs().size(), 0u);
        EXPECT_EQ(box->getConfig().getFinalParticlePath(), "");
        EXPECT_TRUE(box->isSolved());
        EXPECT_TRUE(box->fitsConfig());
        EXPECT_TRUE(log_.contains(c.message)) << ::testing::PrintToString(log_.lines());
        // Besides the detail, the log has to name the file that was given up.
        EXPECT_TRUE(log_.contains("could not parse file \"" + configPath + "\""));
    }
}

TEST_F(SparePartsBoxModelTest, AChangedFileResetsTheBox)
{
    const auto box = makeBox(configText(threePairs()));
    box->completeLastOpenPair();
    // The box now differs from a fresh one in both fields, with index 1 and the click shown, so
    // the checks below can tell a reset from a box left alone.
    box->setFirstClickShown();

    folder_.write(configPath, configText(onePair()));
    box->getConfig().resourceChanged(configPath);

    EXPECT_EQ(box->getConfig().getPairs().size(), 1u);
    // One pair gives a fresh index of 0; the old index 1 would lie past the end of the new list.
    EXPECT_EQ(box->getLastOpenPair(), 0);
    EXPECT_FALSE(box->isFirstClickShown());
    EXPECT_EQ(errors(), Strings{});
}

TEST_F(SparePartsBoxModelTest, TheRecordRoundTripsInBothArchiveForms)
{
    for (ArchiveForm form : {ArchiveForm::Binary, ArchiveForm::Xml})
    {
        SCOPED_TRACE(SerializeTest::archiveFormName(form));
        // The saved box is moved away from its starting values of 2 and false, so what the second
        // box holds after loading can only have come from the record.
        const auto saved = makeBox(configText(threePairs()));
        saved->completeLastOpenPair();
        saved->setFirstClickShown();
        saved->setSkipProgress(0.5f);
        const auto loaded = makeBox(configText(threePairs()));
        StoredArchive stored(form);
        stored.save(*saved);
        stored.load(*loaded);
        EXPECT_EQ(loaded->getLastOpenPair(), 1);
        EXPECT_TRUE(loaded->isFirstClickShown());
        // One half has an exact binary value, so the comparison needs no tolerance.
        EXPECT_EQ(loaded->getSkipProgress(), 0.5f);
        EXPECT_TRUE(loaded->fitsConfig());
    }
}

TEST_F(SparePartsBoxModelTest, TheRecordEndsWithASignedIndexAndABool)
{
    const auto box = makeBox(configText(threePairs()));
    // Skipping brings the index to -1, so the record has to carry a negative number, which an
    // unsigned field could not show as "-1".
    box->skip();
    TiXmlElement archive("archive");
    SerializeArchiveXmlSaving saving(&archive);
    box->serialize(saving);
    // The element names, taken in the order written, give the layout of the record.
    Strings types;
    for (const TiXmlElement* value = archive.FirstChildElement(); value; value = value->NextSiblingElement())
        types.push_back(value->Value());
    // The last two entries are the box's own index and click flag, behind four shared ones.
    // Adding, moving or retyping a field changes this list, and binary records stored before would
    // then be read out of step.
    EXPECT_EQ(types, (Strings{"bool", "uint", "float", "float", "int", "bool"}));
    // The last child is the click flag, so the index is the one before it.
    EXPECT_STREQ(archive.LastChild()->PreviousSibling()->ToElement()->Attribute("value"), "-1");
}

// A loaded record is kept while its last open pair is one of the pairs now
// configured, or none; otherwise the box starts afresh with a warning.
TEST_F(SparePartsBoxModelTest, ARecordPastThePairsNowConfiguredResetsTheBox)
{
    // A saved 2 fits three pairs, whose indices are 0 to 2, but one pair resets it to 0 and an
    // empty box to -1. A saved -1 fits every configuration, while -2 and 3 fit none of them.
    const struct
    {
        std::int32_t saved;
        std::int32_t keptByThree; // what each configuration holds after loading
        std::int32_t keptByOne;
        std::int32_t keptByNone;
    } cases[] = {{-2, 2, 0, -1}, {-1, -1, -1, -1}, {0, 0, 0, -1}, {2, 2, 0, -1}, {3, 2, 0, -1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.saved);
        std::int32_t index = c.saved;
        bool shown = true;
        StoredArchive stored(ArchiveForm::Binary);
        // Written field by field, because values such as -2 or 3 are not ones a box of these sizes
        // would hold. The order and types have to match the layout checked in the test above.
        FunctionSerializable record([&](SerializeArchive& arc) {
            bool finished = false;
            std::uint32_t reserved = 0;
            float progress = 0.0f;
            float idle = 0.0f;
            arc % finished % reserved % progress % idle % index % shown;
        });
        stored.save(record);
        for (const auto& [pairs, kept] :
             {std::pair{threePairs(), c.keptByThree}, {onePair(), c.keptByOne}, {std::string(), c.keptByNone}})
        {
            const auto box = makeBox(configText(pairs));
            // Cleared between building and loading, so the warning looked for below can only come
            // from the load.
            log_.clear();
            stored.load(*box);
            // With a saved 2 and three pairs a reset box would hold 2 as well. The click flag,
            // true in the record and false in a fresh box, and the warning tell the two apart.
            const bool fitted = kept == c.saved;
            EXPECT_EQ(box->getLastOpenPair(), kept) << box->getConfig().getPairs().size() << " pairs";
            EXPECT_EQ(box->isFirstClickShown(), fitted);
            EXPECT_EQ(log_.contains("does not fit its configuration: reset"), !fitted);
        }
    }
}

// A record cut short inside the box's own fields leaves a fresh box, not
// half of the saved one.
TEST_F(SparePartsBoxModelTest, ARecordCutInsideTheBoxsFieldsStartsTheBoxAfresh)
{
    const auto saved = makeBox(configText(threePairs()));
    saved->skip();
    saved->setFirstClickShown();
    StoredArchive stored(ArchiveForm::Binary);
    stored.save(*saved);
    const SerializeUtils::Bytes bytes = stored.savedBytes();
    const auto box = makeBox(configText(threePairs()));
    // The target starts at index 1 and the record holds -1, so the 2 expected below can be neither
    // the old state nor the saved one.
    box->completeLastOpenPair();
    // One byte less cuts the end of the record, where the click flag stands; the index before it
    // can still be read, which is how half a record could get in.
    SerializeArchiveBinVecLoading loading(bytes.data(), bytes.size() - 1);
    // The exception still reaches the caller, and the box has been reset by then.
    EXPECT_ANY_THROW(loading % *box);
    EXPECT_EQ(box->getLastOpenPair(), 2);
    EXPECT_FALSE(box->isFirstClickShown());
    EXPECT_TRUE(log_.contains("the saved record ends early: reset"));
}

// A reload that fails under a box with open pairs leaves no pair to look up:
// the box starts afresh on the emptied settings, solved.
TEST_F(SparePartsBoxModelTest, AFailedReloadLeavesNoOpenPairBehind)
{
    const auto box = makeBox(configText(threePairs()));
    // Just the opening tag changes, so it no longer matches its closing tag. The box still has
    // index 2 open when this file is reloaded.
    folder_.write(configPath, with(configText(threePairs()), "<final_particle>", "<final_particles>"));
    box->getConfig().resourceChanged(configPath);
    EXPECT_EQ(box->getConfig().getPairs().size(), 0u);
    EXPECT_EQ(box->getLastOpenPair(), -1);
    EXPECT_TRUE(box->isSolved());
}

// The box saves only its last open pair, so the sample must make the player
// complete the pairs from the last down: each pair but the last has a part
// under the next one, and no part lies under a pair below it or its own.
TEST_F(SparePartsBoxModelTest, TheSampleBoxForcesTheOrderItIsSavedIn)
{
    std::ifstream file(std::string(ORB_SAMPLE_DATA_DIR) + configPath, std::ios::binary);
    // Stops here if the sample cannot be opened, since the checks below would otherwise judge an
    // empty text.
    ASSERT_TRUE(file);
    std::ostringstream text;
    text << file.rdbuf();
    const auto box = makeBox(text.str());
    EXPECT_EQ(errors(), Strings{});
    const std::vector<PairConfig>& pairs = box->getConfig().getPairs();
    ASSERT_EQ(pairs.size(), 3u);
    for (std::size_t i = 0; i < pairs.size(); ++i)
    {
        // Converted to the type of the covering indices, so the search compares like with like.
        const auto next = std::int32_t(i + 1);
        const auto hasNext = [&](const Indices& list) {
            return std::find(list.begin(), list.end(), next) != list.end();
        };
        // An empty list passes, as all_of is true for no elements: a part that nothing covers
        // breaks no rule.
        const auto allAbove = [&](const Indices& list) {
            return std::all_of(list.begin(), list.end(), [&](std::int32_t index) { return index > std::int32_t(i); });
        };
        // The last pair has no next one and is left out. For the others it is enough that one of
        // the two parts is covered, since a pair needs both.
        if (i + 1 < pairs.size())
            EXPECT_TRUE(hasNext(pairs[i].firstCoveringPairs) || hasNext(pairs[i].secondCoveringPairs)) << i;
        // With three pairs this leaves one order: pair 1 waits for pair 2, and pair 0 waits for
        // pair 1, so they go 2, 1, 0.
        EXPECT_TRUE(allAbove(pairs[i].firstCoveringPairs) && allAbove(pairs[i].secondCoveringPairs)) << i;
    }
}

TEST(SparePartsBoxRegistration, TheModelIsFoundByItsRegistryName)
{
    const Gamecore::PuzzleDescBase* found = Gamecore::PuzzleDescBase::find("spare_parts_box");
    ASSERT_NE(found, nullptr);
    // Compares addresses: the registry has to return the registered object itself, not an equal
    // one.
    EXPECT_EQ(found, &Gamecore::Puzzles::SparePartsBox::registration());
}
}
