// The story screen on a house map of its own: the page buttons and
// bookmarks by the notes before and after the one shown, its number, the
// choice of the note to show, the page built at the next update, and a
// layout or list the screen has to make do with.
#include "game/src/spec/journal/modes/journal_mode_story.h"
#include "game/src/spec/journal/modes/tests/journal_modes_world.h"

#include "engine/internals/engine/gui/button.h"
#include "engine/internals/engine/gui/label.h"

namespace
{
using namespace JournalModesTest;
using FsmStates::JournalModeStory;

class StoryTest : public JournalTest
{
protected:
    // The first count of story_a, story_b, story_c collected; all unread.
    void collect(int count)
    {
        // The letter is counted up from 'a', so collect(2) adds story_a and story_b. The order of
        // adding is the order of the storyline, which makes the index of a note equal to i.
        for (int i = 0; i < count; ++i)
            map().addMarker(std::string("story_") + char('a' + i));
    }
    // The index is a position in the storyline and is not checked, so the note must have been
    // collected first.
    void read(int index)
    {
        const Gamecore::Journal::MapMarkerDef& note = host_->journal().getStoryline()[index];
        host_->journal().removeUnreadMarker(note.mapId_, note.markerName_);
    }
    static bool shows(JournalModeStory& screen, const char* id)
    {
        return find<Gui::Widget>(screen.getBase(), id)->isVisible();
    }
    // Gives the text as displayed, not the text key.
    static std::wstring number(JournalModeStory& screen)
    {
        return find<Gui::Label>(screen.getBase(), "lbl_numeration")->getText();
    }
};

struct PageButtonsCase
{
    const char* name;
    int collected;
    unsigned current;
    // Storyline indexes of the notes left unread.
    std::vector<int> unread;
    // btn_back, btn_back_hl, btn_fwd, btn_fwd_hl, bookmark_first_page, bookmark_next_pages
    std::vector<bool> shown;
};

class PageButtonsTest : public StoryTest, public testing::WithParamInterface<PageButtonsCase>
{
};

TEST_P(PageButtonsTest, ShowTheWaysBackAndForwardHighlightedTowardsUnreadNotes)
{
    const PageButtonsCase& c = GetParam();
    collect(c.collected);
    // Collected notes start unread, so the ones the case does not list are marked as read here.
    for (int i = 0; i < c.collected; ++i)
        if (std::find(c.unread.begin(), c.unread.end(), i) == c.unread.end())
            read(i);
    host_->journal().setCurrentStoryIndex(c.current);
    JournalModeStory screen(*host_);
    const char* ids[] = {"btn_back",   "btn_back_hl",         "btn_fwd",
                         "btn_fwd_hl", "bookmark_first_page", "bookmark_next_pages"};
    // The ids stand in the same order as the expected flags of the case; a change to one needs the
    // same change in the other.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(shows(screen, ids[i]), c.shown[i]) << ids[i];
    // The index counts from 0 and the page number from 1. With no notes at all the index is 0 and
    // the label still reads 1.
    EXPECT_EQ(number(screen), std::to_wstring(c.current + 1));
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

// In each direction at most one of the plain and the highlighted button shows. At note 0 of three
// with note 2 unread, the plain forward button gives way to the highlighted one, though note 1 in
// between is read. An unread note that is itself the one shown highlights neither side. The first
// bookmark belongs to index 0, the empty storyline included, and the other to later notes.
INSTANTIATE_TEST_SUITE_P(
    Storylines, PageButtonsTest,
    testing::Values(PageButtonsCase{"FirstOfThreeRead", 3, 0, {}, {false, false, true, false, true, false}},
                    PageButtonsCase{"FirstWithAnUnreadAfter", 3, 0, {2}, {false, false, false, true, true, false}},
                    PageButtonsCase{
                        "TheShownNoteUnreadCountsNeither", 3, 1, {1}, {true, false, true, false, false, true}},
                    PageButtonsCase{"MiddleWithAnUnreadBefore", 3, 1, {0}, {false, true, true, false, false, true}},
                    PageButtonsCase{"LastOfThree", 3, 2, {}, {true, false, false, false, false, true}},
                    PageButtonsCase{"TheOnlyNote", 1, 0, {0}, {false, false, false, false, true, false}},
                    PageButtonsCase{"NoNotes", 0, 0, {}, {false, false, false, false, true, false}}),
    [](const testing::TestParamInfo<PageButtonsCase>& info) { return info.param.name; });

TEST_F(StoryTest, AChosenNoteIsNumberedAtOnceAndItsPageBuiltAtTheNextUpdate)
{
    collect(3);
    JournalModeStory screen(*host_);
    ASSERT_TRUE(screen.getPage());
    EXPECT_EQ(screen.getPage()->getSourcePath(), "/maps/01_present_days/pages/note_stool.gui");

    // True means that the shown page no longer fits the choice. The journal's index and the number
    // change at once, while the old page stays until an update.
    EXPECT_TRUE(screen.setCurrentMarker(0, "story_c"));
    EXPECT_EQ(host_->journal().getCurrentStoryIndex(), 2u);
    EXPECT_EQ(number(screen), L"3");
    EXPECT_EQ(screen.getShownIndex(), 0u);
    screen.setEnabled(true);
    screen.update(0.0f);
    EXPECT_EQ(screen.getShownIndex(), 2u);
    EXPECT_EQ(screen.getPage()->getSourcePath(), "/maps/01_present_days/pages/note_cellar.gui");
    // The chosen note is the one whose page is up, so there is nothing to build and the result is
    // false.
    EXPECT_FALSE(screen.setCurrentMarker(0, "story_c")) << "already built";
    EXPECT_EQ(errors(), std::vector<std::string>{});

    // A note outside the storyline picks the last one, the one shown here.
    EXPECT_FALSE(screen.setCurrentMarker(1, "story_a"));
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].find("setCurrentMarker(): marker 'story_a' from map 'city_lab' not found in full "
                               "storyline list"),
              std::string::npos)
        << errors()[0];

    EXPECT_TRUE(screen.setCurrentMarker(0, "story_b"));
    screen.update(0.0f);
    // Choosing a note without a page must remove the page of the note before it.
    EXPECT_FALSE(screen.getPage()) << "story_b has no page";
    int count = 0;
    screen.forEachGui([&](Gui::GuiManager&) { ++count; });
    // With no page, just the base layout is visited.
    EXPECT_EQ(count, 1);
}

TEST_F(StoryTest, APageHidesItsStampAndANoteComingWhereNoneWasGetsItsPage)
{
    // The stamp is visible by default in this layout, so the page has to hide it itself.
    overlay_.write("maps/01_present_days/pages/note_stool.gui",
                   R"(<gui><image id="completed"><file src="/maps/_pictures/completed.png"/></image></gui>)");
    JournalModeStory screen(*host_);
    screen.setEnabled(true);
    screen.update(0.0f);
    EXPECT_FALSE(screen.getPage());
    // The current index was 0 while the list was empty and is still 0 now. The update must
    // therefore notice that a note has come in, not merely that the index has changed.
    collect(1);
    screen.update(0.0f);
    ASSERT_TRUE(screen.getPage());
    EXPECT_FALSE(find<Gui::Widget>(*screen.getPage(), "completed")->isVisible());
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

TEST_F(StoryTest, ALayoutLackingWidgetsIsLoggedAndServedWithWhatItHas)
{
    // The page number's id is given to an image, not a label. It is reported as not found, just
    // like a widget that is absent.
    overlay_.write("maps/_story_common.gui", R"(<gui><button id="btn_fwd"/><image id="lbl_numeration"/></gui>)");
    collect(2);
    // story_b has to be read, so that the way forward is the plain button this layout has and not
    // the highlighted one it lacks.
    read(1);
    JournalModeStory screen(*host_);
    const std::vector<std::string> expected = {"button 'btn_back' not found",
                                               "button 'btn_back_hl' not found",
                                               "button 'btn_fwd_hl' not found",
                                               "widget 'bookmark_first_page' not found",
                                               "widget 'bookmark_next_pages' not found",
                                               "widget 'lbl_numeration' not found"};
    ASSERT_EQ(errors().size(), expected.size()) << testing::PrintToString(errors());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NE(errors()[i].find("saveButtons() : " + expected[i]), std::string::npos) << errors()[i];
    EXPECT_TRUE(shows(screen, "btn_fwd"));

    log_.clear();
    // story_b is the last of the two notes, so the forward button must now hide. The missing
    // widgets are skipped without new messages.
    EXPECT_TRUE(screen.setCurrentMarker(0, "story_b"));
    screen.setEnabled(true);
    screen.update(0.0f);
    screen.refresh();
    EXPECT_FALSE(shows(screen, "btn_fwd"));
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

TEST_F(StoryTest, AReloadedLayoutIsSearchedAgain)
{
    collect(2);
    JournalModeStory screen(*host_);
    overlay_.write("maps/_story_common.gui", R"(<gui><button id="btn_fwd_hl"/></gui>)");
    // The screen is built with the usual layout and the replacement is read by this reload. The
    // widgets found earlier belong to the old layout, so the screen must search again and not keep
    // its pointers.
    screen.getBase().reload();
    // Seven widgets are looked for, six page buttons and bookmarks and the number, and the new
    // layout has one of them.
    EXPECT_EQ(errors().size(), 6u) << "all but the one button";
    EXPECT_EQ(screen.getPageButton(JournalModeStory::PB_ForwardHighlighted),
              find<Gui::Button>(screen.getBase(), "btn_fwd_hl"));
    // story_a is shown and story_b is unread, so the highlighted forward button is the one that
    // applies.
    screen.refreshPageButtons();
    EXPECT_TRUE(shows(screen, "btn_fwd_hl"));
}

TEST_F(StoryTest, ANoteTheMapFileLacksGetsNoPageAndIsLoggedOnce)
{
    collect(1);
    // Added to the storyline directly, past the map's markers, and then made the current note.
    host_->journal().getStoryline().emplace_back(0, "story_gone");
    host_->journal().setCurrentStoryIndex(1);
    JournalModeStory screen(*host_);
    screen.setEnabled(true);
    // Having no page must not count as a page still to be built, or each of these updates would
    // try again and log again.
    for (int frame = 0; frame < 3; ++frame)
        screen.update(0.1f);
    screen.loadCurrentResources();
    screen.loadNeighbourResources();
    EXPECT_FALSE(screen.getPage());
    EXPECT_EQ(log_.count("marker 'story_gone' of map 0 is left out"), 2u) << "the page and its load, not every frame";
}
}
