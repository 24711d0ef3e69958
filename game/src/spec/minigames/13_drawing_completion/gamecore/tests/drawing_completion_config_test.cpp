/*
 * Tests how the drawing's configuration is read, through a Model that loads it from a file. The
 * text comes from a ConfigText whose elements a test can replace one at a time before it is
 * written under configPath. The checks then look at the Config's values and at the log. A load
 * that fails falls back to one fixed set of values with no lines, while the arm's pictures are
 * handled apart from these.
 */
#include "game/src/spec/minigames/13_drawing_completion/gamecore/gamecore_pz13.h"
#include "game/src/spec/minigames/13_drawing_completion/gamecore/tests/drawing_config_text.h"

#include "game/src/gamecore/tests/minigame_fixture.h"
#include "engine/internals/logger/logger.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace DrawingCompletionTest
{
namespace
{
using Gamecore::Puzzles::DrawingCompletion::Config;
using Gamecore::Puzzles::DrawingCompletion::LinePoints;
using Gamecore::Puzzles::DrawingCompletion::Model;
using Strings = std::vector<std::string>;

class DrawingConfigTest : public GamecoreTest::MinigameTest
{
protected:
    // The file has to be written before the Model is built, since the constructor reads it. A
    // default ConfigText is a complete configuration with three lines.
    std::unique_ptr<Model> load(const ConfigText& text)
    {
        folder_.write(configPath, text.text());
        return std::make_unique<Model>(game_->model, std::nullopt);
    }

    Strings errors() const { return log_.messagesAtLevel(LogLevel::Error); }
};

// What a load that ends early leaves behind.
void expectClearedValues(const Config& config)
{
    // Each value here differs from what ReadsEveryElement finds in the default text, such as 600
    // against 200 for the arm, so a value left over from an earlier good load would show.
    EXPECT_EQ(config.getArmLength(), 600.0f);
    EXPECT_EQ(config.getPointSafeRadius(), 10.0f);
    EXPECT_EQ(config.getDrawingDistanceMin(), 100.0f);
    EXPECT_EQ(config.getDrawingDistanceMax(), 400.0f);
    EXPECT_EQ(config.getLinesZ(), 0.0f);
    EXPECT_TRUE(config.getTargetLines().empty());
    EXPECT_EQ(config.getRulerLimitY(), 768.0f);
    EXPECT_EQ(config.getPencilDistanceMin(), 0.0f);
    EXPECT_EQ(config.getPencilDistanceMax(), 100.0f);
    EXPECT_EQ(config.getLineDistance(), 0.0f);
}

// Renames the opening and closing tags alike, so the text stays well-formed and only the part goes
// missing. The counts 7 and 8 are the lengths of the two tags. Both must be found, as replace
// throws std::out_of_range on npos.
void renameRulerPart(ConfigText& text)
{
    text.panelBoard.replace(text.panelBoard.find("<ruler>"), 7, "<rule>");
    text.panelBoard.replace(text.panelBoard.find("</ruler>"), 8, "</rule>");
}

TEST_F(DrawingConfigTest, ReadsEveryElement)
{
    const auto model = load({});
    const Config& config = model->getConfig();

    const auto& base = config.getPanelBoardPart(Config::BaseKnee);
    EXPECT_EQ(base.texture, "/minigames/pz13_drawing_completion/pics/base");
    EXPECT_EQ(base.pivot, Vector2(5, 6));
    EXPECT_EQ(base.position, Vector3(100, 500, 3));
    EXPECT_EQ(config.getPanelBoardPart(Config::CenterKnee).texture, "/shared/center");
    EXPECT_EQ(config.getPanelBoardPart(Config::RulerKnee).position, Vector3(300, 400, 4));
    EXPECT_EQ(config.getPanelBoardPart(Config::RulerConnection).pivot, Vector2(200, 2));
    EXPECT_EQ(config.getPanelBoardPart(Config::Ruler).texture, "/minigames/pz13_drawing_completion/pics/ruler");

    EXPECT_EQ(config.getLinesZ(), 0.5f);
    // Stops the test on a wrong count, since the lines below index the vector.
    ASSERT_EQ(config.getTargetLines().size(), 3u);
    EXPECT_EQ(config.getTargetLines()[0].start, Vector2(10, 20));
    EXPECT_EQ(config.getTargetLines()[0].end, Vector2(110, 20));
    EXPECT_EQ(config.getTargetLines()[2].end, Vector2(-100, 0));
    EXPECT_EQ(config.getArmLength(), 200.0f);
    EXPECT_EQ(config.getPointSafeRadius(), 12.0f);
    EXPECT_EQ(config.getDrawingDistanceMin(), 20.0f);
    EXPECT_EQ(config.getDrawingDistanceMax(), 300.0f);
    EXPECT_EQ(config.getRulerLimitY(), 700.0f);
    EXPECT_EQ(config.getPencilDistanceMin(), -5.0f);
    EXPECT_EQ(config.getPencilDistanceMax(), 50.0f);
    EXPECT_EQ(config.getLineDistance(), 3.0f);
    EXPECT_EQ(errors(), Strings{});
}

TEST_F(DrawingConfigTest, AFileWithoutLinesIsSolvedAtOnce)
{
    ConfigText text;
    // An element with z but no children is valid, unlike a missing element: no error is logged,
    // and with nothing left to draw the game is solved.
    text.lines = "<lines z='2'/>";
    const auto model = load(text);
    EXPECT_TRUE(model->getConfig().getTargetLines().empty());
    EXPECT_EQ(model->getConfig().getLinesZ(), 2.0f);
    EXPECT_TRUE(model->isSolved());
    EXPECT_EQ(errors(), Strings{});
}

// Each damage ends the load: the game keeps the cleared values, no lines at
// all, so it counts as solved.
TEST_F(DrawingConfigTest, DamageEndsTheLoadWithTheClearedValues)
{
    // Each function damages one element of a fresh, complete ConfigText, so a failing case points
    // at that element.
    const std::vector<std::pair<std::string, std::function<void(ConfigText&)>>> damages = {
        {"no panel board", [](ConfigText& t) { t.panelBoard = ""; }},
        {"no ruler part", [](ConfigText& t) { renameRulerPart(t); }},
        {"no lines", [](ConfigText& t) { t.lines = ""; }},
        {"lines without z", [](ConfigText& t) { t.lines = "<lines/>"; }},
        {"a line without an end",
         [](ConfigText& t) { t.lines = "<lines z='0'><line><start x='1' y='1'/></line></lines>"; }},
        {"a line starting where it ends",
         [](ConfigText& t) {
             // The first line is good and the second has no length. The cleared values expected
             // below have no lines, so the good one goes as well.
             t.lines = DrawingCompletionTest::lines(DrawingCompletionTest::line(0, 0, 50, 0) +
                                                    DrawingCompletionTest::line(5, 5, 5, 5));
         }},
        {"no distance", [](ConfigText& t) { t.distance = ""; }},
        {"a distance of 0", [](ConfigText& t) { t.distance = "<distance max='0'/>"; }},
        {"a negative distance", [](ConfigText& t) { t.distance = "<distance max='-200'/>"; }},
        {"no safe radius", [](ConfigText& t) { t.pointSafeRadius = "<point_safe_radius/>"; }},
        {"no drawing maximum", [](ConfigText& t) { t.drawingDistance = "<drawing_distance min='1'/>"; }},
        {"no ruler", [](ConfigText& t) { t.ruler = ""; }},
        {"no line distance",
         [](ConfigText& t) { t.ruler = "<ruler limit_y='1' pencil_distance_min='0' pencil_distance_max='1'/>"; }},
        {"a word for a number", [](ConfigText& t) { t.pointSafeRadius = "<point_safe_radius value='wide'/>"; }},
        {"an endless number", [](ConfigText& t) { t.distance = "<distance max='inf'/>"; }},
        {"not a number", [](ConfigText& t) { t.drawingDistance = "<drawing_distance min='nan' max='3'/>"; }},
    };
    for (const auto& [name, damage] : damages)
    {
        SCOPED_TRACE(name);
        // Without this the message logged for the first case would satisfy the check in the later
        // ones.
        log_.clear();
        ConfigText text;
        damage(text);
        const auto model = load(text);
        expectClearedValues(model->getConfig());
        EXPECT_TRUE(model->isSolved());
        EXPECT_TRUE(log_.contains("could not parse file \"" + configPath + "\"")) << testing::PrintToString(errors());
    }
}

TEST_F(DrawingConfigTest, TheArmsPicturesStayAsTheLastLoadLeftThem)
{
    // The good load comes first to fill the parts; the second goes into the same Config, so what
    // it leaves alone can be seen.
    const auto model = load({});
    ConfigText text;
    text.panelBoard.replace(text.panelBoard.find("pics/base"), 9, "pics/other");
    renameRulerPart(text);
    model->getConfig().loadConfigFromText(text.text(), configPath, true);

    const Config& config = model->getConfig();
    // The first load had set 200 for the arm and three lines, so finding the cleared values shows
    // that a failed reload does not bring the old ones back.
    expectClearedValues(config);
    // Read before the damage: the new picture; after it: the last load's.
    EXPECT_EQ(config.getPanelBoardPart(Config::BaseKnee).texture, "/minigames/pz13_drawing_completion/pics/other");
    EXPECT_EQ(config.getPanelBoardPart(Config::Ruler).texture, "/minigames/pz13_drawing_completion/pics/ruler");
}

TEST_F(DrawingConfigTest, AMissingFileLeavesTheClearedValues)
{
    // Built directly, as load would write the file.
    const auto model = std::make_unique<Model>(game_->model, std::nullopt);
    expectClearedValues(model->getConfig());
    EXPECT_EQ(model->getConfig().getPanelBoardPart(Config::RulerKnee).texture, "");
    // The knee takes its place from the ruler knee's part, which no load has filled.
    EXPECT_EQ(model->rulerKneePosition_, Vector3());
    EXPECT_TRUE(log_.contains("could not open file \"" + configPath + "\""));
}
}
}
