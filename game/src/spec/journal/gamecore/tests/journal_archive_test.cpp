// The journal's record with its maps: both archive forms round-tripped, and
// saved entries, modes and indexes that today's maps cannot take fitted on
// loading, also after damaged data stopped the load halfway.
#include "game/src/spec/journal/gamecore/journal.h"

#include "game/src/fsm/journal_mode_type.h"
#include "game/src/gamecore/tutorial.h"
#include "game/src/helpers/tests/logged_errors.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/serialize/dummy_serializable.h"
#include "engine/internals/serialize/serialize_archive_bin_vec_loading.h"
#include "engine/internals/serialize/serialize_archive_bin_vec_saving.h"
#include "engine/internals/serialize/serialize_archive_xml_loading.h"
#include "engine/internals/serialize/serialize_archive_xml_saving.h"
#include "engine/internals/serialize/serialize_containers.h"
#include "game/src/spec/journal/gamecore/tests/journal_maps_folder.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext_exceptions.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
using Def = Gamecore::Journal::MapMarkerDef;
using Defs = std::vector<Def>;
using Names = std::vector<std::string>;
using Copy = std::function<void(Gamecore::Journal& from, Gamecore::Journal& to)>;

// Saves a journal in the binary form. The parameter is not const because serialize() serves saving
// and loading alike, with the archive deciding which of the two happens.
SerializeUtils::Bytes binaryOf(Gamecore::Journal& journal)
{
    SerializeUtils::Bytes bytes;
    std::uint32_t used = 0;
    {
        // The inner block ends the saver before the count in used is relied on; the buffer may be
        // longer than the data, so it is cut to that size afterwards.
        SerializeArchiveBinVecSaving saving(bytes, 256, used);
        journal.serialize(saving);
    }
    bytes.resize(used);
    return bytes;
}

void binaryCopy(Gamecore::Journal& from, Gamecore::Journal& to)
{
    const SerializeUtils::Bytes bytes = binaryOf(from);
    SerializeArchiveBinVecLoading loading(bytes.data(), bytes.size());
    to.serialize(loading);
}

// The XML counterpart of binaryCopy(). The block again ends the saver before the same element is
// read back.
void xmlCopy(Gamecore::Journal& from, Gamecore::Journal& to)
{
    TiXmlElement archive("archive");
    {
        SerializeArchiveXmlSaving saving(&archive);
        from.serialize(saving);
    }
    SerializeArchiveXmlLoading loading(&archive);
    to.serialize(loading);
}

// Map 1 enabled with both locations known and three markers active; two new
// goals waiting; the goals mode on the second goal.
void fill(Gamecore::Journal& journal)
{
    Gamecore::Map& map = journal.getMap(Gamecore::MID_CityLab);
    map.setEnabled(true);
    map.addKnownLocation("lab");
    map.addKnownLocation("hall");
    // The map passes each added marker on to the journal, so this order also becomes that of the
    // goals and of the unread marks: goal_c, story_b, goal_a. The notes take story_b alone.
    map.addMarker("goal_c");
    map.addMarker("story_b");
    map.addMarker("goal_a");
    journal.getMap(Gamecore::MID_Brackenmoore).addKnownLocation("hall");
    // The queue of new goals is filled by hand; adding markers to the map does not do it.
    journal.pushNewGoal(1, "goal_c");
    journal.pushNewGoal(1, "goal_a");
    journal.setCurrentMode(JMT_Goals);
    // The last valid index, as there are two goals. The damage cases below depend on it being in
    // range here.
    journal.setCurrentGoalIndex(1);
    journal.setJournalUpdateVfxRequested(true);
    journal.onCloseTutorial(JT_BookmarkStory);
    journal.setUnreadMaps(true);
}

// Nothing a caller indexes by is out of range, and every entry names a
// marker of a map.
void expectFitted(Gamecore::Journal& journal)
{
    // The three known modes are 0 to 2.
    EXPECT_GE(journal.getCurrentMode(), 0);
    EXPECT_LE(journal.getCurrentMode(), 2);
    const std::size_t goals = journal.getCurrentChapterGoals().size();
    // An empty list has no valid index, and 0 stands in for it; otherwise the index must be below
    // the size.
    EXPECT_TRUE(goals == 0 ? journal.getCurrentGoalIndex() == 0 : journal.getCurrentGoalIndex() < goals);
    const std::size_t stories = journal.getStoryline().size();
    EXPECT_TRUE(stories == 0 ? journal.getCurrentStoryIndex() == 0 : journal.getCurrentStoryIndex() < stories);
    const auto onAMap = [&journal](const Def& def) {
        // The id is tested for its range first, because getMap() is called with it right after.
        return def.mapId_ >= 0 && def.mapId_ < 4 && journal.getMap(def.mapId_).getConfig().findMarker(def.markerName_);
    };
    // Apart from the others because the new goals are a deque, which a list of pointers to vectors
    // cannot hold.
    for (const Def& def : journal.getNewGoals())
        EXPECT_TRUE(onAMap(def)) << def.markerName_;
    for (const Defs* list : {&journal.getStoryline(), &journal.getCurrentChapterGoals(), &journal.getUnreadMarkers()})
        for (const Def& def : *list)
            EXPECT_TRUE(onAMap(def)) << def.markerName_;
    for (int id = 0; id < 4; ++id)
    {
        // Each map's own lists are held against its own definition, since a name valid on one map
        // need not exist on another.
        const Gamecore::MapConfig& config = journal.getMap(id).getConfig();
        for (const std::string& name : journal.getMap(id).getKnownLocations())
            EXPECT_NE(config.findLocation(name), nullptr) << name;
        for (const std::string& name : journal.getMap(id).getActiveMarkers())
            EXPECT_NE(config.findMarker(name), nullptr) << name;
    }
}

// The parameter is the way of copying, so each test below runs once through the binary form and
// once through XML. The folder is declared before the journals because their maps read the files
// in it, and both journals start from the same sample maps.
class JournalArchiveTest : public testing::TestWithParam<Copy>
{
protected:
    JournalArchiveTest()
    {
        fill(saved_);
        log_.clear();
    }

    // First: logging is on before anything logs.
    LogCapture& log_ = LogCapture::instance();
    JournalTesting::JournalMapsFolder folder_;
    Gamecore::Journal saved_;
    Gamecore::Journal loaded_;
};
}

TEST_P(JournalArchiveTest, EveryFieldComesBackInOrder)
{
    saved_.setJournalUpdateVfxPos(Vector2(3.5f, -4.0f));
    saved_.setCurrentStoryIndex(0);
    saved_.setEnabled(true);
    saved_.getTutorial().setEnabled(false);
    // Gives the target content of its own, in a list that is empty in the saved journal, and a
    // note that the saved one lacks. Loading has to replace both and not add to them.
    loaded_.getMap(0).addKnownLocation("lab");
    loaded_.getStoryline().emplace_back(0, "story_d");
    GetParam()(saved_, loaded_);
    // A sound record must load without a single logged error, so nothing in it was dropped or
    // corrected on the way.
    EXPECT_EQ(loggedErrors(log_), Names{});

    EXPECT_TRUE(loaded_.isEnabled());
    EXPECT_FALSE(loaded_.getTutorial().isEnabled());
    const Gamecore::Map& map = loaded_.getMap(1);
    EXPECT_TRUE(map.isEnabled());
    // In the order in which fill() added them, not sorted by name.
    EXPECT_EQ(map.getKnownLocations(), (Names{"lab", "hall"}));
    EXPECT_EQ(map.getActiveMarkers(), (Names{"goal_c", "story_b", "goal_a"}));
    EXPECT_EQ(loaded_.getMap(3).getKnownLocations(), Names{"hall"});
    EXPECT_TRUE(loaded_.getMap(0).getKnownLocations().empty()) << "loading replaces the lists";
    EXPECT_FALSE(loaded_.getMap(0).isEnabled());
    EXPECT_EQ(loaded_.getNewGoals(), (std::deque<Def>{{1, "goal_c"}, {1, "goal_a"}}));
    EXPECT_EQ(loaded_.getStoryline(), (Defs{{1, "story_b"}}));
    EXPECT_EQ(loaded_.getCurrentChapterGoals(), (Defs{{1, "goal_c"}, {1, "goal_a"}}));
    EXPECT_EQ(loaded_.getUnreadMarkers(), (Defs{{1, "goal_c"}, {1, "story_b"}, {1, "goal_a"}}));
    EXPECT_EQ(loaded_.getCurrentMode(), JMT_Goals);
    EXPECT_EQ(loaded_.getCurrentGoalIndex(), 1u);
    EXPECT_EQ(loaded_.getCurrentStoryIndex(), 0u);
    EXPECT_TRUE(loaded_.isJournalUpdateVfxRequested());
    ASSERT_TRUE(loaded_.getJournalUpdateVfxPos());
    EXPECT_FLOAT_EQ(loaded_.getJournalUpdateVfxPos()->x, 3.5f);
    EXPECT_FLOAT_EQ(loaded_.getJournalUpdateVfxPos()->y, -4.0f);
    // Just the tutorial that was closed comes back as finished; the other two must not be marked
    // along with it.
    EXPECT_FALSE(loaded_.isTutorialFinished(JT_MapSummary));
    EXPECT_FALSE(loaded_.isTutorialFinished(JT_BookmarkGoals));
    EXPECT_TRUE(loaded_.isTutorialFinished(JT_BookmarkStory));
    EXPECT_TRUE(loaded_.hasUnreadMaps());
}

TEST_P(JournalArchiveTest, AnAbsentEffectPositionStaysAbsent)
{
    // Set in the target alone: the saved journal has requested the effect but has no position, and
    // loading must clear this one.
    loaded_.setJournalUpdateVfxPos(Vector2(1.0f, 2.0f));
    GetParam()(saved_, loaded_);
    EXPECT_FALSE(loaded_.getJournalUpdateVfxPos());
}

TEST_P(JournalArchiveTest, SavedEntriesTheMapsCannotTakeAreDroppedAndIndexesClamped)
{
    // damage spoils a journal filled as usual, line is what loading must log about it, and check
    // looks at the loaded journal.
    struct Case
    {
        const char* what;
        std::function<void(Gamecore::Journal&)> damage;
        const char* line;
        std::function<void(Gamecore::Journal&)> check;
    };
    // Entries that no map can take are dropped, while an index past its list is pulled back to the
    // last entry: with two goals, index 2 becomes 1. The story index 4000000000 lies above
    // 2147483647, the largest signed 32-bit value, so it also shows that the index is handled as
    // unsigned. An unknown mode, above or below the range, falls back to the map mode.
    const Case cases[] = {
        {"story note on map 7", [](auto& j) { j.getStoryline().emplace_back(7, "story_b"); },
         "saved storyline entry 'story_b' (map 7) is on no map, dropped",
         [](auto& j) {
             // The note that was sound before the damage stays; one bad entry does not cost the
             // list.
             EXPECT_EQ(j.getStoryline(), (Defs{{1, "story_b"}}));
         }},
        {"goal the map file lacks",
         [](auto& j) { j.getCurrentChapterGoals().insert(j.getCurrentChapterGoals().begin(), Def(1, "goal_z")); },
         "saved goal entry 'goal_z' (map 1) is on no map, dropped",
         [](auto& j) {
             // The bad goal stood first, so this also shows that the entries behind it are kept,
             // in their order.
             EXPECT_EQ(j.getCurrentChapterGoals(), (Defs{{1, "goal_c"}, {1, "goal_a"}}));
         }},
        {"new goal on map -1", [](auto& j) { j.getNewGoals().emplace_front(-1, "goal_a"); },
         "saved new goal entry 'goal_a' (map -1) is on no map, dropped",
         [](auto& j) {
             EXPECT_EQ(j.getNewGoals(), (std::deque<Def>{{1, "goal_c"}, {1, "goal_a"}}));
         }},
        {"unread mark twice", [](auto& j) { j.getUnreadMarkers().emplace_back(1, "goal_c"); },
         "saved unread entry 'goal_c' (map 1) repeats, dropped",
         [](auto& j) { EXPECT_EQ(j.getUnreadMarkers().size(), 3u); }},
        {"mode 3", [](auto& j) { j.setCurrentMode(3); }, "saved journal mode 3 is unknown",
         [](auto& j) { EXPECT_EQ(j.getCurrentMode(), JMT_Map); }},
        {"mode -1", [](auto& j) { j.setCurrentMode(-1); }, "saved journal mode -1 is unknown",
         [](auto& j) { EXPECT_EQ(j.getCurrentMode(), JMT_Map); }},
        {"goal index past two goals", [](auto& j) { j.setCurrentGoalIndex(2); },
         "saved goal index 2 is past its list of 2, 1 taken", [](auto& j) { EXPECT_EQ(j.getCurrentGoalIndex(), 1u); }},
        {"story index past one note", [](auto& j) { j.setCurrentStoryIndex(4000000000u); },
         "saved story index 4000000000 is past its list of 1, 0 taken",
         [](auto& j) { EXPECT_EQ(j.getCurrentStoryIndex(), 0u); }},
        {"goal index with every goal dropped",
         [](auto& j) {
             // Map 4 is the first id past the four maps. Dropping the single entry empties the
             // list, for which index 0 must be accepted.
             j.getCurrentChapterGoals() = {{4, "goal_c"}};
             j.setCurrentGoalIndex(0);
         },
         "saved goal entry 'goal_c' (map 4) is on no map",
         [](auto& j) {
             EXPECT_TRUE(j.getCurrentChapterGoals().empty());
             EXPECT_EQ(j.getCurrentGoalIndex(), 0u);
         }},
        {"effect position no number",
         [](auto& j) { j.setJournalUpdateVfxPos(Vector2(std::numeric_limits<float>::quiet_NaN(), 1.0f)); },
         "saved journal effect position is no number, dropped",
         [](auto& j) { EXPECT_FALSE(j.getJournalUpdateVfxPos()); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Built anew in each round so that damage does not pile up. The target is the same
        // throughout, which works because loading replaces its content.
        Gamecore::Journal saved;
        fill(saved);
        c.damage(saved);
        // After the damage and before the copy, so that the line looked for comes from loading or
        // saving.
        log_.clear();
        GetParam()(saved, loaded_);
        EXPECT_TRUE(log_.contains(c.line)) << c.line;
        c.check(loaded_);
        // Beyond the field that was damaged, the rest of the journal must be in range too.
        expectFitted(loaded_);
    }
}

// An older save or an edited map file: names the map files no longer have.
TEST_P(JournalArchiveTest, NamesTheMapFileNoLongerHasAreDropped)
{
    // The two journals of the fixture were built on the earlier files. The one built after this
    // rewrite knows "attic" and "goal_x", while the loading journal does not, which puts it in the
    // place of a game whose map files have lost them.
    folder_.writeAll(JournalTesting::mapFile(
        std::string(JournalTesting::sampleLocations) + R"(<location name="attic" tip="t" x="0" y="0"/>)",
        std::string(JournalTesting::sampleMarkers) +
            R"(<marker name="goal_x" tip="t" location="attic" x="0" y="0" type="goal"/>)"));
    Gamecore::Journal older;
    fill(older);
    Gamecore::Map& map = older.getMap(1);
    map.addKnownLocation("attic");
    map.addMarker("goal_x");
    older.pushNewGoal(1, "goal_x");
    // goal_x is the third goal, after goal_c and goal_a, so index 2 is valid when saved. Loading
    // drops that goal, leaves a list of two and has to take 1.
    older.setCurrentGoalIndex(2);
    ASSERT_EQ(older.getCurrentChapterGoals().size(), 3u);
    log_.clear();
    GetParam()(older, loaded_);
    EXPECT_TRUE(log_.contains("saved location 'attic' is not on map 1, dropped"));
    EXPECT_TRUE(log_.contains("saved marker 'goal_x' is not on map 1, dropped"));
    EXPECT_TRUE(log_.contains("saved goal index 2 is past its list of 2, 1 taken"));
    EXPECT_EQ(loaded_.getMap(1).getKnownLocations(), (Names{"lab", "hall"}));
    EXPECT_EQ(loaded_.getMap(1).getActiveMarkers(), (Names{"goal_c", "story_b", "goal_a"}));
    EXPECT_EQ(loaded_.getNewGoals().size(), 2u);
    expectFitted(loaded_);
    EXPECT_TRUE(loaded_.hasUnreadGoals()) << "classifying the kept marks throws nothing";
    // Needs the type of each marked marker, which is looked up on its map. The two goals go and
    // the story note is left.
    loaded_.removeUnreadGoals();
    loaded_.refreshCurrentGoalIndex(true);
    EXPECT_EQ(loaded_.getUnreadMarkers(), (Defs{{1, "story_b"}}));
}

// The explicit Copy turns the function into the parameter type of the suite.
INSTANTIATE_TEST_SUITE_P(Binary, JournalArchiveTest, testing::Values(Copy(binaryCopy)));
INSTANTIATE_TEST_SUITE_P(Xml, JournalArchiveTest, testing::Values(Copy(xmlCopy)));

// Every cut of a saved journal throws into the load's failure path, and the
// journal is fitted all the same.
TEST(JournalArchive, ACutRecordThrowsAndLeavesTheJournalFitted)
{
    LogCapture::switchLoggingOn();
    JournalTesting::JournalMapsFolder folder;
    Gamecore::Journal saved;
    fill(saved);
    // The story mode with its first note, in place of the goals mode that fill() sets.
    saved.setCurrentMode(JMT_Story);
    saved.setCurrentStoryIndex(0);
    const SerializeUtils::Bytes bytes = binaryOf(saved);
    Gamecore::Journal loaded;
    // Stops one byte short of the whole record, which would load without throwing. Size 0 is
    // included: not even the first field can be read then.
    for (std::size_t size = 0; size < bytes.size(); ++size)
    {
        SCOPED_TRACE(size);
        // Set again in each round, because the load before it may have changed both. With two
        // goals and index 1 a cut can fall after the list has been replaced and before the index
        // has been read; the index must fit the list even then.
        loaded.getCurrentChapterGoals() = {{1, "goal_a"}, {1, "goal_c"}};
        loaded.setCurrentGoalIndex(1);
        SerializeArchiveBinVecLoading loading(bytes.data(), size);
        EXPECT_THROW(loaded.serialize(loading), TiXmlExt::Exception);
        // The exception reaches the caller, yet the journal it leaves behind must already be
        // usable.
        expectFitted(loaded);
    }
}

// Writes the beginning of a journal record by hand, up to the number of new goals, and gives a
// number with no elements behind it. The load must compare it with the data that is left and
// refuse it.
TEST(JournalArchive, AnAbsurdCountIsRefusedBeforeAnythingIsAllocated)
{
    LogCapture& log = LogCapture::instance();
    JournalTesting::JournalMapsFolder folder;
    Gamecore::Journal fresh;
    SerializeUtils::Bytes bytes;
    std::uint32_t used = 0;
    {
        SerializeArchiveBinVecSaving saving(bytes, 256, used);
        bool enabled = false;
        Gamecore::Tutorial tutorial;
        // These fields have to follow the order in which the journal reads them. If that order
        // changes, this has to change as well, or the count ends up in another field.
        saving % enabled % tutorial;
        for (int id = 0; id < 4; ++id)
            saving % fresh.getMap(id);
        bool requested = false;
        saving % requested;
        // Left empty, so the record says that there is no effect position.
        std::optional<Vector2> pos;
        serializeNested(saving, pos, [](SerializeArchive& a, std::optional<Vector2>& p) { serializeOptional(a, p); });
        // 2147483647, the largest value the signed 32-bit count can hold; the expected log line
        // quotes it.
        std::int32_t newGoals = std::numeric_limits<std::int32_t>::max();
        saving % newGoals;
    }
    log.clear();
    // The buffer was not cut to size here, so the length handed over is used and not bytes.size().
    SerializeArchiveBinVecLoading loading(bytes.data(), used);
    EXPECT_THROW(fresh.serialize(loading), TiXmlExt::Exception);
    EXPECT_TRUE(log.contains("2147483647 elements stored, but the data can hold at most"));
    EXPECT_TRUE(fresh.getNewGoals().empty());
}
