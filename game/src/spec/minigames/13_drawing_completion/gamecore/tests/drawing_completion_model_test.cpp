/*
 * Tests the drawing's state: which configured lines are drawn, where the arm stands, and how both
 * are saved and restored. The fixture writes a configuration and builds a Model on it; the tests
 * then add lines, move the arm, skip, reset or reload, and compare the drawn list by order as well
 * as content. The tests that load a record take it from one model into a second one on the same
 * configuration, so that what arrives can only come from the record or from the reset after it.
 */
#include "game/src/spec/minigames/13_drawing_completion/gamecore/gamecore_pz13.h"
#include "game/src/spec/minigames/13_drawing_completion/gamecore/tests/drawing_config_text.h"

#include "game/src/gamecore/puzzle_desc_base.h"
#include "game/src/gamecore/tests/minigame_fixture.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/serialize_archive_bin_vec_loading.h"
#include "engine/internals/serialize/tests/stored_archive.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext_exceptions.h"

#include <tinyxml.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace DrawingCompletionTest
{
namespace
{
using Gamecore::Puzzles::DrawingCompletion::Model;
using SerializeTest::ArchiveForm;
using SerializeTest::StoredArchive;
using Strings = std::vector<std::string>;

class DrawingModelTest : public GamecoreTest::MinigameTest
{
protected:
    std::unique_ptr<Model> load(const ConfigText& text = {})
    {
        folder_.write(configPath, text.text());
        return std::make_unique<Model>(game_->model, std::nullopt);
    }

    // Gives the configured lines' indices in the order they were drawn, repeats included.
    static std::vector<std::uint32_t> drawnIndices(const Model& model)
    {
        std::vector<std::uint32_t> indices;
        for (const Model::LineDesc& drawn : model.getLines())
            indices.push_back(drawn.lineIndex);
        return indices;
    }
};

TEST_F(DrawingModelTest, IsRegisteredUnderItsId)
{
    EXPECT_EQ(Gamecore::Puzzles::DrawingCompletion::registration().getName(), "drawing_completion");
}

TEST_F(DrawingModelTest, StartsWithTheArmAtItsConfiguredPlaceAndNothingDrawn)
{
    const auto model = load();
    // The place is that of the ruler knee's part in the default text.
    EXPECT_EQ(model->rulerKneePosition_, Vector3(300, 400, 4));
    EXPECT_EQ(model->rulerAngle_, 0.0f);
    EXPECT_TRUE(model->getLines().empty());
    EXPECT_FALSE(model->isSolved());
    EXPECT_TRUE(model->isSkipAllowed());
    EXPECT_EQ(model->firstFreeLine(), 0u);
}

// The angle from the x axis, y growing downward; the axes' angles are exact
// within 0.001 either side.
TEST_F(DrawingModelTest, AddLineTakesTheConfiguredLinesAngleAndSnapsTheAxes)
{
    struct Case
    {
        const char* name;
        float x1, y1, x2, y2;
        float angle;
    };
    // The two offsets lie 0.0011 and 0.0009 radians off the axis over a run of 1000, about 1.1 and
    // 0.9 units, one on either side of the 0.001 bound.
    const float off = 1000.0f * std::tan(0.0011f);
    const float near = 1000.0f * std::tan(0.0009f);
    // Leftward lines snap to pi or -pi by the sign of y: an end at (-1000, near) gives pi and one
    // at (-1000, -near) gives -pi. A y of -0 has to give pi, though std::atan2 gives -pi for it.
    const Case cases[] = {
        {"up", 0, 0, 0, -100, -halfPi},
        {"down", 0, 0, 0, 100, halfPi},
        {"left", 0, 0, -100, 0, pi},
        {"right", 5, 5, 105, 5, 0.0f},
        {"just within below the axis", 0, 0, 1000, -near, 0.0f},
        {"just within above the axis", 0, 0, 1000, near, 0.0f},
        {"just beyond", 0, 0, 1000, off, std::atan2(off, 1000.0f)},
        {"left, just within below", 0, 0, -1000, near, pi},
        {"left, just within above", 0, 0, -1000, -near, -pi},
        {"left, just beyond", 0, 0, -1000, -off, std::atan2(-off, -1000.0f)},
        {"left, the end's y -0", 0, 0, -100, -0.0f, pi},
        {"down, just within", 0, 0, near, 1000, halfPi},
        {"diagonal up", 0, 0, 50, -50, -pi / 4},
        {"diagonal back down", 10, 10, -40, 60, 3 * pi / 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ConfigText text;
        // The z of 7 is given once for all lines and comes back as the start point's z below.
        text.lines = lines(line(c.x1, c.y1, c.x2, c.y2), "7");
        const auto model = load(text);
        model->addLine(0);
        ASSERT_EQ(model->getLines().size(), 1u);
        EXPECT_NEAR(model->getLineAngle(0), c.angle, 1e-6f);
        // The tolerance above would pass an angle a hair off the axis, so the snapped ones are
        // compared exactly.
        if (c.angle == 0.0f || std::fabs(c.angle) == halfPi || std::fabs(c.angle) == pi)
            EXPECT_EQ(model->getLineAngle(0), c.angle);
        EXPECT_FLOAT_EQ(model->getLineLength(0), std::hypot(c.x2 - c.x1, c.y2 - c.y1));
        EXPECT_EQ(model->getLineStartPoint(0), Vector3(c.x1, c.y1, 7.0f));
        EXPECT_EQ(model->getLines()[0].lineIndex, 0u);
    }
}

TEST_F(DrawingModelTest, DrawingALineTwiceIsAFailedCheckAndDoesNotSolveTheDrawing)
{
    const auto model = load();
    model->addLine(1);
    model->addLine(2);
    EXPECT_FALSE(log_.hasFailedCheck("!isPairPointsBusy(lineIndex)"));
    // The failed check reports the repeat but does not stop it: the entry is appended all the
    // same.
    model->addLine(2);
    EXPECT_TRUE(log_.hasFailedCheck("!isPairPointsBusy(lineIndex)"));
    // Three entries for three lines, but line 0 is still missing.
    EXPECT_EQ(drawnIndices(*model), (std::vector<std::uint32_t>{1, 2, 2}));
    EXPECT_FALSE(model->isSolved());
    EXPECT_EQ(model->firstFreeLine(), 0u);
    // isSolved goes by the configured indices, not by the number of entries: the list now has four
    // entries for three lines, and the drawing is solved because 0 is among them.
    model->addLine(0);
    EXPECT_TRUE(model->isSolved());
    EXPECT_EQ(model->firstFreeLine(), std::nullopt);
}

TEST_F(DrawingModelTest, OutOfRangeIndicesAreFailedChecksThatReadNothing)
{
    const auto model = load();
    // Valid indices are 0 to 2, so 3 is the first one past the end.
    model->addLine(3);
    EXPECT_TRUE(log_.hasFailedCheck("lineIndex < targets.size()"));
    EXPECT_TRUE(model->getLines().empty());

    EXPECT_EQ(model->getLineAngle(0), 0.0f);
    EXPECT_EQ(model->getLineLength(0), 0.0f);
    EXPECT_EQ(model->getLineStartPoint(0), Vector3());
    // One failed check for each of the three getters above. The check in addLine has another text,
    // so it is not counted.
    EXPECT_EQ(log_.count("lineIndex < lines_.size()"), 3u);
}

TEST_F(DrawingModelTest, SkipAppendsTheMissingLinesInOrderAfterTheDrawnOnes)
{
    const auto model = load();
    // The length is signed, like a stroke's width. An entry added this way keeps the values given,
    // while addLine takes them from the configuration.
    model->addDrawnLine(-42.0f, 0.25f, Vector3(1, 2, 5.2f), 2);
    model->skip();
    EXPECT_EQ(drawnIndices(*model), (std::vector<std::uint32_t>{2, 0, 1}));
    // The player's line stays as drawn.
    EXPECT_EQ(model->getLineLength(0), -42.0f);
    EXPECT_EQ(model->getLineStartPoint(0), Vector3(1, 2, 5.2f));
    EXPECT_TRUE(model->isSolved());
    // Skipping completes the drawing but does not by itself finish the game.
    EXPECT_FALSE(model->isFinished());
    EXPECT_FALSE(log_.hasFailedCheck("!isPairPointsBusy(lineIndex)"));
}

TEST_F(DrawingModelTest, ResetKeepsTheDrawnLinesButPutsTheArmBack)
{
    const auto model = load();
    model->addLine(1);
    // The knee and the angle are moved off their configured values, so the checks after the reset
    // cannot pass by chance.
    model->rulerKneePosition_ = Vector3(10, 20, 4);
    model->rulerAngle_ = 1.2f;
    model->reset();
    EXPECT_EQ(drawnIndices(*model), std::vector<std::uint32_t>{1});
    EXPECT_EQ(model->rulerKneePosition_, Vector3(300, 400, 4));
    EXPECT_EQ(model->rulerAngle_, 0.0f);
}

TEST_F(DrawingModelTest, AReloadWithFewerLinesDropsTheDrawnLinesItNoLongerHas)
{
    const auto model = load();
    model->addLine(2);
    model->addLine(0);
    ConfigText text;
    text.lines = lines(line(0, 0, 10, 10));
    model->getConfig().loadConfigFromText(text.text(), configPath, true);
    EXPECT_EQ(drawnIndices(*model), std::vector<std::uint32_t>{0});
    EXPECT_TRUE(model->isSolved());
    EXPECT_TRUE(log_.contains("drawn line 0 (configured line 2) does not fit the configuration"));
}

TEST_F(DrawingModelTest, TheRecordRoundTripsInBothArchiveForms)
{
    for (ArchiveForm form : {ArchiveForm::Binary, ArchiveForm::Xml})
    {
        SCOPED_TRACE(SerializeTest::archiveFormName(form));
        const auto saved = load();
        saved->rulerKneePosition_ = Vector3(123.25f, -4.5f, 4.0f);
        saved->rulerAngle_ = -1.5f;
        // 5.2 is no exact binary fraction, so the XML form must keep enough digits to read back
        // the very same float. The negative length and angle show that signs survive.
        saved->addDrawnLine(-87.125f, -1.5f, Vector3(7.5f, 8.25f, 5.2f), 1);
        saved->addLine(0);
        saved->setSkipProgress(0.5f);
        const auto loaded = load();
        StoredArchive stored(form);
        stored.save(*saved);
        stored.load(*loaded);

        EXPECT_EQ(loaded->rulerKneePosition_, saved->rulerKneePosition_);
        EXPECT_EQ(loaded->rulerAngle_, -1.5f);
        ASSERT_EQ(loaded->getLines().size(), 2u);
        for (std::size_t i = 0; i < 2; ++i)
        {
            EXPECT_EQ(loaded->getLineLength(i), saved->getLineLength(i));
            EXPECT_EQ(loaded->getLineAngle(i), saved->getLineAngle(i));
            EXPECT_EQ(loaded->getLineStartPoint(i), saved->getLineStartPoint(i));
            EXPECT_EQ(loaded->getLines()[i].lineIndex, saved->getLines()[i].lineIndex);
        }
        EXPECT_EQ(loaded->getSkipProgress(), 0.5f);
        EXPECT_TRUE(loaded->fitsConfig());
    }
}

// The stored types of an element's children, nested ones in brackets.
std::string storedTypes(const TiXmlElement& element)
{
    std::string types;
    for (const TiXmlElement* value = element.FirstChildElement(); value; value = value->NextSiblingElement())
    {
        types += types.empty() ? "" : " ";
        // Recurses into a nested record, so a vector of three floats comes out as (float float
        // float).
        types += std::string(value->Value()) == "serializable" ? "(" + storedTypes(*value) + ")" : value->Value();
    }
    return types;
}

TEST_F(DrawingModelTest, TheRecordKeepsItsFieldOrder)
{
    const auto model = load();
    // One drawn line is enough to show the list's count and the layout of an entry. A field added,
    // moved or given another type changes the string and fails the test.
    model->addLine(0);
    TiXmlElement archive("archive");
    SerializeArchiveXmlSaving saving(&archive);
    model->serialize(saving);
    // The base's four; the knee, the angle and the drawn lines: a count, then
    // each line's length, angle, start point and index.
    EXPECT_EQ(storedTypes(archive), "bool uint float float (float float float) float "
                                    "(int (float float (float float float) uint))");
}

// A record from another configuration, or damaged, does not fit: the reset
// that follows its load drops the lines it cannot show.
TEST_F(DrawingModelTest, ARecordThatDoesNotFitIsToldAndMendedByTheReset)
{
    const float nan = std::nanf("");
    struct Case
    {
        const char* name;
        std::vector<Model::LineDesc> lines;
        Vector3 knee;
        float angle;
        std::vector<std::uint32_t> kept;
    };
    // Entries give length, angle, start point and configured index. For the line drawn twice, 2,
    // 0, 2 becomes 2, 0: the first of the two stays. With a bad knee or angle the good line is
    // kept and only the arm is put back.
    const Case cases[] = {
        {"a line beyond the configured ones", {{10, 0, {}, 1}, {10, 0, {}, 3}}, {}, 0.0f, {1}},
        {"a line twice", {{10, 0, {}, 2}, {10, 0, {}, 0}, {20, 0, {}, 2}}, {}, 0.0f, {2, 0}},
        {"a line of no finite length", {{nan, 0, {}, 0}, {10, 0, {}, 1}}, {}, 0.0f, {1}},
        {"a line at no finite place", {{10, 0, {1, nan, 0}, 0}}, {}, 0.0f, {}},
        {"a knee at no finite place", {{10, 0, {}, 0}}, {nan, 1, 1}, 0.0f, {0}},
        {"a ruler at no finite angle", {{10, 0, {}, 0}}, {}, INFINITY, {0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto saved = load();
        for (const Model::LineDesc& drawn : c.lines)
            saved->addDrawnLine(drawn.length, drawn.angle, drawn.startPoint, drawn.lineIndex);
        saved->rulerKneePosition_ = c.knee;
        saved->rulerAngle_ = c.angle;
        EXPECT_FALSE(saved->fitsConfig());
        const auto loaded = load();
        StoredArchive stored(ArchiveForm::Binary);
        stored.save(*saved);
        // Drops what was logged while the damaged record was built, so the message below must come
        // from the load.
        log_.clear();
        stored.load(*loaded);

        EXPECT_TRUE(log_.contains("does not fit its configuration: reset"));
        EXPECT_TRUE(loaded->fitsConfig());
        EXPECT_EQ(drawnIndices(*loaded), c.kept);
        // The arm goes back to its configured place in each case, even where only a line was
        // wrong.
        EXPECT_EQ(loaded->rulerKneePosition_, Vector3(300, 400, 4));
        EXPECT_EQ(loaded->rulerAngle_, 0.0f);
    }
}

TEST_F(DrawingModelTest, ARecordThatEndsEarlyKeepsTheLinesReadBeforeTheEnd)
{
    const auto saved = load();
    saved->addLine(2);
    saved->addLine(0);
    saved->rulerAngle_ = 0.5f;
    StoredArchive stored(ArchiveForm::Binary);
    stored.save(*saved);
    const SerializeUtils::Bytes bytes = stored.savedBytes();

    const auto loaded = load();
    // Cut inside the second line's record.
    SerializeArchiveBinVecLoading cut(bytes.data(), bytes.size() - 8);
    EXPECT_THROW(cut % *loaded, TiXmlExt::Exception);
    EXPECT_EQ(drawnIndices(*loaded), std::vector<std::uint32_t>{2});
    // The angle stands before the lines in the record, so the saved 0.5 lay ahead of the cut; the
    // model still ends with 0.
    EXPECT_EQ(loaded->rulerAngle_, 0.0f);
}
}
}
