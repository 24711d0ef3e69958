// The stencil's settings, its snap, the solved test and its record.
#include "game/src/spec/minigames/12_crypto_book/gamecore/gamecore_pz12.h"

#include "game/src/gamecore/tests/minigame_fixture.h"
#include "game/src/spec/minigames/tests/sample_config_text.h"

#include "engine/internals/serialize/tests/stored_archive.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Named: the test program is built as one unit with the other games' tests.
namespace CryptoBookModelTests
{
using Gamecore::Puzzles::CryptoBook::Config;
using Gamecore::Puzzles::CryptoBook::Model;
using SerializeTest::ArchiveForm;
using SerializeTest::StoredArchive;
using Strings = std::vector<std::string>;

// The folder in this path is Config::folderName. Loading and the later reload both use this path,
// so the reload replaces the same file.
const std::string path = "/minigames/pz12_crypto_book/config.xml";

// Wraps a stencil element in the elements common to minigame configs, so a case can break the
// stencil part alone.
std::string book(const std::string& stencil)
{
    return "<config>" + GamecoreTest::commonConfigElements() + stencil + "</config>";
}

// The snap distance of 25 suits a 15, 20, 25 triangle, which lets a drop lie exactly on the limit
// without rounding.
const std::string stencil = "<stencil x_start='40.5' y_start='60' x_end='500' y_end='320' snap_distance='25'/>";

class CryptoBookModelTest : public GamecoreTest::MinigameTest
{
protected:
    std::unique_ptr<Model> load(const std::string& text) { return loadMinigame<Model>(path, text); }
};

TEST_F(CryptoBookModelTest, ReadsTheStencilAndStartsFromIt)
{
    const auto model = load(book(stencil));
    EXPECT_EQ(errors(), Strings{});
    const Config& config = model->getConfig();
    EXPECT_EQ(config.getStart(), Vector2(40.5f, 60.0f));
    EXPECT_EQ(config.getTarget(), Vector2(500.0f, 320.0f));
    EXPECT_EQ(config.getSnapDistance(), 25.0f);
    // The fresh model lies at the configured start without a further call, since its constructor
    // resets it after the config is read.
    EXPECT_EQ(model->getStencilPos(), Vector2(40.5f, 60.0f));
    EXPECT_FALSE(model->isSolved());
    model->skip();
    EXPECT_EQ(model->getStencilPos(), Vector2(500.0f, 320.0f));
    EXPECT_TRUE(model->isSolved());
}

// No file, a broken one or one lacking a value: the stencil goes from (0, 0)
// to (300, 300) within 10 units.
TEST_F(CryptoBookModelTest, WithoutItsSettingsTheStencilUsesTheClearedOnes)
{
    // The second row fails at its last attribute, after start and target were read. It shows that
    // values already taken are dropped too, and not mixed with the cleared ones.
    const struct
    {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"no stencil", book(""), "TiXmlExt::ElementException caught"},
        {"no snap distance", book("<stencil x_start='1' y_start='2' x_end='3' y_end='4'/>"),
         "TiXmlExt::AttributeException caught"},
        {"a target that is no number",
         book("<stencil x_start='1' y_start='2' x_end='far' y_end='4' snap_distance='1'/>"),
         "TiXmlExt::AttributeException caught"},
        {"not XML", "<config", "could not parse file"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto model = load(c.text);
        // The log is printed on failure, so that a changed message can be told from a missing one.
        EXPECT_TRUE(log_.contains(c.message)) << ::testing::PrintToString(log_.lines());
        const Config& config = model->getConfig();
        EXPECT_EQ(config.getStart(), Vector2(0.0f, 0.0f));
        EXPECT_EQ(config.getTarget(), Vector2(300.0f, 300.0f));
        EXPECT_EQ(config.getSnapDistance(), 10.0f);
        EXPECT_EQ(model->getStencilPos(), Vector2(0.0f, 0.0f));
    }
    log_.clear();
    // Built directly, not through load(), which takes a config text: here the path has no file
    // behind it. The log was emptied first, so the message must come from this model.
    const auto withoutFile = std::make_unique<Model>(game_->model, "/minigames/elsewhere/config.xml");
    EXPECT_TRUE(log_.contains("could not open file \"/minigames/elsewhere/config.xml\""));
    EXPECT_EQ(withoutFile->getConfig().getTarget(), Vector2(300.0f, 300.0f));
}

TEST_F(CryptoBookModelTest, ADropAtMostTheSnapDistanceAwaySnapsAndOnlyTheExactTargetSolves)
{
    // With the target at (500, 320), a drop at (515, 340) is sqrt(15 * 15 + 20 * 20) = 25 away and
    // still snaps. At (515, 340.5) it is about 25.4 away and stays where it was put.
    const struct
    {
        const char* name;
        Vector2 drop;
        Vector2 lies;
        bool solved;
    } cases[] = {
        {"on the target", {500, 320}, {500, 320}, true},
        {"exactly the snap distance away", {515, 340}, {500, 320}, true},
        {"just farther", {515, 340.5f}, {515, 340.5f}, false},
        {"far away, fractions kept", {12.75f, 3.5f}, {12.75f, 3.5f}, false},
    };
    // One model serves all the rows, so the unsolved rows after the solved ones also show that a
    // later drop takes the solution back.
    const auto model = load(book(stencil));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        model->dropStencil(c.drop);
        EXPECT_EQ(model->getStencilPos(), c.lies);
        EXPECT_EQ(model->isSolved(), c.solved);
    }
    // setStencilPos does not snap, so a stencil 0.001 off its target stays there, unsolved, though
    // a drop at that point would have solved the book.
    model->setStencilPos(Vector2(500.0f, 320.001f));
    EXPECT_FALSE(model->isSolved()) << "compared exactly";
}

TEST_F(CryptoBookModelTest, TheRecordKeepsTheStencilsPosition)
{
    const auto saved = load(book(stencil));
    // A negative coordinate and a fraction, both of which either form of archive must bring back
    // unchanged.
    saved->setStencilPos(Vector2(123.25f, -7.5f));
    for (ArchiveForm form : {ArchiveForm::Binary, ArchiveForm::Xml})
    {
        SCOPED_TRACE(SerializeTest::archiveFormName(form));
        // The second model starts at (40.5, 60), so finding the saved position in it proves that
        // the record was read.
        const auto loaded = load(book(stencil));
        StoredArchive stored(form);
        stored.save(*saved);
        stored.load(*loaded);
        EXPECT_EQ(errors(), Strings{});
        EXPECT_EQ(loaded->getStencilPos(), Vector2(123.25f, -7.5f));
    }
}

// A reload that fails keeps the stencil where it lies: the cleared settings
// still place it.
TEST_F(CryptoBookModelTest, AFailedReloadKeepsTheStencilOnTheClearedSettings)
{
    const auto model = load(book(stencil));
    model->setStencilPos(Vector2(80.0f, 90.0f));
    // The element is there but has no attributes, so the read fails at x_start, the first one
    // asked for.
    folder_.write(path, book("<stencil/>"));
    model->getConfig().resourceChanged(path);
    EXPECT_TRUE(log_.contains("TiXmlExt::AttributeException caught"));
    EXPECT_EQ(model->getConfig().getTarget(), Vector2(300.0f, 300.0f));
    // The position belongs to the model, and reloading the config does not reset the model.
    EXPECT_EQ(model->getStencilPos(), Vector2(80.0f, 90.0f));
    EXPECT_FALSE(model->isSolved());
}

TEST_F(CryptoBookModelTest, TheSampleStencilStartsAwayFromItsPlace)
{
    const std::string text = MinigameSample::sampleText(path);
    ASSERT_FALSE(text.empty());
    const auto model = load(text);
    EXPECT_EQ(errors(), Strings{});
    EXPECT_FALSE(model->isSolved());
    // The model is fresh, so this is the distance from start to target. Were it within the snap
    // distance, putting the stencil down where it starts would solve the puzzle.
    EXPECT_GT((model->getConfig().getTarget() - model->getStencilPos()).length(), model->getConfig().getSnapDistance());
}
}
