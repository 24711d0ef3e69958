// Reading cutscene files in the running game: what each file gives the open
// cutscene, and the files that close it at once.
#include "game/src/fsm/cutscene/cutscene_core.h"
#include "game/src/fsm/cutscene/scripted_cutscene_core.h"
#include "game/src/fsm/cutscene/tests/cutscene_game.h"
#include "game/src/fsm/game_base.h"
#include "game/src/fsm/root_base.h"
#include "game/src/gamecore/cutscene.h"
#include "game/src/gamecore/model.h"
#include "game/src/snd/music_player.h"
#include "game/src/snd/music_playlist.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/sound/sound_stream.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace CutsceneTesting::Reading
{
using Opened = FsmStates::CutsceneOpened;

const std::string layout = R"(<gui_layout src="layout.gui"/>)";
// A layout without the skip button, the next button and the subtitles label.
const std::string bare = R"(<gui_layout src="bare.gui"/>)";
// The type tag. A file with neither this nor a <video> is closed at once.
const std::string scripted = "<scripted/>";

std::string subtitles(const std::string& texts)
{
    return "<subtitles>" + texts + "</subtitles>";
}

// False both for a hidden widget and for one the layout lacks, so a case about missing widgets has
// to look at the log instead.
bool visible(const Opened& cutscene, const char* id)
{
    const Gui::Widget* widget = cutscene.getGui()->getRootWidget().findWidget(CrcString(id), false);
    return widget && widget->isVisible();
}

class CutsceneReading : public CutsceneSuite
{
};

// One row of the table: a file body and what should come of it. A row either names the line that
// its closing logs, or leaves the cutscene open to be looked at by check.
struct ReadCase
{
    const char* name;
    // The elements of the file without a root. The "no file" row leaves it empty and never uses
    // it.
    std::string body;
    // Empty: the cutscene stays open; otherwise a line the closing logs.
    const char* closesWith;
    // Lines logged besides.
    std::vector<const char*> logged;
    // May be left empty, and is called only for a cutscene that stayed open.
    std::function<void(const Opened&)> check;
};

TEST_F(CutsceneReading, EachFileGivesTheCutsceneWhatItSays)
{
    // Rows with nullptr as their third entry tolerate the faults in the file and mostly log them;
    // the others close the cutscene. Similar slips can fall on either side: a duration of "soon"
    // is read as 0 and the cutscene runs, while a time of "x" is a bad cast that closes it.
    const std::vector<ReadCase> cases{
        {"both types make a scripted cutscene",
         layout + subtitles("") + scripted +
             R"(<video><gui_layout_image id="picture"/><video_file src="x.ogv"/></video>)",
         nullptr,
         {},
         [](const Opened& c) {
             // The file holds both <scripted/> and <video>. The cast gives null for any other
             // core, so this shows that the scripted one wins.
             EXPECT_TRUE(dynamic_cast<FsmStates::ScriptedCutsceneCore*>(c.getCore()));
             EXPECT_FALSE(c.getCore()->pausesLocation());
         }},
        {"buttons show only with their scripts",
         R"(<skip_script src="calls.lua#skip"/>)" + layout + subtitles("") + scripted,
         nullptr,
         {},
         [](const Opened& c) {
             EXPECT_TRUE(visible(c, "skip"));
             EXPECT_FALSE(visible(c, "next"));
             // The label is there but hidden, as there is no text to show.
             EXPECT_FALSE(visible(c, "subtitles"));
         }},
        {"a layout without its widgets runs without them",
         bare + subtitles(R"(<text id="a" duration="1"/>)") + scripted,
         nullptr,
         {"Skip button is not found", "Next button is not found", "Subtitles label is not found"},
         [](const Opened& c) { EXPECT_EQ(c.getCurrentText(), &c.getTexts()[0]); }},
        {"keywords are matched with their case",
         layout +
             subtitles(R"(<text id="a" duration="AUTO" on_end="Next"/><text id="b" duration="2.5" on_end="skip"/>)"
                       R"(<text id="c" duration="soon" on_end="next"/>)") +
             scripted,
         nullptr,
         {"on_end=\"Next\" - unrecognized argument"},
         [](const Opened& c) {
             const auto& t = c.getTexts();
             // A fatal assertion inside a lambda leaves only the lambda, which is enough here to
             // keep the indexing below within bounds.
             ASSERT_EQ(t.size(), 3u);
             // "AUTO" is not the keyword "auto", so it is read as a number and gives 0. In the
             // same way "Next" sets no flag and is logged as unrecognized.
             EXPECT_EQ(t[0].duration_, 0.0f);
             EXPECT_FALSE(t[0].durationAuto_);
             EXPECT_FALSE(t[0].nextOnEnd_);
             EXPECT_EQ(t[1].duration_, 2.5f);
             EXPECT_TRUE(t[1].skipOnEnd_);
             EXPECT_EQ(t[2].duration_, 0.0f);
             EXPECT_TRUE(t[2].nextOnEnd_);
         }},
        {"a voice-driven end needs a voice",
         layout +
             subtitles(R"(<text id="a" duration="auto"/><text id="b" duration="autoadv" voice="/sound/sfx/drip.ogg"/>)"
                       R"(<text id="c" duration="autoadv"/>)") +
             scripted,
         nullptr,
         {"duration=\"auto\" is invalid when no voice is specified",
          "duration=\"autoadv\" is invalid when no voice is specified"},
         [](const Opened& c) {
             const auto& t = c.getTexts();
             ASSERT_EQ(t.size(), 3u);
             // One condition covers both halves: neither the flag nor a duration other than 0 may
             // remain once "auto" is refused.
             EXPECT_FALSE(t[0].durationAuto_ || t[0].duration_);
             // The keyword "autoadv" sets two flags: the text ends with its voice, and does so
             // subject to the auto-advance setting.
             EXPECT_TRUE(t[1].durationAuto_ && t[1].autoAdvance_);
             EXPECT_FALSE(t[2].durationAuto_);
         }},
        {"references are made absolute, voices are taken as written",
         layout +
             subtitles(R"(<text time="1.5" id="a" voice="drip.ogg" start_script="calls.lua#first" )"
                       R"(voice_end_script="/x/y.lua#z"/>)") +
             scripted,
         nullptr,
         {},
         [](const Opened& c) {
             const auto& t = c.getTexts()[0];
             EXPECT_EQ(t.time_, 1.5f);
             EXPECT_EQ(t.voice_, "drip.ogg");
             // A relative reference gets the folder of the cutscene file in front, while one that
             // begins with a slash, like the voice-end script below, stays as it is. The voice
             // "drip.ogg" gets no folder at all.
             EXPECT_EQ(t.startScript_, "/cutscenes/test/calls.lua#first");
             EXPECT_EQ(t.voiceEndScript_, "/x/y.lua#z");
             EXPECT_EQ(c.getCurrentText(), nullptr) << "a timed first text waits for its time";
         }},
        {"one playlist; tracks by type, a wrong one as music",
         layout + subtitles("") + R"(<sound_track src="Tune.MUSLIST"/><sound_track src="tune.muslist"/>)" +
             R"(<sound_track src="/sound/sfx/wind.ogg" type="Music" looped="1"/>)" +
             R"(<sound_track src="/sound/sfx/none.ogg" type="sfx"/>)" +
             R"(<sound_track src="/sound/sfx/drip.ogg" type="env" looped="yes"/>)" + scripted,
         nullptr,
         {"can't have more than one muslist", "invalid soundtrack type 'Music', defaulting to music",
          "failed to start stream '/sound/sfx/none.ogg'"},
         [](const Opened& c) {
             ASSERT_TRUE(c.getMusicPlayer().getPlaylist());
             EXPECT_EQ(c.getMusicPlayer().getPlaylist()->getFileName(), "/cutscenes/test/tune.muslist");
             // Counted are the wind track, whose unknown type fell back to music, and the env
             // track. The playlists are not streams of this list, and none.ogg failed to start.
             EXPECT_EQ(c.getTrackStreams().size(), 2u);
         }},
        {"a playlist that did not load leaves room for the next",
         layout + subtitles("") + R"(<sound_track src="missing.muslist"/><sound_track src="tune.muslist"/>)" + scripted,
         nullptr,
         {},
         [](const Opened& c) { EXPECT_TRUE(c.getMusicPlayer().getPlaylist()); }},
        {"a video image that is no image leaves the cutscene without a core",
         layout + subtitles("") + R"(<video><gui_layout_image id="subtitles"/><video_file src="missing.ogv"/></video>)",
         nullptr,
         {"Image 'subtitles' not found"},
         [](const Opened& c) { EXPECT_EQ(c.getCore(), nullptr); }},
        {"no file", "", "Could not open file", {}, {}},
        {"no XML", "<subtitles>", "could not parse file", {}, {}},
        {"no type", layout + subtitles(""), "Cutscene type tag is not found", {}, {}},
        {"no layout", subtitles("") + scripted, "absent tag \"gui_layout\"", {}, {}},
        {"no subtitles", layout + scripted, "absent tag \"subtitles\"", {}, {}},
        {"a text without id", layout + subtitles("<text/>") + scripted, "absent attribute \"id\"", {}, {}},
        {"a time that is no number",
         layout + subtitles(R"(<text id="a" time="x"/>)") + scripted,
         "Bad lexical cast 'x'",
         {},
         {}},
        {"a video without its image", layout + subtitles("") + "<video/>", "absent tag \"gui_layout_image\"", {}, {}},
        {"a video image without its file",
         layout + subtitles("") + R"(<video><gui_layout_image id="picture"/></video>)",
         "absent tag \"video_file\"",
         {},
         {}},
    };
    for (const ReadCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without this, a line logged by an earlier case could satisfy the checks of this one.
        game().harness().log().clear();
        // The "no file" row has to name a path that does not exist, so it sends the event itself;
        // the comma expression then yields whatever is open. The name is turned into a std::string
        // because comparing two char pointers would compare addresses.
        Opened* cutscene =
            std::string(c.name) == "no file"
                ? (game().game().process(GameEvents::StartCutscene("/cutscenes/test/none.xml")), game().opened())
                : game().start(c.body);
        if (c.closesWith)
        {
            EXPECT_EQ(cutscene, nullptr);
            EXPECT_TRUE(game().harness().log().contains(c.closesWith)) << Harness::errors(game().harness());
            // Closing must also clear the name in the model, not merely the open state.
            EXPECT_FALSE(game().game().model().getCutscene().getName());
        }
        else
        {
            ASSERT_NE(cutscene, nullptr) << Harness::errors(game().harness());
            for (const char* line : c.logged)
                EXPECT_TRUE(game().harness().log().contains(line)) << line;
            // Calling an empty std::function would throw.
            if (c.check)
                c.check(*cutscene);
        }
        // Also reached by rows whose cutscene closed by itself. For the others it makes room,
        // since a start during an open cutscene is lost.
        game().close();
    }
}

// A failed file closes the cutscene before its first frame: the HUD shows
// again, the game's cutscene flag is clear and no skip script runs.
TEST_F(CutsceneReading, AFileThatFailsClosesBeforeTheFirstFrame)
{
    // The body names a skip script but has no type tag, and that is what makes it fail.
    EXPECT_EQ(game().start(R"(<skip_script src="calls.lua#skip"/>)" + layout + subtitles("")), nullptr);
    // "FinishCutscene" comes before "Hide" and "CutsceneStarted" because the end is requested
    // while the opening is still under way. The start and the finish are nevertheless both
    // announced, in that order, and the HUD is shown last.
    EXPECT_EQ(CutsceneProbe::noted(), (std::vector<std::string>{"OpenSaving", "FinishCutscene", "Hide",
                                                                "CutsceneStarted", "CutsceneFinished", "Show"}));
    EXPECT_FALSE(game().game().game().isCutsceneActive());
    EXPECT_EQ(game().calls(), "");
}

// The first text due at once is shown while the file is read, with its start script.
TEST_F(CutsceneReading, AFirstTextDueAtOnceShowsWhileTheFileIsRead)
{
    // A time of 0 is due at once, unlike the 1.5 in the table above, which leaves the cutscene
    // without a current text at first.
    Opened* cutscene = game().start(
        layout + subtitles(R"(<text time="0" id="a" start_script="calls.lua#first"/><text id="b"/>)") + scripted);
    ASSERT_NE(cutscene, nullptr);
    EXPECT_EQ(game().shownText(), "a");
    EXPECT_TRUE(visible(*cutscene, "subtitles"));
    // The start script has run exactly once by the time start returns.
    EXPECT_EQ(game().calls(), "first;");
}
}
