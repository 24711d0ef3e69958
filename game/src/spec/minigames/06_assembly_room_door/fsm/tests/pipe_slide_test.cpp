/*
 * Steps a PipeSlide frame by frame and checks where its segments stand: one segment slides at a
 * time, those before it ride along at its x, and the next starts once the pause time has run. The
 * fixture keeps the pipe and its clock between calls, so the times asked for in a test count from
 * its start and must grow. The last test feeds one long frame to show how much of it the slide and
 * the pause each take.
 */
#include "game/src/spec/minigames/06_assembly_room_door/fsm/pipe_slide.h"

#include <gtest/gtest.h>

#include <vector>

namespace PipeSlideTests
{
using FsmStates::LocationStates::Puzzles::AssemblyRoomDoor::PipeSlide;

namespace
{
// Three segments of 1 s each, a pause of 1.5 s, sliding 30 to the left, at 60 frames a second.
struct ThreeSegments : ::testing::Test
{
    ThreeSegments()
    {
        for (float x : {100.0f, 200.0f, 300.0f})
            pipe.addSegment(Vector3(x, 5.0f, 2.0f), 1.0f);
    }

    std::vector<float> xsAfter(float seconds)
    {
        // The half-frame margin absorbs rounding in elapsed, so 0.5 s is 30 frames and not 31.
        for (; elapsed + 0.5f / 60.0f < seconds; elapsed += 1.0f / 60.0f)
            pipe.update(1.0f / 60.0f);
        std::vector<float> xs;
        for (const PipeSlide::Segment& segment : pipe.getSegments())
            xs.push_back(segment.position.x);
        return xs;
    }

    PipeSlide pipe{30.0f, 1.5f, -1.0f};
    float elapsed = 0.0f;
};

TEST_F(ThreeSegments, EachSegmentCarriesTheOnesBeforeItAndTheNextStartsAfterThePause)
{
    const std::vector<float> half = xsAfter(0.5f);
    // Half of the 30 is done: 100 - 15 = 85. A frame moves 0.5, so 0.6 allows for one frame.
    EXPECT_NEAR(half[0], 85.0f, 0.6f);
    EXPECT_EQ(half[1], 200.0f);
    // The first has arrived and rests until its step has lasted 1.5 s.
    EXPECT_EQ(xsAfter(1.2f), (std::vector<float>{70.0f, 200.0f, 300.0f}));
    EXPECT_EQ(xsAfter(1.45f), (std::vector<float>{70.0f, 200.0f, 300.0f}));
    // The second slides and carries the first along.
    const std::vector<float> second = xsAfter(2.0f);
    EXPECT_NEAR(second[1], 185.0f, 0.6f);
    EXPECT_EQ(second[0], second[1]);
    EXPECT_EQ(second[2], 300.0f);
    const std::vector<float> third = xsAfter(3.5f);
    EXPECT_NEAR(third[2], 285.0f, 0.6f);
    EXPECT_EQ(third[0], third[2]);
    EXPECT_EQ(xsAfter(4.6f), (std::vector<float>{270.0f, 270.0f, 270.0f}));
    EXPECT_EQ(pipe.getSegments()[2].position.y, 5.0f);
}

TEST(PipeSlideTest, ALongFrameCountsFullyForTheSlideButAQuarterSecondForThePause)
{
    PipeSlide pipe(40.0f, 1.0f, 1.0f);
    pipe.addSegment(Vector3(0.0f, 0.0f, 0.0f), 2.0f);
    pipe.addSegment(Vector3(10.0f, 0.0f, 0.0f), 2.0f);
    pipe.update(0.5f);
    EXPECT_EQ(pipe.getSegments()[0].currentMoveTime, 0.5f);
    EXPECT_EQ(pipe.getSegments()[0].currentPauseTime, 0.25f);
    // 0.5 s of 2 s is a quarter of the distance: 40 * 0.25 = 10.
    EXPECT_EQ(pipe.getSegments()[0].position.x, 10.0f);
    EXPECT_EQ(pipe.getSegments()[1].currentMoveTime, 0.0f) << "waits for the first";
}
}
}
