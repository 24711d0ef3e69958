/*
 * Drives ShufflePlay without a scene, over a real Model read from a small config that each test
 * assembles from its figures. A test calls start, plays with cursor positions in pixels and then
 * checks the model's cells, the views and the sounds recorded by Speaker. Time passes only through
 * update, so a test that needs a slide finished calls settle before the next move.
 */
#include "game/src/spec/minigames/07_shuffle/fsm/shuffle_play.h"
#include "game/src/spec/minigames/07_shuffle/gamecore/gamecore_pz07.h"

#include "game/src/gamecore/tests/minigame_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ShufflePlayTests
{
using FsmStates::LocationStates::Puzzles::Shuffle::ShufflePlay;
using Gamecore::Puzzles::Shuffle::FigurePos;
using Gamecore::Puzzles::Shuffle::Model;
using Sound = ShufflePlay::Sound;
using Sounds = std::vector<Sound>;
using Positions = std::vector<FigurePos>;

namespace
{
// Sounds keep playing until a test ends them.
struct Speaker : ShufflePlay::Listener
{
    int playSound(Sound sound) override
    {
        played.push_back(sound);
        // Ids start at 1, so the 0 the play holds before its first sound counts as not playing.
        playing.insert(++lastId);
        return lastId;
    }
    bool isSoundPlaying(int id) const override { return playing.count(id) > 0; }
    void onBlocked() override { ++blocked; }

    Sounds played;
    int blocked = 0;
    std::set<int> playing;
    int lastId = 0;
};

// Cells of 40 by 30 on a field of 5 by 3 with a wall at (4, 0). Figure 0, a
// single cell, belongs at (3, 0); figure 1 a square, figure 2 a bar of three.
std::string configText(const std::string& figures, const std::string& solutions)
{
    // Figures and solutions are spliced in by each test, while the field, the types and the fade
    // times (0.5 of delay, 1 of fading) are shared, and the numbers in the tests below rest on
    // them.
    return "<config><scripts><on_enter src=''/><on_exit src=''/><on_finish src=''/><on_help src=''/></scripts>"
           "<skip allow_after_seconds='10'/><after_solved_idle_time value='2'/><extra_resource_dependencies/>"
           "<field><position x='0' y='0' z='0'/><cell_size width='40' height='30'/>"
           "<cells data='{....x}{.....}{.....}'/></field><figure_types>"
           "<type name='dot'><cells data='{x}'/><texture src='dot.png'/><hint_offset x='0' y='0'/></type>"
           "<type name='square'><cells data='{xx}{xx}'/><texture src='sq.png'/><hint_offset x='0' y='0'/></type>"
           "<type name='bar'><cells data='{xxx}'/><texture src='bar.png'/><hint_offset x='0' y='0'/></type>"
           "<type name='dot2'><cells data='{x}'/><texture src='dot.png'/><hint_offset x='0' y='0'/></type>"
           "</figure_types><figures z='1' fade_delay='0.5' fade_duration='1'>" +
           figures +
           "</figures>"
           "<solutions>" +
           solutions + "</solutions></config>";
}

// The name is what a solution refers to. Figures that no solution names act as obstacles in these
// tests.
std::string figure(const char* type, int x, int y, const char* name = "")
{
    return std::string("<figure type='") + type + "' name='" + name + "'><placement x='" + std::to_string(x) + "' y='" +
           std::to_string(y) + "'/></figure>";
}

const std::string dotHome = "<solution figure_name='dot'><placement x='3' y='0'/></solution>";

class ShufflePlayTest : public GamecoreTest::MinigameTest
{
protected:
    void start(const std::string& figures, const std::string& solutions = dotHome)
    {
        // The config has to be written before the model is built. The play comes last, because it
        // keeps references to the model and the speaker.
        folder_.write("/minigames/pz07_shuffle/config.xml", configText(figures, solutions));
        model_ = std::make_unique<Model>(game_->model, std::nullopt);
        play_ = std::make_unique<ShufflePlay>(*model_, speaker_);
    }

    // Frames until every slide has arrived.
    void settle()
    {
        // At 15 cells a second, one cell takes 4 of these frames. The cap of 100 keeps a slide
        // that never arrives from hanging the test.
        for (int frame = 0; frame < 100 && play_->isAnyFigureSliding(); ++frame)
            play_->update(1.0f / 60.0f);
    }

    FigurePos at(std::int32_t i) const { return model_->figurePositions_[i]; }

    // The play refers to the two members before it; declared last, it is destroyed first.
    Speaker speaker_;
    std::unique_ptr<Model> model_;
    std::unique_ptr<ShufflePlay> play_;
};

// With cells 40 wide, 19 pixels are 0.475 of a cell and do nothing, while 20 are exactly half and
// make a step.
TEST_F(ShufflePlayTest, AFigureStepsOnceTheCursorIsHalfACellAway)
{
    start(figure("dot", 0, 1, "dot"));
    play_->take(0, {100.0f, 100.0f});
    play_->updateMove({119.0f, 100.0f});
    EXPECT_EQ(at(0), FigurePos(0, 1));
    play_->updateMove({120.0f, 100.0f});
    EXPECT_EQ(at(0), FigurePos(1, 1));
    // A cell's content is the number of the figure on it, and it is empty when free; figure 0 must
    // therefore be compared by value.
    EXPECT_EQ(model_->board_.getContent(1, 1), 0);
    EXPECT_FALSE(model_->board_.getContent(0, 1));
    // The start moved a whole cell on, to 140: 10 short of it is nothing, 20 short steps back.
    play_->updateMove({130.0f, 100.0f});
    EXPECT_EQ(at(0), FigurePos(1, 1));
    // No settle is needed before turning back: a drag looks only at the other axis's slide, and
    // the column's own may still be moving.
    play_->updateMove({120.0f, 100.0f});
    EXPECT_EQ(at(0), FigurePos(0, 1));
    EXPECT_EQ(speaker_.played, (Sounds{Sound::Take, Sound::Moving})) << "the moving sound plays at most once at a time";
    speaker_.playing.clear();
    play_->drop();
    EXPECT_EQ(speaker_.played.back(), Sound::Put);
    EXPECT_FALSE(play_->isDragging());
}

TEST_F(ShufflePlayTest, AJumpOfMoreThanACellTakesAStepPerCellStarted)
{
    start(figure("dot", 0, 1, "dot"));
    play_->take(0, {0.0f, 0.0f});
    // 48 over 40 is 1.2, rounded up to two steps, which moves the start to 80.
    play_->updateMove({48.0f, 0.0f});
    EXPECT_EQ(at(0), FigurePos(2, 1));
    settle();
    // The start is 80 on now: 32 back is more than half a cell.
    play_->updateMove({48.0f, 0.0f});
    EXPECT_EQ(at(0), FigurePos(1, 1));
}

TEST_F(ShufflePlayTest, ADiagonalDragTakesTheRowFirstAndTheColumnOnceTheSlideHasArrived)
{
    start(figure("dot", 0, 0, "dot"));
    play_->take(0, {0.0f, 0.0f});
    play_->updateMove({40.0f, 30.0f});
    EXPECT_EQ(at(0), FigurePos(1, 0));
    // The row is at its goal, with the start now at 40, so only the column is left to move, and it
    // is refused while the row's slide runs.
    play_->updateMove({40.0f, 30.0f});
    EXPECT_EQ(at(0), FigurePos(1, 0)) << "the row's slide has not arrived";
    settle();
    // With the slide arrived, 30 pixels over cells 30 high make one step down.
    play_->updateMove({40.0f, 30.0f});
    EXPECT_EQ(at(0), FigurePos(1, 1));
}

TEST_F(ShufflePlayTest, AFigureStopsAtTheLastCellThatFitsAndTheStartStays)
{
    start(figure("dot", 0, 0, "dot") + figure("square", 2, 1));
    play_->take(0, {0.0f, 0.0f});
    // 200 pixels ask for five steps, but only three fit, so the start moves by 120 and not by 200.
    play_->updateMove({200.0f, 0.0f});
    EXPECT_EQ(at(0), FigurePos(3, 0)) << "the wall at (4, 0)";
    settle();
    // 80 pixels beyond the start ask for two more steps, and the first already meets the wall. The
    // start must stay at 120 for the checks that follow.
    play_->updateMove({200.0f, 0.0f});
    EXPECT_EQ(at(0), FigurePos(3, 0));
    // Back only once the cursor is half a cell left of the start, now 120.
    play_->updateMove({101.0f, 0.0f});
    EXPECT_EQ(at(0), FigurePos(3, 0));
    play_->updateMove({100.0f, 0.0f});
    EXPECT_EQ(at(0), FigurePos(2, 0));
    settle();
    // Down is the square's.
    play_->updateMove({80.0f, 40.0f});
    EXPECT_EQ(at(0), FigurePos(2, 0));
}

// A drag pushing a figure against what stands in its way is told once per drag.
TEST_F(ShufflePlayTest, ADragThatMeetsAnObstacleIsToldOncePerDrag)
{
    start(figure("dot", 2, 0, "dot") + figure("square", 2, 1));
    play_->take(0, {0.0f, 0.0f});
    play_->updateMove({40.0f, 0.0f});
    settle();
    EXPECT_EQ(speaker_.blocked, 0) << "a free step";
    // The start is at 40 after the free step, so this asks for one cell more, which is the wall.
    // The next move runs into it again and must stay silent.
    play_->updateMove({80.0f, 0.0f});
    settle();
    play_->updateMove({120.0f, 0.0f});
    EXPECT_EQ(speaker_.blocked, 1) << "the wall at (4, 0), told once";
    play_->drop();
    settle();
    play_->take(0, {0.0f, 0.0f});
    // A new drag has a new flag. From (3, 0) the way down is barred by the square, which covers
    // columns 2 and 3.
    play_->updateMove({0.0f, 40.0f});
    EXPECT_EQ(speaker_.blocked, 2) << "the square below, on the next drag";
}

TEST_F(ShufflePlayTest, TheRightPlaceSoundsWhenTheSolutionFigureStepsOntoItsCell)
{
    start(figure("dot", 1, 0, "dot"));
    play_->take(0, {0.0f, 0.0f});
    // The first step ends on (2, 0), which is not the goal, so only the moving sound is heard.
    play_->updateMove({40.0f, 0.0f});
    EXPECT_EQ(speaker_.played, (Sounds{Sound::Take, Sound::Moving}));
    settle();
    play_->updateMove({80.0f, 0.0f});
    EXPECT_EQ(at(0), FigurePos(3, 0));
    // The moving sound is still playing in the speaker and is not repeated, so the last entry is
    // the one for the goal. The model counts as solved before the figure is dropped.
    EXPECT_EQ(speaker_.played.back(), Sound::Right);
    EXPECT_TRUE(model_->isSolved());
    play_->drop();
    EXPECT_EQ(speaker_.played.back(), Sound::Put);
}

TEST_F(ShufflePlayTest, TheHintTakesTheLargestShownObstacle)
{
    struct Case
    {
        const char* name;
        std::string figures;
        std::optional<std::int32_t> chosen;
    };
    // The square's area of 4 beats the bar's 3 although the bar has the higher number. The dot is
    // never chosen, since it has a solution.
    const Case cases[] = {
        {"a square before a bar", figure("dot", 0, 0, "dot") + figure("square", 0, 1) + figure("bar", 2, 2), 1},
        {"the higher of equal areas", figure("dot", 0, 0, "dot") + figure("dot2", 1, 0) + figure("dot2", 2, 0), 2},
        {"no obstacle", figure("dot", 0, 0, "dot"), std::nullopt},
    };
    for (const Case& hint : cases)
    {
        // Builds a new model and play for each case, so no choice depends on the one before.
        start(hint.figures);
        EXPECT_EQ(play_->chooseHintFigure(), hint.chosen) << hint.name;
    }
}

// A hinted figure stays shown until its fade ends, but it is no candidate
// any more, and every arrival ends the flight.
TEST_F(ShufflePlayTest, AHintedFigureLeavesTheBoardAndIsNeverChosenTwice)
{
    start(figure("dot", 0, 0, "dot") + figure("square", 0, 1) + figure("bar", 2, 2));
    play_->startHint(1);
    EXPECT_FALSE(play_->acceptsMouse());
    EXPECT_FALSE(model_->board_.getContent(0, 1));
    EXPECT_TRUE(play_->getViews()[1].shown);
    // The square is still shown but already disabled, so the choice falls on the bar.
    EXPECT_EQ(play_->chooseHintFigure(), 2);
    play_->onHintArrived(1);
    EXPECT_TRUE(play_->isFigureFading(1));
    play_->startHint(2);
    // Figure 1 arrives a second time while 2 is the one in flight. It gets no second fade, but the
    // flight ends all the same.
    play_->onHintArrived(1);
    EXPECT_FALSE(play_->isHintInFlight());
    EXPECT_EQ(model_->disabledFigures_, (std::vector<std::int32_t>{1, 2}));
}

// Steps of 0.25 are exact in binary, so the phases end on the expected update: two use up the
// delay, the third brings the opacity to 0.75, the sixth to 0, and the seventh hides the figure
// and removes the fade.
TEST_F(ShufflePlayTest, AFadeWaitsItsDelayThenFadesOutAndHides)
{
    start(figure("dot", 0, 0, "dot") + figure("square", 0, 1));
    play_->startHint(1);
    play_->onHintArrived(1);
    play_->update(0.25f);
    EXPECT_EQ(play_->getViews()[1].opacity, 1.0f);
    play_->update(0.25f);
    play_->update(0.25f);
    EXPECT_FLOAT_EQ(play_->getViews()[1].opacity, 0.75f);
    for (int frame = 0; frame < 5; ++frame)
        play_->update(0.25f);
    EXPECT_FALSE(play_->getViews()[1].shown);
    EXPECT_TRUE(play_->getFades().empty());
    EXPECT_TRUE(play_->acceptsMouse());
}

TEST_F(ShufflePlayTest, ASkipFadesTheObstaclesOutAndTheSolutionFigureOverToItsCell)
{
    start(figure("dot", 0, 0, "dot") + figure("square", 0, 1) + figure("bar", 2, 2));
    play_->take(0, {0.0f, 0.0f});
    play_->skip();
    EXPECT_FALSE(play_->isDragging());
    EXPECT_TRUE(model_->isSolved());
    // Two obstacles fade out for good, and the dot fades out and in again.
    EXPECT_EQ(play_->getFades().size(), 3u);
    // Out and in take about 2 seconds together; 200 frames of 1/30 allow more than 6, so the cap
    // matters only if a fade never ends.
    for (int frame = 0; frame < 200 && !play_->getFades().empty(); ++frame)
        play_->update(1.0f / 30.0f);
    EXPECT_TRUE(play_->getFades().empty());
    EXPECT_TRUE(play_->getViews()[0].shown);
    // An exact comparison holds because the figure jumps to its cell between the two fades instead
    // of sliding there.
    EXPECT_EQ(play_->getViews()[0].slideX.current_.x, 3.0f);
    EXPECT_EQ(play_->getViews()[0].opacity, 1.0f);
    EXPECT_FALSE(play_->getViews()[1].shown);
    EXPECT_FALSE(play_->getViews()[2].shown);
}

TEST_F(ShufflePlayTest, ASavedHintedFigureStartsHiddenAndOffTheBoard)
{
    start(figure("dot", 0, 0, "dot") + figure("square", 0, 1));
    model_->disabledFigures_.push_back(1);
    // A second play over the same model stands for a reloaded game. The first one had written the
    // square onto the board, so the new constructor has to take it off.
    play_ = std::make_unique<ShufflePlay>(*model_, speaker_);
    EXPECT_FALSE(play_->getViews()[1].shown);
    // The square at (0, 1) covers two columns and two rows, so (1, 2) is its far corner.
    EXPECT_FALSE(model_->board_.getContent(1, 2));
    EXPECT_EQ(play_->chooseHintFigure(), std::nullopt);
}
}
}
