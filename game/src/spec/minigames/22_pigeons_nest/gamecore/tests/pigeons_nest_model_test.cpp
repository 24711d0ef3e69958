// The nest's settings, the order its branches go in, the stamp and its record.
#include "game/src/spec/minigames/22_pigeons_nest/gamecore/gamecore_pz22.h"

#include "game/src/gamecore/puzzle_desc_base.h"
#include "game/src/gamecore/tests/minigame_fixture.h"

#include "engine/internals/serialize/tests/stored_archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Named: the test program is built as one unit with the other games' tests.
namespace PigeonsNestModelTests
{
using Gamecore::Puzzles::PigeonsNest::Config;
using Gamecore::Puzzles::PigeonsNest::Model;
using SerializeTest::ArchiveForm;
using SerializeTest::StoredArchive;
using Strings = std::vector<std::string>;

// Shared by the fixture's loads and the registration check, so both refer to the same settings
// text.
const std::string path = "/minigames/pz22_pigeons_nest/config.xml";

// Adds the elements common to minigame settings, so that a test's text differs from a complete
// file just in its branches.
std::string nest(const std::string& branches)
{
    return "<config>" + GamecoreTest::commonConfigElements() + "<branches>" + branches + "</branches></config>";
}

// The attribute is quoted with apostrophes, so the names passed in must not contain one.
std::string branch(const std::string& nodes)
{
    return "<branch nodes='" + nodes + "'/>";
}

// Three branches: "a" goes last, "c" first.
const std::string threeBranches = nest(branch("a1;a2") + branch("b") + branch("c1;c2;c3"));

// Builds models from text instead of a file and can play one through to list the order its
// branches go in. The log, the error list and the game come from the base fixture.
class PigeonsNestModelTest : public GamecoreTest::MinigameTest
{
protected:
    std::unique_ptr<Model> load(const std::string& text) { return loadMinigame<Model>(path, text); }

    // Notes the next branch before the first removal and again after each one, so the list ends
    // with nullopt: three branches give 2, 1, 0, nullopt. The model passed in is left with no
    // branch. The loop ends because each removal brings nextBranch() closer to none.
    static std::vector<std::optional<std::size_t>> removalOrder(Model& model)
    {
        // The braces make a list of one element even when that element is nullopt, so a model
        // without branches yields {nullopt} and not an empty list.
        std::vector<std::optional<std::size_t>> order{model.nextBranch()};
        while (model.nextBranch())
        {
            model.removeNextBranch();
            order.push_back(model.nextBranch());
        }
        return order;
    }
};

TEST(PigeonsNestNodeNames, SplitAtEverySeparatorKeepingBlanks)
{
    // Separators at either end or doubled add no name, while a lone blank is a name of its own. An
    // empty list and one of separators alone both give no names.
    const struct
    {
        const char* list;
        Strings names;
    } cases[] = {
        {"a;b", {"a", "b"}}, {";a;;b;", {"a", "b"}}, {" a ; b", {" a ", " b"}}, {"only", {"only"}}, {"", {}},
        {";;", {}},          {" ", {" "}},
    };
    // The list is printed in quotes so that leading and trailing blanks can be seen in a failure.
    for (const auto& c : cases)
        EXPECT_EQ(Gamecore::Puzzles::PigeonsNest::splitNodeNames(c.list), c.names) << '"' << c.list << '"';
}

TEST_F(PigeonsNestModelTest, ReadsItsBranchesInTheFilesOrder)
{
    // The note element between the branches is passed over, "shared" may stand in two branches,
    // and ";;" makes a branch without names. That leaves four branches, the last one empty.
    const auto model =
        load(nest(branch("a1;a2") + "<note nodes='x'/>" + branch("shared;b") + branch("shared") + branch(";;")));
    EXPECT_EQ(errors(), Strings{});
    EXPECT_EQ(model->getConfig().getBranches(),
              (std::vector<Config::Branch>{{"a1", "a2"}, {"shared", "b"}, {"shared"}, {}}));
    // The registration reads the file a section names.
    const auto created = Gamecore::PuzzleDescBase::find("pigeons_nest")->createModel(game_->model, path);
    // The pointer cast gives null for a model of another type, and the assertion then stops the
    // test before the pointer is used.
    const auto* registered = dynamic_cast<const Model*>(created.get());
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(registered->getBranchCount(), 4u);
}

// A damaged file leaves no branch: the game starts at the stamp.
TEST_F(PigeonsNestModelTest, ADamagedFileLeavesNoBranch)
{
    // The two files fail at different points: the first has no list at all, the second breaks
    // after branch "a" was already read. A count of zero in the second case shows that a partly
    // read list is dropped as well.
    const struct
    {
        const char* name;
        std::string text;
        const char* caught;
    } cases[] = {
        {"no branches", "<config>" + GamecoreTest::commonConfigElements() + "</config>",
         "TiXmlExt::ElementException caught"},
        {"a branch without nodes", nest(branch("a") + "<branch/>"), "TiXmlExt::AttributeException caught"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto model = load(c.text);
        EXPECT_TRUE(log_.contains(c.caught)) << ::testing::PrintToString(log_.lines());
        EXPECT_EQ(model->getBranchCount(), 0u);
        EXPECT_EQ(model->nextBranch(), std::nullopt);
        // With no branches the progress of 0 already reaches the count of 0, so the stamp is all
        // that is still needed.
        EXPECT_FALSE(model->isSolved());
        model->takeStamp();
        EXPECT_TRUE(model->isSolved());
    }
}

TEST_F(PigeonsNestModelTest, TheLastBranchGoesFirstAndTheStampSolvesIt)
{
    const auto model = load(threeBranches);
    EXPECT_EQ(removalOrder(*model), (std::vector<std::optional<std::size_t>>{2, 1, 0, std::nullopt}));
    // Progress 3 of 3: 0 + 3 >= 3 holds even for the first branch, yet the nest stays unsolved
    // until the stamp is taken.
    EXPECT_TRUE(model->isBranchRemoved(0));
    EXPECT_FALSE(model->isSolved());
    // A call with none left must not raise the progress to 4, because a record with more removals
    // than branches does not fit its configuration.
    model->removeNextBranch();
    EXPECT_EQ(model->getProgress(), 3u) << "nothing is left to remove";
    model->takeStamp();
    EXPECT_TRUE(model->isSolved());

    model->reset();
    EXPECT_EQ(model->getProgress(), 0u);
    EXPECT_FALSE(model->isStamped());
    EXPECT_FALSE(model->isBranchRemoved(2));
    // Progress 1 of 3: branch 2 is gone because 2 + 1 >= 3, branch 1 stays because 1 + 1 is still
    // below 3.
    model->removeNextBranch();
    EXPECT_TRUE(model->isBranchRemoved(2));
    EXPECT_FALSE(model->isBranchRemoved(1));

    // Skipped from the middle of play, with one branch gone: the skip must finish the removals and
    // take the stamp too.
    model->skip();
    EXPECT_TRUE(model->isSolved());
    EXPECT_TRUE(model->isStamped());
    EXPECT_EQ(model->nextBranch(), std::nullopt);
}

// Progress is saved, the stamp is not: a game saved after taking it shows it again.
TEST_F(PigeonsNestModelTest, TheRecordKeepsTheProgressButNotTheStamp)
{
    const auto saved = load(threeBranches);
    saved->removeNextBranch();
    saved->removeNextBranch();
    saved->removeNextBranch();
    saved->takeStamp();
    for (ArchiveForm form : {ArchiveForm::Binary, ArchiveForm::Xml})
    {
        SCOPED_TRACE(SerializeTest::archiveFormName(form));
        const auto loaded = load(threeBranches);
        // Taken before loading, so that the check below shows the load clearing the stamp. On a
        // fresh model it would pass by default.
        loaded->takeStamp();
        StoredArchive stored(form);
        stored.save(*saved);
        stored.load(*loaded);
        EXPECT_EQ(errors(), Strings{});
        EXPECT_EQ(loaded->getProgress(), 3u);
        EXPECT_FALSE(loaded->isStamped());
        // All three branches are gone, so the missing stamp alone keeps the loaded nest unsolved.
        EXPECT_FALSE(loaded->isSolved());
    }
}

// An edited record, or one saved with more branches than the file now has,
// starts the nest afresh.
TEST_F(PigeonsNestModelTest, AProgressBeyondTheBranchesIsReset)
{
    // The skip leaves a progress of 4, which fails the fit test 4 <= 3 in the model with three
    // branches.
    const auto saved = load(nest(branch("a") + branch("b") + branch("c") + branch("d")));
    saved->skip();
    const auto loaded = load(threeBranches);
    StoredArchive stored(ArchiveForm::Binary);
    stored.save(*saved);
    stored.load(*loaded);
    EXPECT_TRUE(log_.contains("does not fit its configuration: reset"));
    EXPECT_EQ(loaded->getProgress(), 0u);

    // The limit itself is allowed: a progress of 3 fits three branches, so this record must load
    // unchanged.
    const auto whole = load(threeBranches);
    whole->skip();
    StoredArchive fitting(ArchiveForm::Binary);
    fitting.save(*whole);
    // Without this the message from the first load would still be in the log and the next check
    // would fail.
    log_.clear();
    fitting.load(*loaded);
    EXPECT_FALSE(log_.contains("does not fit"));
    EXPECT_EQ(loaded->getProgress(), 3u);
}

// A reload that fails empties the branches: the progress made no longer fits
// and the nest starts again; one that works resets it as any change does.
TEST_F(PigeonsNestModelTest, AFailedReloadResetsAProgressThatNoLongerFits)
{
    const auto model = load(threeBranches);
    model->removeNextBranch();
    // The branch lacks its "nodes", so the read fails and leaves no branches. The progress of 1
    // then exceeds the count of 0.
    model->getConfig().loadConfigFromText(nest("<branch/>"), path, true);
    EXPECT_EQ(model->getBranchCount(), 0u);
    EXPECT_TRUE(log_.contains("does not fit its configuration: reset"));
    EXPECT_EQ(model->getProgress(), 0u);

    // Here the progress of 1 would still fit the two branches of the second text (1 <= 2), so the
    // zero below comes from the reload itself and not from the fit test.
    model->getConfig().loadConfigFromText(threeBranches, path, true);
    model->removeNextBranch();
    model->getConfig().loadConfigFromText(nest(branch("a") + branch("b")), path, true);
    EXPECT_EQ(model->getProgress(), 0u);
    // Two branches with nothing removed: the last one, index 1, is next.
    EXPECT_EQ(model->nextBranch(), 1u);
}

// The laboratory's nest: four branches of two or three twigs, one twig in two.
TEST_F(PigeonsNestModelTest, TheSampleNestReadsWithoutAnError)
{
    std::ifstream file(ORB_SAMPLE_DATA_DIR "/minigames/pz22_pigeons_nest/config.xml");
    const auto model = load(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
    EXPECT_EQ(errors(), Strings{});
    ASSERT_EQ(model->getBranchCount(), 4u);
    // Counts the appearances of each name over the whole nest. A twig shared by two branches
    // reaches 2, and exactly one name may do so.
    std::map<std::string, int> branchesOf;
    for (const Config::Branch& twigs : model->getConfig().getBranches())
    {
        EXPECT_GE(twigs.size(), 2u);
        EXPECT_LE(twigs.size(), 3u);
        for (const std::string& twig : twigs)
            ++branchesOf[twig];
    }
    EXPECT_EQ(std::count_if(branchesOf.begin(), branchesOf.end(), [](const auto& twig) { return twig.second == 2; }),
              1);
}
}
