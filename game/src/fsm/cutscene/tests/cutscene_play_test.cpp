// An open cutscene in the running game: its texts on the cutscene clock, its
// voices, buttons and scripts, its pause, cursor and queries, and its close.
#include "game/src/fsm/cutscene/tests/cutscene_game.h"
#include "game/src/fsm/game_base.h"
#include "game/src/fsm/root_base.h"
#include "game/src/gamecore/cutscene.h"
#include "game/src/gamecore/model.h"
#include "game/src/snd/music_player.h"
#include "game/src/snd/music_player_stack.h"
#include "game/src/spec/menu/menu_active.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/sound/sound_stream.h"
#include "engine/internals/sound/sound_thread.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace CutsceneTesting::Play
{
using Opened = FsmStates::CutsceneOpened;

// Names a file beside the cutscene. Judging by the tests, this layout holds the widgets "skip",
// "next" and "subtitles".
const std::string layout = R"(<gui_layout src="layout.gui"/>)";
// A button shows only when its script is given, so both are set here. In game().calls() the
// function nextText leaves "next;" and skip leaves "skip;".
const std::string buttons = R"(<skip_script src="calls.lua#skip"/><next_script src="calls.lua#nextText"/>)";

// Returns sibling elements without a root around them, so a caller can append more, such as sound
// tracks. The closing <scripted/> gives the cutscene its type, without which the file is refused.
std::string scriptedWith(const std::string& texts, const std::string& layoutElement = layout)
{
    return buttons + layoutElement + "<subtitles>" + texts + "</subtitles><scripted/>";
}

// Whether the stream is paused, on whichever of the root's threads plays it.
bool streamPaused(const FsmStates::RootBase& root, SoundStreamHandle stream)
{
    // Filled in by the lambda, which useSound runs on the stream of the thread that holds it. The
    // handle alone does not tell which of the three threads that is.
    bool paused = false;
    const auto read = [&](const SoundStream& held) { paused = held.isPaused(); };
    for (SoundThread* thread : {&root.getSoundFxThread(), &root.getSoundEnvThread(), &root.getMusicThread()})
        if (thread->useSound(stream, read))
            return paused;
    // Reaching this point means that no thread knew the handle. The added failure is needed
    // because the false returned below would satisfy an EXPECT_FALSE at the caller.
    ADD_FAILURE() << "the stream is gone";
    return false;
}

class CutscenePlay : public CutsceneSuite
{
protected:
    // The window reports a lost focus some frames late.
    void setWindowActive(bool active)
    {
        // Only queues the event. The loop below gives the root up to 40 frames of 0.1 s, about 4 s
        // of game time, to report the change, and stops at the first frame that does.
        game().harness().pushWindowEvent(active ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
        for (int i = 0; i < 40 && game().harness().root().isActive() != active; ++i)
            game().step(0.1f);
        ASSERT_EQ(game().harness().root().isActive(), active);
    }

    // Steps frames of dt until the text shown changes; the real time a voice
    // needs to play passes between them. False when it did not within limit seconds.
    bool waitForTextChange(float limit)
    {
        // Taken before the first step, so a change in that very frame counts too.
        const std::string shown = game().shownText();
        // Game time and real time advance together, 0.05 s each round. A limit of 3 s therefore
        // means about 60 frames and at least 3 s of real playing time, unless the text changes
        // sooner.
        for (float waited = 0.0f; waited < limit; waited += 0.05f)
        {
            game().step(0.05f);
            if (game().shownText() != shown)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
};

// A step of the timing table: wait, or ask for the next text; then the text expected.
struct Wait
{
    // The whole wait. The test splits it into frames rather than passing it on as one long step.
    float seconds;
};
// Sends MoveToNextSubtitles without stepping a frame, so the text expected after it must show
// within the event itself.
struct MoveOn
{
};
struct Step
{
    std::variant<Wait, MoveOn> action;
    // An empty string means that no text shows.
    const char* shown;
};

struct TimingCase
{
    const char* name;
    std::string texts;
    // Compared straight after the start, before the case steps any frame of its own.
    const char* shownAtOnce;
    std::vector<Step> steps;
    // Comes last with a default, so that a case can leave it out; only the case without a
    // subtitles label replaces it.
    std::string layoutElement = layout;
};

TEST_F(CutscenePlay, TextsFollowOneAnotherOnTheCutsceneClock)
{
    // The rows pin down the borders of the clock. A text is due when its time is reached, but a
    // duration must be exceeded: with time 5 and duration 1, "a" is absent at 4.5, shows at 5.0,
    // still shows at 6.0 and has given way to "b" at 6.5. Moving on to a timed text sets the clock
    // forward: "b" with time 4 is shown at 1.0, so 1.5 s later the clock reads 5.5, and after
    // another 0.5 s "c" is due at 6. Without that jump the clock would stand at only 3.
    const std::vector<TimingCase> cases{
        {"a duration ends its text once exceeded; an untimed text follows",
         R"(<text id="a" duration="2.5"/><text id="b"/>)",
         "a",
         {{Wait{2.5f}, "a"}, {Wait{0.1f}, "b"}, {Wait{10.0f}, "b"}}},
        {"after a duration nothing shows until the next timed text is due",
         R"(<text id="a" duration="2.5"/><text time="10" id="b"/>)",
         "a",
         {{Wait{3.0f}, ""}, {Wait{6.5f}, ""}, {Wait{0.5f}, "b"}}},
        {"without a label a duration ends nothing",
         R"(<text id="a" duration="2.5"/><text id="b"/>)",
         "a",
         {{Wait{5.0f}, "a"}},
         R"(<gui_layout src="bare.gui"/>)"},
        {"a duration written in capitals is the number 0",
         R"(<text id="a" duration="AUTO"/><text id="b"/>)",
         "a",
         {{Wait{0.1f}, "b"}}},
        {"a first text due later waits; the others follow it",
         R"(<text time="5" id="a" duration="1"/><text id="b"/>)",
         "",
         {{Wait{4.5f}, ""}, {Wait{0.5f}, "a"}, {Wait{1.0f}, "a"}, {Wait{0.5f}, "b"}}},
        {"a timed text shown early sets the clock to its time",
         R"(<text id="a"/><text time="4" id="b"/><text time="6" id="c"/>)",
         "a",
         {{Wait{1.0f}, "a"}, {MoveOn{}, "b"}, {Wait{1.5f}, "b"}, {Wait{0.5f}, "c"}}},
        {"moving on while a text waits for its time skips it",
         R"(<text id="a" duration="0.5"/><text time="10" id="b"/><text id="c"/>)",
         "a",
         {{Wait{1.0f}, ""}, {MoveOn{}, "c"}}},
        {"moving on from the last text leaves none, the cutscene stays",
         R"(<text id="a"/>)",
         "a",
         {{MoveOn{}, ""}, {Wait{1.0f}, ""}}},
    };
    for (const TimingCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A failed start ends the whole test, so the later cases do not run; the logged errors
        // tell why.
        ASSERT_NE(game().start(scriptedWith(c.texts, c.layoutElement)), nullptr) << Harness::errors(game().harness());
        EXPECT_EQ(game().shownText(), c.shownAtOnce);
        int index = 0;
        for (const Step& step : c.steps)
        {
            // A wait of 2.5 becomes five frames of 0.5 and a wait of 0.1 a single frame. The loop
            // stops at 0.01 rather than 0, so that a rounding remainder cannot add a frame.
            if (const Wait* wait = std::get_if<Wait>(&step.action))
                // Fixed steps of a half or a tenth of a second, which add up exactly.
                for (float left = wait->seconds; left > 0.01f; left -= wait->seconds >= 0.5f ? 0.5f : 0.1f)
                    game().step(left >= 0.5f ? 0.5f : 0.1f);
            else
                game().game().process(CutsceneEvents::MoveToNextSubtitles());
            EXPECT_EQ(game().shownText(), step.shown) << "after step " << index;
            ++index;
        }
        // No case may end its cutscene by itself, not even when it runs out of texts.
        ASSERT_NE(game().opened(), nullptr);
        // Needed before the next round, since a cutscene started while another is open is lost.
        game().close();
    }
}

// The log gives the zero-based index of the new text and the count. From "a" the first move logs 1
// / 2, which is "b"; the second reaches 2 / 2, one past the end, and is marked NULL.
TEST_F(CutscenePlay, MovingOnFromTheLastTextLogsThatNoneFollows)
{
    ASSERT_NE(game().start(scriptedWith(R"(<text id="a"/><text id="b"/>)")), nullptr);
    game().game().process(CutsceneEvents::MoveToNextSubtitles());
    game().game().process(CutsceneEvents::MoveToNextSubtitles());
    EXPECT_TRUE(game().harness().log().contains("MoveToNextSubtitles: 1 / 2"));
    EXPECT_TRUE(game().harness().log().contains("MoveToNextSubtitles: 2 / 2 (NULL)"));
}

// Voices play in real time on the effects thread.
TEST_F(CutscenePlay, AVoiceDrivenTextEndsWithItsVoice)
{
    ASSERT_NE(game().start(scriptedWith(R"(<text id="a" voice="/sound/sfx/drip.ogg" duration="auto" )"
                                        R"(voice_end_script="calls.lua#voiceEnd"/><text id="b"/>)")),
              nullptr);
    // Makes sure that a voice really started, so that the change awaited next can be put down to
    // its end.
    ASSERT_NE(game().opened()->getVoiceStream(), nullptr);
    EXPECT_TRUE(waitForTextChange(3.0f));
    EXPECT_EQ(game().shownText(), "b");
    // The exact match also shows that the next script stayed out of it: the file names one, but
    // text "a" has no on_end that asks for it.
    EXPECT_EQ(game().calls(), "voiceEnd;");
}

TEST_F(CutscenePlay, AnAutoAdvancingTextWaitsWhileThePlayerTurnedAutoAdvanceOff)
{
    game().harness().root().setTextAutoAdvanceEnabled(false);
    ASSERT_NE(game().start(scriptedWith(R"(<text id="a" voice="/sound/sfx/drip.ogg" duration="autoadv" )"
                                        R"(voice_end_script="calls.lua#voiceEnd"/><text id="b"/>)")),
              nullptr);
    // The voice is over within these 1.5 s, as the voice-end call checked next proves, yet the
    // text stays.
    EXPECT_FALSE(waitForTextChange(1.5f));
    EXPECT_EQ(game().calls(), "voiceEnd;") << "the voice-end script runs once, whatever ends the text";

    game().harness().root().setTextAutoAdvanceEnabled(true);
    ASSERT_NE(game().start(scriptedWith(R"(<text id="a" voice="/sound/sfx/drip.ogg" duration="autoadv"/>)"
                                        R"(<text id="b"/>)")),
              nullptr);
    EXPECT_TRUE(waitForTextChange(3.0f));
}

// Three things can run the skip and next scripts here: a click on a button, the end of a text with
// on_end, and finishing with the skip flag. The string of calls grows by one entry for each run,
// so its exact value counts them.
TEST_F(CutscenePlay, ButtonsAndTextEndsRunTheirScripts)
{
    Opened* cutscene = game().start(scriptedWith(R"(<text id="a" on_end="next"/><text id="b" on_end="skip"/>)"));
    ASSERT_NE(cutscene, nullptr);
    Gui::Widget& root = cutscene->getGui()->getRootWidget();
    // The click only runs the script and leaves text "a" showing. Had it moved on as well, the end
    // of "a" would have added a second "next;" already.
    Harness::click(game().harness(), *root.findWidget(CrcString("next"), false));
    EXPECT_EQ(game().calls(), "next;");
    game().game().process(CutsceneEvents::MoveToNextSubtitles());
    EXPECT_EQ(game().calls(), "next;next;") << "text a ended with on_end next";
    Harness::click(game().harness(), *root.findWidget(CrcString("skip"), false));
    EXPECT_EQ(game().calls(), "next;next;skip;");
    ASSERT_NE(game().opened(), nullptr) << "the skip script decides whether the cutscene ends";

    // Finishing with the skip script while a text that ends with it shows runs it twice.
    game().game().process(CutsceneEvents::FinishCutscene(true));
    EXPECT_EQ(game().opened(), nullptr);
    // In order: the click on next, the end of "a", the click on skip, and then the two runs caused
    // by finishing.
    EXPECT_EQ(game().calls(), "next;next;skip;skip;skip;");
}

TEST_F(CutscenePlay, ATextWithoutScriptsToRunLogsTheMissingOne)
{
    // Built without the button scripts, so on_end="next" has no path to run.
    ASSERT_NE(game().start(layout + R"(<subtitles><text id="a" on_end="next"/></subtitles><scripted/>)"), nullptr);
    game().game().process(CutsceneEvents::MoveToNextSubtitles());
    EXPECT_TRUE(game().harness().log().contains("(nextScriptPath_) failed"));
    // The missing script is only logged; the cutscene goes on.
    EXPECT_NE(game().opened(), nullptr);
}

TEST_F(CutscenePlay, ThePauseHoldsMusicTracksVoiceAndClock)
{
    // The three tracks take different ways: the .muslist goes to the cutscene's music player, the
    // other two become streams of their own. All have to stop with the voice.
    Opened* cutscene = game().start(
        scriptedWith(R"(<text id="a" voice="/sound/sfx/wind.ogg"/><text id="b" voice="/sound/sfx/wind.ogg"/>)") +
        R"(<sound_track src="tune.muslist"/><sound_track src="/sound/sfx/wind.ogg" type="env" looped="1"/>)"
        R"(<sound_track src="/sound/sfx/wind.ogg" looped="1"/>)");
    ASSERT_NE(cutscene, nullptr);
    game().step(0.5f);
    const std::vector<SoundStreamHandle> tracks = cutscene->getTrackStreams();
    // The playlist is not among these streams, hence two and not three.
    ASSERT_EQ(tracks.size(), 2u);
    // Kept in a variable because getVoiceStream answers for the current text and changes when the
    // text does.
    SoundStreamHandle voice = cutscene->getVoiceStream();
    ASSERT_NE(voice, nullptr);
    const float clock = cutscene->getElapsed();

    game().game().process(FsmStates::MenuStates::Events::OpenMain());
    ASSERT_TRUE(Harness::active<FsmStates::MenuStates::Active>(game().harness()));
    // These 1.5 s of frames must leave no trace in the clock, which is compared for exact equality
    // below.
    game().step(0.5f, 3);
    EXPECT_TRUE(cutscene->isPaused());
    EXPECT_TRUE(cutscene->getMusicPlayer().isPaused());
    for (SoundStreamHandle track : tracks)
        EXPECT_TRUE(streamPaused(game().harness().root(), track));
    EXPECT_TRUE(streamPaused(game().harness().root(), voice));
    EXPECT_EQ(cutscene->getElapsed(), clock);

    // A text shown during the pause starts its voice only when the pause ends.
    game().game().process(CutsceneEvents::MoveToNextSubtitles());
    // Moving on has dropped the voice of "a", and that of "b" is not started yet.
    EXPECT_EQ(cutscene->getVoiceStream(), nullptr);
    game().game().process(FsmStates::MenuStates::Events::Close());
    game().step(0.5f);
    EXPECT_FALSE(cutscene->getMusicPlayer().isPaused());
    for (SoundStreamHandle track : tracks)
        EXPECT_FALSE(streamPaused(game().harness().root(), track));
    ASSERT_NE(cutscene->getVoiceStream(), nullptr);
    EXPECT_FALSE(streamPaused(game().harness().root(), cutscene->getVoiceStream()));
    // Only the one frame after the menu closed is added; the time spent in the pause is not made
    // up.
    EXPECT_EQ(cutscene->getElapsed(), clock + 0.5f);
}

TEST_F(CutscenePlay, TheClockStandsStillWhileTheWindowIsInactive)
{
    // The duration of 5 s outlasts the roughly 4 s that setWindowActive may step before the lost
    // focus is reported, so "a" still shows when the clock stops.
    Opened* cutscene = game().start(scriptedWith(R"(<text id="a" duration="5"/><text id="b"/>)"));
    ASSERT_NE(cutscene, nullptr);
    setWindowActive(false);
    // Read only after the window is reported inactive, since the clock may still run in the frames
    // before that.
    const float clock = cutscene->getElapsed();
    EXPECT_TRUE(cutscene->isPaused());
    game().step(0.5f, 4);
    EXPECT_EQ(cutscene->getElapsed(), clock);
    EXPECT_EQ(game().shownText(), "a");
    setWindowActive(true);
}

// The cursor hides while the mouse rests; a move of at least the threshold
// (3 pixels in the sample's configuration) shows it for the hide time (2 s).
// The root asks for the cursor before it reads the frame's input, so each
// move is seen a frame later.
TEST_F(CutscenePlay, TheCursorShowsOnlyAfterTheMouseMoved)
{
    // Steps two frames: the first reads the move, the second asks for the cursor with the move
    // known. An empty result means that the cursor is hidden.
    const auto moveTo = [&](int x, int y) {
        game().harness().pushMouseMove(x, y);
        game().step(0.1f, 2);
        return game().harness().root().getCurrentCursor();
    };
    // Puts the mouse at a known place before the cutscene opens; the distances below are counted
    // from (500, 400).
    moveTo(500, 400);
    ASSERT_NE(game().start(scriptedWith(R"(<text id="a"/>)")), nullptr);
    game().step(0.1f);
    EXPECT_FALSE(game().harness().root().getCurrentCursor());

    EXPECT_FALSE(moveTo(502, 401)) << "a move under the threshold";
    // Exactly 3 pixels from the resting point, though just one pixel on each axis from the last
    // position. Small moves are thus measured from the resting point and not from one another.
    EXPECT_EQ(moveTo(503, 400), CrcString("idle"));
    // With the frames of moveTo this makes at most 1.7 s since the move, still under the 2 s. The
    // half second that follows passes them.
    game().step(0.5f, 3);
    EXPECT_EQ(game().harness().root().getCurrentCursor(), CrcString("idle"));
    game().step(0.5f);
    EXPECT_FALSE(game().harness().root().getCurrentCursor());

    // The resting point is taken afresh where the mouse was when it hid.
    EXPECT_FALSE(moveTo(505, 400));
    // The mouse hid at (503, 400). The move to 505 was 2 pixels from there and showed nothing,
    // although it lay 5 from the first resting point; this one is 3 away.
    EXPECT_EQ(moveTo(500, 400), CrcString("idle"));
}

TEST_F(CutscenePlay, QueriesAreAnsweredOnlyWhileACutsceneIsOpen)
{
    // An arbitrary start value: it shows that a query nobody answers leaves the caller's variables
    // alone.
    std::uint32_t index = 7;
    std::uint32_t count = 7;
    game().game().process(CutsceneEvents::GetSubtitlesInfo(&index, &count));
    EXPECT_EQ(index, 7u);
    EXPECT_EQ(count, 7u);
    // With no cutscene to object, both queries are answered with yes.
    EXPECT_TRUE(game().gameplay().queryOpenInventory());
    EXPECT_TRUE(game().gameplay().queryIncrementSkipPuzzleProgress());

    ASSERT_NE(game().start(scriptedWith(R"(<text id="a"/><text id="b"/><text id="c"/>)")), nullptr);
    game().game().process(CutsceneEvents::MoveToNextSubtitles());
    game().game().process(CutsceneEvents::GetSubtitlesInfo(&index, &count));
    // The index counts from zero, so 1 is the second of the three texts.
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(count, 3u);
    EXPECT_FALSE(game().gameplay().queryOpenInventory());
    EXPECT_FALSE(game().gameplay().queryIncrementSkipPuzzleProgress());
    // Filled beforehand, so that an empty tooltip afterwards proves that the open cutscene cleared
    // it.
    std::optional<CrcString> tooltip = CrcString("x");
    std::string text;
    game().game().process(FsmEvents::UpdateCursorTooltip(500, 400, &tooltip, &text));
    EXPECT_FALSE(tooltip);
}

TEST_F(CutscenePlay, ClosingShowsTheHudAfterTheGameHeardTheEnd)
{
    const MusicPlayerStack& music = game().harness().root().getMusicStack();
    // The stack may already hold players, so the test compares with this count and not with a
    // fixed number.
    const std::size_t players = music.size();
    Opened* cutscene = game().start(scriptedWith(R"(<text id="a"/>)") +
                                    R"(<sound_track src="/sound/sfx/wind.ogg" type="env" looped="1"/>)");
    ASSERT_NE(cutscene, nullptr);
    EXPECT_EQ(music.size(), players + 1) << "the cutscene's own player on top";
    ASSERT_EQ(cutscene->getTrackStreams().size(), 1u);
    // The handle is copied because the cutscene is gone by the time the fade is checked.
    SoundStreamHandle track = cutscene->getTrackStreams().front();
    EXPECT_TRUE(game().game().game().isCutsceneActive());
    EXPECT_FALSE(game().game().model().getCutscene().getName()->empty());
    // Drops what opening the cutscene noted, so that the list below holds the closing alone.
    CutsceneProbe::noted().clear();
    game().game().process(CutsceneEvents::FinishCutscene(false));
    EXPECT_EQ(CutsceneProbe::noted(), (std::vector<std::string>{"FinishCutscene", "CutsceneFinished", "Show"}));
    // The player has left the stack as soon as the event returns, without a frame in between.
    EXPECT_EQ(music.size(), players);
    EXPECT_FALSE(game().game().game().isCutsceneActive());
    // The track fades out on its thread.
    SoundThread& environment = game().harness().root().getSoundEnvThread();
    // Waits at most 50 times 20 ms, about a second, and stops as soon as the thread has let go of
    // the track.
    for (int wait = 0; wait < 50 && environment.hasSound(track); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(environment.hasSound(track));
    EXPECT_FALSE(game().game().model().getCutscene().getName());
}

TEST_F(CutscenePlay, UnderTheMenuClosingLeavesTheHudToTheMenu)
{
    ASSERT_NE(game().start(scriptedWith(R"(<text id="a"/>)")), nullptr);
    game().game().process(FsmStates::MenuStates::Events::OpenMain());
    // Cleared after the menu has opened, so nothing noted on the way there gets into the
    // comparison.
    CutsceneProbe::noted().clear();
    game().game().process(CutsceneEvents::FinishCutscene(false));
    // The list lacks the "Show" that closes it when no menu is open.
    EXPECT_EQ(CutsceneProbe::noted(), (std::vector<std::string>{"FinishCutscene", "CutsceneFinished"}));
}

TEST_F(CutscenePlay, ACutsceneStartedDuringAnotherIsLost)
{
    ASSERT_NE(game().start(scriptedWith(R"(<text id="first"/>)")), nullptr);
    const FsmStates::CutsceneOpened* first = game().opened();
    // The start hands back whichever cutscene is open, and the same pointer shows that the first
    // was not replaced.
    ASSERT_EQ(game().start(scriptedWith(R"(<text id="second"/>)")), first);
    EXPECT_EQ(game().shownText(), "first");
    game().game().process(CutsceneEvents::FinishCutscene(false));
    // Gives a cutscene that had merely been queued two frames in which to appear.
    game().step(0.1f, 2);
    EXPECT_EQ(game().opened(), nullptr);
    EXPECT_FALSE(game().game().model().getCutscene().getName());
}
}
