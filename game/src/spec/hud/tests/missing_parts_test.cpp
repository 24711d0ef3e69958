// The bottle and the journal button over a HUD layout that lacks their
// widgets and without some of their animation sets, particles and sounds:
// the journal button logs what it misses, and both sections go on working.
#include "game/src/fsm/hud/hints_open.h"
#include "game/src/fsm/hud/journal_open.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/gamecore/model.h"
#include "game/src/spec/hud/hints.h"
#include "game/src/spec/hud/journal.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/logger/testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
namespace fs = std::filesystem;
using LocationPlay::active;
using LocationPlay::frame;

// The sample data with every id renamed and the files removed.
std::unique_ptr<TemporaryFolder> sampleDataWithout(const std::vector<std::string>& ids,
                                                   const std::vector<std::string>& files)
{
    // The folder holds the copy that the game reads, so the caller must keep the returned object
    // alive for as long as the game runs.
    auto folder = std::make_unique<TemporaryFolder>();
    const fs::path resources = folder->path() / "resources";
    fs::copy(fs::path(ORB_GAME_DATA_DIR) / "resources", resources, fs::copy_options::recursive);
    const fs::path layout = resources / "hud" / "common" / "layout.gui";
    std::ostringstream read;
    read << std::ifstream(layout).rdbuf();
    std::string text = read.str();
    for (const std::string& id : ids)
    {
        // The quotes belong to the search text, so an id that merely begins with the same letters
        // does not match. For example, id="hints_open" becomes id="missing_hints_open", which a
        // lookup by the old name no longer finds.
        const std::string quoted = "id=\"" + id + "\"";
        const std::size_t at = text.find(quoted);
        EXPECT_NE(at, std::string::npos) << id;
        // EXPECT_NE lets the function go on after a failure, so the replacement needs its own
        // guard against an id that was not found.
        if (at != std::string::npos)
            text.replace(at, quoted.size(), "id=\"missing_" + id + "\"");
    }
    // The temporary stream closes at the end of this statement, so the new layout is fully written
    // before a game loads it.
    std::ofstream(layout, std::ios::trunc) << text;
    // remove returns false for a file that does not exist, so a path that has gone out of date
    // fails here instead of quietly testing nothing.
    for (const std::string& file : files)
        EXPECT_TRUE(fs::remove(resources / file)) << file;
    return folder;
}

TEST(HudSectionsMissingPartsTest, MissingWidgetsAreLoggedWhereThePartsSayAndTheSectionsWorkWithout)
{
    const std::unique_ptr<TemporaryFolder> data =
        sampleDataWithout({"hint_charged", "hint_lamp_on", "hint_fx_refill", "hint_fx_ready", "hint_fx_used",
                           "hint_button_hover", "hint_button_interference", "hints_bottle", "hints_open",
                           "journal_open", "button_journal_hover", "new_story_note_anim", "journal_unread_fx"},
                          {"hud/common/anims/hint_interference.animset", "particles/hud/hint_click.pset",
                           "sound/sfx/ui/sfx_get_task.ogg"});
    // Declared after the data folder and therefore destroyed before it.
    GameHarness game(GameHarness::Options{.dataFolder = data->path()});
    // A failed ASSERT inside a helper leaves just that helper; this wrapper makes it end the test
    // too.
    ASSERT_NO_FATAL_FAILURE(LocationPlay::enterNewGame(game));
    const std::string logged = Harness::errors(game);
    EXPECT_NE(logged.find("widget \"new_story_note_anim\" not found"), std::string::npos) << logged;
    EXPECT_NE(logged.find("widget \"journal_unread_fx\" not found"), std::string::npos) << logged;
    EXPECT_NE(logged.find("hint_interference.animset"), std::string::npos) << logged;
    // The start-up errors are checked; from here the log collects what happens in play.
    game.log().clear();

    Fini::Fsm& fsm = game.root().getFsm();
    fsm.postEvent(HudEvents::ShowHints(true));
    fsm.postEvent(HudEvents::ShowJournal(true));
    game.step(frame);
    ASSERT_NE(active<FsmStates::HudStates::HintsOpen>(game), nullptr);
    ASSERT_NE(active<FsmStates::HudStates::JournalOpen>(game), nullptr);
    auto& model = active<FsmStates::Hud>(game)->getModel();
    // The bottle is enabled and its progress raised by a full 1.0, so that the click has a hint to
    // spend.
    model.setHintBottleEnabled(true);
    fsm.processEvent(HudEvents::IncrementHintProgress(1.0f));
    const Gui::Widget* bottle = active<FsmStates::Hud>(game)->getGui().getRootWidget().findWidget(
        CrcString(FsmStates::HudStates::HintsBase::hintButtonName), false);
    ASSERT_NE(bottle, nullptr);
    Harness::click(game, *bottle);
    // Progress back at zero shows that the click used up the hint, although the click's particle
    // set is gone.
    ASSERT_TRUE(LocationPlay::stepUntil(game, [&] { return model.getHintProgress() == 0.0f; }));
    EXPECT_EQ(active<FsmStates::HudStates::Hints>(game)->getFlights().size(), 1u) << "the hint still flies";

    fsm.processEvent(HudEvents::PlayNewGoalVfx());
    fsm.processEvent(HudEvents::PlayNewStoryNoteVfx());
    game.step(frame);
    ASSERT_EQ(active<FsmStates::HudStates::Journal>(game)->getGoalEffects().size(), 1u);
    // Without a start the effect arrives in its first frame, even though the sound that goes with
    // the arrival was removed.
    EXPECT_TRUE(active<FsmStates::HudStates::Journal>(game)->getGoalEffects().front().finished);
    game.step(frame, 2);
    EXPECT_FALSE(active<FsmStates::HudStates::Journal>(game)->isStoryVfxPlaying()) << "it has no widget to play on";
    const std::string later = Harness::errors(game);
    // The sets' and sounds' managers report what they do not find; nothing else goes wrong.
    std::istringstream lines(later);
    // Each line must name one of the known gaps, so any other error fails the test and is printed.
    // An empty log passes: the reports are tolerated here, not required.
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(line.find("hint_click.pset") != std::string::npos ||
                    line.find("sfx_get_task") != std::string::npos ||
                    line.find("Sound::createInst") != std::string::npos)
            << line;
}
}
