// The script functions for the inventory, the item at the cursor, particle
// effects, topmost animations and fades, run as the yard gate's script in the
// real game: what their arguments accept and what they post (seen by a probe
// beside the gameplay's regions), that the inventory questions see the
// inventory as it was before the run, and the effects on the gate's locator.
#include "game/src/fsm/tests/script_game.h"

#include "game/src/fsm/fsm_game_script_context.h"
#include "game/src/fsm/gameplay.h"
#include "game/src/fsm/gameplay_events.h"
#include "game/src/fsm/hud/hud_events.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/fx/particles_start_stop.h"
#include "game/src/helpers/particle_set.h"

#include "engine/internals/engine/scene_node.h"
#include "fini/state_impl.h"
#include "fini/state_registration.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/inventory.h"
#include "game/src/gamecore/model.h"
#include "engine/internals/logger/logger.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace ScriptInventoryTests
{
using ScriptTesting::Results;
using ScriptTesting::ScriptGame;

// Shared between the probe, which appends, and the tests, which compare. It outlives a test, so
// the fixture's SetUp clears it; otherwise the lines of one case would count against the next.
std::vector<std::string>& posted()
{
    static std::vector<std::string> lines;
    return lines;
}

// Keeps an absent value apart from an empty one: nullopt gives -, while an empty string gives ''.
// The cases rely on this, as addInventoryItem('rope', '') expects "replacing ''" and
// addInventoryItem('rope') expects "replacing -".
std::string quoted(const std::optional<std::string>& text)
{
    return text ? "'" + *text + "'" : "-";
}

// Goes through a stream for its short number format: 2.0 is written as 2 and 200.5 as 200.5, where
// std::to_string would pad both to six decimals. A zero is written as 0 and so differs from an
// absent value.
std::string seconds(const std::optional<float>& value)
{
    if (!value)
        return "-";
    std::ostringstream out;
    out << *value;
    return out.str();
}

template <class Fade>
std::string fadeFields(const Fade& event)
{
    return seconds(event.duration) + " " + quoted(event.texture) + " " + quoted(event.material);
}

// Beside the gameplay's own regions: notes the events the script functions
// post. The gameplay state applies its inventory events only when none of
// its regions handled them, so the probe keeps them from it while told to.
class PostedEventProbe
    : public Fini::DefaultState<FsmStates::Gameplay, PostedEventProbe, FsmStates::Gameplay::regionCount>
{
public:
    static void declare(Fini::StateDesc& desc)
    {
        // Each event type listed here has its own react overload below. The fades come in two
        // pairs, GameplayEvents for the screen and LocationEvents for the location.
        Fini::addReactions<PostedEventProbe, GameplayEvents::AddInventoryItem, GameplayEvents::RemoveInventoryItem,
                           GameplayEvents::PickInventoryItem, GameplayEvents::DropInventoryItem, GameplayEvents::FadeIn,
                           GameplayEvents::FadeOut, LocationEvents::FadeIn, LocationEvents::FadeOut,
                           HudEvents::PlayTopmostAnimset>(desc);
    }

    // Returned by reference so a test can switch it in place. It starts as false, which lets the
    // inventory events go on to the gameplay state; a test that sets it must set it back, as the
    // value lasts as long as the process.
    static bool& keepFromGameplay()
    {
        static bool keep = false;
        return keep;
    }

    Fini::Result react(const GameplayEvents::AddInventoryItem& e)
    {
        // The source is noted as the enumerator's number. The cases below expect 0 from
        // addInventoryItem, 1 from the message-box function and 2 from the mouse function, so
        // renumbering the enumeration changes the expected texts.
        return noteForGameplay("add " + e.itemName + " replacing " + quoted(e.itemNameToReplace) + " source " +
                               std::to_string(static_cast<int>(e.source)) + " reaction " + quoted(e.flyReaction));
    }
    Fini::Result react(const GameplayEvents::RemoveInventoryItem& e)
    {
        return noteForGameplay("remove " + e.itemName + (e.removeAll ? " all" : " one"));
    }
    Fini::Result react(const GameplayEvents::PickInventoryItem& e)
    {
        // Notes whether a start position was given, not where it lies. The script calls in the
        // cases expect none.
        return noteForGameplay("pick " + e.itemName + (e.startPos ? " from a point" : ""));
    }
    Fini::Result react(const GameplayEvents::DropInventoryItem& e)
    {
        return noteForGameplay(std::string("drop ") + (e.immediate ? "immediately" : "animated"));
    }
    // The fades go through note(), which the flag does not touch. They therefore stay unhandled
    // here even while the inventory events are held back, and a test that posts them has to undo
    // their effect.
    Fini::Result react(const GameplayEvents::FadeIn& e) { return note("screen in " + fadeFields(e)); }
    Fini::Result react(const GameplayEvents::FadeOut& e) { return note("screen out " + fadeFields(e)); }
    Fini::Result react(const LocationEvents::FadeIn& e) { return note("location in " + fadeFields(e)); }
    Fini::Result react(const LocationEvents::FadeOut& e) { return note("location out " + fadeFields(e)); }
    Fini::Result react(const HudEvents::PlayTopmostAnimset& e)
    {
        return note("topmost " + seconds(e.x) + "," + seconds(e.y) + " '" + e.animset + "'");
    }

private:
    // Answers unhandled after noting the line, so the probe only listens and the event remains
    // open to others.
    static Fini::Result note(std::string line)
    {
        posted().push_back(std::move(line));
        return Fini::Result::unhandled();
    }
    // The line is noted before the flag is read, so posted() holds the same text whether or not
    // the gameplay state then applies the event.
    static Fini::Result noteForGameplay(std::string line)
    {
        posted().push_back(std::move(line));
        return keepFromGameplay() ? Fini::Result::handled() : Fini::Result::unhandled();
    }
};
// Constructed during static initialisation, hence before SetUpTestSuite builds the game whose
// gameplay state the probe joins.
const Fini::StateRegistration<PostedEventProbe> postedEventProbeRegistration;

// Puts the path of the gate's script in front, since the script functions name the script that
// called them. The result has the form "script: prefix : text".
std::string prefixed(const std::string& prefix, const char* text)
{
    return std::string(ScriptGame::gateScript) + ": " + prefix + " : " + text;
}

// For functions that report themselves with their class name: invalid("removeInventoryItem") ends
// in "FsmStates::GameScriptContext::removeInventoryItem() : used with invalid parameters!".
std::string invalid(const char* function)
{
    return prefixed(std::string("FsmStates::GameScriptContext::") + function + "()", "used with invalid parameters!");
}

// One game serves all tests of the suite. SetUp restores the inventory and empties the logs, but
// not the gate's state, the cursor or the fades, so a test that changes those has to put them back
// itself.
class InventoryFunctionsTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { world_ = std::make_unique<ScriptGame>(); }
    // Ends the game with the suite; the static pointer would otherwise keep it until the process
    // shuts down.
    static void TearDownTestSuite() { world_.reset(); }

    void SetUp() override
    {
        gate_ = &world_->gate();
        // Leaves exactly one item, the key, whatever the case before it added or removed. The
        // change is made inside a dispatch, and the lambda needs no capture because world_ is
        // static.
        world_->game().inDispatch([] {
            Gamecore::Inventory& inventory = world_->game().model().getInventory();
            inventory.removeAllItems();
            inventory.addItem("key");
        });
        // Cleared last, after the inventory was rebuilt, so that nothing posted or logged by the
        // preparation is counted as the script's doing.
        posted().clear();
        world_->game().harness().log().clear();
    }

    static Gamecore::Inventory& inventory() { return world_->game().model().getInventory(); }

    static std::unique_ptr<ScriptGame> world_;
    // Not owned: the gate belongs to the game in world_, and SetUp fetches the pointer again each
    // time.
    Gamecore::Sections::ExploreObject* gate_ = nullptr;
};
std::unique_ptr<ScriptGame> InventoryFunctionsTest::world_;

// One script run and everything expected of it. Empty braces are an expectation too: no values
// returned, no events noted or no errors logged.
struct PostingCase
{
    const char* source;
    // Compared after shortening, so a chunk ended by the binding is written as "error" without its
    // message.
    Results results;
    // What reached the probe, in order.
    std::vector<std::string> posted;
    // The errors logged, each as its end.
    std::vector<std::string> errors;
};

// Paths are resolved against the folder of the gate's script: 'landed.lua#onLanded' becomes
// '/scenes/yard/landed.lua#onLanded' and '../common/x.lua' becomes '/scenes/common/x.lua'. A
// number passes as a name, so 12 gives "12", while true, nil and a table are refused. Refusal
// takes two forms: the function logs an error and the chunk goes on, or the binding ends the chunk
// and the result is "error".
TEST_F(InventoryFunctionsTest, ArgumentsDecideWhatIsPostedAndARefusedCallPostsNothing)
{
    // These two functions report themselves without the class name, so invalid() would not match
    // their messages.
    const std::string mouseInvalid = prefixed("addInventoryItemFromMouse()", "used with invalid parameters!");
    const std::string boxInvalid = prefixed("addInventoryItemFromMessageBox()", "used with invalid parameters!");
    // Logged by pickInventoryItem for the accepted call as well as the refused one. The accepted
    // row therefore expects both a posted pick and an error, and the refused row expects two
    // errors in this order.
    const std::string nothing = prefixed("FsmStates::GameScriptContext::pickInventoryItem()", "just do nothing!");
    const std::vector<PostingCase> cases = {
        {"addInventoryItem('rope')", {}, {"add rope replacing - source 0 reaction -"}, {}},
        {"addInventoryItem('rope', '')", {}, {"add rope replacing '' source 0 reaction -"}, {}},
        {"addInventoryItem('grapple', 'rope', 'more')", {}, {"add grapple replacing 'rope' source 0 reaction -"}, {}},
        {"addInventoryItem('rope', {})", {}, {"add rope replacing - source 0 reaction -"}, {}},
        {"addInventoryItem(12)", {}, {"add 12 replacing - source 0 reaction -"}, {}},
        {"addInventoryItem()", {}, {}, {invalid("addInventoryItem")}},
        {"addInventoryItem(true, 'rope')", {}, {}, {invalid("addInventoryItem")}},
        {"addInventoryItemFromMouse('rope')", {}, {"add rope replacing - source 2 reaction -"}, {}},
        {"addInventoryItemFromMouse('rope', '')", {}, {"add rope replacing - source 2 reaction -"}, {}},
        {"addInventoryItemFromMouse('rope', 'landed.lua#onLanded')",
         {},
         {"add rope replacing - source 2 reaction '/scenes/yard/landed.lua#onLanded'"},
         {}},
        {"addInventoryItemFromMouse('grapple', '../common/x.lua', 'hook')",
         {},
         {"add grapple replacing 'hook' source 2 reaction '/scenes/common/x.lua'"},
         {}},
        {"addInventoryItemFromMouse('rope', nil, 'hook')", {}, {"add rope replacing 'hook' source 2 reaction -"}, {}},
        {"addInventoryItemFromMouse({})", {}, {}, {mouseInvalid}},
        {"addInventoryItemFromMessageBox('hook', '/x.lua#f')",
         {},
         {"add hook replacing - source 1 reaction '/x.lua#f'"},
         {}},
        {"addInventoryItemFromMessageBox()", {}, {}, {boxInvalid}},
        {"removeInventoryItem('lens_shard', 'ignored')", {}, {"remove lens_shard all"}, {}},
        {"removeInventoryItem(nil)", {}, {}, {invalid("removeInventoryItem")}},
        {"pickInventoryItem('key')", {}, {"pick key"}, {nothing}},
        {"pickInventoryItem()", {}, {}, {invalid("pickInventoryItem"), nothing}},
        {"dropInventoryItem(true)", {}, {"drop animated"}, {}},
        {"playTopmostAnimset(100, 200.5, '../workshop/cabinet_open.animset')",
         {},
         {"topmost 100,200.5 '/scenes/workshop/cabinet_open.animset'"},
         {}},
        {"playTopmostAnimset(1, 2, '\\\\scenes\\\\workshop\\\\cabinet_open.animset')",
         {},
         {"topmost 1,2 '/scenes/workshop/cabinet_open.animset'"},
         {}},
        {"fadeIn()", {}, {"screen in - - -"}, {}},
        {"fadeIn(2)", {}, {"screen in 2 - -"}, {}},
        {"fadeIn('black.png')", {}, {"screen in - '/scenes/yard/black.png' -"}, {}},
        {"fadeIn(0.5, '/t.png')", {}, {"screen in 0.5 '/t.png' -"}, {}},
        {"fadeIn(0.5, 't.png', '/materials/m')", {}, {"screen in 0.5 '/scenes/yard/t.png' '/materials/m'"}, {}},
        {"fadeIn('t.png', 'm')", {}, {"screen in - '/scenes/yard/t.png' '/scenes/yard/m'"}, {}},
        {"fadeOut(1)", {}, {"screen out 1 - -"}, {}},
        {"fadeInLoc(1.5)", {}, {"location in 1.5 - -"}, {}},
        {"fadeOutLoc('/common/black')", {}, {"location out - '/common/black' -"}, {}},
        {"fadeOutLoc()", {}, {"location out - - -"}, {}},
        // What was posted before the binding refused a call still happens.
        {"fadeOut() fadeIn(1, 2)", {"error"}, {"screen out - - -"}, {}},
        {"fadeInLoc('1', 2)", {"error"}, {}, {}},
        {"playTopmostAnimset('1', 2, 'a')", {"error"}, {}, {}},
    };
    // Limits the cases to what is posted: the gameplay state does not go on to add an item named
    // 12 or to drop one that was not picked up.
    PostedEventProbe::keepFromGameplay() = true;
    for (const PostingCase& c : cases)
    {
        // Adds the Lua source to a failure's message, as all rows fail at the same few lines.
        SCOPED_TRACE(c.source);
        // The framework calls SetUp once per test, not per row, so each row calls it again for a
        // fresh inventory and empty logs.
        SetUp();
        Results results = world_->run(c.source);
        // The binding's message is its own; that the chunk ended is what counts.
        for (std::string& result : results)
            if (result.starts_with("error: "))
                result = "error";
        EXPECT_EQ(results, c.results);
        EXPECT_EQ(posted(), c.posted);
        const std::vector<std::string> errors = world_->errors();
        // Fatal, because the loop below indexes c.errors by the position in errors and needs equal
        // sizes. The message tests for empty first, since front() on an empty vector is undefined.
        ASSERT_EQ(errors.size(), c.errors.size()) << (errors.empty() ? "" : errors.front());
        for (std::size_t i = 0; i < errors.size(); ++i)
            EXPECT_TRUE(errors[i].ends_with(c.errors[i])) << errors[i];
    }
    // The flag would outlast this test, and the tests after it need the gameplay state to apply
    // what their scripts add, remove and pick.
    PostedEventProbe::keepFromGameplay() = false;
    // The screen and the location shown again for the tests after.
    world_->run("fadeIn(0.05) fadeInLoc(0.05)");
    // Gives the two short fades posted by the run some steps to play.
    world_->game().step(10);
}

// First each question is asked of an inventory holding the key alone, then changes are made over
// several runs on the same inventory, without SetUp in between, as each step builds on the one
// before.
TEST_F(InventoryFunctionsTest, QuestionsAnswerFromTheInventoryAsItWasBeforeTheRun)
{
    // Logged for a name without an item description. The question still answers false, so that row
    // expects a value and an error together.
    const std::string unknown = "getItem: item description \"nothing\" not found!";
    struct QuestionCase
    {
        const char* source;
        Results results;
        std::vector<std::string> errors;
    };
    // Strings come back in quotes and booleans without, so "''" is an empty string. Counting with
    // select('#', ...) tells no value from nil: the refused call counts 0, where a returned nil
    // would count 1.
    const std::vector<QuestionCase> cases = {
        {"return isItemInInventory('key'), wasItemInInventory('key'), isInventoryItemAssembled('key')",
         {"true", "true", "true"},
         {}},
        {"return isItemInInventory('rope'), wasItemInInventory('rope'), isInventoryItemAssembled('rope')",
         {"false", "false", "false"},
         {}},
        // No value at all, not even nil, for a refused argument.
        {"return isItemInInventory()", {}, {invalid("isItemInInventory")}},
        {"return wasItemInInventory({})", {}, {invalid("wasItemInInventory")}},
        {"return isInventoryItemAssembled(nil, 'key')", {}, {invalid("isInventoryItemAssembled")}},
        {"return select('#', isItemInInventory())", {"0"}, {invalid("isItemInInventory")}},
        {"return wasItemInInventory('nothing')", {"false"}, {unknown}},
        {"return getActiveInventoryItem(1, 2)", {"''"}, {}},
    };
    for (const QuestionCase& c : cases)
    {
        SCOPED_TRACE(c.source);
        SetUp();
        EXPECT_EQ(world_->run(c.source), c.results);
        const std::vector<std::string> errors = world_->errors();
        ASSERT_EQ(errors.size(), c.errors.size()) << (errors.empty() ? "" : errors.front());
        for (std::size_t i = 0; i < errors.size(); ++i)
            EXPECT_TRUE(errors[i].ends_with(c.errors[i])) << errors[i];
    }

    // Changes wait for the end of the dispatch.
    EXPECT_EQ(world_->run("addInventoryItem('rope') removeInventoryItem('key') "
                          "return isItemInInventory('rope'), isItemInInventory('key')"),
              (Results{"false", "true"}));
    // The run before has been applied by now: the rope is in and the key is out.
    // wasItemInInventory still answers true for the key, because it asks whether the item was held
    // at some time.
    EXPECT_EQ(world_->run("return isItemInInventory('rope'), isItemInInventory('key'), wasItemInInventory('key')"),
              (Results{"true", "false", "true"}));

    // A counted item is complete at its maximum, and a removal takes its whole slot.
    const char* shards = "return isItemInInventory('lens_shard'), isInventoryItemAssembled('lens_shard')";
    // Two of the three shards needed: the item is held but not yet assembled. The third, added
    // below, makes it complete.
    world_->run("addInventoryItem('lens_shard') addInventoryItem('lens_shard')");
    EXPECT_EQ(world_->run(shards), (Results{"true", "false"}));
    world_->run("addInventoryItem('lens_shard')");
    EXPECT_EQ(world_->run(shards), (Results{"true", "true"}));
    world_->run("removeInventoryItem('lens_shard')");
    EXPECT_EQ(world_->run(shards), (Results{"false", "false"}));
    // The log was last cleared by the table's final SetUp, so after that row, which expects no
    // errors, this covers every run since.
    EXPECT_EQ(world_->errors(), std::vector<std::string>{});
}

TEST_F(InventoryFunctionsTest, TheItemAtTheCursorIsReportedFromTheNextRunOn)
{
    // The pick is an event that is applied after the run, so the same script still reads an empty
    // cursor, and the run below reads the key.
    EXPECT_EQ(world_->run("pickInventoryItem('key') return getActiveInventoryItem()"), Results{"''"});
    EXPECT_EQ(world_->run("return getActiveInventoryItem()"), Results{"'key'"});
    // Posted directly because the script function asks for an animated drop, as the posting cases
    // show. The immediate one lets the next run find the cursor empty after a single step, and
    // leaves it empty for later tests.
    world_->game().post(GameplayEvents::DropInventoryItem(true));
    world_->game().step();
    EXPECT_EQ(world_->run("return getActiveInventoryItem()"), Results{"''"});
}

// The effects on the node, each as its run time left.
std::vector<std::string> effectsOn(Gamecore::Sections::ExploreObject& object)
{
    std::vector<std::string> effects;
    // A state without a locator gives its own entry, so it cannot be taken for a locator that
    // carries no effects, which gives an empty list.
    SceneNode* locator = object.getCurrentState()->getLocator();
    if (!locator)
        return {"no locator"};
    // Passes over components of other types and effects already marked for destruction. An effect
    // without a particle component gets the suffix " empty", so an expected plain "2.5" also
    // checks that the particles were created.
    for (SceneNodeComponent* component : locator->getComponents())
        if (const auto* effect = dynamic_cast<const Fx::ParticlesStartStop*>(component))
            if (!effect->isMarkedForDestruction())
                effects.push_back(seconds(effect->getTimeLeft()) + (effect->getParticleComponent() ? "" : " empty"));
    return effects;
}

TEST_F(InventoryFunctionsTest, ParticleEffectsAreAttachedToTheObjectsLocatorDuringTheCall)
{
    // The expected times are read from the set itself, one for each entry and in the entries'
    // order, so the test holds no copy of the file's numbers.
    const ParticleSetPtr glint = ParticleSet::createFromFile("/particles/glint/glint.pset");
    ASSERT_TRUE(glint);
    std::vector<std::string> glintTimes;
    for (const ParticleSet::Entry& entry : glint->getEntries())
        glintTimes.push_back(seconds(entry.runTime));
    // With no entries the set's case would expect an empty list and pass without any effect being
    // attached.
    ASSERT_FALSE(glintTimes.empty());

    struct EffectCase
    {
        const char* source;
        std::vector<std::string> effects;
        std::vector<std::string> errors;
    };
    // The run time falls back to 0 when it is missing or not numeric, as with 'soon', while the
    // string '1.5' counts as 1.5. From /scenes/yard, '../../particles' leads to /particles.
    const std::vector<EffectCase> cases = {
        {"playParticleFx('gate', '../../particles/sample_sparks.psysl', 2.5)", {"2.5"}, {}},
        {"playParticleFx('gate', '/particles/sample_sparks.psysl')", {"0"}, {}},
        {"playParticleFx('gate', '/particles/sample_sparks.psysl', 'soon')", {"0"}, {}},
        {"playParticleFx('gate', '/particles/sample_sparks.psysl', '1.5')", {"1.5"}, {}},
        {"playParticleFx('gate')", {}, {invalid("playParticleFx")}},
        {"playParticleFx('nowhere', '/particles/sample_sparks.psysl')", {}, {"Can't find object \"nowhere\""}},
        {"playParticleFxSet('gate', '../../particles/glint/glint.pset')", glintTimes, {}},
        {"playParticleFxSet('gate', {})", {}, {invalid("playParticleFxSet")}},
    };
    for (const EffectCase& c : cases)
    {
        SCOPED_TRACE(c.source);
        SetUp();
        // Removes what earlier rows attached, so effectsOn sees the effects of this row alone.
        // Removing index 0 until none is left avoids skipping components as the list shrinks, and
        // the caller deletes what removeComponent hands back.
        world_->game().inDispatch([this] {
            if (SceneNode* locator = gate_->getCurrentState()->getLocator())
                while (!locator->getComponents().empty())
                    delete locator->removeComponent(0);
        });
        world_->run(c.source);
        EXPECT_EQ(effectsOn(*gate_), c.effects);
        const std::vector<std::string> errors = world_->errors();
        ASSERT_EQ(errors.size(), c.errors.size()) << (errors.empty() ? "" : errors.front());
        for (std::size_t i = 0; i < errors.size(); ++i)
            EXPECT_TRUE(errors[i].ends_with(c.errors[i])) << errors[i];
    }

    // An object between two states gets nothing, and nobody is told.
    world_->game().harness().log().clear();
    world_->run("forceGotoState('gate', 'open')");
    // The case depends on the gate being between two states; if the change had already ended, the
    // next call would attach its effect as usual.
    ASSERT_TRUE(gate_->isChangingState());
    world_->run("playParticleFx('gate', '/particles/sample_sparks.psysl', 1)");
    EXPECT_TRUE(world_->errors().empty());
    // Bounded to 50 steps, so a change of state that does not end fails the test instead of
    // hanging it.
    ASSERT_TRUE(world_->game().stepUntil([this] { return !gate_->isChangingState(); }, 50));
    // An empty list, not "no locator": the state reached has a locator, and the effect asked for
    // during the change did not turn up on it later.
    EXPECT_EQ(effectsOn(*gate_), std::vector<std::string>{});
    // The gate is shared by the suite, so it is closed again, and the test waits until the change
    // is over.
    world_->run("forceGotoState('gate', 'closed')");
    ASSERT_TRUE(world_->game().stepUntil([this] { return !gate_->isChangingState(); }, 50));
}
}
