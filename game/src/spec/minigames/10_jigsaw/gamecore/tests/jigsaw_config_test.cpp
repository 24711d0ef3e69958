/*
 * Drives the jigsaw's configuration reader through whole models: each test puts XML text where the
 * model looks for it, builds a model, then asks the Config and PieceConfig behind it and the log.
 * The helpers at the top make small two-piece files, edit one spot of a good file, or write a
 * drawing per angle. The tests go from a plain read through neighbours, angles and broken files to
 * reloads with resourceChanged and points carried between angles. The last test loads the sample
 * data instead, then deals and solves it.
 */
#include "game/src/spec/minigames/10_jigsaw/gamecore/tests/jigsaw_fixture.h"

#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <physfs.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Named, so that a unity build does not mix these names with another
// test file's.
namespace JigsawConfigTests
{
namespace
{
using Gamecore::Puzzles::Jigsaw::Config;
using Gamecore::Puzzles::Jigsaw::Model;
using Gamecore::Puzzles::Jigsaw::PieceConfig;
using JigsawTest::Layout;
using Strings = std::vector<std::string>;

// The text with the first "from" replaced.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    // Text that lacks the wanted spot fails the test here and comes back unchanged. The failure is
    // not fatal, so the caller goes on with the unedited file, and the message names the spot that
    // was not found.
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Two 100 by 100 pieces side by side, pivots at (200, 200) and (300, 200). By default each names
// the other and the frame, so the file loads without a warning; a test passes other neighbour
// texts to break that symmetry.
Layout twoPieces(const std::string& first = "1,w", const std::string& second = "0,w")
{
    Layout layout;
    layout.pieces = {{first, 200, 200}, {second, 300, 200}};
    return layout;
}

// Two pieces drawn anew for each of four angles, each drawing cut into two
// triangles; the drawing at 90 degrees is the one at 0 turned a quarter, the
// one at 180 has the second triangle's corner a drawn out.
std::string twoPerspectivePieces(const std::string& versions)
{
    // configText() writes a perspective block of its own here, with no triangles. The text is cut
    // where that block begins and a block with two triangles per version is put in its place, so
    // the closing config tag, cut off as well, has to be written again. Both pieces get the same
    // versions.
    Layout layout = twoPieces();
    layout.extraTextures = "1";
    std::string text = JigsawTest::configText(layout);
    const std::size_t from = text.find("  <perspective>");
    return text.substr(0, from) + "  <perspective>\n" + "    <piece index='0' num_triangles='2'>" + versions +
           "</piece>\n" + "    <piece index='1' num_triangles='2'>" + versions + "</piece>\n" +
           "  </perspective>\n</config>\n";
}

// The default size suits a drawing 100 wide and 60 high; the quarter turned ones pass 60 by 100.
// The size is read from these attributes and not worked out from the triangles.
std::string version(int angle, const std::string& triangles, const std::string& size = "width='100' height='60'")
{
    return "<version angle='" + std::to_string(angle) + "' " + size + ">" + triangles + "</version>";
}

// The 100 by 60 rectangle cut along the diagonal from (100, 0) to (0, 60). The first triangle
// holds the top left corner, the second the bottom right one.
const std::string unturnedTriangles = "<triangle ax='0' ay='0' bx='100' by='0' cx='0' cy='60'/>"
                                      "<triangle ax='100' ay='60' bx='0' by='60' cx='100' cy='0'/>";
// The same corners in the same order, each (x, y) moved to (60 - y, x): corner b of the first
// triangle goes from (100, 0) to (60, 100). The order has to match, because points are carried
// from corner a to a, b to b and c to c.
const std::string quarterTriangles = "<triangle ax='60' ay='0' bx='60' by='100' cx='0' cy='0'/>"
                                     "<triangle ax='0' ay='100' bx='0' by='0' cx='60' cy='100'/>";

// Corner a of the second triangle lies at (200, 120) instead of (100, 60), the rest is as at 0
// degrees. A point of the second triangle therefore moves between 0 and 180, while a point of the
// first stays put.
const std::string deformedTriangles = "<triangle ax='0' ay='0' bx='100' by='0' cx='0' cy='60'/>"
                                      "<triangle ax='200' ay='120' bx='0' by='60' cx='100' cy='0'/>";

// One version for each multiple of 90 below 360, in rising order as the reader demands. The
// version at 270 reuses the quarter turn's triangles, so 90 and 270 are the same drawing here.
std::string fourVersions()
{
    return version(0, unturnedTriangles) + version(90, quarterTriangles, "width='60' height='100'") +
           version(180, deformedTriangles) + version(270, quarterTriangles, "width='60' height='100'");
}

class JigsawConfigTest : public JigsawTest::JigsawFixture
{
};

// Nearly every value differs from the default that a failed load leaves behind, so a setting that
// was not read would show up.
TEST_F(JigsawConfigTest, ReadsEverySetting)
{
    Layout layout = twoPieces();
    // The sides are written in another order than Rect takes them, left, top, right, bottom. The
    // expected Rect(30, 40, 900, 700) holds only if they are read by name.
    layout.startBounds = "bottom='700' right='900' top='40' left='30'";
    const auto model = makeJigsaw(layout);
    const Config& config = model->getConfig();

    EXPECT_FLOAT_EQ(config.getZStart(), 0.9f);
    EXPECT_FLOAT_EQ(config.getZStep(), -0.01f);
    EXPECT_EQ(config.getRotationStepDegrees(), 90);
    EXPECT_FALSE(config.hasExtraTextures());
    EXPECT_EQ(config.getStartPosBounds(), Rect(30, 40, 900, 700));
    EXPECT_EQ(config.getMovePosBounds(), Rect(10, 20, 1000, 740));
    EXPECT_FLOAT_EQ(config.getAttachThreshold(), 5.0f);
    EXPECT_TRUE(config.areWallsEnabled());
    EXPECT_FLOAT_EQ(config.getDragStartTime(), 0.25f);
    EXPECT_EQ((Strings{config.getDropSound(), config.getTakeSound(), config.getRotateSound(), config.getWinSound()}),
              (Strings{"drop", "take", "rotate", "win"}));
    EXPECT_FLOAT_EQ(config.getHintFadeSpeed(), 2.0f);
    EXPECT_FLOAT_EQ(config.getHintShowTime(), 1.5f);
    // The file says resources/piece_, a relative path, and it comes back with the configuration's
    // own folder in front. A prefix that begins with a slash is kept as written, as the reload
    // test below shows.
    EXPECT_EQ(config.getTexturePrefix(), "/minigames/pz10_assembling_the_drawing/resources/piece_");
    EXPECT_EQ(config.getFreeTextureSuffix(), std::optional<std::string>("_free"));
    EXPECT_EQ(config.getFirstIndex(), 1u);

    // An assertion that ends the test, since asking for piece 1 makes no sense if fewer were read.
    ASSERT_EQ(config.getNumPieces(), 2u);
    const PieceConfig& second = config.getPieceConfig(1);
    EXPECT_EQ(second.getNeighbours(), std::vector<int>{0});
    EXPECT_TRUE(second.touchesWall());
    EXPECT_EQ(second.getPivot(), (Vector2{50, 50}));
    EXPECT_EQ(second.getPosition(), (Vector2{300, 200}));
    EXPECT_EQ(errors(), Strings{});
}

TEST_F(JigsawConfigTest, NeighbourTokensSkipEmptiesAndMarkTheFrame)
{
    Layout layout;
    // The list is split at commas: an empty token, as in "2,,w,3" or at the end of "1,", is passed
    // over, and w sets the frame flag wherever it stands. So "2,,w,3" gives the neighbours 2 and 3
    // and a piece at the frame. Pieces 1, 2 and 3 name each other both ways, which keeps the file
    // consistent.
    layout.pieces = {{"w", 200, 200}, {"2,,w,3", 300, 200}, {"1", 200, 300}, {"1,", 300, 300}};
    const auto model = makeJigsaw(layout);
    const Config& config = model->getConfig();
    ASSERT_EQ(config.getNumPieces(), 4u);
    EXPECT_TRUE(config.getPieceConfig(0).getNeighbours().empty());
    EXPECT_TRUE(config.getPieceConfig(0).touchesWall());
    EXPECT_EQ(config.getPieceConfig(1).getNeighbours(), (std::vector<int>{2, 3}));
    EXPECT_TRUE(config.getPieceConfig(1).touchesWall());
    EXPECT_TRUE(config.getPieceConfig(1).hasNeighbour(3));
    EXPECT_FALSE(config.getPieceConfig(1).hasNeighbour(0));
    EXPECT_FALSE(config.getPieceConfig(2).touchesWall());
    EXPECT_EQ(errors(), Strings{});
}

TEST_F(JigsawConfigTest, ANeighbourWrittenOnOneSideOnlyIsReportedAndKept)
{
    // Piece 0 names piece 1, but piece 1 names just the frame. The mismatch is a warning and not
    // an error: the load goes through, and piece 0 keeps the neighbour it was given.
    const auto model = makeJigsaw(twoPieces("1,w", "w"));
    ASSERT_EQ(model->getConfig().getNumPieces(), 2u);
    EXPECT_EQ(model->getConfig().getPieceConfig(0).getNeighbours(), std::vector<int>{1});
    EXPECT_EQ(log_.messagesAtLevel(LogLevel::Warning),
              Strings{JigsawTest::loadPrefix + "piece 0 names piece 1 as its neighbour, but not the other way round"});
    EXPECT_EQ(errors(), Strings{});
}

TEST_F(JigsawConfigTest, WithoutExtraTexturesEveryAngleIsThePiecesOwnSize)
{
    // The angles are the multiples of the step from 0 up to but not including 360, so 120 gives 0,
    // 120 and 240, and a step of 360 leaves the unturned piece alone.
    for (const auto& [step, angles] :
         {std::pair<std::string, std::vector<int>>{"90", {0, 90, 180, 270}}, {"120", {0, 120, 240}}, {"360", {0}}})
    {
        SCOPED_TRACE(step);
        Layout layout = twoPieces();
        layout.step = step;
        const auto model = makeJigsaw(layout);
        const PieceConfig& piece = model->getConfig().getPieceConfig(0);
        // Every whole degree is asked for, so an angle too many is found as surely as one too few.
        // 360 itself is outside the range.
        for (int angle = 0; angle < 360; ++angle)
            EXPECT_EQ(piece.hasVersion(angle), std::find(angles.begin(), angles.end(), angle) != angles.end());
        for (const int angle : angles)
            EXPECT_EQ(piece.getSize(angle), (Vector2{100, 100}));
        // Without a drawing per angle there is nothing to deform, and the versions carry a size
        // alone.
        EXPECT_EQ(piece.getNumVersionTriangles(), 0u);
        EXPECT_EQ(errors(), Strings{});
    }
}

TEST_F(JigsawConfigTest, WithExtraTexturesEachAngleHasItsOwnDrawing)
{
    // With a step of 90 four versions are wanted. The extra one at 360 comes after them, and the
    // file still loads without an error.
    const auto model = makeJigsawFromText(twoPerspectivePieces(fourVersions() + version(360, unturnedTriangles)));
    const Config& config = model->getConfig();
    ASSERT_EQ(config.getNumPieces(), 2u);
    EXPECT_TRUE(config.hasExtraTextures());
    const PieceConfig& piece = config.getPieceConfig(1);
    EXPECT_EQ(piece.getSize(0), (Vector2{100, 60}));
    EXPECT_EQ(piece.getSize(90), (Vector2{60, 100}));
    // The fifth version is not one of the angles.
    EXPECT_FALSE(piece.hasVersion(360));
    EXPECT_EQ(piece.getNumVersionTriangles(), 2u);
    // Triangle 1 of the quarter turned version, checked corner by corner: a different order would
    // not change its shape but would send carried points to the wrong place.
    const PieceConfig::Triangle& triangle = piece.getVersionTriangle(90, 1);
    EXPECT_EQ(triangle.a, (Vector2{0, 100}));
    EXPECT_EQ(triangle.b, (Vector2{0, 0}));
    EXPECT_EQ(triangle.c, (Vector2{60, 100}));
    EXPECT_EQ(errors(), Strings{});
}

TEST_F(JigsawConfigTest, AMissingVersionIsAFailedCheckAndThrows)
{
    const auto model = makeJigsaw(twoPieces());
    const PieceConfig& piece = model->getConfig().getPieceConfig(0);
    // 45 is no multiple of the step of 90, so no version exists for it. The lookup throws rather
    // than handing back a size of zero or the nearest angle.
    EXPECT_THROW(piece.getSize(45), TiXmlExt::Exception);
    EXPECT_TRUE(log_.hasNoEntry());
    // Emptied so that the second check sees what getVersionTriangle() logged and not what
    // getSize() left behind.
    log_.clear();
    EXPECT_THROW(piece.getVersionTriangle(45, 0), TiXmlExt::Exception);
    EXPECT_TRUE(log_.hasNoEntry());
}

// Each file fails to load: the reader's message, if it has one, then the
// base's; the game is left without pieces, which counts as solved.
TEST_F(JigsawConfigTest, BrokenFilesLeaveTheGameWithoutPieces)
{
    // Most cases change one spot of this text, which loads as it stands, so the failure can be put
    // down to that spot. The perspective cases start from twoPerspectivePieces() instead.
    const std::string good = JigsawTest::configText(twoPieces());
    const std::string exceptionCaught = "TiXmlExt::Exception caught";
    const struct
    {
        const char* what;
        std::string text;
        // Filled where the reader logs a message of its own before throwing. The missing or
        // misplaced versions and the neighbour that is no number throw without one, and then the
        // base's line is the whole log.
        std::string message; // empty: none of the reader's own
        // The kind of exception named by the base. TiXmlExt's more special exceptions and boost's
        // bad cast are told apart here, so a case also pins down which check stopped the load.
        std::string caught;
    } cases[] = {
        {"a step of 0", replaced(good, "step_degrees='90'", "step_degrees='0'"),
         "rotation step 0 is not a positive divisor of 360 degrees", exceptionCaught},
        {"a negative step", replaced(good, "step_degrees='90'", "step_degrees='-90'"),
         "rotation step -90 is not a positive divisor of 360 degrees", exceptionCaught},
        {"a step that does not divide 360", replaced(good, "step_degrees='90'", "step_degrees='7'"),
         "rotation step 7 is not a positive divisor of 360 degrees", exceptionCaught},
        {"a piece out of order", replaced(good, "<piece index='1'", "<piece index='2'"),
         "incorrect piece index: 2 (expected 1)", exceptionCaught},
        {"a single piece", replaced(good, "<piece index='1'", "<other index='1'"),
         "insufficient pieces for a jigsaw puzzle (1, expecting at least 2)", exceptionCaught},
        {"a neighbour beyond the pieces", replaced(good, "neighbours='1,w'", "neighbours='1,2,w'"),
         "piece 0: neighbour 2 is not another of the 2 pieces", exceptionCaught},
        {"a negative neighbour", replaced(good, "neighbours='0,w'", "neighbours='-1,w'"),
         "piece 1: neighbour -1 is not another of the 2 pieces", exceptionCaught},
        {"a piece its own neighbour", replaced(good, "neighbours='1,w'", "neighbours='0,1'"),
         "piece 0: neighbour 0 is not another of the 2 pieces", exceptionCaught},
        {"no threshold", replaced(good, "threshold='5' ", ""),
         "<><config><piece_params><attach>: absent attribute \"threshold\"", "TiXmlExt::AttributeException caught"},
        {"no sounds", replaced(replaced(good, "<sounds>", "<noises>"), "</sounds>", "</noises>"),
         "<><config>: absent tag \"sounds\"", "TiXmlExt::ElementException caught"},
        {"a step that is no number", replaced(good, "step_degrees='90'", "step_degrees='ninety'"),
         "Bad lexical cast 'ninety' -> 'int'", "TiXmlExt::AttributeException caught"},
        {"a neighbour that is no number", replaced(good, "neighbours='1,w'", "neighbours='1, w'"), "",
         "boost::bad_lexical_cast caught"},
        {"extra textures without perspective", replaced(good, "extra_textures='0'", "extra_textures='1'"), "",
         exceptionCaught},
        {"a perspective piece out of order",
         replaced(twoPerspectivePieces(fourVersions()), "<piece index='0' num", "<piece index='5' num"),
         "incorrect piece perspective index: 5 (expected 0)", exceptionCaught},
        {"a version missing",
         twoPerspectivePieces(version(0, unturnedTriangles) + version(90, quarterTriangles) +
                              version(180, unturnedTriangles)),
         "", exceptionCaught},
        {"a version twice",
         twoPerspectivePieces(version(0, unturnedTriangles) + version(180, unturnedTriangles) +
                              version(180, unturnedTriangles) + version(270, quarterTriangles)),
         "", exceptionCaught},
        {"a triangle short",
         twoPerspectivePieces(version(0, unturnedTriangles) + version(90, quarterTriangles) +
                              version(180, "<triangle ax='0' ay='0' bx='1' by='0' cx='0' cy='1'/>") +
                              version(270, quarterTriangles)),
         "", exceptionCaught},
    };
    // The start of the line that follows a failed load, whichever exception ended it. The case
    // adds the name of the exception.
    const std::string notParsed = JigsawTest::loadPrefix + "could not parse file \"" + JigsawTest::configPath + "\": ";
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.what);
        // The log lives as long as the test, so the errors of the case before would otherwise be
        // counted again.
        log_.clear();
        const auto model = makeJigsawFromText(testCase.text);
        Strings expected;
        // Order matters in the comparison: the reader logs where it finds the fault, and the line
        // about the exception comes after it, once the exception has been caught.
        if (!testCase.message.empty())
            expected.push_back(JigsawTest::loadPrefix + testCase.message);
        expected.push_back(notParsed + testCase.caught);
        EXPECT_EQ(errors(), expected);
        EXPECT_EQ(model->getConfig().getNumPieces(), 0u);
        EXPECT_EQ(model->getNumPieces(), 0u);
        // With no pieces there is no join left to make, so the game counts as solved and the
        // player is not stuck in front of a broken file.
        EXPECT_TRUE(model->isSolved());
        // One deal is enough, as an empty table has nothing attachable. The count starts at 1 for
        // the deal that is made in any case.
        EXPECT_EQ(model->randomize(), 1u);
        EXPECT_TRUE(model->fitsConfig());
    }
}

TEST_F(JigsawConfigTest, AFailedLoadBringsBackTheDefaultsButKeepsTheSounds)
{
    Layout layout = twoPieces();
    // The default is walls enabled. Starting from the opposite makes the check below tell a
    // restored default from a value left over from the first load.
    layout.walls = "0";
    const auto model = makeJigsaw(layout);
    // Just the opening tag is renamed, so the closing hints tag no longer matches it and the file
    // cannot be read. Writing the file changes nothing yet; the reload starts with
    // resourceChanged().
    folder_.write(JigsawTest::configPath, replaced(JigsawTest::configText(layout), "<hints>", "<clues>"));
    model->getConfig().resourceChanged(JigsawTest::configPath);
    const Config& config = model->getConfig();
    // The pieces of the old settings are gone with them.
    EXPECT_EQ(model->getNumPieces(), 0u);
    EXPECT_TRUE(log_.contains("Gamecore::Puzzles::Jigsaw::Model does not fit its configuration: reset"));

    // From here on the values are the defaults and neither the first file's nor the parts of the
    // second that could have been read before the failure: the step was 90 in both files and is
    // 180 now.
    EXPECT_EQ(config.getRotationStepDegrees(), 180);
    EXPECT_TRUE(config.areWallsEnabled());
    EXPECT_EQ(config.getStartPosBounds(), Rect(0, 0, 1024, 768));
    EXPECT_EQ(config.getMovePosBounds(), Rect(0, 0, 1024, 768));
    EXPECT_FLOAT_EQ(config.getHintFadeSpeed(), 1.0f);
    EXPECT_FLOAT_EQ(config.getHintShowTime(), 1.0f);
    EXPECT_FLOAT_EQ(config.getAttachThreshold(), 0.0f);
    EXPECT_EQ(config.getTexturePrefix(), "");
    EXPECT_EQ(config.getFreeTextureSuffix(), std::nullopt);
    EXPECT_EQ(config.getNumPieces(), 0u);
    // The sounds are the exception: the name read from the first file is still there after the
    // failed load.
    EXPECT_EQ(config.getWinSound(), "win");
}

TEST_F(JigsawConfigTest, ADroppedSuffixIsAbsentAfterAReload)
{
    Layout layout = twoPieces();
    const auto model = makeJigsaw(layout);
    // The first load took the suffix _free from the layout's default attributes. This text leaves
    // the attribute out, and the reload must not keep the old value.
    layout.piecesAttributes = "texture_prefix='/pics/p' first_index='0'";
    folder_.write(JigsawTest::configPath, JigsawTest::configText(layout));
    model->getConfig().resourceChanged(JigsawTest::configPath);
    EXPECT_EQ(model->getConfig().getFreeTextureSuffix(), std::nullopt);
    EXPECT_EQ(model->getConfig().getTexturePrefix(), "/pics/p");
    EXPECT_EQ(errors(), Strings{});

    // The attribute is back, so the optional holds a value again. Absent and present are told
    // apart, whatever text is given.
    layout.piecesAttributes = "texture_prefix='/pics/p' free_texture_suffix='' first_index='0'";
    folder_.write(JigsawTest::configPath, JigsawTest::configText(layout));
    model->getConfig().resourceChanged(JigsawTest::configPath);
    EXPECT_EQ(model->getConfig().getFreeTextureSuffix(), std::optional<std::string>(""));
}

TEST_F(JigsawConfigTest, APointIsCarriedBetweenVersionsByItsTriangle)
{
    const auto model = makeJigsawFromText(twoPerspectivePieces(fourVersions()));
    const PieceConfig& piece = model->getConfig().getPieceConfig(0);
    // A point keeps its weights for the corners a, b and c. (20, 10) in the first triangle has
    // 0.6333, 0.2 and 0.1667; at 90 degrees the same weights of (60, 0), (60, 100) and (0, 0) give
    // x = 60 * 0.8333 = 50 and y = 100 * 0.2 = 20.
    const struct
    {
        const char* what;
        Vector2 point;
        int from;
        int to;
        // For (80, 50) and the drawn out corner at 180: 0.6333 * 200 + 0.1667 * 100 = 143.333 and
        // 0.6333 * 120 + 0.2 * 60 = 88. Outside, a weight may be negative: (120, 30) has 0.7, -0.2
        // and 0.5 in the second triangle, which gives (190, 72).
        Vector2 expected;
    } cases[] = {
        {"inside the first triangle", {20, 10}, 0, 90, {50, 20}},
        {"inside the second triangle", {80, 50}, 0, 90, {10, 80}},
        {"back again", {10, 80}, 90, 0, {80, 50}},
        {"to the same angle", {33, 44}, 0, 0, {33, 44}},
        {"on the first triangle's line a→b, so outside both", {50, 0}, 0, 90, {60, 50}},
        {"in the first triangle of a deformed drawing", {20, 10}, 0, 180, {20, 10}},
        {"in the second triangle of a deformed drawing, by its weights", {80, 50}, 0, 180, {143.3333f, 88}},
        // 20 from the second triangle's edge line x = 100, 30 from the first's y = 0.
        {"outside, by the nearest triangle's weights", {120, 30}, 0, 180, {190, 72}},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.what);
        const Vector2 carried = piece.convertLocalPointBetweenAngles(testCase.point, testCase.from, testCase.to);
        // The weights are worked out in floats and 143.3333 is itself rounded, so an exact
        // comparison would fail.
        EXPECT_NEAR(carried.x, testCase.expected.x, 1e-3f);
        EXPECT_NEAR(carried.y, testCase.expected.y, 1e-3f);
    }
}

TEST_F(JigsawConfigTest, WithoutTrianglesAPointStaysWhereItIs)
{
    const auto model = makeJigsaw(twoPieces());
    // The angles 0 and 270 both exist, yet the point is handed back unchanged: turning the single
    // image is left to the scene.
    EXPECT_EQ(model->getConfig().getPieceConfig(0).convertLocalPointBetweenAngles({12, 34}, 0, 270), (Vector2{12, 34}));
}

TEST_F(JigsawConfigTest, TheSampleConfigurationLoadsCleanly)
{
    // The null mount point puts the sample directory at the root, and the 1 appends it to the
    // search path. If mounting fails the test ends here, as the model would have nothing to load.
    ASSERT_NE(PHYSFS_mount(ORB_SAMPLE_DATA_DIR, nullptr, 1), 0);
    const auto model = std::make_unique<Model>(game_->model, std::nullopt);
    // The configuration is read while the model is built, so the directory can go again at once
    // and is not left in the search path for the tests that follow.
    PHYSFS_unmount(ORB_SAMPLE_DATA_DIR);
    EXPECT_EQ(log_.errors(), Strings{});
    EXPECT_EQ(log_.messagesAtLevel(LogLevel::Warning), Strings{});
    const Config& config = model->getConfig();
    ASSERT_EQ(config.getNumPieces(), 6u);
    EXPECT_EQ(config.getRotationStepDegrees(), 90);
    EXPECT_FALSE(config.hasExtraTextures());
    EXPECT_TRUE(config.areWallsEnabled());

    // It can be dealt, and solved by joining every neighbour.
    model->randomize();
    // A fresh deal must leave no join ready made, with the sample's own start area and threshold.
    EXPECT_EQ(model->countPossibleAttachments(), 0u);
    // Puts the pieces at their solved places and leaves the joins open. attachPieces() demands
    // that a pair is attachable, so the loop below could not work on the dealt pieces.
    model->skip();
    // Both sides name each other, or the load would have warned. Taking a neighbour with a higher
    // index joins each pair once; joining it again from the other side would be a failed check and
    // show up among the errors.
    for (int piece = 0; piece < 6; ++piece)
        for (const int neighbour : config.getPieceConfig(piece).getNeighbours())
            if (neighbour > piece)
                model->attachPieces(piece, neighbour);
    EXPECT_TRUE(model->isSolved());
    EXPECT_EQ(log_.errors(), Strings{});
}
}
}
