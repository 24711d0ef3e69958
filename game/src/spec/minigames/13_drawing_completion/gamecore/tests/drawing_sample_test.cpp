/*
 * Checks the sample configuration against the drawing rules: it loads without errors or warnings,
 * and its two lines can be drawn one after the other once the ruler knee has moved in between. The
 * fixture builds a model from the sample data, and its helper plays one press and one drag on that
 * model and returns the index of the matched line. Strokes do not mark a line as drawn; the test
 * does that itself, so the order of its steps matters.
 */
#include "game/src/spec/minigames/13_drawing_completion/gamecore/gamecore_pz13.h"
#include "game/src/spec/minigames/13_drawing_completion/gamecore/gamecore_pz13_drawing_arm.h"
#include "game/src/spec/minigames/13_drawing_completion/gamecore/gamecore_pz13_ruler_line.h"
#include "game/src/spec/minigames/13_drawing_completion/gamecore/gamecore_pz13_stroke.h"

#include "game/src/gamecore/tests/minigame_fixture.h"
#include "engine/internals/logger/logger.h"

#include <physfs.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace DrawingCompletionTest
{
namespace
{
using Gamecore::Puzzles::DrawingCompletion::Config;
using Gamecore::Puzzles::DrawingCompletion::DrawingArm;
using Gamecore::Puzzles::DrawingCompletion::Model;
using Gamecore::Puzzles::DrawingCompletion::RulerLine;
using Gamecore::Puzzles::DrawingCompletion::Stroke;

class DrawingSampleTest : public GamecoreTest::MinigameTest
{
protected:
    DrawingSampleTest()
    {
        // The last argument appends the directory to the search path, so a file of the same name
        // mounted earlier wins. It is unmounted right after the model is built, so the model must
        // have read its configuration by then.
        EXPECT_NE(PHYSFS_mount(ORB_SAMPLE_DATA_DIR, nullptr, 1), 0);
        model_ = std::make_unique<Model>(game_->model, std::nullopt);
        PHYSFS_unmount(ORB_SAMPLE_DATA_DIR);
    }

    // A stroke pressed 15 above the ruler's edge at x, drawn along it to toX.
    std::optional<std::size_t> stroke(float x, float toX) const
    {
        const Vector3& knee = model_->rulerKneePosition_;
        const RulerLine ruler({knee.x, knee.y}, model_->rulerAngle_);
        const Vector2 press(x, knee.y - 15.0f);
        EXPECT_TRUE(ruler.allowsPencil(model_->getConfig(), press));
        Stroke drawn(ruler, model_->getConfig(), press);
        drawn.moveTo({toX, press.y}, false, false);
        const std::optional<std::size_t> match = drawn.match(*model_);
        if (match)
            EXPECT_TRUE(drawn.fit(model_->getConfig().getTargetLines()[*match]).isLongEnough());
        return match;
    }

    std::unique_ptr<Model> model_;
};

TEST_F(DrawingSampleTest, TheSampleConfigurationLoadsCleanly)
{
    EXPECT_EQ(log_.errors(), std::vector<std::string>{});
    EXPECT_EQ(log_.messagesAtLevel(LogLevel::Warning), std::vector<std::string>{});
    EXPECT_EQ(model_->getConfig().getTargetLines().size(), 2u);
    EXPECT_EQ(model_->getConfig().getPanelBoardPart(Config::Ruler).texture,
              "/minigames/pz13_drawing_completion/resources/ruler");
}

// The first line is drawn where the arm starts; the second only once the
// ruler knee is taken 120 up, which lies within the arm's reach.
TEST_F(DrawingSampleTest, TheFirstLineLiesAlongTheRulerAndTheSecondAfterTheKneeMoves)
{
    EXPECT_EQ(stroke(500, 900), 0u);
    model_->addLine(0);
    EXPECT_EQ(stroke(500, 900), std::nullopt);

    const Config& config = model_->getConfig();
    const DrawingArm arm(config.getPanelBoardPart(Config::BaseKnee).position, config.getArmLength());
    // Getting the full 120 back shows that the arm's limits did not shorten the move.
    const Vector3 moved = arm.moved(model_->rulerKneePosition_, 0.0f, -120.0f);
    EXPECT_EQ(moved, model_->rulerKneePosition_ + Vector3(0, -120, 0));
    model_->rulerKneePosition_ = moved;
    EXPECT_EQ(stroke(500, 900), 1u);
}
}
}
