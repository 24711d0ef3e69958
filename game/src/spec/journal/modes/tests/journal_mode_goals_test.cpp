// The goals screen on a house map of its own: the list of the chapter's
// goals with the finished ones struck out, the current goal's pointer, the
// goal pages, and layouts or lists the screen has to make do with.
#include "game/src/spec/journal/modes/journal_mode_goals.h"
#include "game/src/spec/journal/modes/tests/journal_modes_world.h"

#include "engine/internals/engine/font.h"
#include "engine/internals/engine/gui/button.h"
#include "engine/internals/engine/gui/label.h"
#include "engine/internals/engine/texture_man.h"
#include "game/src/localization/string_base.h"
#include "engine/internals/physfs_ext/physfs_ext.h"
#include "engine/internals/engine/tests/drawing_test_support.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
using namespace JournalModesTest;
using FsmStates::JournalModeGoals;

class GoalsTest : public JournalTest
{
protected:
    // Goals given in this order; those named done are finished (no longer active).
    void giveGoals(std::initializer_list<const char*> given, std::initializer_list<const char*> done = {})
    {
        // The goals are added before any of them is removed, so a finished goal keeps its place in
        // the order. Given a, b, c with b done, the list still reads a, b, c, and b stands second
        // as finished.
        for (const char* goal : given)
            map().addMarker(goal);
        for (const char* goal : done)
            map().removeMarker(goal);
    }

    // The id is a fixed "0" followed by the index, so 1 gives btn_goal_01. This holds for
    // single-digit indexes; the tests use 0 to 4.
    Gui::Button* button(JournalModeGoals& screen, int i) const
    {
        return find<Gui::Button>(screen.getBase(), ("btn_goal_0" + std::to_string(i)).c_str());
    }
    // Measures the text key itself with the label's own font, which works because the key holds
    // the shown sentence here. The width is rounded to the nearest whole pixel so that it compares
    // with integer widget widths.
    static int measured(const Gui::Label& label)
    {
        const std::wstring text = PhysFsExt::utf8ToWString(label.getTextKey().c_str());
        return int(std::lround(label.getFont()->measureText(text, false).x));
    }
};

TEST_F(GoalsTest, ButtonsShowTheChapterGoalsWithTheFinishedStruckOutAndThePointerAtTheCurrent)
{
    giveGoals({"goal_a", "goal_b", "goal_c"}, {"goal_b"});
    // Index 2 is goal_c. It is set before the screen is constructed, because the test calls no
    // refresh or update and checks what the constructor built.
    host_->journal().setCurrentGoalIndex(2);
    JournalModeGoals screen(*host_);

    // Three goals for five buttons: 0 to 2 show, 3 and 4 are spare and must be hidden.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(button(screen, i)->isVisible(), i < 3) << i;
    const char* texts[] = {"Get through the gate into the workshop", "Bring the shard down from the attic beam",
                           "Search Velto's desk for a shard"};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        // The search runs inside one button, since the same child ids repeat in the other goal
        // buttons.
        auto* label = findIn<Gui::Label>(*button(screen, i), "lbl_goal");
        auto* strike = findIn<Gui::RenderableWidget>(*button(screen, i), "strikethrough");
        EXPECT_EQ(label->getTextKey(), texts[i]);
        EXPECT_FLOAT_EQ(label->getAlpha(), i == 1 ? JournalModeGoals::doneOpacity : 1.0f);
        EXPECT_EQ(strike->isVisible(), i == 1);
        // The pointer follows the current index and not the finished state, so it is on button 2
        // while the strike-through is on button 1.
        EXPECT_EQ(findIn<Gui::Widget>(*button(screen, i), "fixed")->isVisible(), i == 2);
        if (i != 1)
            continue;
        // Over the text's measured width and 4 pixels past each end, centred on the label.
        EXPECT_FALSE(strike->isAutoWidth());
        // The 8 is the 4 pixels at both ends together. The width is set explicitly, which is why
        // the automatic width has to be off.
        EXPECT_EQ(strike->getWidthField(), measured(*label) + 8);
        EXPECT_NEAR(strike->getX() + strike->getWidthField() / 2.0, label->getWidthField() / 2.0, 1.0);
        EXPECT_FLOAT_EQ(strike->getAlpha(), JournalModeGoals::doneOpacity);
    }
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

// The relative luminance of a colour, as contrast between text and its
// background is measured for reading.
double luminance(std::uint32_t rgb)
{
    // The shift picks one byte of the colour, 16 for red, 8 for green and 0 for blue. The byte is
    // scaled to 0..1 and its sRGB curve undone, because luminance adds up linear light. Very dark
    // values take the straight part of the curve: 10 / 255 is about 0.0392 and is the last to do
    // so, 11 already goes through the power.
    const auto channel = [rgb](int shift) {
        const double c = double((rgb >> shift) & 0xFFu) / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The three weights add up to 1, so black gives 0 and white gives 1.
    return 0.2126 * channel(16) + 0.7152 * channel(8) + 0.0722 * channel(0);
}

// The lighter colour goes over the darker one, so the order of the arguments does not matter and
// the result is at least 1. The 0.05 keeps the divisor above zero for black; black against white
// gives 1.05 / 0.05 = 21.
double contrast(std::uint32_t a, std::uint32_t b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A finished goal's words, struck through, read on the book's paper as
// plainly as body text must: a contrast of at least 4.5 to 1.
TEST_F(GoalsTest, AFinishedGoalReadsClearlyOnThePaper)
{
    giveGoals({"goal_a", "goal_b"}, {"goal_b"});
    JournalModeGoals screen(*host_);
    auto* label = findIn<Gui::Label>(*button(screen, 1), "lbl_goal");
    // The paper of the book's pages, as its data tool paints it.
    constexpr std::uint32_t paper = 0xEADCB8;
    // The label's colour alone is not what the reader sees: a finished goal is drawn partly
    // transparent, so the paper shows through. The mask keeps the low 24 bits, and the opacity
    // goes in separately as the blend factor.
    const std::uint32_t shown = DrawingTest::blendRgb(label->getColor() & 0xFFFFFFu, paper, label->getAlpha());
    EXPECT_GE(contrast(shown, paper), 4.5) << std::hex << shown;
}

TEST_F(GoalsTest, AHoveredGoalShowsAtFullOpacityUntilTheMouseLeaves)
{
    giveGoals({"goal_a", "goal_b"}, {"goal_b"});
    JournalModeGoals screen(*host_);
    auto* label = findIn<Gui::Label>(*button(screen, 1), "lbl_goal");
    auto* strike = findIn<Gui::RenderableWidget>(*button(screen, 1), "strikethrough");

    // The look for the hovered goal is applied here by a direct refresh of its button. The way
    // back below goes through update() instead, so both paths are covered.
    screen.setHoveredGoal(1u);
    screen.refreshGoalButton(1);
    EXPECT_FLOAT_EQ(label->getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(strike->getAlpha(), 1.0f);
    screen.setHoveredGoal(std::nullopt);
    // The screen is enabled before the update that has to notice the end of the hover. No time
    // passes in that update, so the opacity must switch at once and not fade.
    screen.setEnabled(true);
    screen.update(0.0f);
    EXPECT_FLOAT_EQ(label->getAlpha(), JournalModeGoals::doneOpacity);
    EXPECT_FLOAT_EQ(strike->getAlpha(), JournalModeGoals::doneOpacity);
    EXPECT_FLOAT_EQ(findIn<Gui::Label>(*button(screen, 0), "lbl_goal")->getAlpha(), 1.0f);
}

TEST_F(GoalsTest, AGoalsPageIsItsZoomLayoutStampedWhenDone)
{
    giveGoals({"goal_a", "goal_b", "goal_c"}, {"goal_b"});
    JournalModeGoals screen(*host_);
    // No current goal was chosen, so the page is that of the first goal, built by the constructor.
    // The assertion stops the test before the page is dereferenced.
    ASSERT_TRUE(screen.getDetails()) << "the current goal's page at once";
    EXPECT_EQ(screen.getShownGoal(), 0u);
    EXPECT_EQ(screen.getDetails()->getSourcePath(), "/maps/01_present_days/pages/goal_gate.gui");

    // One call of showGoalDetails() and its outcome. An empty shown means that no page may remain,
    // and completed then has no meaning.
    struct Case
    {
        unsigned index;
        std::optional<unsigned> shown;
        bool completed;
    };
    // The cases run on the same screen, so each starts from the page the one before it left. Index
    // 2 is goal_c, which is in the list but has no page, and index 3 is past the end of the three
    // goals. Case 2 must therefore drop the page of goal_b, and case 3 must leave things empty.
    for (const Case& c :
         {Case{0, 0u, false}, Case{1, 1u, true}, Case{2, std::nullopt, false}, Case{3, std::nullopt, false}})
    {
        SCOPED_TRACE(c.index);
        screen.showGoalDetails(c.index);
        EXPECT_EQ(screen.getShownGoal(), c.shown);
        ASSERT_EQ(bool(screen.getDetails()), bool(c.shown));
        if (c.shown)
        {
            EXPECT_EQ(find<Gui::Widget>(*screen.getDetails(), "completed")->isVisible(), c.completed);
        }
    }
    int count = 0;
    screen.forEachGui([&](Gui::GuiManager&) { ++count; });
    EXPECT_EQ(count, 1) << "no page, only the list";
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

TEST_F(GoalsTest, BuildingAPageLeavesTheTextureLoadingModeAsItWas)
{
    giveGoals({"goal_a"});
    TextureMan& textures = *TextureMan::instance();
    // The four combinations matter because restoring a fixed mode, or one derived from whether the
    // journal is shown, would pass in some of them and fail in others.
    for (const bool shown : {false, true})
        for (const bool async : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "shown " << shown << " async " << async);
            host_->shown = shown;
            textures.setAsyncLoading(async);
            JournalModeGoals screen(*host_);
            EXPECT_TRUE(screen.getDetails());
            EXPECT_EQ(textures.isAsyncLoading(), async);
            // The texture manager is one shared instance, so the mode is put back before the next
            // round and must not leak into other tests.
            textures.setAsyncLoading(false);
        }
}

TEST_F(GoalsTest, AMissingZoomLayoutIsTheGuiManagersReportAndAnEmptyPage)
{
    giveGoals({"goal_d"});
    JournalModeGoals screen(*host_);
    ASSERT_TRUE(screen.getDetails());
    // The page object exists even though its layout did not load; it has a root without children.
    // Code that uses the details must expect both no page and an empty one.
    EXPECT_EQ(screen.getDetails()->getRootWidget().getNumChildren(), 0u);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].find("GuiManager::loadLayout(): load failed"), std::string::npos) << errors()[0];
}

TEST_F(GoalsTest, AGoalTheMapFileLacksIsLeftOutOfEveryOperation)
{
    giveGoals({"goal_a", "goal_b"});
    // The entry goes straight into the journal's list, past the map's markers, so the list becomes
    // goal_a, goal_gone, goal_b. Making the missing goal current as well sends the page code over
    // it, not just the list.
    host_->journal().getCurrentChapterGoals().insert(host_->journal().getCurrentChapterGoals().begin() + 1,
                                                     Gamecore::Journal::MapMarkerDef(0, "goal_gone"));
    host_->journal().setCurrentGoalIndex(1);
    JournalModeGoals screen(*host_);
    EXPECT_FALSE(screen.getDetails());
    // The missing goal keeps its slot and its button is hidden; the later goals do not move up.
    // Button index and goal index therefore stay equal, and goal_b is found on button 2.
    EXPECT_FALSE(button(screen, 1)->isVisible());
    EXPECT_TRUE(button(screen, 2)->isVisible());
    EXPECT_EQ(findIn<Gui::Label>(*button(screen, 2), "lbl_goal")->getTextKey(),
              "Bring the shard down from the attic beam");
    EXPECT_TRUE(log_.contains("marker 'goal_gone' of map 0 is left out"));

    // The messages of the construction are dropped here, so the counts below belong to the calls
    // that follow.
    log_.clear();
    screen.setEnabled(true);
    screen.update(0.1f);
    screen.refresh();
    screen.loadCurrentResources();
    screen.loadNeighbourResources();
    screen.setHoveredGoal(1u);
    screen.refreshGoalButton(1);
    EXPECT_FALSE(log_.contains("isMarkerActive")) << "no per-frame lookups of the missing goal";
    EXPECT_EQ(log_.count("left out"), 3u) << "the list, the page and the neighbours";
}

TEST_F(GoalsTest, ButtonsLackingWidgetsAreLoggedAndServedWithWhatTheyHave)
{
    const std::string look = R"(<view><normal src="/maps/_pictures/goal_normal.png"/></view>)";
    const std::string strike = R"(<image id="strikethrough"><file src="/maps/_pictures/strike.png"/></image>)";
    const std::string fixed = R"(<image id="fixed"><file src="/maps/_pictures/fixed.png"/></image>)";
    const std::string label =
        R"(<label id="lbl_goal"><size width="340" height="44"/><text font="/fonts/body.font"/></label>)";
    // Button 0 has no label, button 1 has an image under the label's id and neither of the other
    // two widgets, and button 2 has a group where a drawable strike-through is needed. Button 3 is
    // absent, which leaves a gap before button 4.
    overlay_.write("maps/_goals_common.gui",
                   "<gui><button id=\"btn_goal_00\">" + look + strike + fixed + "</button>" +
                       "<button id=\"btn_goal_01\">" + look +
                       R"(<image id="lbl_goal"><file src="/maps/_pictures/strike.png"/></image>)" + "</button>" +
                       "<button id=\"btn_goal_02\">" + look + label + "<group id=\"strikethrough\"/>" + fixed +
                       "</button><button id=\"btn_goal_04\">" + look + "</button></gui>");
    giveGoals({"goal_a", "goal_b", "goal_c"}, {"goal_a", "goal_c"});
    JournalModeGoals screen(*host_);

    // The messages come in button order and, within a button, in the order label, strike-through,
    // pointer. Button 1 is reported although its goal is unfinished, and the absent button 3 is no
    // error.
    const std::vector<std::string> expected = {
        "widget 'lbl_goal' not found inside goal 0 button",
        "widget 'lbl_goal' inside goal 1 button is not a label",
        "widget 'strikethrough' not found inside goal 1 button",
        "no widgets with id 'fixed' found inside goal 1 button",
        "widget 'strikethrough' inside goal 2 button is not renderable",
    };
    ASSERT_EQ(errors().size(), expected.size()) << testing::PrintToString(errors());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NE(errors()[i].find("refreshGoalsList() : "), std::string::npos) << errors()[i];
        EXPECT_NE(errors()[i].find(expected[i]), std::string::npos) << errors()[i];
    }
    // With no text to follow, the finished goal's strike-through stays hidden.
    EXPECT_FALSE(findIn<Gui::Widget>(*button(screen, 0), "strikethrough")->isVisible());
    EXPECT_TRUE(findIn<Gui::Widget>(*button(screen, 0), "fixed")->isVisible());
    EXPECT_FLOAT_EQ(findIn<Gui::Label>(*button(screen, 2), "lbl_goal")->getAlpha(), JournalModeGoals::doneOpacity);
    // The search for buttons ends at the first missing index, so button 4 keeps the visibility its
    // layout gave it, though there is no goal for it.
    EXPECT_TRUE(find<Gui::Widget>(screen.getBase(), "btn_goal_04")->isVisible()) << "past the gap, not looked at";

    log_.clear();
    screen.setEnabled(true);
    // Hovering and updating must work with the same incomplete button, and must not repeat the
    // messages logged when the list was built.
    screen.setHoveredGoal(2u);
    screen.update(0.0f);
    EXPECT_FLOAT_EQ(findIn<Gui::Label>(*button(screen, 2), "lbl_goal")->getAlpha(), 1.0f);
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

TEST_F(GoalsTest, AChangedMapRebuildsTheListAtOnce)
{
    giveGoals({"goal_a"});
    JournalModeGoals screen(*host_);
    EXPECT_FALSE(button(screen, 1)->isVisible());
    // No update or refresh is called between the change and the check, so the screen must react to
    // the map's change itself. The new goal comes after goal_a and takes button 1.
    map().addMarker("goal_c");
    EXPECT_TRUE(button(screen, 1)->isVisible());
    // Removing the marker finishes the goal and does not take it off the list, so it is still on
    // button 0, now struck out.
    map().removeMarker("goal_a");
    EXPECT_TRUE(findIn<Gui::Widget>(*button(screen, 0), "strikethrough")->isVisible());
}
}
