// The credits: the text split into lines and laid out, the scroller stepped
// with fixed time steps through its band and its fades, and the credits
// rolled over their own background at the end of the sample game.
#include "game/src/fsm/tests/root_test_data.h"

#include "game/src/fsm/credits_core.h"
#include "game/src/fsm/credits_text.h"
#include "game/src/fsm/game_base.h"
#include "game/src/fsm/game_events.h"
#include "game/src/spec/game.h"
#include "game/src/spec/location/location.h"
#include "game/src/spec/menu/menu_credits.h"
#include "game/testing/harness_steps.h"
#include "game/testing/layout_point.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/widget.h"

#include "engine/internals/engine/font_man.h"
#include "engine/internals/engine/scene_text.h"
#include "engine/internals/math/aabb.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace
{
using FsmStates::CreditsCore;
using FsmStates::CreditsText;
using Kind = CreditsText::Kind;

TEST(CreditsText, LinesAreSplitAtLineFeedsAndClassifiedByTheirFirstCharacter)
{
    struct Case
    {
        const char* text;
        std::vector<CreditsText::Line> lines;
    };
    const Case cases[] = {
        {nullptr, {}},
        {"", {}},
        {"\n\n\n", {}},
        {"!Title\n\n\n#Crew\nAda", {{Kind::Heading, L"Title"}, {Kind::Section, L"Crew"}, {Kind::General, L"Ada"}}},
        // A carriage return stays with its line; a lone marker leaves an empty text.
        {"Ada\r\n\r\n!\n#",
         {{Kind::General, L"Ada\r"}, {Kind::General, L"\r"}, {Kind::Heading, L""}, {Kind::Section, L""}}},
        // Only the first character marks; the rest is kept as it is.
        {" !not\n!!twice\n##", {{Kind::General, L" !not"}, {Kind::Heading, L"!twice"}, {Kind::Section, L"#"}}},
        {"\xc3\x89mile \xe2\x82\xac\n", {{Kind::General, L"\u00c9mile \u20ac"}}},
    };
    for (const Case& c : cases)
    {
        const std::vector<CreditsText::Line> lines = CreditsText::split(c.text);
        ASSERT_EQ(lines.size(), c.lines.size()) << (c.text ? c.text : "(null)");
        for (std::size_t i = 0; i < lines.size(); ++i)
        {
            EXPECT_EQ(lines[i].kind, c.lines[i].kind) << c.text << " line " << i;
            EXPECT_EQ(lines[i].text, c.lines[i].text) << c.text << " line " << i;
        }
    }
}

constexpr const char* systemFont = "engine/fonts/system";

// Where a line's glyphs and outline reach, top and bottom, on the screen.
struct DrawnRows
{
    float top;
    float bottom;
};

DrawnRows drawnRows(const SceneText& line)
{
    const Aabb bounds = line.getDrawnBounds();
    return {line.getPosition().y + bounds.min_.y, line.getPosition().y + bounds.max_.y};
}

// The program's services on sample data whose credits file is replaced (a
// folder of that name makes it unreadable); no splashes.
class CreditsScroller : public testing::Test
{
protected:
    void start(const std::optional<std::string>& text)
    {
        const std::string file = text ? "credits/credits.txt" : "credits/credits.txt/unreadable";
        data_.emplace(RootTestData::Edits{},
                      RootTestData::Edits{{"splashes/splashes.xml", "<splashes/>"}, {file, text.value_or("")}});
        game_.emplace(GameHarness::Options{data_->path()});
        // Only what the scroller logs counts.
        game_->log().clear();
    }

    // One font for every kind; 100 pixels a second; fades of half a second.
    static FsmConfigValues::Credits config(Vector2 direction, float yStart, float yMin, float yMax)
    {
        FsmConfigValues::Credits credits;
        credits.fadeSpeed = 2.0f;
        credits.faderTexture = "common/black";
        credits.textStartX = 200.0f;
        credits.textWidth = 600.0f;
        credits.textYStartTop = yStart;
        credits.clipYMin = yMin;
        credits.clipYMax = yMax;
        credits.scrollPxPerSec = 100.0f;
        credits.scrollDirection = direction;
        credits.fontGeneral = {systemFont, 0xFFE0E0E0, std::nullopt};
        credits.fontSection = {systemFont, 0xFFFFD080, 0xFF302010};
        credits.fontHeading = {systemFont, 0xFFFFFFFF, 0xFF000000};
        return credits;
    }

    std::string failedChecks() { return Harness::errors(*game_); }

    std::optional<RootTestData> data_;
    std::optional<GameHarness> game_;
};

TEST_F(CreditsScroller, LinesAreLaidOutDownwardsInTheFontOfTheirKind)
{
    start("!Head\n\n#Crew\r\nAda Quill\n");
    const FsmConfigValues::Credits settings = config({0.0f, -1.0f}, 0.0f, 0.0f, 768.0f);
    const CreditsCore credits(settings, true);
    const std::vector<SceneText*> nodes = credits.getLineNodes();
    ASSERT_EQ(nodes.size(), 3u);

    const std::wstring texts[] = {L"Head", L"Crew\r", L"Ada Quill"};
    const std::uint32_t colours[] = {0xFFFFFFFF, 0xFFFFD080, 0xFFE0E0E0};
    const std::optional<std::uint32_t> borders[] = {0xFF000000, 0xFF302010, std::nullopt};
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        EXPECT_EQ(nodes[i]->getText(), texts[i]) << i;
        EXPECT_EQ(nodes[i]->getColor(), colours[i]) << i;
        EXPECT_EQ(nodes[i]->getDrawBorders(), borders[i].has_value()) << i;
        if (borders[i])
        {
            EXPECT_EQ(nodes[i]->getBorderColor(), *borders[i]) << i;
        }
        EXPECT_FALSE(nodes[i]->getAutoWidth()) << "lines wrap within the configured width";
        EXPECT_EQ(nodes[i]->getWidth(), 600.0f);
        EXPECT_EQ(nodes[i]->getPosition().x, 200.0f);
    }
    // A first line at 0 would stick out of the top: it starts one ascent down.
    const FontPtr font = FontMan::instance()->getFont(systemFont);
    const float ascent = std::round(font->getAscender());
    EXPECT_EQ(nodes[0]->getPosition().y, ascent);
    const float pitch = std::round(std::max(nodes[0]->getHeight(), font->getLineHeight() * nodes[0]->getInterval()));
    EXPECT_GT(pitch, 0.0f);
    EXPECT_EQ(nodes[1]->getPosition().y, ascent + pitch);
    EXPECT_EQ(nodes[2]->getPosition().y, ascent + 2 * pitch);
    EXPECT_EQ(failedChecks(), "");
}

// One line starting below the band [100, 500] and moving up and to the right,
// 20 pixels up and 15 across per step of a quarter second.
// The sample's heading font is taller than its body font: a heading after a
// body line would reach up into it.
TEST_F(CreditsScroller, EachLineStartsBelowTheOneBeforeWhateverItsFont)
{
    start("Ada\n!Thank you\n#Crew\nBo\n!End\n!End\n");
    FsmConfigValues::Credits settings = config({0.0f, -1.0f}, 100.0f, 0.0f, 768.0f);
    settings.fontGeneral.font = "fonts/body";
    settings.fontSection.font = "fonts/body";
    settings.fontHeading.font = "fonts/heading";
    ASSERT_GT(FontMan::instance()->getFont("fonts/heading")->getAscender(),
              FontMan::instance()->getFont("fonts/body")->getAscender());
    const CreditsCore credits(settings, true);
    const std::vector<SceneText*> nodes = credits.getLineNodes();
    ASSERT_EQ(nodes.size(), 6u);
    for (std::size_t i = 1; i < nodes.size(); ++i)
    {
        const DrawnRows above = drawnRows(*nodes[i - 1]);
        const DrawnRows line = drawnRows(*nodes[i]);
        EXPECT_GE(line.top, above.bottom)
            << "line " << i << " from " << line.top << ", the one before to " << above.bottom;
    }
    EXPECT_EQ(failedChecks(), "");
}

TEST_F(CreditsScroller, ALineShowsAndMovesSidewaysOnlyWhileInsideTheBandAndFinishesAboveIt)
{
    start("Ada Quill\n");
    const FsmConfigValues::Credits settings = config({0.6f, -0.8f}, 510.0f, 100.0f, 500.0f);
    CreditsCore credits(settings, true);
    SceneText& line = *credits.getLineNodes().at(0);
    const FontPtr font = FontMan::instance()->getFont(systemFont);
    ASSERT_LT(line.getHeight() - font->getAscender(), 10.0f) << "the line's extent fits the steps below";

    struct Row
    {
        int step;
        float x;
        float y;
        bool shown;
        bool finished;
    };
    const Row rows[] = {
        {0, 200.0f, 510.0f, false, false},                                    // below the band
        {1, 215.0f, 490.0f, true, false},                                     // inside: moves sideways too
        {2, 230.0f, 470.0f, true, false},  {20, 500.0f, 110.0f, true, false}, // last step inside
        {21, 500.0f, 90.0f, false, true}, // above: finished, no more sideways motion
        {22, 500.0f, 90.0f, false, true}, // the finished lines rest
    };
    int step = 0;
    for (const Row& row : rows)
    {
        for (; step < row.step; ++step)
            credits.update(0.25f);
        EXPECT_EQ(line.getPosition().x, row.x) << "step " << row.step;
        EXPECT_EQ(line.getPosition().y, row.y) << "step " << row.step;
        EXPECT_EQ(line.isVisible(), row.shown) << "step " << row.step;
        EXPECT_EQ(credits.areAllLinesFinished(), row.finished) << "step " << row.step;
    }
    EXPECT_EQ(failedChecks(), "");
}

TEST_F(CreditsScroller, ALineTallerThanTheBandNeverShowsButStillFinishes)
{
    start("A line long enough to wrap into several lines within the narrow width of this band\n");
    FsmConfigValues::Credits settings = config({0.0f, -1.0f}, 300.0f, 100.0f, 130.0f);
    settings.textWidth = 100.0f;
    CreditsCore credits(settings, true);
    SceneText& line = *credits.getLineNodes().at(0);
    ASSERT_GT(line.getHeight(), 60.0f);
    bool everShown = false;
    for (int step = 0; step < 40 && !credits.areAllLinesFinished(); ++step)
    {
        credits.update(0.25f);
        everShown = everShown || line.isVisible();
    }
    EXPECT_FALSE(everShown);
    EXPECT_TRUE(credits.areAllLinesFinished());
    EXPECT_LT(line.getPosition().y, 100.0f);
}

TEST_F(CreditsScroller, AFileOfBlankLinesRollsNothingAndIsFinishedAtTheFirstUpdate)
{
    start("\n\n\n\n");
    const FsmConfigValues::Credits settings = config({0.0f, -1.0f}, 768.0f, 0.0f, 768.0f);
    CreditsCore credits(settings, true);
    EXPECT_TRUE(credits.getLineNodes().empty());
    EXPECT_FALSE(credits.areAllLinesFinished());
    credits.update(0.0f);
    EXPECT_TRUE(credits.areAllLinesFinished());
    EXPECT_EQ(failedChecks(), "");
}

TEST_F(CreditsScroller, AnUnreadableFileIsLoggedAndRollsNothing)
{
    start(std::nullopt);
    const FsmConfigValues::Credits settings = config({0.0f, -1.0f}, 768.0f, 0.0f, 768.0f);
    CreditsCore credits(settings, true);
    EXPECT_TRUE(game_->log().contains("Can't read file 'credits/credits.txt'")) << failedChecks();
    EXPECT_TRUE(game_->log().contains("(data) failed")) << failedChecks();
    EXPECT_TRUE(credits.getLineNodes().empty());
    credits.update(0.0f);
    EXPECT_TRUE(credits.areAllLinesFinished());
}

// The fader through the opening and the closing fade, at 0.5 per step: the
// texts change only while the screen is covered.
TEST_F(CreditsScroller, TheFaderCoversAndUncoversTheScreenAroundTheTexts)
{
    start("Ada Quill\n");
    struct Row
    {
        float opacity;
        bool textsShown;
        bool exitFinished;
    };
    struct Case
    {
        const char* name;
        bool startCovered;
        // startExitFade's flags, called before the update of that step.
        int exitStep;
        std::vector<bool> exitCalls;
        std::vector<Row> rows; // after each update
        bool failedCheck;
    };
    const Case cases[] = {
        {"covered, out with fade-in",
         true,
         4,
         {true},
         {{1.0f, true, false},
          {0.5f, true, false},
          {0.0f, true, false},
          {0.5f, true, false},
          {1.0f, false, false},
          {0.5f, false, false},
          {0.0f, false, true},
          {0.0f, false, true}},
         false},
        {"over the screen, out without fade-in",
         false,
         5,
         {false},
         {{0.5f, false, false},
          {1.0f, true, false},
          {0.5f, true, false},
          {0.0f, true, false},
          {0.5f, true, false},
          {1.0f, false, true},
          {1.0f, false, true}},
         false},
        {"a second call changes nothing",
         true,
         4,
         {true, false},
         {{1.0f, true, false},
          {0.5f, true, false},
          {0.0f, true, false},
          {0.5f, true, false},
          {1.0f, false, false},
          {0.5f, false, false},
          {0.0f, false, true}},
         false},
        {"out without fade-in while still covered uncovers",
         true,
         1,
         {false},
         {{0.5f, false, false}, {0.0f, false, true}, {0.0f, false, true}},
         true},
    };
    const FsmConfigValues::Credits settings = config({0.0f, -1.0f}, 300.0f, 0.0f, 768.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        game_->log().clear();
        CreditsCore credits(settings, c.startCovered);
        const SceneText& line = *credits.getLineNodes().at(0);
        EXPECT_EQ(credits.getFaderOpacity(), c.startCovered ? 1.0f : 0.0f);
        EXPECT_FALSE(line.isEnabled()) << "hidden until covered";
        for (std::size_t step = 0; step < c.rows.size(); ++step)
        {
            if (static_cast<int>(step) + 1 == c.exitStep)
            {
                for (const bool withFadeIn : c.exitCalls)
                    credits.startExitFade(withFadeIn);
                EXPECT_FALSE(credits.isExitFadeFinished()) << "a closing fade has yet to run";
            }
            credits.update(0.25f);
            EXPECT_EQ(credits.getFaderOpacity(), c.rows[step].opacity) << "step " << step + 1;
            EXPECT_EQ(line.isEnabled(), c.rows[step].textsShown) << "step " << step + 1;
            EXPECT_EQ(credits.isExitFadeFinished(), c.rows[step].exitFinished) << "step " << step + 1;
        }
        EXPECT_EQ(game_->log().contains("(exitFadeWithFadeIn_) failed"), c.failedCheck) << failedChecks();
    }
}

// The end of the sample game rolls the credits over a white cover, which
// lifts off the rolling lines.
TEST(CreditsFlow, TheEndOfTheGameRollsTheCreditsFromUnderAWhiteCover)
{
    using FsmStates::MenuStates::ActiveStates::Credits;
    GameHarness game;
    ASSERT_TRUE(Harness::reachMainMenu(game));
    Harness::clickMenuButton(game, "button_start_game");
    ASSERT_TRUE(Harness::stepUntil(
        game, [&] { return Harness::active<FsmStates::Location>(game) != nullptr; }, 300));

    Harness::post(game, GameEvents::EndGame());
    const GameHarness::Frame covered = game.captureFrame(Harness::frame);
    const Credits* credits = Harness::active<Credits>(game);
    ASSERT_NE(credits, nullptr) << "the credits screen opens";
    EXPECT_EQ(covered.pixel(covered.width / 2, covered.height / 2), 0xFFFFFFFFu) << "covered in white";

    // The first heading enters the band from below and moves up.
    const SceneText* first = credits->getCore().getLineNodes().at(0);
    ASSERT_TRUE(Harness::stepUntil(
        game, [&] { return first->isVisible(); }, 100));
    const float y = first->getPosition().y;
    game.step(Harness::frame, 5);
    EXPECT_LT(first->getPosition().y, y);
    EXPECT_TRUE(first->isEnabled());

    const GameHarness::Frame rolling = game.captureFrame(Harness::frame);
    EXPECT_NE(rolling.pixel(rolling.width / 2, rolling.height / 2), 0xFFFFFFFFu) << "the cover is gone";
    EXPECT_EQ(Harness::errors(game), "");
}

// The colours of the credits' background picture: field, lens and rules.
bool isBackground(std::uint32_t argb)
{
    for (std::uint32_t colour : {0xFF141A26u, 0xFF1F2838u, 0xFF5A4C30u})
        if (argb == colour)
            return true;
    return false;
}

// At the end of the roll the closing line and the last credit line show
// together, over the credits' own background: the ended game's location and
// HUD are gone from the screen, and the closing line starts below the last.
TEST(CreditsFlow, TheRollShowsOverItsOwnBackgroundWithTheClosingLineBelowTheLast)
{
    using FsmStates::MenuStates::ActiveStates::Credits;
    GameHarness game;
    ASSERT_TRUE(Harness::reachMainMenu(game));
    Harness::clickMenuButton(game, "button_start_game");
    ASSERT_TRUE(Harness::stepUntil(
        game, [&] { return Harness::active<FsmStates::Location>(game) != nullptr; }, 300));
    ASSERT_TRUE(Harness::leaveOpeningCutscene(game));

    Harness::post(game, GameEvents::EndGame());
    game.step(Harness::frame);
    const Credits* credits = Harness::active<Credits>(game);
    ASSERT_NE(credits, nullptr);
    const std::vector<SceneText*> lines = credits->getCore().getLineNodes();
    ASSERT_GE(lines.size(), 2u);
    const SceneText& last = *lines[lines.size() - 2];
    const SceneText& closing = *lines.back();
    ASSERT_TRUE(Harness::stepUntil(
        game, [&] { return last.isVisible() && closing.isVisible() && credits->getCore().getFaderOpacity() == 0.0f; },
        300))
        << "the last credit line and the closing line show together";

    const DrawnRows lastRows = drawnRows(last);
    const DrawnRows closingRows = drawnRows(closing);
    EXPECT_GE(closingRows.top, lastRows.bottom)
        << "the closing line from " << closingRows.top << ", the last credit line to " << lastRows.bottom;

    // Every pixel away from the lines' boxes, above the back button's row, is
    // the background's; the pointer rests in that row.
    game.pushMouseMove(8, 740);
    game.step(Harness::frame);
    const GameHarness::Frame drawn = game.captureFrame(Harness::frame);
    const Gui::Widget* button =
        credits->getGuiManager().getRootWidget().findWidget(CrcString(Credits::backButton), false);
    ASSERT_NE(button, nullptr);
    const std::uint32_t buttonRow = std::uint32_t(Harness::layoutPosition(*button).y) * drawn.height / 768u;
    auto nearALine = [&](std::uint32_t y) {
        for (const SceneText* line : lines)
        {
            const DrawnRows rows = drawnRows(*line);
            if (line->isVisible() && float(y) >= rows.top - 2.0f && float(y) <= rows.bottom + 2.0f)
                return true;
        }
        return false;
    };
    int foreign = 0;
    std::string first;
    for (std::uint32_t y = 0; y < buttonRow; y += 4)
    {
        if (nearALine(y))
            continue;
        for (std::uint32_t x = 0; x < drawn.width; x += 4)
            if (!isBackground(drawn.pixel(x, y)) && foreign++ == 0)
                first = std::to_string(x) + "," + std::to_string(y);
    }
    EXPECT_EQ(foreign, 0) << "pixels not of the background, the first at " << first;
    EXPECT_EQ(Harness::errors(game), "");
}
}
