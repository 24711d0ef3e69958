// A map while the game runs: its checks with their log lines, what it hands
// to the journal, and when its listeners hear of a change.
#include "game/src/spec/journal/gamecore/maps/map.h"

#include "game/src/helpers/tests/logged_errors.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "game/src/spec/journal/gamecore/journal.h"
#include "game/src/spec/journal/gamecore/tests/journal_maps_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using Def = Gamecore::Journal::MapMarkerDef;
using Names = std::vector<std::string>;

// Writes "<name> <map id>" into a list for every notification. Several recorders can share one
// list, which then shows the order in which they were called.
class ChangeRecorder : public Gamecore::MapCallback
{
public:
    ChangeRecorder(std::vector<std::string>& heard, std::string name) : heard_(heard), name_(std::move(name)) {}
    void onMapChanged(Gamecore::Map& map) override { heard_.push_back(name_ + " " + std::to_string(map.getId())); }

private:
    std::vector<std::string>& heard_;
    std::string name_;
};

// A journal on the sample maps with one listener on map 2. The members are built in the order they
// are declared: the folder with the map files comes before the journal, and the list before the
// recorder that holds a reference to it. Destruction runs the other way, so the recorder goes
// while its map still exists.
class MapTest : public testing::Test
{
protected:
    MapTest()
    {
        // Runs when all members are built; clearing the log afterwards drops whatever the set-up
        // logged.
        map_.addCallback(recorder_);
        log_.clear();
    }

    // First: logging is on before anything logs.
    LogCapture& log_ = LogCapture::instance();
    JournalTesting::JournalMapsFolder folder_;
    Gamecore::Journal journal_;
    Gamecore::Map& map_ = journal_.getMap(Gamecore::MID_GrandHotel);
    std::vector<std::string> heard_;
    ChangeRecorder recorder_{heard_, "screen"};
};
}

TEST_F(MapTest, KnownLocationsTakeDefinedNamesOnce)
{
    EXPECT_FALSE(map_.isLocationKnown("hall"));
    map_.addKnownLocation("hall");
    map_.addKnownLocation("lab");
    // One notification for each successful addition, both from map 2.
    EXPECT_EQ(heard_, (Names{"screen 2", "screen 2"}));
    EXPECT_EQ(loggedErrors(log_), Names{});

    map_.addKnownLocation("hall");
    EXPECT_TRUE(log_.contains("Gamecore::Map::addKnownLocation(): location 'hall' is already known"));
    map_.addKnownLocation("cellar");
    EXPECT_TRUE(log_.contains("Gamecore::Map::addKnownLocation(): invalid location 'cellar'"));
    // Asking about a name the map does not define is answered with false and logged, whereas a
    // defined but unknown location, as at the start of the test, gives false in silence.
    EXPECT_FALSE(map_.isLocationKnown("cellar"));
    EXPECT_TRUE(log_.contains("Gamecore::Map::isLocationKnown(): invalid location 'cellar'"));
    EXPECT_EQ(map_.getKnownLocations(), (Names{"hall", "lab"}));
    // Still the two from the additions: the refused calls sent none.
    EXPECT_EQ(heard_.size(), 2u) << "nothing changed";
}

TEST_F(MapTest, AnAddedMarkerGoesToTheJournalByItsType)
{
    const Gamecore::MapMarkerConfig* goal = map_.addMarker("goal_c");
    ASSERT_NE(goal, nullptr);
    // The returned pointer is the config's own entry and not a copy.
    EXPECT_EQ(goal, map_.getConfig().findMarker("goal_c"));
    ASSERT_NE(map_.addMarker("story_b"), nullptr);
    EXPECT_EQ(map_.getActiveMarkers(), (Names{"goal_c", "story_b"}));
    EXPECT_TRUE(map_.isMarkerActive("goal_c"));
    // The type picks the list: goals go to the current chapter's goals, story notes to the
    // storyline. The unread list takes both, in the order they were added.
    EXPECT_EQ(journal_.getCurrentChapterGoals(), (std::vector<Def>{{2, "goal_c"}}));
    EXPECT_EQ(journal_.getStoryline(), (std::vector<Def>{{2, "story_b"}}));
    EXPECT_EQ(journal_.getUnreadMarkers(), (std::vector<Def>{{2, "goal_c"}, {2, "story_b"}}));
    EXPECT_EQ(heard_.size(), 2u);

    // Again: a warning, and the journal is not told (no duplicate line).
    log_.clear();
    EXPECT_EQ(map_.addMarker("story_b"), nullptr);
    EXPECT_TRUE(log_.contains("Gamecore::Map::addMarker(): marker 'story_b' is already active"));
    // The repeat has to stop in the map; had it reached the journal, the journal's own line about
    // a duplicate would be in the log.
    EXPECT_FALSE(log_.contains("already in list"));
    EXPECT_EQ(map_.addMarker("story_x"), nullptr);
    EXPECT_TRUE(log_.contains("Gamecore::Map::addMarker(): invalid marker 'story_x'"));
    EXPECT_FALSE(map_.isMarkerActive("story_x"));
    EXPECT_TRUE(log_.contains("Gamecore::Map::isMarkerActive(): invalid marker 'story_x'"));
    EXPECT_EQ(journal_.getStoryline().size(), 1u);
    EXPECT_EQ(heard_.size(), 2u);
}

TEST_F(MapTest, ARemovedMarkerLosesItsUnreadMarkButStaysInTheStory)
{
    map_.addMarker("story_b");
    map_.addMarker("goal_a");
    map_.addMarker("story_d");
    // Forgets the three additions, so that the one entry below comes from the removal.
    heard_.clear();
    map_.removeMarker("story_b");
    EXPECT_EQ(map_.getActiveMarkers(), (Names{"goal_a", "story_d"}));
    EXPECT_FALSE(journal_.isUnreadMarker(2, "story_b"));
    EXPECT_TRUE(journal_.isUnreadMarker(2, "goal_a"));
    // Index 0: the note is still the first entry of the storyline, though it is no longer active
    // on the map.
    EXPECT_EQ(journal_.findStorylineElement(2, "story_b"), 0u);
    EXPECT_EQ(heard_, Names{"screen 2"});

    map_.removeMarker("story_b");
    EXPECT_TRUE(log_.contains("Gamecore::Map::removeMarker(): marker 'story_b' was not active"));
    map_.removeMarker("nothing");
    EXPECT_TRUE(log_.contains("Gamecore::Map::removeMarker(): invalid marker 'nothing'"));
    // Neither the repeated removal nor the undefined name sends a notification.
    EXPECT_EQ(heard_.size(), 1u);
}

TEST_F(MapTest, RemovingAllGoalsNotifiesOnceAndOnlyWhenOneWent)
{
    map_.addMarker("goal_a");
    map_.addMarker("story_b");
    map_.addMarker("goal_c");
    heard_.clear();
    // Two goals go at once, yet the listeners are called a single time, after which the story note
    // is all that is active.
    map_.removeAllGoalMarkers();
    EXPECT_EQ(map_.getActiveMarkers(), Names{"story_b"});
    EXPECT_EQ(heard_, Names{"screen 2"});
    EXPECT_TRUE(journal_.isUnreadMarker(2, "goal_a")) << "unread marks stay";
    EXPECT_EQ(journal_.getCurrentChapterGoals().size(), 2u) << "the chapter's goals stay";

    // With no goal left to remove there is no change to report.
    map_.removeAllGoalMarkers();
    EXPECT_EQ(heard_.size(), 1u);
}

TEST_F(MapTest, ClearingNotifiesOnlyWhenSomethingWasActive)
{
    // Nothing is active yet, so this call must stay silent.
    map_.clearMarkers();
    EXPECT_TRUE(heard_.empty());
    map_.addMarker("goal_a");
    map_.addMarker("story_d");
    heard_.clear();
    map_.clearMarkers();
    EXPECT_TRUE(map_.getActiveMarkers().empty());
    EXPECT_EQ(heard_, Names{"screen 2"});
}

TEST_F(MapTest, ListenersHearInRegistrationOrderUntilTheyAreGone)
{
    // Held by pointer so that the test can destroy it halfway.
    auto later = std::make_unique<ChangeRecorder>(heard_, "panel");
    map_.addCallback(*later);
    // One listener on two maps; the id passed with the map tells them apart, as "panel 2" and
    // "panel 0" show.
    journal_.getMap(Gamecore::MID_PresentDays).addCallback(*later);
    map_.addKnownLocation("lab");
    journal_.getMap(Gamecore::MID_PresentDays).addKnownLocation("lab");
    EXPECT_EQ(heard_, (Names{"screen 2", "panel 2", "panel 0"}));
    // No explicit removal: destroying the listener is enough to take it off the maps, and the next
    // change reaches "screen" alone.
    later.reset();
    heard_.clear();
    map_.addKnownLocation("hall");
    EXPECT_EQ(heard_, Names{"screen 2"});
}

TEST_F(MapTest, EnablingSendsNoNotification)
{
    EXPECT_FALSE(map_.isEnabled());
    map_.setEnabled(true);
    EXPECT_TRUE(map_.isEnabled());
    EXPECT_TRUE(heard_.empty());
}
