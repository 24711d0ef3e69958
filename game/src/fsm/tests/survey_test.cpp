// The survey edition's closing screen and the link it opens when the program
// quits, with a recorder in place of the desktop's opener.
#include "game/src/fsm/tests/root_test_data.h"

#include "game/src/fsm/survey.h"
#include "game/src/fsm/survey_closed.h"
#include "game/src/fsm/survey_open.h"
#include "game/testing/harness_steps.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/widget.h"

#include <gtest/gtest.h>

#include <physfs.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{
using FsmStates::Survey;
using FsmStates::SurveyClosed;
using FsmStates::SurveyOpen;
using Harness::active;

// Puts a recorder in place of the link opener for the length of each test and owns the running
// game with its data folder. A test calls start() first, for the helpers below work on game_.
class SurveyScreen : public testing::Test
{
protected:
    void SetUp() override
    {
        // The opener is set on the class, not on one game, and the callback holds this fixture's
        // address, so TearDown has to take it away again.
        Survey::setLinkOpener([this](const std::string& path) { opened_.push_back(path); });
    }
    void TearDown() override
    {
        // The game goes first, while the recorder is still set, so a link opened during its
        // destruction would be recorded too.
        game_.reset();
        Survey::setLinkOpener(nullptr);
    }

    // No splashes; with a broken layout its name is a folder.
    void start(const std::string& edition, bool brokenLayout = false)
    {
        // The game runs on the data folder, so it is destroyed before the folder and built after
        // it.
        game_.reset();
        data_.reset();
        const std::pair<std::string, std::string> noSplashes{"splashes/splashes.xml", "<splashes/>"};
        const std::pair<std::string, std::string> editionEdit{"<edition type=\"original\"/>",
                                                              "<edition type=\"" + edition + "\"/>"};
        if (brokenLayout)
            data_.emplace(RootTestData::Edits{editionEdit},
                          RootTestData::Edits{noSplashes, {"survey/survey.gui/broken", ""}});
        else
            data_.emplace(RootTestData::Edits{editionEdit}, RootTestData::Edits{noSplashes});
        // The configuration's edition counts in development mode only.
        game_.emplace(GameHarness::Options{data_->path(), {"/dev"}});
        // One frame lets the game settle; clearing the log then leaves the later checks with what
        // the test itself causes.
        game_->step(Harness::frame);
        game_->log().clear();
    }

    void openScreen()
    {
        Harness::post(*game_, FsmEvents::OpenSurveyScreen());
        game_->step(Harness::frame);
    }

    const Gui::Widget* closeButton() const
    {
        // Null while the screen is not open. The widget belongs to the screen's layout, so the
        // pointer must not be used once the screen is gone.
        const SurveyOpen* screen = active<SurveyOpen>(*game_);
        return screen ? screen->getGui().getRootWidget().findWidget(CrcString(SurveyOpen::closeButton), false)
                      : nullptr;
    }

    // The base folder comes with its separator at the end, so the name is simply appended. PhysFS
    // supplies it, and the tests ask while the game is running.
    std::string link() const { return std::string(PHYSFS_getBaseDir()) + "survey.url"; }

    std::vector<std::string> opened_;
    std::optional<RootTestData> data_;
    std::optional<GameHarness> game_;
};

TEST_F(SurveyScreen, QuittingOpensTheLinkOnlyInTheSurveyEdition)
{
    const struct
    {
        const char* edition;
        bool opens;
    } cases[] = {{"original", false}, {"collectors", false}, {"survey", true}, {"screensaver", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.edition);
        opened_.clear();
        start(c.edition);
        ASSERT_NE(active<SurveyClosed>(*game_), nullptr) << "the survey's region waits from the start";
        game_->pushQuit();
        game_->step(Harness::frame, 2);
        EXPECT_TRUE(game_->quitRequested()) << "the quit is not swallowed";
        // Comparing whole lists also catches a link opened twice.
        EXPECT_EQ(opened_, c.opens ? std::vector<std::string>{link()} : std::vector<std::string>{});
    }
}

TEST_F(SurveyScreen, TheCloseButtonQuitsOnlyOnceTheScreenHasFadedIn)
{
    start("survey");
    openScreen();
    ASSERT_NE(active<SurveyOpen>(*game_), nullptr);
    const Gui::Widget* close = closeButton();
    ASSERT_NE(close, nullptr);
    // A corner of the button, clear of its label, in the button picture's blue.
    const int cornerX = close->getX() + 4;
    const int cornerY = close->getY() + 4;
    constexpr std::uint32_t buttonBlue = 0xFF3060C0;
    const GameHarness::Frame fadingIn = game_->captureFrame(Harness::frame);
    EXPECT_NE(fadingIn.pixel(cornerX, cornerY), buttonBlue) << "still faint";

    // Clicks during the first second do nothing.
    for (int i = 0; i < 4; ++i)
    {
        Harness::click(*game_, *close);
        EXPECT_LT(active<SurveyOpen>(*game_)->getOpacity(), 1.0f);
        EXPECT_FALSE(game_->quitRequested()) << "click " << i;
    }
    EXPECT_TRUE(opened_.empty());
    ASSERT_TRUE(Harness::stepUntil(
        *game_, [&] { return active<SurveyOpen>(*game_)->getOpacity() == 1.0f; }, 20));
    // The clicks left the pointer on the button. It is moved away first so that the plain picture
    // is compared and not one for a hovered button.
    game_->pushMouseMove(5, 5);
    game_->step(Harness::frame);
    const GameHarness::Frame shown = game_->captureFrame(Harness::frame);
    EXPECT_EQ(shown.pixel(cornerX, cornerY), buttonBlue) << "the layout follows the fade";

    Harness::click(*game_, *close);
    game_->step(Harness::frame);
    EXPECT_TRUE(game_->quitRequested());
    EXPECT_EQ(opened_, std::vector<std::string>{link()});
    EXPECT_EQ(Harness::errors(*game_), "");
}

TEST_F(SurveyScreen, TheOpenScreenTakesTheInputAndAsksForTheIdleCursor)
{
    start("survey");
    openScreen();
    ASSERT_NE(active<SurveyOpen>(*game_), nullptr);
    // The events carry pointers that the screen writes through. The cursor starts empty and the
    // tooltip filled, so that both the setting of the one and the clearing of the other can be
    // seen.
    std::optional<CrcString> cursor;
    game_->root().getFsm().processEvent(FsmEvents::UpdateCursor(10, 10, &cursor));
    EXPECT_EQ(cursor, CrcString("idle"));
    std::optional<CrcString> tooltip = CrcString("some_tip");
    std::string text = "tip";
    game_->root().getFsm().processEvent(FsmEvents::UpdateCursorTooltip(10, 10, &tooltip, &text));
    EXPECT_FALSE(tooltip.has_value());
    for (const bool key : {true, false})
    {
        const FsmEvents::KeyboardEvent keyEvent(FsmEvents::KeyboardEvent::KeyDown, 0x1B);
        const FsmEvents::MouseEvent mouseEvent(FsmEvents::MouseEvent::LeftRelease, 5, 5);
        // The cast gives both branches the base type, so the reference binds to one of the two
        // events above without a copy.
        const Fini::Event& event = key ? static_cast<const Fini::Event&>(keyEvent) : mouseEvent;
        game_->root().getFsm().processEvent(event);
        EXPECT_TRUE(event.isHandled()) << (key ? "keys" : "clicks") << " stop at the screen";
    }
}

TEST_F(SurveyScreen, AMissingLayoutIsReportedAndTheGameGoesOn)
{
    start("survey", true);
    openScreen();
    // The screen's state is entered even though its layout did not load, and the frames after it
    // run on without a quit.
    EXPECT_NE(active<SurveyOpen>(*game_), nullptr);
    EXPECT_TRUE(game_->log().contains("GuiManager::loadLayout(): load failed"));
    game_->step(Harness::frame, 3);
    EXPECT_FALSE(game_->quitRequested());
}
}
