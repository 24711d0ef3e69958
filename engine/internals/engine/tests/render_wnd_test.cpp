/*
 * Checks what a window passes on to its input handler when the platform side notifies it: which
 * events are delayed, dropped or held back, and what the window reports about itself afterwards.
 * The fixture registers one recording window with a recording render system and adds an
 * InputJournal as its handler. An event goes from window_ to the handler and ends as text in
 * input_.lines, while the actions of the window itself land in journal_. The tests compare both
 * lists with the lines expected.
 */
#include "engine/internals/engine/tests/recording_render_system.h"

#include <gtest/gtest.h>

namespace
{
// Turns events into lines of text, so that one comparison covers their kind, their arguments and
// their order.
class InputJournal : public InputHandler
{
public:
    void onChar(RenderWnd&, uint32_t code) override { add("char " + std::to_string(code)); }
    void onKeyDown(RenderWnd&, uint32_t key) override { add("down " + std::to_string(key)); }
    void onMouseMove(RenderWnd&, uint32_t x, uint32_t y) override { add("move", x, y); }
    void onLeftButtonDown(RenderWnd&, uint32_t x, uint32_t y) override { add("left down", x, y); }
    void onMouseLeave(RenderWnd&, uint32_t x, uint32_t y) override { add("leave", x, y); }
    void onWindowResized(RenderWnd& window) override
    {
        // The event carries no size, so the line shows what the window already reports while the
        // handler runs.
        add("resized " + std::to_string(window.getWindowWidth()) + "x" + std::to_string(window.getWindowHeight()));
    }
    void onActiveChanged(RenderWnd&, bool active) override { add(active ? "active" : "inactive"); }
    void onCloseRequest(RenderWnd& window) override
    {
        add("close");
        // The handler refuses by clearing the flag during the call; notifyCloseRequest then
        // returns false.
        if (veto)
            window.closeAccepted_ = false;
    }

    void add(const std::string& line) { lines.push_back(line); }
    void add(const std::string& what, uint32_t x, uint32_t y)
    {
        lines.push_back(what + " " + std::to_string(x) + "," + std::to_string(y));
    }

    std::vector<std::string> lines;
    bool veto = false;
};

class RenderWndTest : public ::testing::Test
{
protected:
    RenderWndTest()
    {
        renderSystem_.addWindow(window_);
        window_->add(input_);
    }

    // Must stay above renderSystem_ and window_: members are initialised in the order of
    // declaration, and both are given the journal.
    std::vector<std::string> journal_;
    RecordingRenderSystem renderSystem_{journal_};
    RecordingWindow* window_ = new RecordingWindow(journal_, "main");
    InputJournal input_;
};

TEST_F(RenderWndTest, ActivationLossIsReportedOnlyAfterHalfASecond)
{
    window_->setActive(false);
    window_->update(0.3f);
    window_->setActive(true);
    // The updates add up to 0.6 s, but only the first 0.3 s passed without focus, so the limit is
    // not reached.
    window_->update(0.3f);
    EXPECT_TRUE(input_.lines.empty()) << "a focus back within 0.5 s is never reported";

    window_->setActive(false);
    window_->update(0.49f);
    EXPECT_TRUE(input_.lines.empty());
    // 0.49 s and 0.02 s make 0.51 s, so this update reports the loss. The return that follows is
    // reported at once, without another update.
    window_->update(0.02f);
    window_->setActive(true);
    EXPECT_EQ(input_.lines, (std::vector<std::string>{"inactive", "active"}));
}

// A lost focus leaves the window as it is; its return puts a full-screen
// window back to full screen at once, also within the half second that is
// not reported.
TEST_F(RenderWndTest, FocusReturnPutsAFullScreenWindowBackToFullScreen)
{
    for (const bool fullScreen : {true, false})
    {
        SCOPED_TRACE(fullScreen ? "full screen" : "windowed");
        if (fullScreen)
            renderSystem_.requestFullscreenMode(window_, 1024, 768);
        else
            renderSystem_.requestWindowedMode();
        // Lets the system act on the requested mode before the journal is cleared, so that only
        // lines from the focus change are compared.
        renderSystem_.update(0.0f);
        journal_.clear();
        window_->setActive(false);
        window_->update(0.1f);
        EXPECT_TRUE(journal_.empty());
        window_->setActive(true);
        EXPECT_EQ(journal_,
                  fullScreen ? std::vector<std::string>{"main back to full screen"} : std::vector<std::string>{});
    }
}

TEST_F(RenderWndTest, MousePositionsOutsideTheClientAreaAreIgnored)
{
    struct Case
    {
        uint32_t x, y;
        bool delivered;
    };
    // The client area is 1024 by 768, so 1023 and 767 are the last positions inside. 0xFFFFFFF0 is
    // -16 read as unsigned, a position left of the window.
    const Case cases[] = {
        {0, 0, true}, {1023, 767, true}, {1024, 10, false}, {10, 768, false}, {0xFFFFFFF0u, 5, false}};
    for (const Case& c : cases)
    {
        input_.lines.clear();
        window_->notifyMouseMove(c.x, c.y);
        EXPECT_EQ(input_.lines.size(), c.delivered ? 1u : 0u) << c.x << "," << c.y;
    }
    window_->notifyMouseMove(100, 200);
    EXPECT_EQ(window_->getMouseX(), 100u);
    EXPECT_EQ(window_->getMouseY(), 200u);
}

TEST_F(RenderWndTest, ClosedInputGateHoldsBackKeysAndButtonsButNotMouseLeave)
{
    window_->inputLockCount_ = 1;
    window_->notifyKeyDown(0x41);
    window_->notifyChar('a');
    window_->notifyLeftDown(5, 6);
    window_->notifyMouseLeave(7, 8);
    EXPECT_EQ(input_.lines, std::vector<std::string>{"leave 7,8"});
    window_->inputLockCount_ = 0;
    window_->notifyKeyDown(0x41);
    window_->notifyChar('a');
    EXPECT_EQ(input_.lines, (std::vector<std::string>{"leave 7,8", "down 65", "char 97"}));
}

// A minimised window has a client area of 0 by 0: no size to lay out by.
TEST_F(RenderWndTest, ZeroWindowSizesAreIgnored)
{
    // One side of zero is enough to drop the size. The window keeps its 1024 by 768, and the
    // aspect ratio stays finite because no zero height is divided by.
    for (auto [width, height] : {std::pair{0u, 0u}, std::pair{0u, 768u}, std::pair{1024u, 0u}})
        window_->setWindowSize(width, height);
    EXPECT_TRUE(input_.lines.empty());
    EXPECT_EQ(window_->getWindowWidth(), 1024u);
    EXPECT_EQ(window_->getWindowHeight(), 768u);
    EXPECT_TRUE(std::isfinite(window_->getAspectRatio()));

    window_->setWindowSize(800, 600);
    EXPECT_EQ(input_.lines, std::vector<std::string>{"resized 800x600"});
    EXPECT_EQ(journal_.back(), "main client 800x600");
    window_->setWindowSize(800, 600);
    EXPECT_EQ(input_.lines.size(), 1u) << "an unchanged size is not a resize";
}

TEST_F(RenderWndTest, WindowedModeClipsOnlyWhatAStateAsks)
{
    window_->update(0.0f);
    EXPECT_FALSE(window_->clip);
    window_->setCursorClipRect(10, 20, 300, 400);
    ASSERT_TRUE(window_->clip);
    EXPECT_EQ(*window_->clip, Rect(10, 20, 300, 400));
    window_->clearCursorClipRect();
    EXPECT_FALSE(window_->clip);
}

TEST_F(RenderWndTest, CloseRequestCanBeVetoed)
{
    input_.veto = true;
    EXPECT_FALSE(window_->notifyCloseRequest());
    input_.veto = false;
    // A refusal holds for one request only: the handler is asked again, which is why two lines are
    // expected.
    EXPECT_TRUE(window_->notifyCloseRequest());
    EXPECT_EQ(input_.lines, (std::vector<std::string>{"close", "close"}));
}
}
