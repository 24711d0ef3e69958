// The hint search over small worlds of hand-built locations: which target
// comes first, how far the world search reaches, the saved world target and
// the names it reads.
#include "game/src/fsm/fsm_location_hint_search.h"

#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/tests/test_model.h"
#include "game/src/helpers/tests/mounted_scratch.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/math/random15.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace HintSearchTesting
{
using FsmStates::LocationStates::HintSearch;
using Gamecore::LocationBase;
using Gamecore::Sections::Explore;
using Gamecore::Sections::ExploreObject;
using Gamecore::Sections::ExploreObjectState;

// Each test builds its world in code: world_.location is where the player stands, and location()
// adds others to the same model. connect() then links them through an object's state, and search()
// turns the result into lines that can be compared.
class HintSearchTest : public ::testing::Test
{
protected:
    // The log capture is one instance shared by the tests, so it is emptied here; otherwise an
    // exact count such as 1u could include lines from an earlier test.
    HintSearchTest() { log_.clear(); }
    ~HintSearchTest() override
    {
        // The random source is global too: a draw installed by one test would otherwise still
        // steer the shuffle in the next.
        Random15::setSource({});
        // This body runs before the members are destroyed, so the model and its locations still
        // exist while their sections are cleared.
        for (LocationBase* location : locations_)
            location->clear();
        world_.location->clear();
    }

    LocationBase& location(const std::string& name)
    {
        // The name may carry a folder: "ch1/hall" becomes "/test/ch1/hall.loc". The model takes
        // ownership, and the fixture keeps a plain pointer for the clean-up.
        LocationBase& added =
            world_.model.addLocation(std::make_unique<LocationBase>("/test/" + name + ".loc", world_.model));
        // The location is filled by hand and has no file to load, so the flag has to be set here.
        added.setLoaded(true);
        locations_.push_back(&added);
        return added;
    }

    // A section of objects "name:priority" (no priority: "name"), each with one state "on".
    static Explore& section(LocationBase& location, const std::string& name, const std::vector<std::string>& objects,
                            bool isMain = true)
    {
        // The section is written as XML and handed to Explore's own constructor, so priorities
        // pass through the real parsing instead of being set directly.
        std::string text = "<main_explore name=\"" + name + "\">";
        for (const std::string& object : objects)
        {
            // Without a colon, find() gives npos and substr(0, npos) keeps the whole name. "a:5"
            // splits into "a" and "5"; "b:-1" passes "-1" on as text.
            const std::size_t colon = object.find(':');
            text += "<object name=\"" + object.substr(0, colon) + "\"><state name=\"on\"";
            if (colon != std::string::npos)
                text += " hint_bottle_priority=\"" + object.substr(colon + 1) + "\"";
            // The second state has no priority. The saved-target cases use it as a state that
            // exists but is not the current one.
            text += "/><state name=\"off\"/></object>";
        }
        text += "</main_explore>";
        TiXmlDocument document;
        document.Parse(text.c_str());
        auto explore = std::make_unique<Explore>(*document.RootElement(), location, false, name, "/scratch/s.xml");
        // The location now owns the section; the returned reference holds until the location is
        // cleared.
        return *location.addSection(std::move(explore), isMain).getExplore();
    }

    static ExploreObjectState& stateOf(Explore& section, const std::string& object)
    {
        // Nothing is checked for null, so the object must exist in the section and have a current
        // state.
        return *section.getObject(object)->getCurrentState();
    }

    static void connect(Explore& section, const std::string& object, std::vector<std::string> locations)
    {
        // The new list replaces the old one, which lets a loop over cases reconnect the same door.
        stateOf(section, object).setLocations(std::move(locations));
    }

    // "LOCAL name priority" or "WORLD name priority remote-count" for each candidate, in order.
    std::vector<std::string> search(Explore& here, ExploreObjectState* saved = nullptr)
    {
        std::vector<std::string> found;
        // A fresh HintSearch per call, so a second search in the same test does not start with the
        // first one's visits.
        for (const HintSearch::HintTarget& target : HintSearch(world_.model, here).findCandidates(saved))
        {
            std::string line = target.isWorldHint() ? "WORLD " : "LOCAL ";
            line += target.state_->getObject().getName() + " " + std::to_string(target.priority_);
            if (target.isWorldHint())
                line += " " + std::to_string(target.remoteHints_.size());
            found.push_back(line);
        }
        return found;
    }

    LogCapture& log_ = LogCapture::instance();
    // Declared before world_, so the scratch files are mounted before the model is built and
    // outlive it on destruction.
    MountedScratch scratch_;
    GamecoreTest::TestModel world_;
    std::vector<LocationBase*> locations_;
};

using Lines = std::vector<std::string>;

// "door" has no priority of its own and takes 0 from x behind it, yet it still comes after the
// local targets. The text "-1" is read as an unsigned 32-bit number, 4294967295, so b is the last
// local target, not the first.
TEST_F(HintSearchTest, LocalTargetsComeBeforeWorldTargetsAndLowerUnsignedPrioritiesFirst)
{
    Explore& here = section(*world_.location, "main", {"door", "a:5", "b:-1", "c:0"});
    section(location("far"), "main", {"x:0"});
    connect(here, "door", {"/test/far.loc"});
    EXPECT_EQ(search(here), (Lines{"LOCAL c 0", "LOCAL a 5", "LOCAL b 4294967295", "WORLD door 0 1"}));
}

// A world target takes the lowest priority found behind it and counts the remote hints that share
// it. Behind "two" lie 2, 2 and 4, giving priority 2 with two hints; behind "three" lie 1 and 3,
// giving 1 with one hint, which wins despite the smaller count.
TEST_F(HintSearchTest, AmongWorldTargetsTheLowestPriorityThenTheMostRemoteHintsWin)
{
    Explore& here = section(*world_.location, "main", {"one", "two", "three"});
    section(location("pair"), "main", {"x:2", "y:2", "z:4"});
    section(location("single"), "main", {"w:2"});
    section(location("urgent"), "main", {"u:1", "v:3"});
    connect(here, "one", {"/test/single.loc"});
    connect(here, "two", {"/test/pair.loc"});
    connect(here, "three", {"/test/urgent.loc"});
    // Whatever order the shuffle leaves, only the count of remote hints puts
    // "two" before "one".
    for (const int draw : {0, 1, 2})
    {
        // The draw is captured by value, because the source stays installed after the loop
        // variable is gone.
        Random15::setSource([draw] { return draw; });
        EXPECT_EQ(search(here), (Lines{"WORLD three 1 1", "WORLD two 2 2", "WORLD one 2 1"})) << draw;
    }
}

// The barrel's 3 is two passages away and must still reach the door. If side sections were
// searched as well, the chest's 0 would win and the line would read differently.
TEST_F(HintSearchTest, TheWorldSearchFollowsPassagesOnceEachThroughMainSectionsOnly)
{
    struct Case
    {
        const char* name;
        bool blockMiddlePassage;
        bool blockOwnDoor;
        Lines expected;
    };
    const Case cases[] = {
        // hall leads on to cellar and back to the start: the cycle ends, and
        // the cellar's side room with priority 0 is never reached.
        {"open", false, false, {"WORLD door 3 1"}},
        {"middle passage kept from world hints", true, false, {}},
        {"own door kept from world hints", false, true, {}},
    };
    Explore& here = section(*world_.location, "main", {"door"});
    LocationBase& hall = location("hall");
    Explore& hallMain = section(hall, "main", {"stairs", "back"});
    LocationBase& cellar = location("cellar");
    section(cellar, "main", {"barrel:3"});
    section(cellar, "side", {"chest:0"}, false);
    connect(here, "door", {"/test/hall.loc"});
    connect(hallMain, "stairs", {"/test/cellar.loc"});
    // Two cycles in one object: back to the starting location, and from the hall to itself. A
    // search without a record of its visits would not end here.
    connect(hallMain, "back", {"/test/place.loc", "/test/hall.loc"});
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        // Both flags are written in every case, so a block set by one case does not leak into the
        // next.
        stateOf(hallMain, "stairs").setNoWorldAutoHint(testCase.blockMiddlePassage);
        stateOf(here, "door").setNoWorldAutoHint(testCase.blockOwnDoor);
        // A door with nothing reachable behind it gives no candidate at all, not one with a count
        // of zero.
        EXPECT_EQ(search(here), testCase.expected);
    }
}

// The missing location stands first in the list, so finding x's 6 shows that the search carries on
// with the door's other locations.
TEST_F(HintSearchTest, AMissingLocationIsLoggedAndItsBranchSkipped)
{
    Explore& here = section(*world_.location, "main", {"door"});
    section(location("far"), "main", {"x:6"});
    connect(here, "door", {"/test/nowhere.loc", "/test/far.loc"});
    EXPECT_EQ(search(here), (Lines{"WORLD door 6 1"}));
    EXPECT_EQ(log_.count("location \"/test/nowhere.loc\" not found"), 1u);
}

// A visit is recorded by the location the model resolves, not by the spelling of the name. No
// "ch2/hall" is built, so both hall names lead to "ch1/hall" and its one hint is counted once.
TEST_F(HintSearchTest, AVisitIsOnePerLocationFileTheModelFinds)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> connected;
        Lines expected;
        // Names whose "not found" is logged once each.
        std::vector<std::string> missing;
    };
    const Case cases[] = {
        {"two unknown files of one name in different folders are each reported",
         {"/test/ch1/cellar.loc", "/test/ch2/cellar.loc"},
         {},
         {"/test/ch1/cellar.loc", "/test/ch2/cellar.loc"}},
        {"a name the model finds in another folder is searched as the file it finds, once",
         {"/test/ch2/hall.loc", "/test/ch1/hall.loc"},
         {"WORLD door 4 1"},
         {}},
        {"one location under two spellings is searched once", {"/test/far.loc", "far"}, {"WORLD door 6 1"}, {}},
    };
    Explore& here = section(*world_.location, "main", {"door"});
    section(location("far"), "main", {"x:6"});
    section(location("ch1/hall"), "main", {"h:4"});
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        // Emptied per case, so that a count of one belongs to this case's search alone.
        log_.clear();
        connect(here, "door", testCase.connected);
        EXPECT_EQ(search(here), testCase.expected);
        for (const std::string& name : testCase.missing)
            EXPECT_EQ(log_.count("location \"" + name + "\" not found"), 1u) << name;
    }
}

// The sort must leave equal priorities in the order the shuffle gave them.
TEST_F(HintSearchTest, EqualCandidatesComeOutInTheShuffledOrder)
{
    Explore& here = section(*world_.location, "main", {"a:1", "b:1"});
    // Two candidates: the second swaps with the drawn position, 0 or 1.
    Random15::setSource([] { return 0; });
    // Drawing 0 swaps b into the first place; drawing 1 below swaps it with itself, so a stays
    // ahead.
    EXPECT_EQ(search(here), (Lines{"LOCAL b 1", "LOCAL a 1"}));
    Random15::setSource([] { return 1; });
    EXPECT_EQ(search(here), (Lines{"LOCAL a 1", "LOCAL b 1"}));
}

// x and y share priority 1, so the plain search counts two remote hints. With y's state saved, x
// no longer counts and one is left.
TEST_F(HintSearchTest, ASavedTargetNarrowsTheWorldSearchToItsState)
{
    Explore& here = section(*world_.location, "main", {"door"});
    Explore& far = section(location("far"), "main", {"x:1", "y:1"});
    connect(here, "door", {"/test/far.loc"});
    EXPECT_EQ(search(here), (Lines{"WORLD door 1 2"}));
    EXPECT_EQ(search(here, &stateOf(far, "y")), (Lines{"WORLD door 1 1"}));
}

// The model stores the target as an object path and a state name, which may no longer match the
// world. The refused cases are a state that is not current, an unknown state and an unknown
// object.
TEST_F(HintSearchTest, ASavedTargetIsKeptOnlyWhileItIsItsObjectsCurrentState)
{
    Explore& here = section(*world_.location, "main", {"door"});
    Explore& far = section(location("far"), "main", {"x:1"});
    struct Case
    {
        const char* object;
        const char* state;
        bool kept;
    };
    const Case cases[] = {
        {"far.main.x", "on", true},
        {"far.main.x", "off", false},
        {"far.main.x", "gone", false},
        {"far.main.nobody", "on", false},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(std::string(testCase.object) + " " + testCase.state);
        // Set again for each case, because a refused target is removed from the model.
        world_.model.setWorldHintTarget(testCase.object, testCase.state);
        ExploreObjectState* saved = HintSearch(world_.model, here).takeSavedState();
        EXPECT_EQ(saved, testCase.kept ? &stateOf(far, "x") : nullptr);
        // A valid target stays stored after it is taken; a stale one is dropped, so the next
        // search starts without it.
        EXPECT_EQ(world_.model.getWorldHintTarget().has_value(), testCase.kept);
    }
}

// The whole name has to match, including its case: "goto" shares a beginning with the "go_" names
// and "Go_left" differs in one letter, and both give no direction.
TEST(HintSearchNames, CursorsNameTransitDirections)
{
    const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
        {"go_left", 0},    {"go_Lforward", 1}, {"go_forward", 2}, {"go_Rforward", 3},     {"go_right", 4},
        {"exit_right", 5}, {"exit", 6},        {"exit_left", 7},  {"goto", std::nullopt}, {"Go_left", std::nullopt},
    };
    for (const auto& [cursor, direction] : cases)
        EXPECT_EQ(HintSearch::directionOfCursor(CrcString(cursor)), direction) << cursor;
}

// The first hyphen ends the group and a second one ends the item, so the "2" of "key-small-2" is
// dropped. An empty item is accepted, but a name without a hyphen gives no notice and is logged.
TEST(HintSearchNames, HiddenObjectNamesSplitIntoGroupAndItem)
{
    LogCapture::instance().clear();
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"key-small", "key", "small"},
        {"key-small-2", "key", "small"},
        {"key-", "key", ""},
    };
    for (const auto& [name, group, item] : cases)
    {
        const std::optional<HudEvents::NotifyHobHintUsed> notice = HintSearch::hobHintNotice(name);
        ASSERT_TRUE(notice) << name;
        EXPECT_EQ(notice->group, group);
        EXPECT_EQ(notice->item, item);
    }
    EXPECT_FALSE(HintSearch::hobHintNotice("key"));
    EXPECT_TRUE(LogCapture::instance().contains("could not parse HOB object name: 'key'"));
}
}
