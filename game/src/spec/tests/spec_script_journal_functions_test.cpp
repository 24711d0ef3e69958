// The product's functions for the HUD's side panels and the journal, run as
// the gate's script in the running game: what each changes in the model and
// what it posts.
#include "game/src/spec/tests/spec_script_world.h"

#include "game/src/spec/gamecore/spec_model.h"
#include "game/src/spec/journal/gamecore/journal.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using ScriptTesting::Results;
using ScriptTesting::ScriptGame;
using namespace SpecScriptTesting;

class SpecJournalFunctionsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { world_ = startWorld(); }
    static void TearDownTestSuite() { world_.reset(); }

    static ScriptGame& world() { return *world_; }

private:
    static std::unique_ptr<ScriptGame> world_;
};

std::unique_ptr<ScriptGame> SpecJournalFunctionsTest::world_;

struct Step
{
    const char* script;
    Results results;
    std::vector<std::string> events;
    // The journal afterwards; empty when it is as before.
    std::string journal;
    // Parts of the warnings and errors it logs.
    std::vector<std::string> complaints = {};
    // Run first, outside the script.
    std::function<void(Gamecore::Journal&)> before = {};
};

const char* const addMarkerCandidates = "error: No matching overload found, candidates:\n"
                                        "void addMapMarker(string, string)\n"
                                        "void addMapMarker(string, string, bool)";

// One game, the steps in order: each starts from what the steps before left.
TEST_F(SpecJournalFunctionsTest, MapsMarkersGoalsAndSidesStepByStep)
{
    Gamecore::SpecModel& specModel = model(world());
    Gamecore::Journal& notes = journal(world());
    ASSERT_FALSE(specModel.isHudSidesEnabled());
    const std::string start = describeJournal(notes);
    // The game starts in the yard, which the game state marks as known.
    ASSERT_EQ(start, "maps 0000 unread 0 known0 yard story []@0 goals []@0 new [] vfx 0");

    const std::vector<Step> steps = {
        {"disableHudSides()", {}, {}, ""},
        {"enableHudSides() enableHudSides()", {}, {"ShowSides animated"}, ""},
        {"disableHudSides() disableHudSides()", {}, {"HideSides animated"}, ""},
        {"enableMap('none') disableMap('none')", {}, {}, ""},
        {"enableMap('moon')", {}, {}, "", {"enableMap() : getMapIdByName(): unrecognized name 'moon'"}},
        {"enableMap('present_days')",
         {},
         {"SwitchMode 0 0 0", "SwitchMap -", "Refresh"},
         "maps 1000 unread 1 known0 yard story []@0 goals []@0 new [] vfx 0"},
        // Already enabled: nothing posted, the unread flag left as it is.
        {"enableMap('PRESENT_DAYS')",
         {},
         {},
         "maps 1000 unread 0 known0 yard story []@0 goals []@0 new [] vfx 0",
         {},
         [](Gamecore::Journal& journal) { journal.setUnreadMaps(false); }},
        {"enableMap('grand_hotel') disableMap('present_days') disableMap('present_days')",
         {},
         {"SwitchMode 0 0 0", "SwitchMap -", "Refresh", "SwitchMap -", "Refresh"},
         "maps 0010 unread 1 known0 yard story []@0 goals []@0 new [] vfx 0"},
        {"return isMapEnabled('grand_hotel'), isMapEnabled('present_days'), isMapEnabled('none'), isMapEnabled('moon')",
         {"true", "false", "false", "false"},
         {},
         "",
         {"isMapEnabled() : getMapIdByName(): unrecognized name 'moon'"}},
        {"addKnownMapLocation('present_days', 'attic') addKnownMapLocation('moon', 'attic') "
         "return isMapLocationKnown('present_days', 'attic'), isMapLocationKnown('city_lab', 'lab'), "
         "isMapLocationKnown('moon', 'attic')",
         {"true", "false", "false"},
         {},
         "maps 0010 unread 1 known0 yard,attic story []@0 goals []@0 new [] vfx 0",
         {"unrecognized name 'moon'", "unrecognized name 'moon'"}},
        // A goal: queued for its notification unless silent; the index moves
        // to the newest goal.
        {"addMapMarker('present_days', 'goal_gate')",
         {},
         {"Refresh"},
         "maps 0010 unread 1 known0 yard,attic active0 goal_gate story []@0 goals [0:goal_gate]@0 new [0:goal_gate] "
         "vfx 0"},
        {"addMapMarker('present_days', 'goal_safe', true)",
         {},
         {"Refresh"},
         "maps 0010 unread 1 known0 yard,attic active0 goal_gate,goal_safe story []@0 "
         "goals [0:goal_gate 0:goal_safe]@1 new [0:goal_gate] vfx 0"},
        {"addMapMarker('present_days', 'goal_gate') addMapMarker('present_days', 'nothing') "
         "addMapMarker('moon', 'goal_gate')",
         {},
         {},
         "",
         {"marker 'goal_gate' is already active", "invalid marker 'nothing'", "unrecognized name 'moon'"}},
        // A story note: the story index moves to it and the button plays its effect.
        {"addMapMarker('present_days', 'story_letter') addMapMarker('city_lab', 'story_lab', true)",
         {},
         {"PlayNewStoryNoteVfx", "Refresh", "PlayNewStoryNoteVfx", "Refresh"},
         "maps 0010 unread 1 known0 yard,attic active0 goal_gate,goal_safe,story_letter active1 story_lab "
         "story [0:story_letter 1:story_lab]@1 goals [0:goal_gate 0:goal_safe]@1 new [0:goal_gate] vfx 0"},
        {"addMapMarker('present_days', 'goal_gate', 1) after()", {addMarkerCandidates}, {}, ""},
        {"addMapMarker('present_days', 'goal_gate', 'true') after()", {addMarkerCandidates}, {}, ""},
        // A story note goes from the map only.
        {"removeMapMarker('present_days', 'story_letter')",
         {},
         {},
         "maps 0010 unread 1 known0 yard,attic active0 goal_gate,goal_safe active1 story_lab "
         "story [0:story_letter 1:story_lab]@1 goals [0:goal_gate 0:goal_safe]@1 new [0:goal_gate] vfx 0"},
        // A goal stays in the chapter unless asked; the selection is kept
        // while it is still active.
        {"removeMapMarker('present_days', 'goal_gate')",
         {},
         {"Refresh"},
         "maps 0010 unread 1 known0 yard,attic active0 goal_safe active1 story_lab "
         "story [0:story_letter 1:story_lab]@1 goals [0:goal_gate 0:goal_safe]@1 new [0:goal_gate] vfx 0"},
        {"removeMapMarker('present_days', 'goal_safe', true)",
         {},
         {"Refresh"},
         "maps 0010 unread 1 known0 yard,attic active1 story_lab "
         "story [0:story_letter 1:story_lab]@1 goals [0:goal_gate]@0 new [0:goal_gate] vfx 0"},
        // Unknown to the map's configuration: the map complains, nothing follows.
        {"removeMapMarker('present_days', 'nothing') removeMapMarker('moon', 'goal_gate')",
         {},
         {},
         "",
         {"invalid marker 'nothing'", "unrecognized name 'moon'"}},
        // Not active but a goal of the map: refreshed all the same.
        {"removeMapMarker('present_days', 'goal_safe')", {}, {"Refresh"}, "", {"marker 'goal_safe' was not active"}},
        {"return isMapMarkerActive('city_lab', 'story_lab'), isMapMarkerActive('present_days', 'goal_gate'), "
         "isMapMarkerActive('moon', 'story_lab')",
         {"true", "false", "false"},
         {},
         "",
         {"unrecognized name 'moon'"}},
        {"addMapMarker('city_lab', 'goal_lab', true) removeAllMapGoalMarkers('city_lab') "
         "removeAllMapGoalMarkers('none')",
         {},
         {"Refresh"},
         "maps 0010 unread 1 known0 yard,attic active1 story_lab "
         "story [0:story_letter 1:story_lab]@1 goals [0:goal_gate 1:goal_lab]@1 new [0:goal_gate] vfx 0"},
        // The position stays until the HUD has played the effect.
        {"playJournalUpdateVfx(100, 200) playJournalUpdateVfx()",
         {},
         {},
         "maps 0010 unread 1 known0 yard,attic active1 story_lab "
         "story [0:story_letter 1:story_lab]@1 goals [0:goal_gate 1:goal_lab]@1 new [0:goal_gate] vfx 1 at 100,200"},
        {"debug_clearAllMapMarkers()",
         {},
         {"Refresh"},
         "maps 0010 unread 1 known0 yard,attic story []@0 goals []@0 new [0:goal_gate] vfx 1 at 100,200"},
        // All markers, map by map in name order: goal_gate goal_safe
        // story_letter | goal_lab story_lab | | story_tower. No new goal, no
        // story effect, no index moved.
        {"debug_addMapMarkers(2.9, 3)",
         {},
         {"Refresh"},
         "maps 0010 unread 1 known0 yard,attic active0 story_letter active1 goal_lab,story_lab "
         "story [0:story_letter 1:story_lab]@0 goals [1:goal_lab]@0 new [0:goal_gate] vfx 1 at 100,200"},
        {"debug_clearAllMapMarkers() debug_addMapMarkers(-0.5, 3)",
         {},
         {"Refresh", "Refresh"},
         "maps 0010 unread 1 known0 yard,attic active0 goal_gate,goal_safe,story_letter "
         "story [0:story_letter]@0 goals [0:goal_gate 0:goal_safe]@0 new [0:goal_gate] vfx 1 at 100,200"},
        {"debug_addMapMarkers(5, 0) debug_addMapMarkers(-1, 3) debug_addMapMarkers(6, 1)",
         {},
         {},
         "",
         {"invalid quantity 0", "invalid start index -1",
          "no markers added, start index 6 is above total markers quantity 6"}},
        {"debug_addMapMarkers(4, 5)",
         {},
         {"Refresh"},
         "maps 0010 unread 1 known0 yard,attic active0 goal_gate,goal_safe,story_letter active1 story_lab "
         "active3 story_tower story [0:story_letter 1:story_lab 3:story_tower]@0 goals [0:goal_gate 0:goal_safe]@0 "
         "new [0:goal_gate] vfx 1 at 100,200",
         {"start index 4 + quantity 5 exceeds total markers quantity 6 - clamping quantity to 2"}},
        // Already active: the map refuses and the check fails for each.
        {"debug_addMapMarkers(0, 2)",
         {},
         {"Refresh"},
         "",
         {"marker 'goal_gate' is already active", "marker 'goal_safe' is already active", "markerCfg == markers[idx]",
          "markerCfg == markers[idx]"}},
        // A number without an int's whole part is refused before anything.
        {"debug_addMapMarkers(0/0, 1) debug_addMapMarkers(1, 1/0) debug_addMapMarkers(-3e9, 1) "
         "debug_addMapMarkers(0, 2^31)",
         {},
         {},
         "",
         {"start index is no number within range: ", "quantity is no number within range: inf",
          "start index is no number within range: -3e+09", "quantity is no number within range: 2.14748e+09"}},
        {"debug_enableAllMapLocations()",
         {},
         {"Refresh"},
         "maps 0010 unread 1 known0 yard,attic active0 goal_gate,goal_safe,story_letter known1 lab active1 story_lab "
         "known2 hotel known3 tower active3 story_tower "
         "story [0:story_letter 1:story_lab 3:story_tower]@0 goals [0:goal_gate 0:goal_safe]@0 "
         "new [0:goal_gate] vfx 1 at 100,200"},
        // The chapter's goals go; the story and the maps stay.
        {"startNewChapter()",
         {},
         {"Refresh"},
         "maps 0010 unread 1 known0 yard,attic active0 goal_gate,goal_safe,story_letter known1 lab active1 story_lab "
         "known2 hotel known3 tower active3 story_tower "
         "story [0:story_letter 1:story_lab 3:story_tower]@0 goals []@0 new [0:goal_gate] vfx 1 at 100,200",
         {},
         [](Gamecore::Journal& journal) { journal.setCurrentGoalIndex(1); }},
        {"hideCurrentNewGoalNotification()", {}, {"HideCurrentNewGoalNotification"}, ""},
    };
    std::string expected = start;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.script);
        if (step.before)
            step.before(notes);
        world().game().harness().log().clear();
        events().clear();
        EXPECT_EQ(world().run(step.script), step.results);
        EXPECT_EQ(events(), step.events);
        if (!step.journal.empty())
            expected = step.journal;
        EXPECT_EQ(describeJournal(notes), expected);
        const std::vector<std::string> logged = complaints(world());
        EXPECT_TRUE(complaintsMatch(logged, step.complaints)) << testing::PrintToString(logged);
    }
    EXPECT_FALSE(specModel.isHudSidesEnabled());
}

// Every function but three names itself and the script in front of what
// it logs.
TEST_F(SpecJournalFunctionsTest, MessagesCarryTheScriptAndTheFunction)
{
    world().game().harness().log().clear();
    world().run("addMapMarker('present_days', 'story_letter')");
    EXPECT_TRUE(world().game().harness().log().contains(
        "/scenes/yard/gate.lua: FsmStates::SpecGameScriptContext::addMapMarker() : map 'present_days', marker "
        "'story_letter'"))
        << testing::PrintToString(world().game().harness().log().lines());
}
}
