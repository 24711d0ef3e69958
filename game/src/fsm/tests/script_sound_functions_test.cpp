// The script functions for sounds, music, variables and include, run as the
// yard gate's script in the real game with sound on OpenAL's null device:
// what their hand-read arguments accept, where relative paths lead, the
// location's table of named effects, and the gate's "onSfxFinished" handler
// run by a real sound player when an effect ends.
#include "game/src/fsm/tests/script_game.h"

#include "game/src/fsm/fsm_game_script_context.h"
#include "game/src/fsm/game_base.h"
#include "game/src/fsm/game_events.h"
#include "game/src/fsm/location/location_base.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/fsm/root_base.h"
#include "game/src/snd/music_player.h"
#include "game/src/snd/music_playlist.h"
#include "engine/internals/sound/sound.h"
#include "engine/internals/sound/sound_man.h"
#include "engine/internals/sound/sound_stream.h"
#include "engine/internals/sound/sound_thread.h"

#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/variable_val.h"
#include "engine/internals/logger/logger.h"

#include "engine/internals/sound/tests/ogg_test_clips.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ScriptSoundTests
{
using ScriptTesting::Results;
using ScriptTesting::ScriptGame;

// One expected log message. runCases compares the level exactly but only the end of the text, so a
// row may give a whole message or just its last words.
struct Logged
{
    int level;
    // The end of the message, after its prefixes.
    std::string text;
};

// One row of a table: a script run from the state that the group's reset leaves. Results are the
// returned values as text, with strings in quotes, so '3' is a string while true is a boolean. A
// row that expects no messages fails on any error or warning.
struct ArgumentCase
{
    const char* source;
    Results results;
    // Errors first, then warnings, whatever order they were logged in, because runCases collects
    // them level by level.
    std::vector<Logged> logged;
    // What the case changed, as the group's snapshot tells it.
    std::string after;
};

// Builds the prefix a script function puts before its message. For "stopSfx" it gives the gate's
// script path, then ": FsmStates::GameScriptContext::stopSfx() : " and the text. The parentheses
// stay empty; a function that prints its arguments there, such as setObjectVar, has its message
// written out in its row.
std::string prefixed(const char* function, const char* text)
{
    return std::string(ScriptGame::gateScript) + ": FsmStates::GameScriptContext::" + function + "() : " + text;
}

Logged invalidParameters(const char* function)
{
    return {LogLevel::Error, prefixed(function, "used with invalid parameters!")};
}

// The wording of the variable functions and of include, where the sound functions say "used with
// invalid parameters!". The function named can differ from the one the script called: a bad
// setGlobalVar is reported as readGlobalVarFromLua.
Logged invalidArguments(const char* function)
{
    return {LogLevel::Error, prefixed(function, "called with invalid arguments")};
}

// The suite shares one game. SetUp forgets recorded handler calls and old messages but stops no
// sound and moves no object, so a test that leaves a long tone playing or the gate open has to
// undo that itself.
class ScriptSoundTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // A long tone to stop and a blip that ends at once.
        world_ = std::make_unique<ScriptGame>(false, [](const LocationTesting::DataCopy& data) {
            std::filesystem::create_directories(data.folder() / "resources/sound/test");
            // The tests depend on these lengths. The blip of 0.05 seconds has to end within the
            // gate's half-second change, and short.ogg with 0.3 seconds has to be over well inside
            // the 600 milliseconds for which the pause is watched.
            data.write("sound/test/long.ogg", OggTestClips::toneFile(440, 20.0, 1, 22050, 0.2));
            data.write("sound/test/blip.ogg", OggTestClips::toneFile(440, 0.05, 1, 22050, 0.2));
            data.write("sound/test/short.ogg", OggTestClips::toneFile(440, 0.3, 1, 22050, 0.2));
        });
        // Loaded now: the game loads what its scripts name ahead, and an
        // effect whose sound is still loading ends at once.
        SoundMan& sounds = *SoundMan::instance();
        // With asynchronous loading off, loadResource returns only when the file has been read. It
        // is switched on again below, so that the game under test loads as it normally does.
        sounds.setAsyncLoading(false);
        // The references are kept for the whole suite, so that the sounds stay loaded between
        // tests.
        for (const char* name : {"/sound/test/long.ogg", "/sound/test/blip.ogg", "/sound/test/short.ogg"})
            sounds_.push_back(sounds.loadResource(name));
        sounds.setAsyncLoading(true);
    }
    static void TearDownTestSuite()
    {
        // The references are dropped first, while the game whose sound manager loaded them is
        // still there.
        sounds_.clear();
        world_.reset();
    }

    void SetUp() override
    {
        // A sound that still has the manager's default core has not got its own data. Effects
        // played from it would end at once and the timings below would mean nothing, so each test
        // stops here instead.
        for (const boost::intrusive_ptr<Sound>& sound : sounds_)
            ASSERT_NE(&sound->getResourceCore(), SoundMan::instance()->getDefaultResourceCore());
        world_->clearHandled();
        world_->game().harness().log().clear();
    }

    FsmStates::GameBase& game() const { return world_->game().game(); }
    FsmStates::RootBase& root() const { return world_->game().harness().root(); }
    // Needs a current location. While the game is on its way to another one, ask
    // world_->game().location() and test the pointer, as the last test does.
    FsmStates::LocationBase& location() const { return *world_->game().location(); }

    // The named effect's file while it plays, "-" otherwise.
    std::string namedSfx(const std::string& name) const
    {
        // Two lookups: the location's table turns the name into an id, and the root turns the id
        // into a file. "-" therefore stands both for a name the table does not have and for an id
        // that no longer plays.
        const std::optional<int> id = location().findNamedSfx(name);
        const std::optional<std::string> file = id ? root().getSfxName(*id) : std::nullopt;
        return file ? "'" + *file + "'" : "-";
    }

    std::string loopedSound(const std::string& name) const
    {
        const SoundStreamHandle stream = game().findLoopedSound(name);
        std::string file;
        // Runs only if a thread holds the stream. The effects thread is asked first and the
        // environment thread only if that fails, and the condition is complete before the text is
        // put together, so file is filled by then.
        const auto read = [&](const SoundStream& held) { file = held.getName(); };
        return root().getSoundFxThread().useSound(stream, read) || root().getSoundEnvThread().useSound(stream, read)
                   ? "'" + file + "'"
                   : "-";
    }

    // Steps small frames until the condition holds or the wall-clock limit
    // passes: the null device plays in real time.
    bool stepFor(const std::function<bool()>& condition, std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!condition() && std::chrono::steady_clock::now() < end)
        {
            // Each pass moves the game by 0.01 seconds but takes at least 5 milliseconds of real
            // time. A limit of 600 milliseconds thus allows at most about 120 passes, or 1.2
            // seconds of game time.
            world_->game().harness().step(0.01f);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Asked once more, so that a condition met by the last step counts even if the limit has
        // passed. Some tests expect false here, to show that something did not happen within the
        // limit.
        return condition();
    }

    // Runs the rows in order, each from the state that reset makes, and compares results, messages
    // and then the snapshot. describe is called after the script has run and must tell everything
    // the group's after texts mention.
    void runCases(const std::vector<ArgumentCase>& cases, const std::function<void()>& reset,
                  const std::function<std::string()>& describe)
    {
        for (const ArgumentCase& c : cases)
        {
            SCOPED_TRACE(c.source);
            reset();
            // Cleared after the reset, so that a message logged while the last row is cleaned up
            // is not held against this one.
            world_->game().harness().log().clear();
            EXPECT_EQ(world_->run(c.source), c.results);
            std::vector<std::string> seen;
            for (const int level : {LogLevel::Error, LogLevel::Warning})
                for (const std::string& message : world_->game().harness().log().messagesAtLevel(level))
                    seen.push_back(std::to_string(level) + " " + message);
            // An assertion, since the loop below uses the same index for both lists. If the counts
            // differ, it leaves runCases and the remaining rows are not run.
            ASSERT_EQ(seen.size(), c.logged.size()) << (seen.empty() ? "" : seen.front());
            // The blank after the level belongs to the comparison, so that a level cannot match
            // merely the first digit of a longer one.
            for (std::size_t i = 0; i < seen.size(); ++i)
                EXPECT_TRUE(seen[i].ends_with(c.logged[i].text) &&
                            seen[i].starts_with(std::to_string(c.logged[i].level) + " "))
                    << seen[i];
            EXPECT_EQ(describe(), c.after);
        }
    }

    static std::unique_ptr<ScriptGame> world_;
    static std::vector<boost::intrusive_ptr<Sound>> sounds_;
};
std::unique_ptr<ScriptGame> ScriptSoundTest::world_;
std::vector<boost::intrusive_ptr<Sound>> ScriptSoundTest::sounds_;

TEST_F(ScriptSoundTest, SoundArgumentsAreTestedOneByOneAndLoopedPathsResolveAgainstTheScript)
{
    // Logged for an unknown object although the effect is played all the same: its row expects the
    // sound under 'n' as well as this message.
    const Logged noObject{LogLevel::Error, "Can't find object \"nowhere\""};
    // Names may be numbers: 7 and '7' address the same effect. The third argument of
    // playLoopedSound must be a real boolean, so 1, 'true' and a missing one are refused and
    // nothing starts, while a fourth that is no number is passed over. Looped paths resolve from
    // the script's folder: '../../sound/sfx/wind.ogg' seen from /scenes/yard gives
    // '/sound/sfx/wind.ogg'. The four backslashes in a source are two for Lua and one in the path,
    // which becomes a slash.
    const std::vector<ArgumentCase> cases = {
        {"playSfx()", {}, {invalidParameters("playSfx")}, "sfx - looped -"},
        {"playEnvSfx({}, 'n')", {}, {invalidParameters("playEnvSfx")}, "sfx - looped -"},
        // Effects are named from the data's root and passed on as written.
        {"playSfx('sound/test/long.ogg', 'n')", {}, {}, "sfx 'sound/test/long.ogg' looped -"},
        {"playEnvSfx('/sound/test/long.ogg', 'n', 'nowhere')", {}, {noObject}, "sfx '/sound/test/long.ogg' looped -"},
        {"playSfx(5, 'n')", {}, {}, "sfx '5' looped -"},
        {"playSfx('/sound/test/long.ogg', 7) return isSfxPlaying(7), isSfxPlaying('7'), isSfxPlaying('n')",
         {"true", "true", "false"},
         {},
         "sfx - looped -"},
        {"return isSfxPlaying()", {}, {invalidParameters("isSfxPlaying")}, "sfx - looped -"},
        {"return isSfxPlaying('never')", {"false"}, {}, "sfx - looped -"},
        {"stopSfx()", {}, {invalidParameters("stopSfx")}, "sfx - looped -"},
        {"stopSfx('never')",
         {},
         {{LogLevel::Warning, prefixed("stopSfx", "sfx \"never\" is not playing")}},
         "sfx - looped -"},
        {"playLoopedSound('/sound/sfx/wind.ogg', 'w', 1)",
         {},
         {invalidParameters("playLoopedSound")},
         "sfx - looped -"},
        {"playLoopedSound('/sound/sfx/wind.ogg', 'w', 'true')",
         {},
         {invalidParameters("playLoopedSound")},
         "sfx - looped -"},
        {"playLoopedSound('/sound/sfx/wind.ogg', 'w')", {}, {invalidParameters("playLoopedSound")}, "sfx - looped -"},
        {"playLoopedSound('/sound/sfx/wind.ogg', 'w', false, 'soon') return isLoopedSoundPlaying('w')",
         {"true"},
         {},
         "sfx - looped '/sound/sfx/wind.ogg'"},
        {"playLoopedSound('../../sound/sfx/wind.ogg', 'w', true, 0.5)", {}, {}, "sfx - looped '/sound/sfx/wind.ogg'"},
        {"playLoopedSound('\\\\sound\\\\sfx\\\\wind.ogg', 'w', true)", {}, {}, "sfx - looped '/sound/sfx/wind.ogg'"},
        {"stopLoopedSound()", {}, {invalidParameters("stopLoopedSound")}, "sfx - looped -"},
        {"stopLoopedSound('w', 'slowly')",
         {},
         {{LogLevel::Error, "FsmStates::Game::stopLoopedSound(): no sound found with name \"w\"!"}},
         "sfx - looped -"},
        {"return isLoopedSoundPlaying('w')", {"false"}, {}, "sfx - looped -"},
    };
    runCases(
        cases,
        [this] {
            // The two names under which the rows start effects. They are stopped by id through the
            // root, since the script's stopSfx would warn about a name that is not playing.
            for (const char* name : {"n", "7"})
                if (const std::optional<int> id = location().findNamedSfx(name))
                    root().stopSfx(*id);
            game().stopAllLoopedSounds();
        },
        [this] { return "sfx " + namedSfx("n") + " looped " + loopedSound("w"); });
}

TEST_F(ScriptSoundTest, VariableArgumentsAreTestedAndObjectVariablesAnswerTextAtOnce)
{
    // A number is stored as text, so 3 comes back as '3', also through the global table. A boolean
    // stays one, and nil removes the variable. Object variables answer '' and not nil when they
    // were never set or the object is unknown. When setObjectVar cannot find its object, the
    // message of the lookup, prefix included, becomes the text of its own message, hence the two
    // prefixes in that row.
    const std::vector<ArgumentCase> cases = {
        {"setGlobalVar()", {}, {invalidArguments("readGlobalVarFromLua")}, "global - var -"},
        {"setGlobalVar({}, 'x')", {}, {invalidArguments("readGlobalVarFromLua")}, "global - var -"},
        {"return getGlobalVar(true)", {"nil"}, {invalidArguments("writeGlobalVarToLua")}, "global - var -"},
        {"setGlobalVar('g', 3) return getGlobalVar('g'), global.g", {"'3'", "'3'"}, {}, "global '3' var -"},
        {"setGlobalVar('g', false, 'more') return getGlobalVar('g')", {"false"}, {}, "global false var -"},
        {"setGlobalVar('g', 'x') setGlobalVar('g', nil) return getGlobalVar('g')", {"nil"}, {}, "global - var -"},
        {"setObjectVar('gate', 'v', 'x') return getObjectVar('gate', 'v'), getObjectVar('yard.gate', 'v')",
         {"'x'", "'x'"},
         {},
         "global - var 'x'"},
        {"return getObjectVar('gate', 'never')", {"''"}, {}, "global - var -"},
        {"setObjectVar('nowhere', 'v', 'x')",
         {},
         {{LogLevel::Error,
           std::string(ScriptGame::gateScript) +
               ": FsmStates::GameScriptContext::setObjectVar('nowhere', 'v') : " + ScriptGame::gateScript +
               ": FsmStates::GameScriptContext::getLoggedExploreObject() : Can't find object "
               "\"nowhere\""}},
         "global - var -"},
        {"return getObjectVar('nowhere', 'v')",
         {"''"},
         {{LogLevel::Error, "Can't find object \"nowhere\""}},
         "global - var -"},
    };
    Gamecore::Model& model = world_->game().model();
    Gamecore::Sections::ExploreObject& gate = world_->gate();
    runCases(
        cases,
        [&] {
            model.removeVariable("g");
            // Emptied and not removed. The snapshot shows an empty variable and a missing one
            // alike as "-", so both count as unset here.
            gate.setVariable("v", "");
        },
        [&] {
            const std::optional<Gamecore::VariableVal> g = model.getVariable("g");
            // "-" also remains for a variable that is neither text nor boolean. A number kept as a
            // number would thus show up as a failed row, not as '3'.
            std::string global = "-";
            if (g && g->getType() == Gamecore::VariableVal::VVT_String)
                global = "'" + g->getString() + "'";
            else if (g && g->getType() == Gamecore::VariableVal::VVT_Bool)
                global = g->getBool() ? "true" : "false";
            const std::string* v = gate.findVariable("v");
            return "global " + global + " var " + (v && !v->empty() ? "'" + *v + "'" : "-");
        });
}

TEST_F(ScriptSoundTest, IncludeResolvesAgainstTheIncludingScriptAndLogsWhatItCannotRun)
{
    // Writes into the data copy of the running game, so the files stay there for the rest of the
    // suite. The two inner.lua files set the same global to different values, which tells the rows
    // which of them was run.
    const LocationTesting::DataCopy& data = world_->data();
    std::filesystem::create_directories(data.folder() / "resources/scenes/yard/lib");
    // The helper's own include runs under the including script's name: it
    // finds the yard's inner.lua, not the one beside the helper.
    data.write("scenes/yard/lib/helper.lua", "function helper() return 'helper' end\ninclude('inner')\n");
    data.write("scenes/yard/inner.lua", "inner = 'yard'\n");
    data.write("scenes/yard/lib/inner.lua", "inner = 'lib'\n");
    data.write("scenes/yard/broken.lua", "this is not Lua\n");
    // Level 0 keeps Lua from putting a position before the message, so the logged text ends in
    // exactly "failed here". The assignments around the error show how far the file got.
    data.write("scenes/yard/failing.lua", "before = true\nerror('failed here', 0)\nafter = true\n");
    // A relative name starts in /scenes/yard and gets ".lua" if it has no extension, so
    // 'lib/helper' leads to /scenes/yard/lib/helper.lua; a leading slash or backslash starts at
    // the data's root. No failure stops the including script: the return after it still runs. A
    // file that fails halfway keeps what it had done, so before is true and after is nil.
    const std::vector<ArgumentCase> cases = {
        {"include('lib/helper') return helper(), inner", {"'helper'", "'yard'"}, {}, ""},
        {"include('lib/helper.lua') return helper()", {"'helper'"}, {}, ""},
        {"include('/scenes/yard/lib/helper.lua') return helper()", {"'helper'"}, {}, ""},
        {"include('\\\\scenes\\\\yard\\\\lib\\\\inner') return inner", {"'lib'"}, {}, ""},
        {"include() return 1", {"1"}, {invalidArguments("include")}, ""},
        {"include({}) return 1", {"1"}, {invalidArguments("include")}, ""},
        {"include('missing') return 1",
         {"1"},
         {{LogLevel::Error, prefixed("include", "can't find '/scenes/yard/missing.lua'")},
          {LogLevel::Warning, "File '/scenes/yard/missing.lua' doesn't exist"}},
         ""},
        {"include('broken') return 1", {"1"}, {{LogLevel::Error, "near 'is'"}}, ""},
        {"include('failing') return before, after",
         {"true", "nil"},
         {{LogLevel::Error, prefixed("include", "failed here")}},
         ""},
    };
    runCases(
        cases, [] {}, [] { return std::string(); });
}

TEST_F(ScriptSoundTest, ANameUsedTwiceAddressesTheLaterEffectOnly)
{
    world_->run("playSfx('/sound/test/long.ogg', 'n')");
    // The id has to be read before the name is used again, because afterwards the name leads to
    // the second effect only.
    const std::optional<int> first = location().findNamedSfx("n");
    world_->run("playSfx('/sound/test/long.ogg', 'n')");
    const std::optional<int> second = location().findNamedSfx("n");
    ASSERT_TRUE(first && second);
    ASSERT_NE(*first, *second);

    EXPECT_TRUE(root().isSfxPlaying(*first));
    // The stop with a fade of 0.2 still counts as playing right after the call. It reaches only
    // the second effect, so the first goes on undisturbed.
    EXPECT_EQ(world_->run("stopSfx('n', 0.2) return isSfxPlaying('n')"), Results{"true"}) << "while it fades out";
    EXPECT_TRUE(root().isSfxPlaying(*first));
    world_->game().step(3);
    EXPECT_EQ(world_->run("return isSfxPlaying('n')"), Results{"false"});
    EXPECT_TRUE(root().isSfxPlaying(*first)) << "the earlier effect plays on, out of the scripts' reach";
    world_->game().harness().log().clear();
    // The first effect is still sounding, but the name belongs to the later one, which has ended.
    // The call therefore warns instead of falling back to the earlier one.
    world_->run("stopSfx('n')");
    EXPECT_EQ(world_->game().harness().log().messagesAtLevel(LogLevel::Warning),
              std::vector<std::string>{prefixed("stopSfx", "sfx \"n\" is not playing")});
    // The name no longer reaches this tone and the game is shared with the next test, so it is
    // stopped by its id.
    root().stopSfx(*first);
}

TEST_F(ScriptSoundTest, AnEffectsEndRunsTheObjectsHandlerWithItsNameAsAValue)
{
    world_->recordHandler("onSfxFinished");
    // Built into Lua source, this name would end the string and run the rest.
    const std::string name = "it's \"a\"]]'); handled_ = 'ran' --";
    // Long brackets with two equals signs end only at "]==]", so the quotes and the "]]" in the
    // name reach the script unchanged. Of the three effects only the first names an object that
    // exists; the second names an unknown one and the third none.
    world_->run("local name = [==[" + name +
                "]==]\n"
                "playSfx('/sound/test/blip.ogg', name, 'gate')\n"
                "playSfx('/sound/test/blip.ogg', 'unheard', 'nowhere')\n"
                "playSfx('/sound/test/blip.ogg', 'unnamed')\n");
    // The record starts with the state whose handler ran, so this test relies on the gate being
    // closed.
    const std::string expected = "closed: onSfxFinished(yard.gate, " + name + ")";
    EXPECT_TRUE(stepFor([this] { return !world_->handled().empty(); }, std::chrono::seconds(5)));
    // Waits for the last effect as well, so that the two without a known object have had time to
    // end. One record in total then shows that neither of them ran the gate's handler.
    EXPECT_TRUE(
        stepFor([this] { return !root().isSfxPlaying(*location().findNamedSfx("unnamed")); }, std::chrono::seconds(5)));
    EXPECT_EQ(world_->handled(), std::vector<std::string>{expected});
}

TEST_F(ScriptSoundTest, AnEffectEndingDuringATransferRunsNoHandler)
{
    world_->recordHandler("onSfxFinished");
    // Forced to a known state first, so that the gotoState below really has a change to make.
    world_->run("forceGotoState('gate', 'closed')");
    // Small frames stretch the gate's half-second change over many real
    // milliseconds, so the blip ends while it runs.
    world_->run("playSfx('/sound/test/blip.ogg', 'creak', 'gate') gotoState('gate', 'open')");
    ASSERT_TRUE(world_->gate().isChangingState());
    const std::optional<int> id = location().findNamedSfx("creak");
    ASSERT_TRUE(id);
    // The change takes half a second of game time, which is 50 steps of 0.01 and so at least 250
    // milliseconds of real time. The blip lasts 0.05 seconds and normally ends well before that;
    // the next check makes sure that it did.
    EXPECT_TRUE(stepFor([&] { return !root().isSfxPlaying(*id); }, std::chrono::seconds(5)));
    EXPECT_TRUE(world_->gate().isChangingState()) << "the blip outlasted the change; the test proves nothing";
    EXPECT_TRUE(stepFor([this] { return !world_->gate().isChangingState(); }, std::chrono::seconds(5)));
    // Some more steps after the change has finished. A handler that had merely been put off until
    // then would show up now, so the empty record means that the call was dropped.
    world_->game().step(2);
    EXPECT_TRUE(world_->handled().empty());
    // The gate ended up open. It is closed again for tests that share this game and expect the
    // closed state's handler.
    world_->run("forceGotoState('gate', 'closed')");
}

TEST_F(ScriptSoundTest, NamedPlaylistsLoadAgainstTheScriptAndAnUnreadableOneChangesNothing)
{
    world_->run("playNamedMusicPlaylist('p', 'yard.playlist')");
    // Kept to compare identity: the checks below want this very player back and not merely one
    // that plays the same list.
    const MusicPlayer* player = game().findNamedMusicPlayer("p");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->getPlaylist()->getFileName(), "/scenes/yard/yard.playlist");

    world_->game().harness().log().clear();
    // The same unreadable file under a name in use and under a new one. The first keeps its player
    // and its old list, and the second gets no player at all.
    world_->run("playNamedMusicPlaylist('p', 'none.playlist') playNamedMusicPlaylist('q', 'none.playlist')");
    EXPECT_TRUE(world_->game().harness().log().contains("could not open file \"/scenes/yard/none.playlist\""));
    EXPECT_EQ(game().findNamedMusicPlayer("p"), player);
    EXPECT_EQ(player->getPlaylist()->getFileName(), "/scenes/yard/yard.playlist");
    EXPECT_EQ(game().findNamedMusicPlayer("q"), nullptr);

    world_->run("playNamedMusicPlaylist('p', '/scenes/yard/yard.playlist')");
    EXPECT_EQ(game().findNamedMusicPlayer("p"), player) << "the player is made once";

    world_->game().harness().log().clear();
    // The first stop removes the player from under its name, so the second finds nothing and is
    // the only source of the warning.
    world_->run("stopNamedMusicPlaylist('p') stopNamedMusicPlaylist('p')");
    EXPECT_EQ(game().findNamedMusicPlayer("p"), nullptr);
    EXPECT_EQ(world_->game().harness().log().messagesAtLevel(LogLevel::Warning),
              std::vector<std::string>{prefixed("stopNamedMusicPlaylist", "Can't find named music playlist 'p'")});
}

// Leaves the yard: a suite of its own, so that the others keep their location.
class ScriptSoundLeavingTest : public ScriptSoundTest
{
};

TEST_F(ScriptSoundLeavingTest, AnEffectWhoseNameALaterOneTookPausesWithTheGameAndIsUnheardOnceTheYardIsLeft)
{
    // The derived fixture inherits SetUpTestSuite, so this suite builds a new game in the same
    // static members after the other suite has torn its own down.
    world_->recordHandler("onSfxFinished");
    world_->run("playSfx('/sound/test/short.ogg', 'n', 'gate')");
    // As above, the id must be read before the second effect takes over the name.
    const std::optional<int> earlier = location().findNamedSfx("n");
    world_->run("playSfx('/sound/test/long.ogg', 'n', 'gate')");
    const std::optional<int> later = location().findNamedSfx("n");
    ASSERT_TRUE(earlier && later);
    ASSERT_NE(later, earlier);

    world_->game().harness().root().getFsm().processEvent(GameEvents::Pause());
    // The wait is twice the length of short.ogg, so without the pause it would have ended and the
    // result would be true.
    EXPECT_FALSE(stepFor([&] { return !root().isSfxPlaying(*earlier); }, std::chrono::milliseconds(600)))
        << "paused with the game";
    world_->game().harness().root().getFsm().processEvent(GameEvents::Unpause());
    EXPECT_TRUE(root().isSfxPlaying(*earlier));

    // Held while the yard is left, so that it ends only afterwards.
    root().pauseSfx(*earlier);
    // Taken while the yard is the current location, because the handler record is read from this
    // object after the game has moved on.
    Gamecore::Sections::ExploreObject& gate = world_->gate();
    // Posted, not processed on the spot like the pause events above: the change is carried out by
    // the steps that follow.
    world_->game().harness().root().getFsm().postEvent(LocationEvents::GotoLocation("workshop", true, false));
    ASSERT_TRUE(stepFor(
        [this] {
            // There may be no current location, or one without its model yet, while the change is
            // under way, so both pointers are tested before the name.
            const FsmStates::LocationBase* current = world_->game().location();
            return current && current->getLocation() && current->getLocation()->getName() == "workshop";
        },
        std::chrono::seconds(20)));
    // Only now can the effect run out, with the workshop current and the gate's location gone from
    // play.
    root().resumeSfx(*earlier);
    EXPECT_TRUE(stepFor([&] { return !root().isSfxPlaying(*earlier); }, std::chrono::seconds(5)));
    // A few more frames, so that a handler called shortly after the end would still be caught by
    // the check below.
    world_->game().harness().step(0.01f, 3);
    EXPECT_EQ(ScriptGame::handledBy(gate), std::vector<std::string>{}) << "no handler runs for a location left behind";
    // The long tone has outlived the yard too and is stopped by id, since the location whose table
    // held its name is no longer the current one.
    root().stopSfx(*later);
}
}
