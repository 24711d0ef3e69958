#include "game/src/fsm/location/puzzles/cursor_clip.h"

#include "engine/internals/engine/tests/recording_render_system.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using FsmStates::LocationStates::Puzzles::CursorClip;

namespace
{
class CursorClipTest : public ::testing::Test
{
protected:
    CursorClipTest() { renderSystem_.addWindow(window_); }

    std::vector<std::string> journal_;
    RecordingRenderSystem renderSystem_{journal_};
    RecordingWindow* window_ = new RecordingWindow(journal_, "main");
    const Rect rect_{312, 420, 612, 700};
};

// Each frame either brought the location's cursor question before its update
// or did not (a dialog over the game): the cursor is let go in a frame without
// it and held again in the next one with it.
TEST_F(CursorClipTest, HoldsTheCursorOnlyWhileTheCursorIsAskedFor)
{
    std::optional<CursorClip> clip(std::in_place, *window_, rect_);
    ASSERT_TRUE(window_->clip);
    EXPECT_EQ(*window_->clip, rect_);
    struct Frame
    {
        bool cursorAsked;
        bool held;
    };
    const Frame frames[] = {{true, true}, {true, true}, {false, false}, {false, false}, {true, true}, {true, true}};
    for (std::size_t i = 0; i < std::size(frames); ++i)
    {
        if (frames[i].cursorAsked)
            clip->noteCursorUpdate();
        clip->update();
        EXPECT_EQ(window_->clip.has_value(), frames[i].held) << "frame " << i;
    }
    clip.reset();
    EXPECT_FALSE(window_->clip);
    EXPECT_FALSE(window_->getClipRect());
}
}
