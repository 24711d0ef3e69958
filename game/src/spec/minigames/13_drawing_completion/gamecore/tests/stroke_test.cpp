/*
 * Tests how a pencil stroke along a ruler starts, grows, sounds, matches a target line and fades
 * out. Most tests press at x 150 beside one fixed level ruler, drag with moveTo and compare the
 * result with values worked out from the ruler's knee and the configured limits. Tests that need
 * other target lines or another drawing window write a new configuration and build a separate
 * model from it. The fade is tested without a model, by feeding it frame times.
 */
#include "game/src/spec/minigames/13_drawing_completion/gamecore/gamecore_pz13.h"
#include "game/src/spec/minigames/13_drawing_completion/gamecore/gamecore_pz13_ruler_line.h"
#include "game/src/spec/minigames/13_drawing_completion/gamecore/gamecore_pz13_stroke.h"
#include "game/src/spec/minigames/13_drawing_completion/gamecore/gamecore_pz13_stroke_fade.h"
#include "game/src/spec/minigames/13_drawing_completion/gamecore/tests/drawing_config_text.h"

#include "game/src/gamecore/tests/minigame_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace DrawingCompletionTest
{
namespace
{
using Gamecore::Puzzles::DrawingCompletion::LinePoints;
using Gamecore::Puzzles::DrawingCompletion::LoopCue;
using Gamecore::Puzzles::DrawingCompletion::Model;
using Gamecore::Puzzles::DrawingCompletion::RulerLine;
using Gamecore::Puzzles::DrawingCompletion::Stroke;
using Gamecore::Puzzles::DrawingCompletion::StrokeFade;

using DrawingCompletionTest::halfPi;

// A level ruler whose knee is at (100, 200): the drawing window runs from
// x 120 to x 400, the pencil band from the edge up to 50 above it, and a
// stroke lies 10 above the edge. The safe radius is 10.
class StrokeTest : public GamecoreTest::MinigameTest
{
protected:
    // The base fixture is built before the members, so load() can already use its folder and game
    // here.
    StrokeTest() : model_(load(std::string())) {}

    // Each call overwrites the same file and builds a new model from it. The window is given as
    // raw attributes, so it has to name both min and max.
    std::unique_ptr<Model> load(const std::string& lines, const std::string& window = "min='20' max='300'")
    {
        ConfigText text;
        text.lines = "<lines z='0.5'>" + lines + "</lines>";
        text.pointSafeRadius = "<point_safe_radius value='10'/>";
        text.drawingDistance = "<drawing_distance " + window + "/>";
        text.ruler = "<ruler limit_y='700' pencil_distance_min='0' pencil_distance_max='50' line_distance='2'/>";
        folder_.write(configPath, text.text());
        return std::make_unique<Model>(game_->model, std::nullopt);
    }

    const RulerLine level_{{100, 200}, 0.0f};
    std::unique_ptr<Model> model_;
};

std::string lineBetween(const Vector2& start, const Vector2& end)
{
    return DrawingCompletionTest::line(start.x, start.y, end.x, end.y);
}

TEST_F(StrokeTest, ThePencilDrawsInTheBandBesideTheEdgeWithinTheWindow)
{
    struct Case
    {
        const char* name;
        Vector2 point;
        bool draws;
    };
    // With the knee at (100, 200), x - 100 must lie in 20 to 300 and 200 - y in 0 to 50, limits
    // included. So (150, 149) fails because it is 51 above the edge, and (401, 180) because it is
    // 301 along the ruler.
    const Case cases[] = {
        {"on the edge", {150, 200}, true},
        {"at the band's outer edge", {150, 150}, true},
        {"beyond the band", {150, 149}, false},
        {"on the far side of the edge", {150, 201}, false},
        {"at the window's near end", {120, 180}, true},
        {"before the window", {119, 180}, false},
        {"at the window's far end", {400, 180}, true},
        {"beyond the window", {401, 180}, false},
        {"behind the knee", {50, 180}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(level_.allowsPencil(model_->getConfig(), c.point), c.draws) << c.name;

    // Turned a quarter down, the band lies to the right of the ruler.
    const RulerLine down({100, 200}, halfPi);
    // The ruler now runs towards larger y: (130, 300) is 100 along it and 30 beside it on the
    // pencil's side. (70, 300) is as far off on the other side, and (130, 100) lies behind the
    // knee.
    EXPECT_TRUE(down.allowsPencil(model_->getConfig(), {130, 300}));
    EXPECT_FALSE(down.allowsPencil(model_->getConfig(), {70, 300}));
    EXPECT_FALSE(down.allowsPencil(model_->getConfig(), {130, 100}));
}

TEST_F(StrokeTest, AWindowFromTheKneeLetsThePencilDrawBehindIt)
{
    // Behind the knee the distance along the ruler counts as 0.
    const auto model = load("", "min='0' max='300'");
    // The same point fails with the default window, whose near end is 20; a counted distance of 0
    // passes only because the minimum is 0 here.
    EXPECT_TRUE(level_.allowsPencil(model->getConfig(), {50, 180}));
}

TEST_F(StrokeTest, TheStrokeStartsBesideTheEdgeOnThePointersSide)
{
    const Stroke above(level_, model_->getConfig(), {150, 180});
    EXPECT_NEAR(above.getStart().x, 150.0f, 1e-4f);
    EXPECT_NEAR(above.getStart().y, 190.0f, 0.05f);
    EXPECT_EQ(above.getWidth(), 0.0f);
    // This press lies outside the pencil band, yet the constructor accepts it and puts the stroke
    // 10 below the edge. Whether drawing is permitted is a separate question, asked with
    // allowsPencil.
    const Stroke below(level_, model_->getConfig(), {150, 230});
    EXPECT_NEAR(below.getStart().y, 210.0f, 0.05f);
}

// The stroke covers what the pen swept, within the window; the pointer's
// distance from the ruler does not matter.
TEST_F(StrokeTest, TheStrokeGrowsOverWhatThePenSweeps)
{
    struct Move
    {
        float x;
        float from; // the stretch covered, as x on screen
        float to;
    };
    struct Case
    {
        const char* name;
        std::vector<Move> moves;
    };
    // The moves of a case act on one stroke, so the expected stretch only ever widens: after 250,
    // going back to 140 gives 140 to 250. Pointer positions outside the window are cut to its
    // ends, 600 to 400 and 0 to 120.
    const Case cases[] = {
        {"forwards", {{250, 150, 250}, {300, 150, 300}}},
        {"backwards", {{130, 130, 150}, {125, 125, 150}}},
        {"forwards, then back inside", {{250, 150, 250}, {200, 150, 250}}},
        {"forwards, then back past the press", {{250, 150, 250}, {140, 140, 250}}},
        {"backwards, then forwards past the press", {{130, 130, 150}, {200, 130, 200}}},
        {"against the window's far end", {{600, 150, 400}, {900, 150, 400}}},
        {"against the window's near end", {{0, 120, 150}, {250, 120, 250}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Stroke stroke(level_, model_->getConfig(), {150, 180});
        float y = 170.0f;
        for (const Move& move : c.moves)
        {
            // The pointer also drifts by 3 in y with each move, to 173, 176 and so on, while the
            // stroke has to stay at y 190.
            stroke.moveTo({move.x, y += 3}, false, false);
            const float start = stroke.getStart().x;
            const float end = stroke.getEnd().x;
            // Start and end are ordered first, because the start may be the right or the left end
            // depending on the direction drawn.
            EXPECT_NEAR(std::min(start, end), move.from, 1e-3f) << move.x;
            EXPECT_NEAR(std::max(start, end), move.to, 1e-3f) << move.x;
            EXPECT_NEAR(stroke.getStart().y, 190.0f, 0.05f);
        }
        EXPECT_TRUE(stroke.hasStartMoved());
    }
}

TEST_F(StrokeTest, AFadingStrokeStaysAsItIs)
{
    Stroke stroke(level_, model_->getConfig(), {150, 180});
    stroke.moveTo({250, 180}, false, false);
    stroke.moveTo({350, 180}, true, false);
    // The first move put the start under the pen at 250, with the width running back -100 to the
    // press. Without the fading flag the second move would give a start of 350 and a width of
    // -200.
    EXPECT_NEAR(stroke.getStart().x, 250.0f, 1e-3f);
    EXPECT_NEAR(stroke.getWidth(), -100.0f, 1e-3f);
}

TEST_F(StrokeTest, TheDrawingSoundPlaysWhileTheStrokeChanges)
{
    struct Step
    {
        const char* name;
        Vector2 pointer;
        bool fading;
        bool playing;
        LoopCue cue;
    };
    // The steps share one stroke and build on each other. After the second step it covers 150 to
    // 300, so 200 and 210 add nothing and 320 draws again. Whether the sound is playing is passed
    // in by the caller, which is why going back inside gives Stop once and Keep when it is already
    // silent.
    const Step steps[] = {
        {"a move that draws", {250, 180}, false, false, LoopCue::Start},
        {"a move that draws on", {300, 180}, false, true, LoopCue::Keep},
        {"back inside the stroke", {200, 180}, false, true, LoopCue::Stop},
        {"back inside, silent", {210, 180}, false, false, LoopCue::Keep},
        {"drawing again", {320, 180}, false, false, LoopCue::Start},
        {"a move while fading", {360, 180}, true, true, LoopCue::Stop},
    };
    Stroke stroke(level_, model_->getConfig(), {150, 180});
    for (const Step& s : steps)
        EXPECT_EQ(stroke.moveTo(s.pointer, s.fading, s.playing), s.cue) << s.name;
}

// Lines are tried in the configuration's order, drawn ones skipped; an end
// point passes within the safe radius of the stroke, the radius included.
TEST_F(StrokeTest, TheFirstFreeLineWithBothEndsNearTheStrokeIsMatched)
{
    // Probe where the stroke starts, then build the layouts around it.
    Stroke probe(level_, model_->getConfig(), {150, 180});
    // This has to be the same press and move as in the loop below, or the offsets from s and e
    // would not describe the strokes tested there.
    probe.moveTo({250, 180}, false, false);
    const Vector2 s = probe.getStart(); // (250, ~190), the stroke running back to x 150
    const Vector2 e = probe.getEnd();

    struct Case
    {
        const char* name;
        std::vector<LinePoints> lines;
        std::vector<std::size_t> drawn;
        std::optional<std::size_t> match;
    };
    const Case cases[] = {
        {"no lines", {}, {}, std::nullopt},
        {"beside the stroke", {{s + Vector2(-90, 10), s + Vector2(-10, -10)}}, {}, 0},
        {"one end too far", {{s + Vector2(-90, 10), s + Vector2(-10, -10.01f)}}, {}, std::nullopt},
        {"beyond the end, at the radius", {{e + Vector2(-6, 8), s}}, {}, 0},
        {"beyond the end, past the radius", {{e + Vector2(-6, 8.01f), s}}, {}, std::nullopt},
        {"beyond the start, at the radius", {{e, s + Vector2(10, 0)}}, {}, 0},
        {"the first of two", {{s + Vector2(0, 40), e}, {s, e}, {e, s}}, {}, 1},
        {"the first free of two", {{s, e}, {e, s}}, {0}, 1},
        {"all drawn", {{s, e}}, {0}, std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string lines;
        for (const LinePoints& points : c.lines)
            lines += lineBetween(points.start, points.end);
        // The file holds the points with six decimals: read them back.
        const auto model = load(lines);
        // The drawn indices and the expected match are positions in this list, so the test stops
        // here if a line was lost in loading.
        ASSERT_EQ(model->getConfig().getTargetLines().size(), c.lines.size());
        for (const std::size_t index : c.drawn)
            model->addLine(index);
        Stroke stroke(level_, model->getConfig(), {150, 180});
        stroke.moveTo({250, 180}, false, false);
        EXPECT_EQ(stroke.match(*model), c.match);
    }
}

TEST_F(StrokeTest, AStrokeOfNoLengthMatchesNearItsStart)
{
    // Without a move, start and end coincide and both points are measured to the start: (6, 8) and
    // (-8, -6) are each exactly 10 away.
    const Stroke stroke(level_, model_->getConfig(), {150, 180});
    const Vector2 s = stroke.getStart();
    const auto within = load(lineBetween(s + Vector2(6, 8), s + Vector2(-8, -6)));
    EXPECT_EQ(stroke.match(*within), 0u);
    const auto beyond = load(lineBetween(s + Vector2(6, 8.01f), s + Vector2(-8, -6)));
    EXPECT_EQ(stroke.match(*beyond), std::nullopt);
}

TEST_F(StrokeTest, TheFittedLineLiesOnTheStrokesLineBetweenTheFeetOfTheEndPoints)
{
    Stroke forwards(level_, model_->getConfig(), {150, 180});
    forwards.moveTo({250, 180}, false, false); // from x 250 back to 150
    const float y = forwards.getStart().y;
    struct Case
    {
        const char* name;
        // Held by reference, so the strokes have to be declared before the table that uses them.
        const Stroke& stroke;
        LinePoints line;
        Vector2 position;
        float width;
        bool draws;
    };
    Stroke backwards(level_, model_->getConfig(), {150, 180});
    backwards.moveTo({100, 180}, false, false); // from x 120 on to 150
    const Stroke still(level_, model_->getConfig(), {150, 180});
    // The fit takes its direction from the stroke, not from the line. Feet at 160 and 240 on a
    // stroke running towards smaller x give position 240 and width -80, whichever end the line
    // names first. The backwards stroke runs towards larger x, so 148 and 125 give position 125
    // and width 23. A line counts as long enough only above 10, regardless of sign.
    const Case cases[] = {
        {"drawn forwards", forwards, {{160, y + 5}, {240, y - 5}}, {240, y}, -80, true},
        {"drawn forwards, the line the other way", forwards, {{240, y - 5}, {160, y + 5}}, {240, y}, -80, true},
        {"drawn backwards", backwards, {{148, y}, {125, y + 3}}, {125, y}, 23, true},
        {"exactly 10", forwards, {{200, y}, {190, y + 4}}, {200, y}, -10, false},
        {"just over 10", forwards, {{200, y}, {189.9f, y}}, {200, y}, -10.1f, true},
        // Also when it reaches back behind the stroke's start.
        {"no length, reaching behind", still, {{154, y}, {142, y}}, {154, y}, -12, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Stroke::Fit fit = c.stroke.fit(c.line);
        EXPECT_NEAR(fit.position.x, c.position.x, 1e-3f);
        EXPECT_NEAR(fit.position.y, c.stroke.getStart().y, 1e-4f);
        EXPECT_NEAR(fit.width, c.width, 1e-3f);
        EXPECT_EQ(fit.isLongEnough(), c.draws);
    }
}

// Each frame of 0.125 s takes a quarter off the alpha. These values are exact in binary, so the
// alphas can be compared for equality.
TEST(StrokeFade, FadesOverHalfASecond)
{
    StrokeFade fade;
    // Time passing before start() neither fades the stroke nor reports an end.
    EXPECT_FALSE(fade.advance(0.125f));
    EXPECT_EQ(fade.getAlpha(), 1.0f);
    fade.start();
    std::vector<float> alphas;
    bool ended = false;
    // The loop also stops at the end of the fade, so one that ended early would leave fewer than
    // four alphas and fail the comparison.
    for (int frame = 0; frame < 4 && !ended; ++frame)
    {
        ended = fade.advance(0.125f);
        alphas.push_back(fade.getAlpha());
        // A second release does not start the fade again.
        fade.start();
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(alphas, (std::vector<float>{0.75f, 0.5f, 0.25f, 0.0f}));
    EXPECT_FALSE(fade.isFading() && fade.getAlpha() > 0.0f);
}

// Two seconds are four times the duration; the alpha stops at 0 instead of going negative. The end
// is reported by one advance only, and the next one returns false.
TEST(StrokeFade, ALongFrameEndsItAtOnce)
{
    StrokeFade fade;
    fade.start();
    EXPECT_TRUE(fade.advance(2.0f));
    EXPECT_EQ(fade.getAlpha(), 0.0f);
    EXPECT_FALSE(fade.isFading());
    EXPECT_FALSE(fade.advance(0.1f));
}
}
}
