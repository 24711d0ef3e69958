// The product's functions for Velto's messages, the hint bottle, the gray
// effect, the ether and the pipes, run as the gate's script in the running
// game: what each changes in the model and what it posts.
#include "game/src/spec/tests/spec_script_world.h"

#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/minigame.h"
#include "game/src/gamecore/section.h"
#include "game/src/spec/ether/gamecore/ether.h"
#include "game/src/spec/gamecore/spec_model.h"
#include "game/src/spec/minigames/26_pipes/gamecore/gamecore_pz26.h"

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

// One game is started for the suite and shared by its tests, so what a test leaves in the model is
// still there for the next. SetUp empties only the Velto queue, the log and the recorded events;
// interference, ether and pipes carry over.
class SpecEffectFunctionsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { world_ = startWorld(); }
    // Without the reset the game would live until program exit, past the destruction of
    // function-local statics such as the list behind events().
    static void TearDownTestSuite() { world_.reset(); }
    void SetUp() override
    {
        model(world()).getVeltoMessages().clear();
        world().game().harness().log().clear();
        events().clear();
    }

    static ScriptGame& world() { return *world_; }

    // The model's state these functions change, in one line.
    static std::string describeModel()
    {
        Gamecore::SpecModel& specModel = model(world());
        std::string text;
        // An empty part keeps its bars: text id x with no voice and no script ends in "|x||] ".
        // With no messages queued the line starts at "interference".
        for (const Gamecore::VeltoMessage& message : specModel.getVeltoMessages())
            text +=
                "[" + message.emotion + "|" + message.textId.text + "|" + message.sound + "|" + message.script + "] ";
        text += "interference ";
        text += specModel.isHintBottleInterference() ? "1" : "0";
        text += " ether ";
        text += specModel.getEther().isSolved() ? "solved" : "open";
        return text;
    }

    // The cast is unchecked, so the yard must hold a section named pipes whose minigame is of the
    // pipes type, as startWorld adds it. The reference belongs to the running game.
    static Gamecore::Puzzles::Pipes::Model& pipes()
    {
        Gamecore::Section* section = model(world()).findLocation("yard")->getSection("pipes");
        return static_cast<Gamecore::Puzzles::Pipes::Model&>(section->getMinigame()->getModel());
    }

private:
    static std::unique_ptr<ScriptGame> world_;
};

std::unique_ptr<ScriptGame> SpecEffectFunctionsTest::world_;

// One row of the table. The members with defaults may be left out, which then means no complaints
// and nothing to run around the script.
struct Case
{
    const char* script;
    // A script error comes back as a single entry beginning with "error: ". The after() behind
    // such a call is not reached, so it adds no entry of its own.
    Results results;
    std::vector<std::string> events;
    std::string model;
    // Parts of the expected warnings and errors. Their number must match exactly, so an empty list
    // demands that the row logs none.
    std::vector<std::string> complaints = {};
    // Run outside the script, for state that the script functions here cannot set, such as closing
    // switch 1 or naming a location that does not exist.
    std::function<void()> before = {};
    std::function<void()> after = {};
};

// The prefix the product puts in front of the emotion's name. An empty emotion still gets it, so
// the row with '' expects the bare folder.
const std::string emotions = "/hud/common/anims/veltophone/emotions/";

// The rows share one game and run in order. Only the Velto queue is emptied between them, so the
// row that turns interference on or solves the ether is followed by one that undoes it; a row put
// in between would no longer match quiet.
TEST_F(SpecEffectFunctionsTest, EachCallChangesTheModelOrPostsItsEvent)
{
    // Switch 0 closed: pipe 0 stops, pipe 1 needs switch 1 closed too,
    // pipe 2 is stopped by switch 2, closed from the start.
    pipes().reset();
    // The toggle flips whatever state it finds, hence the reset before it. Switches 0 and 1 start
    // open, so one toggle closes 0 and leaves 1 open: the pipes then answer true, false, true.
    pipes().toggleSwitchGroup(0);
    // The model's text with an empty queue, interference off and the ether unsolved. Rows that
    // queue messages put theirs in front of it.
    const std::string quiet = "interference 0 ether open";
    Gamecore::SpecModel& specModel = model(world());
    const std::vector<Case> cases = {
        // The text is split at its first colon into the text id and the voice.
        {"showVeltoMessage('happy', 'velto/hello')", {}, {}, "[" + emotions + "happy|velto/hello||] " + quiet},
        {"showVeltoMessage('sad', 'velto/a:voice/a.ogg:b')",
         {},
         {},
         "[" + emotions + "sad|velto/a|voice/a.ogg:b|] " + quiet},
        {"showVeltoMessage('calm', ':voice/c.ogg')", {}, {}, "[" + emotions + "calm||voice/c.ogg|] " + quiet},
        {"showVeltoMessage('', 'x')", {}, {}, "[" + emotions + "|x||] " + quiet},
        // A script relative to the running one; absolute ones as given.
        {"showVeltoMessage('e', 't', 'next.lua#after')",
         {},
         {},
         "[" + emotions + "e|t||/scenes/yard/next.lua#after] " + quiet},
        {"showVeltoMessage('e', 't', '../common/done.lua')",
         {},
         {},
         "[" + emotions + "e|t||/scenes/common/done.lua] " + quiet},
        {"showVeltoMessage('e', 't', '/scripts/a.lua#f')", {}, {}, "[" + emotions + "e|t||/scripts/a.lua#f] " + quiet},
        {"showVeltoMessage('e', 't', '\\\\scripts\\\\a.lua')",
         {},
         {},
         "[" + emotions + "e|t||\\scripts\\a.lua] " + quiet},
        {"showVeltoMessage('e', 't', '')", {}, {}, "[" + emotions + "e|t||] " + quiet},
        // Queued in call order.
        {"showVeltoMessage('one', 'a') showVeltoMessage('two', 'b:v')",
         {},
         {},
         "[" + emotions + "one|a||] [" + emotions + "two|b|v|] " + quiet},
        {"showVeltoMessage('e', 't', 5) after()",
         {"error: No matching overload found, candidates:\nvoid showVeltoMessage(string, string)\n"
          "void showVeltoMessage(string, string, string)"},
         {},
         quiet},
        {"enableHintBottleInterference() enableHintBottleInterference()", {}, {}, "interference 1 ether open"},
        {"disableHintBottleInterference()", {}, {}, quiet},
        {"playGrayscaleSplashFx() playGrayscaleSplashFx(3.9) playGrayscaleSplashFx(-2.7)",
         {},
         {"GrayPlay -", "GrayPlay 3", "GrayPlay -2"},
         quiet},
        // A number without an int's whole part is refused.
        {"playGrayscaleSplashFx(0/0) playGrayscaleSplashFx(1/0) playGrayscaleSplashFx(3e9)",
         {},
         {},
         quiet,
         {"splash is no number within range: ", "splash is no number within range: inf",
          "splash is no number within range: 3e+09"}},
        {"enableGrayVisualEffect(true) enableGrayVisualEffect(false)",
         {},
         {"SwitchScreenEffect 100", "SwitchScreenEffect 0"},
         quiet},
        {"skipEther()", {}, {}, "interference 0 ether solved"},
        {"resetEther()", {}, {}, quiet},
        // No symbol is active outside the ether: a click does nothing.
        {"onEtherSymbolClick(1) onEtherSymbolClick(-1)", {}, {}, quiet},
        {"onEtherSymbolClick(0/0) after()",
         {"error: No matching overload found, candidates:\nvoid onEtherSymbolClick(unsigned int)"},
         {},
         quiet},
        {"return pz26_isPipeSolved('pipes', 0), pz26_isPipeSolved('pipes', 1.9), pz26_isPipeSolved('pipes', 2)",
         {"true", "false", "true"},
         {},
         quiet},
        {"return pz26_isPipeSolved('pipes', 1)",
         {"true"},
         {},
         quiet,
         {},
         [this] { pipes().toggleSwitchGroup(1); },
         [this] { pipes().toggleSwitchGroup(1); }},
        // The range test takes the number before truncation.
        {"return pz26_isPipeSolved('pipes', 3), pz26_isPipeSolved('pipes', -0.5)",
         {"false", "false"},
         {},
         quiet,
         {"invalid pipe index 3", "invalid pipe index 0"}},
        {"return pz26_isPipeSolved('pipes', 0/0), pz26_isPipeSolved('pipes', -1/0), pz26_isPipeSolved('pipes', 1e10)",
         {"false", "false", "false"},
         {},
         quiet,
         {"pipe index is no number within range: ", "pipe index is no number within range: -inf",
          "pipe index is no number within range: 1e+10"}},
        {"return pz26_isPipeSolved('nowhere', 0), pz26_isPipeSolved('yard', 0), pz26_isPipeSolved('safe', 0)",
         {"false", "false", "false"},
         {},
         quiet,
         {"section 'nowhere' not found in location 'yard'", "section 'yard' is not a minigame",
          "section 'safe' is not PZ26 minigame"}},
        {"return pz26_isPipeSolved('pipes', 0)",
         {"false"},
         {},
         quiet,
         {"Location not found: moon", "no current location"},
         [&specModel] { specModel.setCurrentLocationName("moon"); },
         [&specModel] { specModel.setCurrentLocationName("yard"); }},
        {"return pz26_isPipeSolved(0, 'pipes')",
         {"error: No matching overload found, candidates:\nbool pz26_isPipeSolved(string, float)"},
         {},
         quiet},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.script);
        // SetUp runs once for the whole table, so the queue has to be emptied again here for each
        // row.
        specModel.getVeltoMessages().clear();
        // Comes ahead of clearing the log and the events, so that what the preparation itself
        // posts or logs is not counted against the script.
        if (c.before)
            c.before();
        world().game().harness().log().clear();
        events().clear();
        // EXPECT rather than ASSERT lets the loop go on after a mismatch, so the row's after step
        // still restores the state for the rows behind it.
        EXPECT_EQ(world().run(c.script), c.results);
        // Comes before the remaining checks, so the model is described with the preparation
        // already undone, and anything this step posts or logs counts towards the row.
        if (c.after)
            c.after();
        EXPECT_EQ(events(), c.events);
        EXPECT_EQ(describeModel(), c.model);
        const std::vector<std::string> logged = complaints(world());
        // The match yields only true or false, so the logged lines are printed to show which one
        // differed.
        EXPECT_TRUE(complaintsMatch(logged, c.complaints)) << testing::PrintToString(logged);
    }
}

// Two of them log their call in one line instead of a prefix.
TEST_F(SpecEffectFunctionsTest, TheInterferenceSwitchesLogTheirCall)
{
    // SetUp has just cleared the log, and the comparison below covers all its lines, not only
    // warnings. Any further line logged during the run, at whatever level, would fail the test.
    world().run("enableHintBottleInterference() disableHintBottleInterference()");
    const std::vector<std::string> lines = world().game().harness().log().lines();
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "/scenes/yard/gate.lua: FsmStates::SpecGameScriptContext::enableHintBottleInterference()",
                         "/scenes/yard/gate.lua: FsmStates::SpecGameScriptContext::disableHintBottleInterference()"}));
}
}
