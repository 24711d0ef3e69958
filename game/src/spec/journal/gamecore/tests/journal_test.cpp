// The journal's lists: new goals, storyline and chapter goals, unread marks,
// the choice of the current goal, the tutorial and the map ids it accepts.
#include "game/src/spec/journal/gamecore/journal.h"

#include "game/src/helpers/tests/logged_errors.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "game/src/spec/journal/gamecore/tests/journal_maps_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Def = Gamecore::Journal::MapMarkerDef;
using Defs = std::vector<Def>;

// The constructor body runs after all members are built, so each test starts with an empty log.
class JournalTest : public testing::Test
{
protected:
    JournalTest() { log_.clear(); }

    // First: logging is on before anything logs.
    LogCapture& log_ = LogCapture::instance();
    // Has to stay above journal_: members are built in the order they are declared, so the map
    // files are in place before the journal is constructed and outlive it.
    JournalTesting::JournalMapsFolder folder_;
    Gamecore::Journal journal_;
};
}

TEST_F(JournalTest, StartsEmptyWithItsFourMaps)
{
    EXPECT_EQ(loggedErrors(log_), std::vector<std::string>{});
    for (int id = 0; id < 4; ++id)
    {
        EXPECT_EQ(journal_.getMap(id).getId(), id);
        EXPECT_FALSE(journal_.getMap(id).isEnabled());
        // All four files hold the same text, so goal_a is found on every map.
        EXPECT_NE(journal_.getMap(id).getConfig().findMarker("goal_a"), nullptr);
    }
    EXPECT_EQ(journal_.getMap(3).getConfig().getPath(), "/maps/04_brackenmoore_tower.xml");
    EXPECT_EQ(journal_.getCurrentMode(), 0);
    EXPECT_FALSE(journal_.isUpdateVfxRequested());
    EXPECT_EQ(journal_.getNewGoalCount(), 0u);
}

TEST_F(JournalTest, AMapIdOutsideTheFourIsAFailedCheckAnsweredByTheFirstMap)
{
    // 4 is the first id past the end, -1 lies below the range and 1000 far above it. All three
    // have to fail the same check.
    for (const int id : {4, -1, 1000})
    {
        SCOPED_TRACE(id);
        // Cleared for each id, so that a failed check from the id before can't satisfy this one.
        log_.clear();
        // Addresses are compared: the answer has to be the first map itself, not an equal copy.
        EXPECT_EQ(&journal_.getMap(id), &journal_.getMap(0));
        EXPECT_TRUE(log_.hasFailedCheck("id < ARRAY_SIZE(maps_)"));
    }
}

TEST_F(JournalTest, NewGoalsComeOutOldestFirst)
{
    // Values no goal here has, so a pop from the empty queue that wrote to its outputs would show.
    int mapId = 7;
    std::string name = "untouched";
    EXPECT_FALSE(journal_.popNewGoal(mapId, name));
    EXPECT_EQ(mapId, 7);
    EXPECT_EQ(name, "untouched");

    // The goal on the higher map with the later name goes in first, so sorting by map or by name
    // would give the wrong order.
    journal_.pushNewGoal(2, "goal_c");
    journal_.pushNewGoal(0, "goal_a");
    EXPECT_EQ(journal_.getNewGoalCount(), 2u);
    ASSERT_TRUE(journal_.popNewGoal(mapId, name));
    EXPECT_EQ(Def(mapId, name), Def(2, "goal_c"));
    ASSERT_TRUE(journal_.popNewGoal(mapId, name));
    EXPECT_EQ(Def(mapId, name), Def(0, "goal_a"));
    EXPECT_FALSE(journal_.popNewGoal(mapId, name));
    EXPECT_EQ(loggedErrors(log_), std::vector<std::string>{});

    // A story note is a failed check but waits all the same.
    journal_.pushNewGoal(1, "story_b");
    EXPECT_TRUE(log_.hasFailedCheck("getMap(mapId).getConfig().getMarkerChecked(goalName).type_ == MMT_Goal"));
    EXPECT_EQ(journal_.getNewGoals(), std::deque<Def>{Def(1, "story_b")});
}

// The third call repeats the first. It is logged and dropped, and the first entry keeps its place
// in both the storyline and the unread list.
TEST_F(JournalTest, AStoryNoteAddedTwiceIsListedAndMarkedOnce)
{
    journal_.onAddStorylineElement(1, "story_b");
    journal_.onAddStorylineElement(1, "story_d");
    journal_.onAddStorylineElement(1, "story_b");
    EXPECT_EQ(journal_.getStoryline(), (Defs{{1, "story_b"}, {1, "story_d"}}));
    EXPECT_TRUE(log_.contains("Gamecore::Journal::onAddStorylineElement(): storyline element 'story_b' "
                              "(map 'city_lab') is already in list!"));
    EXPECT_EQ(journal_.getUnreadMarkers(), (Defs{{1, "story_b"}, {1, "story_d"}}));
    // Indices count from zero: story_d was added second and is found at 1. Map and name both have
    // to match.
    EXPECT_EQ(journal_.findStorylineElement(1, "story_d"), 1u);
    EXPECT_EQ(journal_.findStorylineElement(2, "story_d"), std::nullopt) << "another map";
    EXPECT_EQ(journal_.findStorylineElement(1, "Story_d"), std::nullopt) << "case counts";

    int mapId = 0;
    std::string name;
    journal_.getStorylineElement(1, mapId, name);
    EXPECT_EQ(Def(mapId, name), Def(1, "story_d"));
}

TEST_F(JournalTest, ChapterGoalsAreListedOnceAndRemovedWithoutTheirUnreadMark)
{
    // A goal is identified by map and name together: goal_a on map 0 and goal_a on map 3 are two
    // entries, and only the third call is a duplicate.
    journal_.onAddGoal(0, "goal_a");
    journal_.onAddGoal(3, "goal_a");
    journal_.onAddGoal(0, "goal_a");
    EXPECT_TRUE(log_.contains(
        "Gamecore::Journal::onAddGoal(): goal 'goal_a' (map 'present_days') is already in current chapter's list!"));
    EXPECT_EQ(journal_.getCurrentChapterGoals(), (Defs{{0, "goal_a"}, {3, "goal_a"}}));

    // Adding the goal also marked it unread. Removing it from the chapter's list leaves that mark
    // in place.
    journal_.removeCurrentChapterGoal(0, "goal_a");
    EXPECT_EQ(journal_.getCurrentChapterGoals(), (Defs{{3, "goal_a"}}));
    EXPECT_TRUE(journal_.isUnreadMarker(0, "goal_a"));
    log_.clear();
    journal_.removeCurrentChapterGoal(0, "goal_a");
    EXPECT_TRUE(log_.contains("Gamecore::Journal::removeCurrentChapterGoal(): goal not found in list, nothing to "
                              "remove (map: present_days, marker: goal_a)"));

    // One goal is left, so index 0 now gives the goal of map 3 and index 1 is already past the
    // end. The failed read leaves the values of the read before it.
    int mapId = 0;
    std::string name;
    journal_.getCurrentChapterGoal(0, mapId, name);
    EXPECT_EQ(Def(mapId, name), Def(3, "goal_a"));
    journal_.getCurrentChapterGoal(1, mapId, name);
    EXPECT_TRUE(log_.hasFailedCheck("index < currentChapterGoals_.size()"));
    EXPECT_EQ(Def(mapId, name), Def(3, "goal_a")) << "outputs untouched";
}

TEST_F(JournalTest, UnreadMarksAreClassifiedByTheirMapsTypes)
{
    journal_.addUnreadMarker(0, "goal_a");
    journal_.addUnreadMarker(1, "story_b");
    journal_.addUnreadMarker(2, "goal_c");
    // A repeat of the second call, so four calls leave three marks.
    journal_.addUnreadMarker(1, "story_b");
    EXPECT_EQ(journal_.getUnreadMarkers().size(), 3u);
    EXPECT_TRUE(log_.contains("Journal: adding unread marker 'story_b' (map 'city_lab')"));
    EXPECT_TRUE(journal_.hasUnreadGoals());
    EXPECT_TRUE(journal_.hasUnreadStory());
    int mapId = 9;
    std::string name;
    ASSERT_TRUE(journal_.getFirstUnreadStory(mapId, name));
    EXPECT_EQ(Def(mapId, name), Def(1, "story_b"));

    // Takes out both goals, on maps 0 and 2, and keeps the story note. The type comes from each
    // map's own marker definition, not from the mark.
    journal_.removeUnreadGoals();
    EXPECT_EQ(journal_.getUnreadMarkers(), (Defs{{1, "story_b"}}));
    EXPECT_TRUE(log_.contains("removing unread goal 'goal_c' (map 'grand_hotel')"));
    EXPECT_FALSE(journal_.hasUnreadGoals());

    log_.clear();
    // story_d exists on the map but was never marked unread, so this removal finds nothing and
    // must not log.
    journal_.removeUnreadMarker(1, "story_d");
    EXPECT_TRUE(log_.lines().empty()) << "nothing to remove is silent";
    journal_.removeUnreadMarker(1, "story_b");
    EXPECT_TRUE(log_.contains("Journal: removing unread marker 'story_b' (map 'city_lab')"));
    EXPECT_FALSE(journal_.hasUnreadStory());
    EXPECT_FALSE(journal_.getFirstUnreadStory(mapId, name));
    // The search that found nothing leaves the outputs as the earlier successful one set them.
    EXPECT_EQ(Def(mapId, name), Def(1, "story_b"));
}

// Marks put straight into the list by a caller, naming nothing the maps
// know, are logged and left alone rather than thrown out of the journal.
TEST_F(JournalTest, AnUnreadMarkNoMapKnowsIsLoggedNotThrown)
{
    // The list is assigned through the returned reference, past addUnreadMarker(). "ghost" is on
    // no map and 9 is no map id. The valid goal stands last, so hasUnreadGoals() is true only if
    // the search gets past both bad entries.
    journal_.getUnreadMarkers() = {{0, "ghost"}, {9, "goal_a"}, {0, "goal_a"}};
    EXPECT_TRUE(journal_.hasUnreadGoals());
    EXPECT_FALSE(journal_.hasUnreadStory());
    EXPECT_TRUE(log_.contains("marker 'ghost' not found on map 0"));
    EXPECT_TRUE(log_.contains("marker 'goal_a' names no map (9)"));
    journal_.removeUnreadGoals();
    // Only the mark known to be a goal is removed. The two that can't be classified stay.
    EXPECT_EQ(journal_.getUnreadMarkers(), (Defs{{0, "ghost"}, {9, "goal_a"}}));
}

// The rules behind the table: the current goal stays if keeping is asked for and it is active.
// Otherwise the last active goal is chosen, or the last goal when none is active, or 0 when the
// list is empty. For example, active flags {1, 1, 0, 0} with start 3 and keeping give 1, because
// goal 3 is inactive and goal 1 is the last active one.
TEST_F(JournalTest, TheCurrentGoalIsKeptOrTheLatestActiveOne)
{
    struct Case
    {
        const char* what;
        std::vector<bool> active; // goal_a on maps 0, 1, 2 ... in that order
        // May lie past the end of the list, as 5 and 7 do below.
        unsigned start;
        bool keepCurrent;
        unsigned expected;
    };
    const Case cases[] = {
        {"no goals", {}, 5, true, 0},
        {"no goals, not kept", {}, 5, false, 0},
        {"only the first active", {true, false, false}, 2, false, 0},
        {"none active", {false, false, false}, 0, false, 2},
        {"none active, kept", {false, false, false}, 0, true, 2},
        {"kept while active", {true, true, true}, 0, true, 0},
        {"not kept", {true, true, true}, 0, false, 2},
        {"kept but inactive", {true, true, false, false}, 3, true, 1},
        {"kept past the list", {true, false, true}, 7, true, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new journal for each case, so no goals carry over. It reads the same map files from
        // folder_.
        Gamecore::Journal journal;
        for (std::size_t goal = 0; goal < c.active.size(); ++goal)
        {
            // Map and name have to differ for each goal, or the second one would be dropped as a
            // duplicate. Goals 0 to 3 are goal_a on maps 0 to 3, and a fifth would be goal_c on
            // map 0.
            const int mapId = static_cast<int>(goal % 4);
            const char* name = goal < 4 ? "goal_a" : "goal_c";
            journal.getMap(mapId).addMarker(name);
            // Taking the marker off its map makes the goal inactive but leaves it in the chapter's
            // list, which the size check below confirms.
            if (!c.active[goal])
                journal.getMap(mapId).removeMarker(name);
        }
        ASSERT_EQ(journal.getCurrentChapterGoals().size(), c.active.size());
        journal.setCurrentGoalIndex(c.start);
        journal.refreshCurrentGoalIndex(c.keepCurrent);
        EXPECT_EQ(journal.getCurrentGoalIndex(), c.expected);
    }
}

TEST_F(JournalTest, EachTutorialStageFinishesOnce)
{
    EXPECT_FALSE(journal_.isTutorialFinished(JT_BookmarkGoals));
    journal_.onCloseTutorial(JT_BookmarkGoals);
    EXPECT_TRUE(journal_.isTutorialFinished(JT_BookmarkGoals));
    EXPECT_FALSE(journal_.isTutorialFinished(JT_MapSummary));
    EXPECT_EQ(loggedErrors(log_), std::vector<std::string>{});

    // Closing a finished stage again is a failed check, and the stage stays finished.
    journal_.onCloseTutorial(JT_BookmarkGoals);
    EXPECT_TRUE(log_.hasFailedCheck("!isTutorialFinished(tutorial)"));
    EXPECT_TRUE(journal_.isTutorialFinished(JT_BookmarkGoals));

    // Stage 3 lies past JT_Last: asking about it is a failed check answered with false.
    log_.clear();
    EXPECT_FALSE(journal_.isTutorialFinished(static_cast<JournalTutorialStage>(3)));
    EXPECT_TRUE(log_.hasFailedCheck("tutorial <= JT_Last"));
    journal_.onCloseTutorial(static_cast<JournalTutorialStage>(-1));
    EXPECT_TRUE(log_.hasFailedCheck("tutorial <= JT_Last"));
}
