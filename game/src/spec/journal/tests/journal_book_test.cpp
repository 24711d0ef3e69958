// The product's journal in the running game: what the book opens on, its
// pages and bookmarks with their glows, its resource groups, the journal
// tutorial's stages, the cursors over it, the cross-fade between modes, the
// pages cropped to what their screens drew, and the goals, map and story
// modes' clicks, hovers and page turns.
#include "game/src/fsm/gameplay_events.h"
#include "game/src/fsm/tutorial/tutorial_opened_journal_info.h"
#include "game/src/fsm/journal_events.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/gamecore/tutorial.h"
#include "game/src/fsm/hud/hud_events.h"
#include "game/src/spec/gamecore/spec_model.h"
#include "game/src/spec/hud/hud.h"
#include "game/src/spec/journal/gamecore/journal.h"
#include "game/src/spec/journal/gamecore/maps/map.h"
#include "game/src/spec/journal/journal.h"
#include "game/src/spec/journal/journal_closed.h"
#include "game/src/spec/journal/journal_open.h"
#include "game/src/spec/journal/journal_opening.h"
#include "game/src/spec/journal/modes/journal_mode_goals.h"
#include "game/src/spec/journal/modes/journal_mode_map.h"
#include "game/src/spec/journal/modes/journal_mode_story.h"
#include "game/src/spec/journal/open/journal_open_goals.h"
#include "game/src/spec/journal/open/journal_open_map.h"
#include "game/src/spec/journal/open/journal_open_story.h"
#include "game/src/spec/journal/open/journal_open_switching.h"
#include "game/src/spec/root.h"
#include "game/src/spec/spec_fsm_config.h"
#include "game/testing/colour_near.h"
#include "game/testing/layout_point.h"
#include "game/testing/menu_screens.h"

#include "engine/internals/engine/gui/button.h"
#include "engine/internals/engine/gui/image.h"
#include "engine/internals/engine/gui/renderable_widget_core.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"
#include "fini/state_registration.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"
#include "engine/externals/rs/resource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace
{
using FsmStates::Journal;
using FsmStates::JournalClosed;
using FsmStates::JournalModeGoals;
using FsmStates::JournalModeStory;
using FsmStates::JournalOpen;
using FsmStates::JournalOpening;
using Harness::active;
using Harness::frame;
namespace OpenStates = FsmStates::JournalOpenStates;

// Beside the gameplay's regions: notes the journal's sound notifications and
// the tutorial refreshes.
class BookRecorder : public Fini::DefaultState<FsmStates::Gameplay, BookRecorder, FsmStates::Gameplay::regionCount>
{
public:
    // A static list that outlives any one recorder, so tests read it without finding the state.
    // Nothing empties it by itself: clear it just before the action whose lines are to be
    // compared.
    static std::vector<std::string>& seen()
    {
        static std::vector<std::string> lines;
        return lines;
    }

    static void declare(Fini::StateDesc& desc)
    {
        Fini::addReactions<BookRecorder, JournalEvents::Callbacks::BookmarkClick,
                           JournalEvents::Callbacks::StoryPageTurn, JournalEvents::Callbacks::GoalClick,
                           JournalEvents::Callbacks::MapMarkerMouseEnter, GameplayEvents::RefreshTutorial>(desc);
    }

    Fini::Result react(const JournalEvents::Callbacks::BookmarkClick&) { return note("BookmarkClick"); }
    Fini::Result react(const JournalEvents::Callbacks::StoryPageTurn&) { return note("StoryPageTurn"); }
    Fini::Result react(const JournalEvents::Callbacks::GoalClick&) { return note("GoalClick"); }
    Fini::Result react(const JournalEvents::Callbacks::MapMarkerMouseEnter&) { return note("MapMarkerMouseEnter"); }
    Fini::Result react(const GameplayEvents::RefreshTutorial&) { return note("RefreshTutorial"); }

private:
    static Fini::Result note(const char* line)
    {
        seen().emplace_back(line);
        // Unhandled, so the recorder only listens and the event is still open to the states that
        // act on it.
        return Fini::Result::unhandled();
    }
};
const Fini::StateRegistration<BookRecorder> bookRecorderRegistration;

// Takes region 4 from the journal while a test rebuilds it.
class JournalAway : public Fini::State<FsmStates::Gameplay, JournalAway, FsmStates::Gameplay::JournalRegion>
{
};
const Fini::StateRegistration<JournalAway> journalAwayRegistration;

constexpr int houseMap = 0;
// In the order addGoals adds them: addGoals(2) gives the gate at index 0 and the desk shard at
// index 1. Three names, so a count above 3 would read past the end.
const char* const goals[] = {"goal_gate", "goal_desk_shard", "goal_beam_shard"};
// In the order of the storyline, the stool's note at index 0 and the cellar's at 1; addNotes takes
// a count of 2 at most.
const char* const notes[] = {"note_stool", "note_cellar"};

class JournalBookTest : public LocationPlay::GameSuite
{
protected:
    void SetUp() override
    {
        // The game runs on from test to test, so each test must find the book shut. A failure here
        // ends SetUp before the model is touched.
        ASSERT_NE(active<JournalClosed>(game()), nullptr);
        resetModel();
        // Emptied after resetModel, whose own events and frames may leave lines in the recorder
        // and the log.
        BookRecorder::seen().clear();
        game().log().clear();
    }

    void TearDown() override
    {
        // Shut first, since the pause flag is judged with the book closed. The error log must be
        // empty as well, so a test that provokes a failed check on purpose has to clear the log
        // itself.
        closeBook();
        EXPECT_FALSE(Harness::gameState(game()).isPauseFlagSet());
        EXPECT_EQ(Harness::errors(game()), "");
    }

    // Looked up anew at each call, because a test may replace the journal by going through
    // JournalAway. A reference kept across such a change would dangle.
    static Journal& journal() { return *active<Journal>(game()); }
    static Gamecore::Journal& model() { return journal().getJournalModel(); }
    static Gamecore::Map& house() { return model().getMap(houseMap); }
    static Gamecore::Tutorial& tutorial() { return model().getTutorial(); }

    // The house map enabled with the yard and the workshop known; no goals,
    // notes or news; the journal tutorial off; the goals mode current.
    static void resetModel()
    {
        Gamecore::Journal& journal = model();
        // Ids 0 to 3 lose their markers, and only the house, id 0, comes out enabled.
        for (int id = 0; id < 4; ++id)
        {
            journal.getMap(id).clearMarkers();
            journal.getMap(id).setEnabled(id == houseMap);
        }
        house().addKnownLocation("yard");
        house().addKnownLocation("workshop");
        journal.getCurrentChapterGoals().clear();
        journal.getStoryline().clear();
        journal.getUnreadMarkers().clear();
        journal.getNewGoals().clear();
        journal.setUnreadMaps(false);
        // Both lists are empty at this point, so index 0 makes the first goal or note that a test
        // adds the current one.
        journal.setCurrentGoalIndex(0);
        journal.setCurrentStoryIndex(0);
        // Switched off and left without an active step, as a running journal tutorial has a say in
        // the mode the book opens on.
        tutorial().setEnabled(false);
        tutorial().resetActive();
        refresh();
        // The book is shut here, so the mode is taken within the one frame that follows, without a
        // cross-fade.
        Harness::post(game(), JournalEvents::SwitchMode(JMT_Goals, false, false));
        game().step(frame);
    }

    static void refresh()
    {
        Harness::post(game(), JournalEvents::Refresh());
        game().step(frame);
    }

    // Goals arrive unread. With read true a single call clears them all, including goals the test
    // had left unread earlier.
    static void addGoals(int count, bool read = true)
    {
        for (int i = 0; i < count; ++i)
            house().addMarker(goals[i]);
        if (read)
            model().removeUnreadGoals();
        refresh();
    }

    // Notes are marked read one by one, unlike goals, so with read true only the first count names
    // lose their mark.
    static void addNotes(int count, bool read = true)
    {
        for (int i = 0; i < count; ++i)
            house().addMarker(notes[i]);
        if (read)
            for (int i = 0; i < count; ++i)
                model().removeUnreadMarker(houseMap, notes[i]);
        refresh();
    }

    // True once one of the three mode states is active; false while the book is shut, opening or
    // fading between modes.
    static bool inMode()
    {
        return active<OpenStates::Goals>(game()) || active<OpenStates::Map>(game()) ||
               active<OpenStates::Story>(game());
    }

    // A failed ASSERT leaves only this helper, not the test that called it, so a test must assert
    // the mode state it relies on by itself.
    static void openBook()
    {
        Harness::post(game(), GameplayEvents::OpenJournal());
        ASSERT_TRUE(LocationPlay::stepUntil(game(), inMode));
    }

    // Returns at once on a shut book, which lets TearDown call it after tests that closed the book
    // themselves.
    static void closeBook()
    {
        if (active<JournalClosed>(game()))
            return;
        Harness::post(game(), GameplayEvents::CloseJournal());
        EXPECT_TRUE(LocationPlay::stepUntil(game(), [] { return active<JournalClosed>(game()) != nullptr; }));
    }

    // For the open book, where the switch runs through the fade. The wait ends when the state Mode
    // is active, so Mode and mode must name the same screen or the wait runs out.
    template <class Mode>
    static void switchTo(JournalModeType mode)
    {
        Harness::post(game(), JournalEvents::SwitchMode(mode, false, false));
        ASSERT_TRUE(LocationPlay::stepUntil(game(), [] { return active<Mode>(game()) != nullptr; }));
    }

    static Gui::Button* bookmark(JournalModeType mode) { return journal().getModeButton(mode); }
    // Dereferences the bookmark, which is null for a value outside the three modes, so pass only
    // real ones.
    static bool glows(JournalModeType mode)
    {
        return ParticleMesh::isEmittingRecursive(bookmark(mode)->getSceneNode());
    }
    // The index must be a single digit, as it is put straight after the 0: 2 gives btn_goal_02.
    // The cast to a reference throws when the widget found is no button.
    static Gui::Button& goalButton(unsigned index)
    {
        const std::string id = "btn_goal_0" + std::to_string(index);
        return dynamic_cast<Gui::Button&>(
            *journal().getGoalsMode().getBase().getRootWidget().findWidget(CrcString(id), false));
    }
    // Marker buttons hang on their pivot, which is their place.
    static void clickMarker(const Gui::Button& marker)
    {
        const Harness::LayoutPoint at = Harness::layoutPosition(marker);
        Harness::clickAt(game(), at.x, at.y);
    }
    // Null when the map screen holds no marker of that name. The button lives only until the
    // screen rebuilds its markers, so ask again after a refresh instead of keeping the pointer.
    static const Gui::Button* markerButton(const char* name)
    {
        for (const auto& record : journal().getMapMode().getMarkers())
            if (record.marker->name_ == name)
                return record.button_;
        return nullptr;
    }
};

// What the model holds when the book opens, and the mode it opens on.
struct OpeningCase
{
    const char* name;
    // One goal and two notes are there in every case; the flags decide what is unread among them.
    // With unreadStory the first note is read again, which leaves the second as the unread one.
    bool unreadGoals;
    bool unreadStory;
    bool unreadMaps;
    bool mapEnabled;
    // Set while the book is still shut, so that the mode shown after opening can be told from the
    // one it had.
    JournalModeType before;
    JournalModeType shown;
};

TEST_F(JournalBookTest, TheBookOpensOnWhatIsNew)
{
    // The rows go down in precedence: goals beat the story, the story beats maps, and with nothing
    // new the mode is kept, unless it is the map and no map is enabled. In all rows but the fourth
    // the two modes differ, so a book that merely kept its mode would fail them.
    const OpeningCase cases[] = {
        {"unread goals before unread story", true, true, true, true, JMT_Map, JMT_Goals},
        {"unread story before new maps", false, true, true, true, JMT_Map, JMT_Story},
        {"new maps", false, false, true, true, JMT_Story, JMT_Map},
        {"nothing new keeps the mode", false, false, false, true, JMT_Story, JMT_Story},
        {"no map to show opens the story", false, false, false, false, JMT_Map, JMT_Story},
    };
    for (const OpeningCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases share one model, so each wipes what the case before it added.
        resetModel();
        addGoals(1, !c.unreadGoals);
        addNotes(2, !c.unreadStory);
        // Both notes were left unread by addNotes; reading the first makes index 1 the first
        // unread, which is checked after the opening.
        if (c.unreadStory)
            model().removeUnreadMarker(houseMap, notes[0]);
        model().setUnreadMaps(c.unreadMaps);
        house().setEnabled(c.mapEnabled);
        Harness::post(game(), JournalEvents::SwitchMode(c.before, false, false));
        game().step(frame);
        ASSERT_EQ(journal().getCurrentModeType(), c.before) << "the shut book takes the mode asked for";

        openBook();
        EXPECT_EQ(journal().getCurrentModeType(), c.shown);
        EXPECT_EQ(model().getCurrentMode(), c.shown) << "kept in the model for the next game";
        // With unread goals as well the book opens on the goals, so the story's page is judged
        // only in the row without them.
        if (c.unreadStory && !c.unreadGoals)
        {
            EXPECT_EQ(model().getCurrentStoryIndex(), 1u) << "on the first unread note";
            const Gui::Button* back = journal().getStoryMode().getPageButton(JournalModeStory::PB_Back);
            game().step(frame, 2);
            EXPECT_TRUE(back && Harness::isShown(*back)) << "a page to turn back to";
        }
        closeBook();
    }
}

// The mode shown, whether a map may be shown, and the bookmarks showing:
// map, goals, story.
struct BookmarkCase
{
    JournalModeType mode;
    bool mapAvailable;
    // Indexed by the mode's own value, so JMT_Map, JMT_Goals and JMT_Story have to be 0, 1 and 2
    // in that order.
    std::array<bool, 3> shown;
};

TEST_F(JournalBookTest, TheScreensTargetsAreMadeWhenTheBookIsFirstDrawn)
{
    // Built anew, as at the start of a game.
    ASSERT_NE(game().root().getFsm().transit(journal(), &JournalAway::getStateDescriptor()), nullptr);
    // Coming back from JournalAway constructs a new Journal, so whatever was held from the old one
    // is dead from here on.
    ASSERT_NE(game().root().getFsm().transit(*active<JournalAway>(game()), &Journal::getStateDescriptor()), nullptr);
    const auto showsTarget = [](JournalModeType mode) {
        // A page without a texture counts as not showing its target. Otherwise the resource's name
        // is compared with the one listed for the mode.
        const TextureInst* shown = journal().getModeWidget(mode)->getCore().getTexture();
        return shown != nullptr && shown->getTextureResource().getName().text == Journal::renderTargetNames[mode];
    };
    // Frames pass with the book shut first, so that targets made by plain updates instead of by
    // drawing would be caught here.
    game().step(frame, 3);
    for (JournalModeType mode : Journal::modeOrder)
        EXPECT_FALSE(showsTarget(mode)) << "page " << mode << " while the book stays shut";
    openBook();
    // All three pages must have their target by now, not just the page of the mode the book opened
    // on.
    for (JournalModeType mode : Journal::modeOrder)
        EXPECT_TRUE(showsTarget(mode)) << "page " << mode << " once the book is drawn";
}

TEST_F(JournalBookTest, ThePagesShowTheirTargetsAndTheBookmarksTheOtherModes)
{
    for (JournalModeType mode : Journal::modeOrder)
    {
        const Gui::Image* page = journal().getModeWidget(mode);
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->getCore().getTexture(), nullptr);
        // Addresses are compared, so the page has to use the very same resource and not one that
        // only looks alike.
        EXPECT_EQ(&page->getCore().getTexture()->getTextureResource(), &journal().getRenderTarget(mode))
            << "page " << mode << " shows its screen's picture";
    }
    // Read each row's last part as map, goals, story. In the first the goals mode hides its own
    // bookmark and shows the other two; in the last two rows the map's bookmark is gone as well,
    // since no map can be shown.
    const BookmarkCase cases[] = {
        {JMT_Goals, true, {true, false, true}},   {JMT_Map, true, {false, true, true}},
        {JMT_Story, true, {true, true, false}},   {JMT_Goals, false, {false, false, true}},
        {JMT_Story, false, {false, true, false}},
    };
    for (const BookmarkCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mode) + (c.mapAvailable ? " with a map" : " without a map"));
        // Changed before the switch and the refresh are posted, so that both already work with the
        // map's new availability.
        house().setEnabled(c.mapAvailable);
        Harness::post(game(), JournalEvents::SwitchMode(c.mode, false, false));
        refresh();
        for (JournalModeType mode : Journal::modeOrder)
        {
            // Page and screen are on for the current mode alone, with no mix of two modes as in a
            // fade, because the book is shut throughout.
            EXPECT_EQ(journal().getModeWidget(mode)->isVisible(), mode == c.mode) << "page " << mode;
            EXPECT_EQ(bookmark(mode)->isVisible(), c.shown[mode]) << "bookmark " << mode;
            EXPECT_EQ(journal().getMode(mode)->isEnabled(), mode == c.mode) << "screen " << mode;
        }
    }
}

TEST_F(JournalBookTest, ShownBookmarksGlowForNewsUntilItIsRead)
{
    // All three kinds of news are set, so a bookmark that stays dark below does so for another
    // reason than a lack of news.
    addGoals(2, false);
    addNotes(1, false);
    model().setUnreadMaps(true);
    Harness::post(game(), JournalEvents::SwitchMode(JMT_Story, false, false));
    refresh();
    EXPECT_TRUE(glows(JMT_Map));
    EXPECT_TRUE(glows(JMT_Goals));
    EXPECT_FALSE(glows(JMT_Story)) << "hidden in the story mode";

    openBook();
    ASSERT_NE(active<OpenStates::Goals>(game()), nullptr) << "unread goals first";
    EXPECT_FALSE(model().hasUnreadGoals()) << "the goals mode marks them read";
    EXPECT_TRUE(glows(JMT_Story));
    EXPECT_TRUE(glows(JMT_Map));

    // The bookmark being switched to stops at once, its particles gone.
    Harness::post(game(), JournalEvents::SwitchMode(JMT_Map, false, false));
    ASSERT_TRUE(LocationPlay::stepUntil(game(), [] { return active<OpenStates::Switching>(game()) != nullptr; }));
    EXPECT_FALSE(glows(JMT_Map));
    // A stopped emitter is not enough: particles already sent out could live on, so none may be
    // alive either.
    EXPECT_TRUE(ParticleMesh::noParticlesAliveRecursive(bookmark(JMT_Map)->getSceneNode(), false));
    ASSERT_TRUE(LocationPlay::stepUntil(game(), [] { return active<OpenStates::Map>(game()) != nullptr; }));
    // Asked only once the map state is active. The glow had to end earlier, during the fade.
    EXPECT_FALSE(model().hasUnreadMaps());
    EXPECT_FALSE(glows(JMT_Goals)) << "its goals were read";
    EXPECT_TRUE(glows(JMT_Story));
}

TEST_F(JournalBookTest, AModeOutsideTheThreeHasNoScreenPageOrBookmark)
{
    // No mode has the value 7. The getters must answer null for it, and the log is searched for
    // the failed check by its text.
    const auto outside = JournalModeType(7);
    EXPECT_EQ(journal().getMode(outside), nullptr);
    EXPECT_EQ(journal().getModeWidget(outside), nullptr);
    EXPECT_EQ(journal().getModeButton(outside), nullptr);
    EXPECT_TRUE(game().log().hasFailedCheck("noentry"));

    // Asked for by the open book, the fade returns to the mode shown.
    openBook();
    Harness::post(game(), JournalEvents::SwitchMode(outside, false, false));
    // Waited for in two steps, because the goals state is still active right after the post and a
    // wait for a mode alone could be met at once, before the fade has begun.
    ASSERT_TRUE(LocationPlay::stepUntil(game(), [] { return active<OpenStates::Switching>(game()) != nullptr; }));
    ASSERT_TRUE(LocationPlay::stepUntil(game(), inMode));
    EXPECT_NE(active<OpenStates::Goals>(game()), nullptr);
    EXPECT_TRUE(journal().getGoalsMode().isEnabled());
    // The failed checks were provoked on purpose; left in the log they would fail TearDown.
    game().log().clear();
}

TEST_F(JournalBookTest, ASwitchAskedForWhileTheBookOpensIsDropped)
{
    Harness::post(game(), GameplayEvents::OpenJournal());
    // A single frame brings the book into its opening state but not through it, as the assertion
    // after it confirms.
    game().step(frame);
    ASSERT_NE(active<JournalOpening>(game()), nullptr);
    Harness::post(game(), JournalEvents::SwitchMode(JMT_Story, false, false));
    game().step(frame);
    EXPECT_TRUE(game().log().hasFailedCheck("noentry"));
    // Still the mode set by resetModel, so the request was not kept for later either.
    EXPECT_EQ(journal().getCurrentModeType(), JMT_Goals);
    game().log().clear();
}

TEST_F(JournalBookTest, TheResourceGroupsHoldWhatTheBookShowsAndWhatLiesNext)
{
    // Three goals, so that beside the one shown there are others whose pages lie a click away.
    addGoals(3);
    const auto count = [](const std::optional<Rs::Group>& group) {
        int n = 0;
        TextureMan::instance()->enumGroupResources(group->mask_, [&](Rs::Resource&) { ++n; });
        return n;
    };
    const JournalResourceGroups& groups = journal().getResourceGroups();
    // The lambda dereferences the group it is given without a check, so all four must hold a value
    // before the first count.
    ASSERT_TRUE(groups.all() && groups.current() && groups.neighbour() && groups.mapHover());
    EXPECT_EQ(count(groups.neighbour()), 0) << "shut: nothing one click away";
    EXPECT_EQ(count(groups.mapHover()), 0);

    openBook();
    EXPECT_GT(count(groups.neighbour()), 0) << "open: the other goals' pages";
    EXPECT_GE(count(groups.all()), count(groups.neighbour())) << "all holds the others";
    // Counts the resources not yet loaded instead of stopping at the first, so that a failure
    // tells how many were missing.
    int unloaded = 0;
    TextureMan::instance()->enumGroupResources(
        groups.all()->mask_, [&](Rs::Resource& resource) { unloaded += resource.isLoaded() ? 0 : 1; });
    EXPECT_EQ(unloaded, 0) << "loaded before the book shows";

    closeBook();
    EXPECT_EQ(count(groups.neighbour()), 0) << "shut again";
    EXPECT_EQ(count(groups.mapHover()), 0);
}

TEST_F(JournalBookTest, ASwitchFadesPagesAndBookmarksOverItsTimeAndSwallowsInput)
{
    openBook();
    const float speed = active<FsmStates::Root>(game())->getSpecConfig().journal_.switchModeSpeed;
    Harness::post(game(), JournalEvents::SwitchMode(JMT_Story, false, false));
    ASSERT_TRUE(LocationPlay::stepUntil(game(), [] { return active<OpenStates::Switching>(game()) != nullptr; }));
    EXPECT_TRUE(journal().getGoalsMode().isEnabled() && journal().getStoryMode().isEnabled()) << "both draw";
    EXPECT_TRUE(bookmark(JMT_Goals)->isVisible()) << "the bookmark of the mode left fades in";

    auto& switching = *active<OpenStates::Switching>(game());
    // Called on the state itself, past the state machine, so that the answer is surely its own and
    // not that of another state that also took the event.
    EXPECT_EQ(switching.react(FsmEvents::MouseEvent(FsmEvents::MouseEvent::LeftPress, 620, 640)).kind,
              Fini::Result::Kind::Handled);
    EXPECT_EQ(switching.react(FsmEvents::KeyboardEvent(FsmEvents::KeyboardEvent::KeyDown, 'A')).kind,
              Fini::Result::Kind::Handled);
    // A bookmark click that got through would leave a BookmarkClick line, so the list is emptied
    // first and must still be empty afterwards.
    BookRecorder::seen().clear();
    Harness::click(game(), *bookmark(JMT_Map));
    EXPECT_EQ(BookRecorder::seen(), std::vector<std::string>{}) << "a bookmark clicked meanwhile does nothing";

    // Does not start at 0, because the fade is already under way when the loop is reached. The
    // limit of 100 keeps a fade that never ends from hanging the test.
    int frames = 2;
    while (!active<OpenStates::Story>(game()) && frames < 100)
    {
        game().step(frame);
        ++frames;
    }
    // The value runs from 0 to 1 at speed per second, so the fade takes 1 / speed seconds, and
    // dividing by the frame time gives frames. A speed of 2 with frames of 0.05 seconds would give
    // 0.5 / 0.05 = 10, and 10 to 12 would pass.
    const int expected = int(std::lround(1.0f / speed / frame));
    EXPECT_GE(frames, expected);
    EXPECT_LE(frames, expected + 2);
    // The fade itself ends with the page left and the bookmark of the mode entered at alpha 0.
    // They must be put back to 1, or they would be invisible when next shown.
    for (JournalModeType mode : Journal::modeOrder)
    {
        EXPECT_FLOAT_EQ(journal().getModeWidget(mode)->getAlpha(), 1.0f) << "page " << mode;
        EXPECT_FLOAT_EQ(bookmark(mode)->getAlpha(), 1.0f) << "bookmark " << mode;
    }
    EXPECT_TRUE(bookmark(JMT_Goals)->isVisible());
    EXPECT_FALSE(bookmark(JMT_Story)->isVisible());
    EXPECT_FALSE(journal().getGoalsMode().isEnabled());
}

TEST_F(JournalBookTest, ABookShutDuringASwitchReopensOnOneMode)
{
    openBook();
    Harness::post(game(), JournalEvents::SwitchMode(JMT_Story, false, false));
    ASSERT_TRUE(LocationPlay::stepUntil(game(), [] { return active<OpenStates::Switching>(game()) != nullptr; }));
    // The story becomes the current mode only when its state is entered. A fade cut short here
    // never gets that far, so goals is still current when the book reopens.
    closeBook();
    openBook();
    ASSERT_NE(active<OpenStates::Goals>(game()), nullptr);
    for (JournalModeType mode : Journal::modeOrder)
    {
        // The broken-off fade had turned on the story's screen and page beside those of the goals;
        // reopening has to turn them off.
        EXPECT_EQ(journal().getMode(mode)->isEnabled(), mode == JMT_Goals) << "screen " << mode;
        EXPECT_EQ(journal().getModeWidget(mode)->isVisible(), mode == JMT_Goals) << "page " << mode;
    }
}

TEST_F(JournalBookTest, GoalsPointedAtShowTheirPageAndAClickMakesOneCurrent)
{
    addGoals(3);
    openBook();
    ASSERT_NE(active<OpenStates::Goals>(game()), nullptr);
    // This counts the buttons of the layout, not the goals in the model, of which there are three.
    EXPECT_EQ(active<OpenStates::Goals>(game())->getNumGoalsInList(), 8u) << "every goal button of the layout";
    JournalModeGoals& goalsScreen = journal().getGoalsMode();
    // With goal 0 current, pointing at goal 2 must change the page, so the hover can be told from
    // the current goal.
    model().setCurrentGoalIndex(0);

    // The point is kept and used again for the click, after the pointer has been away.
    const auto [x, y] = Harness::middleOf(goalButton(2));
    game().pushMouseMove(x, y);
    game().step(frame);
    EXPECT_EQ(goalsScreen.getHoveredGoal(), 2u);
    EXPECT_EQ(goalsScreen.getShownGoal(), 2u);
    game().pushMouseMove(50, 300);
    game().step(frame);
    // No hover is nullopt and not 0, since 0 would mean the first goal.
    EXPECT_EQ(goalsScreen.getHoveredGoal(), std::nullopt);
    EXPECT_EQ(goalsScreen.getShownGoal(), 0u) << "the current goal's page again";

    BookRecorder::seen().clear();
    Harness::clickAt(game(), x, y);
    EXPECT_EQ(model().getCurrentGoalIndex(), 2u);
    EXPECT_EQ(BookRecorder::seen(), std::vector<std::string>{"GoalClick"});
}

TEST_F(JournalBookTest, AGoalMarkerTurnsToItsGoalAndAStoryMarkerToItsNote)
{
    addGoals(2);
    addNotes(2);
    Harness::post(game(), JournalEvents::SwitchMode(JMT_Map, false, false));
    game().step(frame);
    openBook();
    ASSERT_NE(active<OpenStates::Map>(game()), nullptr);
    // Made unread only with the book open, as an unread note would have opened it on the story. It
    // also stands as the wrong choice for the click on the other note further down.
    model().addUnreadMarker(houseMap, notes[1]);
    // The map is rebuilt at its screen's update after the refresh.
    game().step(frame);
    const Gui::Button* goal = markerButton(goals[1]);
    ASSERT_NE(goal, nullptr);
    ASSERT_TRUE(goal->isVisible());
    clickMarker(*goal);
    ASSERT_TRUE(LocationPlay::stepUntil(game(), [] { return active<OpenStates::Goals>(game()) != nullptr; }));
    // The second goal, while resetModel left the first as current, so the index must really have
    // followed the marker.
    EXPECT_EQ(model().getCurrentGoalIndex(), 1u);
    EXPECT_EQ(journal().getGoalsMode().getShownGoal(), 1u);

    // Back to the map by way of the fade. The markers are then looked up afresh, as the screen may
    // have rebuilt its buttons.
    switchTo<OpenStates::Map>(JMT_Map);
    game().step(frame);
    // The stool's note lies in the workshop, which the player knows.
    const Gui::Button* note = markerButton(notes[0]);
    ASSERT_NE(note, nullptr);
    clickMarker(*note);
    ASSERT_TRUE(LocationPlay::stepUntil(game(), [] { return active<OpenStates::Story>(game()) != nullptr; }));
    EXPECT_EQ(model().getCurrentStoryIndex(), 0u) << "the note clicked, not the first unread one";
    // Entering the story marks read only the note at the current index, 0, so the other one keeps
    // its mark.
    EXPECT_TRUE(model().isUnreadMarker(houseMap, notes[1]));
}

TEST_F(JournalBookTest, TheStoryBookmarkChoosesTheFirstUnreadNote)
{
    addNotes(2);
    model().setCurrentStoryIndex(0);
    openBook();
    ASSERT_NE(active<OpenStates::Goals>(game()), nullptr);
    // Marked unread only now. Before the opening it would have made the book open on the story,
    // with no story bookmark left to click.
    model().addUnreadMarker(houseMap, notes[1]);
    BookRecorder::seen().clear();
    Harness::click(game(), *bookmark(JMT_Story));
    ASSERT_TRUE(LocationPlay::stepUntil(game(), [] { return active<OpenStates::Story>(game()) != nullptr; }));
    EXPECT_EQ(model().getCurrentStoryIndex(), 1u);
    // The first note was read by addNotes and the second by entering the story on index 1, so
    // nothing unread is left.
    EXPECT_FALSE(model().hasUnreadStory());
    EXPECT_EQ(BookRecorder::seen(), std::vector<std::string>{"BookmarkClick"});
}

TEST_F(JournalBookTest, StoryPagesTurnAndStopAtBothEnds)
{
    // Both notes stay unread, so the story has news of its own and the first unread note is the
    // one at index 0.
    addNotes(2, false);
    Harness::post(game(), JournalEvents::SwitchMode(JMT_Story, false, false));
    model().setCurrentStoryIndex(0);
    game().step(frame);
    openBook();
    ASSERT_NE(active<OpenStates::Story>(game()), nullptr);
    JournalModeStory& story = journal().getStoryMode();
    // The button must show before it is clicked, as a click on a hidden one would prove nothing.
    // At either end of the storyline the test therefore looks at visibility alone.
    const auto press = [&](JournalModeStory::PageButton which) {
        Gui::Button* button = story.getPageButton(which);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        Harness::click(game(), *button);
        // The click's callback only posts the page change, so a few frames pass before the index
        // and the screen are judged.
        game().step(frame, 2);
    };
    BookRecorder::seen().clear();
    ASSERT_FALSE(story.getPageButton(JournalModeStory::PB_Back)->isVisible()) << "nothing before the first";
    press(JournalModeStory::PB_ForwardHighlighted);
    EXPECT_EQ(model().getCurrentStoryIndex(), 1u);
    EXPECT_EQ(story.getShownIndex(), 1u);
    // The first note was read on entering the story, the second when turnPage moved to it.
    EXPECT_FALSE(model().hasUnreadStory()) << "each page turned to is read";
    // Exactly one line: a callback hooked twice to the same button would turn up as a second.
    EXPECT_EQ(BookRecorder::seen(), std::vector<std::string>{"StoryPageTurn"});
    EXPECT_FALSE(story.getPageButton(JournalModeStory::PB_Forward)->isVisible()) << "nothing after the last";
    press(JournalModeStory::PB_Back);
    EXPECT_EQ(model().getCurrentStoryIndex(), 0u);
}

TEST_F(JournalBookTest, TheMapStateFollowsTheScreensRebuild)
{
    addGoals(1);
    Harness::post(game(), JournalEvents::SwitchMode(JMT_Map, false, false));
    game().step(frame);
    openBook();
    ASSERT_NE(active<OpenStates::Map>(game()), nullptr);
    // A new goal rebuilds every button; the state's callbacks follow.
    house().addMarker(goals[1]);
    model().removeUnreadGoals();
    refresh();
    game().step(frame);
    const Gui::Button* goal = markerButton(goals[1]);
    ASSERT_NE(goal, nullptr);
    BookRecorder::seen().clear();
    const Harness::LayoutPoint at = Harness::layoutPosition(*goal);
    game().pushMouseMove(at.x, at.y);
    game().step(frame, 2);
    // The event has to come from a button made by the rebuild. Callbacks left on the old buttons
    // alone would give an empty list here.
    EXPECT_EQ(BookRecorder::seen(), std::vector<std::string>{"MapMarkerMouseEnter"});
    EXPECT_EQ(active<OpenStates::Map>(game())->getHoveredMarker(), std::optional<std::string>(goals[1]));
    // Hooking the new buttons without first letting go of the old ones would be logged as this
    // failed check.
    EXPECT_FALSE(game().log().hasFailedCheck("callbacksAttached_"));
    game().pushMouseMove(50, 300);
    game().step(frame);
    EXPECT_EQ(active<OpenStates::Map>(game())->getHoveredMarker(), std::nullopt);
}

// Where the pointer rests on the open book and the cursor it gets.
struct CursorCase
{
    const char* what;
    int x;
    int y;
    const char* cursor;
};

TEST_F(JournalBookTest, TheOpenBookShowsTheJournalsCursors)
{
    openBook();
    const Gui::Widget& close = *journal().getCloseButton();
    const Gui::Widget& story = *bookmark(JMT_Story);
    // Buttons are asked at their middles, taken from the layout, while the cover is a fixed point
    // away from both.
    const CursorCase cases[] = {
        {"the close button", Harness::middleOf(close).x, Harness::middleOf(close).y, JournalOpen::interactCursor},
        {"a bookmark", Harness::middleOf(story).x, Harness::middleOf(story).y, JournalOpen::holdingCursor},
        {"the cover", 105, 300, JournalOpen::idleCursor},
    };
    for (const CursorCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Empty at the start of each case, so that a cursor left over from the one before cannot
        // pass. The event is handed straight to the state machine, which fills it in without a
        // frame being stepped.
        std::optional<CrcString> cursor;
        game().root().getFsm().processEvent(FsmEvents::UpdateCursor(c.x, c.y, &cursor));
        EXPECT_EQ(cursor, CrcString(c.cursor));
    }
}

TEST_F(JournalBookTest, TheHudsButtonOpensTheBookOnUnreadGoalsAndClosingItUnpausesTheGame)
{
    addGoals(1, false);
    // Story is made current so that opening on the goals is the doing of the unread goal and not
    // of a mode that was kept.
    Harness::post(game(), JournalEvents::SwitchMode(JMT_Story, false, false));
    Harness::post(game(), HudEvents::ShowJournal(true));
    game().step(frame);
    const Gui::Widget* button =
        active<FsmStates::Hud>(game())->getGui().getRootWidget().findWidget(CrcString("button_journal"), false);
    ASSERT_NE(button, nullptr);
    Harness::click(game(), *button);
    ASSERT_TRUE(LocationPlay::stepUntil(game(), inMode));
    EXPECT_NE(active<OpenStates::Goals>(game()), nullptr);
    EXPECT_TRUE(Harness::gameState(game()).isPaused());

    // Shut with the book's own button, where closeBook would post the event, so the way from the
    // click to the end of the pause is covered too.
    Harness::click(game(), *journal().getCloseButton());
    ASSERT_TRUE(LocationPlay::stepUntil(game(), [] { return active<JournalClosed>(game()) != nullptr; }));
    EXPECT_FALSE(Harness::gameState(game()).isPaused());
}

// Last of its suite: it leaves the yard.
TEST_F(JournalBookTest, TheScreensPicturesOutliveTheLocationTheyWereBuiltIn)
{
    LocationPlay::goToLocation(game(), "workshop");
    // A fatal failure inside the helper returns only from the helper; without this line the test
    // would go on in the wrong location.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    for (JournalModeStory::PageButton which : {JournalModeStory::PB_Back, JournalModeStory::PB_Forward})
    {
        const Gui::Button* button = journal().getStoryMode().getPageButton(which);
        ASSERT_NE(button, nullptr);
        const TextureInst* picture = button->getCore().getTexture();
        // A texture instance can remain while its resource has been unloaded, so the pointer and
        // the loaded state are checked separately.
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(picture->getTextureResource().isLoaded()) << "page button " << which;
    }
    const TextureInst* tab = journal().getMapMode().getSwitchButton(houseMap)->getCore().getTexture();
    EXPECT_TRUE(tab && tab->getTextureResource().isLoaded()) << "the house map's tab";
    // Its sounds too: a sound gone plays nothing and is a failed check.
    Harness::post(game(), JournalEvents::Callbacks::StoryPageTurn());
    // No expectation follows, because TearDown's look at the error log is the check.
    game().step(frame);
}

// Takes a point of the 1024 by 768 layout and scales it to the real size of the frame, multiplying
// before dividing to keep whole numbers exact. In a frame 512 wide, x = 300 reads column 300 * 512
// / 1024 = 150. The mask drops the top byte and leaves the three colour bytes. Coordinates must
// not be negative, as the unsigned cast would turn them into huge ones.
std::uint32_t at(const GameHarness::Frame& picture, int x, int y)
{
    return picture.pixel(std::uint32_t(x) * picture.width / 1024, std::uint32_t(y) * picture.height / 768) & 0xffffffu;
}

// The open book drawn and read back, its mode's screen on the page.
class JournalBookDrawingTest : public JournalBookTest
{
protected:
    // Hides the base suite's version, so these tests get a game started with every frame
    // rasterized, which reading pixels back depends on.
    static void SetUpTestSuite()
    {
        GameHarness::Options options;
        options.rasterizeEveryFrame = true;
        startGame(options);
    }

    // Call it with the book shut and nothing unread. News would take precedence over the mode
    // asked for, and the picture would be of another page.
    static GameHarness::Frame openOn(JournalModeType mode)
    {
        Harness::post(game(), JournalEvents::SwitchMode(mode, false, false));
        game().step(frame);
        openBook();
        // The pointer off the book, its screen rebuilt and drawn.
        game().pushMouseMove(40, 720);
        game().step(frame, 3);
        return game().captureFrame(frame);
    }
};

TEST_F(JournalBookDrawingTest, TheGoalsPageStrikesOutAGoalDone)
{
    addGoals(2);
    // Taking the marker away is what makes a goal done. It keeps its place in the list, so button
    // 0 is still its button.
    house().removeMarker(goals[0]);
    refresh();
    const GameHarness::Frame picture = openOn(JournalModeType(JMT_Goals));
    const Gui::Widget* strike = goalButton(0).findWidget(CrcString("strikethrough"), false);
    ASSERT_NE(strike, nullptr);
    ASSERT_TRUE(strike->isVisible());
    // Drawn into the page's transparent picture and laid on the paper, the
    // strike-through shows darker than the paper beside it.
    const Harness::LayoutPoint start = Harness::layoutPosition(*strike);
    // Two points on the same row, 6 to the left of the strike's start and 2 to the right of it, so
    // that the paper is compared with a neighbour and not with a fixed colour.
    const std::uint32_t paper = at(picture, start.x - 6, start.y + 1);
    const std::uint32_t struck = at(picture, start.x + 2, start.y + 1);
    // Every colour byte has to be darker by more than 8: with paper at 200 the strike may be 191
    // at most. A smaller difference does not count as a line.
    for (int shift : {0, 8, 16})
        EXPECT_LT(int((struck >> shift) & 0xff) + 8, int((paper >> shift) & 0xff)) << "channel " << shift;
    const Gui::Widget* open = goalButton(1).findWidget(CrcString("strikethrough"), false);
    EXPECT_FALSE(open->isVisible()) << "the goal still to do";
}

TEST_F(JournalBookDrawingTest, TheMapShowsTheHouseWithThePlayersPlaceAndAGoalMarker)
{
    addGoals(1);
    const GameHarness::Frame picture = openOn(JournalModeType(JMT_Map));
    // If the player's place were not the yard, the colours sampled below would mean nothing, so
    // the test stops here.
    ASSERT_EQ(journal().getMapMode().getCurrentMapLocation(), std::optional<std::string>("yard"));
    // The yard's zone at (242, 290) outlined as the player's place; the
    // gate's pin at (382, 350), hung on its pivot.
    EXPECT_TRUE(Harness::colourNear(at(picture, 244, 345), 0x1A4A90)) << "the player's place";
    EXPECT_TRUE(Harness::colourNear(at(picture, 382, 346), 0xC04030)) << "the gate's goal";
    EXPECT_TRUE(Harness::colourNear(at(picture, 105, 300), 0x5A3A20)) << "the cover round the page";
}

TEST_F(JournalBookDrawingTest, TheStoryPageShowsTheNote)
{
    addNotes(1);
    const GameHarness::Frame picture = openOn(JournalModeType(JMT_Story));
    ASSERT_NE(journal().getStoryMode().getPage(), nullptr);
    // The note's dark ink fills the middle of the page.
    int ink = 0;
    // Looks at every second pixel, 150 rows of 362 or 54300 samples, and counts those whose top
    // colour byte is under 0x90. The paper's is 0xEA, far above that, so plain paper adds nothing.
    for (int y = 160; y < 460; y += 2)
        for (int x = 150; x < 874; x += 2)
            ink += ((at(picture, x, y) >> 16) & 0xff) < 0x90 ? 1 : 0;
    EXPECT_GT(ink, 200) << "the note's text shows";
    EXPECT_TRUE(Harness::colourNear(at(picture, 140, 520), 0xEADCB8)) << "paper below it";
}

TEST_F(JournalBookDrawingTest, EachPageLiesOnlyWhereItsScreenDrewAndShowsWhatTheWholeTargetDoes)
{
    addGoals(2);
    addNotes(1);
    for (JournalModeType mode : Journal::modeOrder)
    {
        SCOPED_TRACE("mode " + std::to_string(mode));
        openOn(mode);
        // Without time passing, so that nothing else in the picture moves.
        const GameHarness::Frame cropped = game().captureFrame(0.0f);
        const Gui::Image& page = *journal().getModeWidget(mode);
        EXPECT_LT(page.getWidthField() * page.getHeightField(), 1024 * 768) << "the page is cropped";
        // A control: two captures with nothing changed in between must be equal, or a difference
        // found below could not be put down to the cropping.
        const GameHarness::Frame again = game().captureFrame(0.0f);
        ASSERT_TRUE(again.pixels == cropped.pixels) << "the picture holds still";
        journal().setPagesCropped(false);
        const GameHarness::Frame whole = game().captureFrame(0.0f);
        EXPECT_EQ(page.getWidthField() * page.getHeightField(), 1024 * 768) << "the page is whole";
        // Turned on again for the next mode in the loop and for later tests, which use the same
        // journal.
        journal().setPagesCropped(true);
        closeBook();
        // Must hold before the loop, which runs over the first picture's size and would read past
        // the end of a shorter second one.
        ASSERT_EQ(whole.pixels.size(), cropped.pixels.size());
        std::size_t differing = 0;
        // Differing bytes are counted, so that a failure gives a number instead of two whole
        // pictures.
        for (std::size_t i = 0; i < whole.pixels.size(); ++i)
            differing += whole.pixels[i] != cropped.pixels[i] ? 1 : 0;
        EXPECT_EQ(differing, 0u) << "bytes differing from the whole target's picture";
    }
}

// A game of its own: the journal tutorial's stages are shown once per game.
class JournalTutorialTest : public JournalBookTest
{
protected:
    static void SetUpTestSuite() { startGame({}); }

    void SetUp() override
    {
        JournalBookTest::SetUp();
        // The main tutorial's pop-up of the game's start is not this test's.
        Harness::gameState(game()).getModel().getTutorial().resetActive();
        Harness::post(game(), GameplayEvents::ForceCloseTutorial());
        // Comes last: the base SetUp switches the journal tutorial off, and the pop-up from the
        // game's start has to be gone before a journal step can be told from it.
        tutorial().setEnabled(true);
        game().step(frame, 2);
    }

    // Null when no step is active. It points into the tutorial's own record, so ask again after
    // each frame instead of keeping the pointer.
    static const Gamecore::Tutorial::Active* step()
    {
        return tutorial().getActive() ? &*tutorial().getActive() : nullptr;
    }
    // Only for the open book, since the state is dereferenced without a check; nullopt means that
    // no stage is showing.
    static std::optional<JournalTutorialStage> stage() { return active<JournalOpen>(game())->getActiveTutorialStage(); }
};

TEST_F(JournalTutorialTest, TheStagesFollowOneAnotherAndTheCloseButtonEndsTheOneShown)
{
    // JT_Last is a stage itself, hence <= and not <.
    for (int s = 0; s <= JT_Last; ++s)
        ASSERT_FALSE(model().isTutorialFinished(JournalTutorialStage(s))) << "a new game";
    openBook();
    EXPECT_EQ(journal().getCurrentModeType(), JMT_Goals) << "the tutorial leads: the mode stays";
    ASSERT_EQ(stage(), JT_MapSummary);
    ASSERT_NE(step(), nullptr);
    EXPECT_EQ(step()->textId_, CrcString("game/locations/loc01/tutorial/journal/map_summary"));
    // It points at the yard on the map from below it.
    EXPECT_EQ(step()->x_, 300u);
    EXPECT_EQ(step()->y_, 385u);
    ASSERT_TRUE(step()->anchor_);
    // y grows downwards, so an anchor with a greater y than the point lies below it.
    EXPECT_GT(step()->anchor_->y, float(step()->y_));
    game().step(frame);
    EXPECT_NE(active<FsmStates::TutorialOpenedJournalInfo>(game()), nullptr) << "its pop-up shows";

    // The close button ends the stage shown; its click closes the pop-up too.
    Harness::click(game(), *journal().getCloseButton());
    ASSERT_TRUE(LocationPlay::stepUntil(game(), [] { return active<JournalClosed>(game()) != nullptr; }));
    EXPECT_TRUE(model().isTutorialFinished(JT_MapSummary));
    EXPECT_EQ(step(), nullptr);

    // Finished stages are kept in the model, so the reopened book goes on with the next one
    // instead of starting over.
    openBook();
    ASSERT_EQ(stage(), JT_BookmarkGoals);
    EXPECT_EQ(step()->x_, 903u);
    // A whole click anywhere closes the pop-up, and the next stage follows.
    Harness::clickAt(game(), 105, 300);
    game().step(frame, 2);
    ASSERT_EQ(stage(), JT_BookmarkStory);
    EXPECT_EQ(step()->textId_, CrcString("game/locations/loc01/tutorial/journal/bookmark_story"));
    EXPECT_EQ(step()->x_, 624u) << "the story bookmark as the goals mode shows it";
    // Emptied just before the last click, so that the count below covers the end of the tutorial
    // alone.
    BookRecorder::seen().clear();
    Harness::clickAt(game(), 105, 300);
    game().step(frame, 2);
    EXPECT_EQ(stage(), std::nullopt);
    EXPECT_EQ(step(), nullptr);
    for (int s = 0; s <= JT_Last; ++s)
        EXPECT_TRUE(model().isTutorialFinished(JournalTutorialStage(s)));
    // The click may leave other lines as well, so this one is counted and the list is not compared
    // as a whole. Two of them would mean that the end was announced twice.
    EXPECT_EQ(std::count(BookRecorder::seen().begin(), BookRecorder::seen().end(), "RefreshTutorial"), 1)
        << "the pop-ups are told the tutorial ended";
    game().step(frame);
    EXPECT_EQ(active<FsmStates::TutorialOpenedJournalInfo>(game()), nullptr);
}

TEST_F(JournalTutorialTest, AJournalBuiltWhileAJournalTutorialStepShowsOpensItself)
{
    // As when a game saved with a journal pop-up open is loaded.
    tutorial().activate(300, 300, CrcString("game/locations/loc01/tutorial/journal/map_summary"), std::nullopt,
                        std::nullopt, false);
    // Activating the step changes the model alone; this event brings up the pop-up's state, as the
    // assertion below confirms.
    Harness::post(game(), GameplayEvents::RefreshTutorial());
    game().step(frame);
    ASSERT_NE(active<FsmStates::TutorialOpenedJournalInfo>(game()), nullptr);
    // The step is still active while the journal is replaced, so the new Journal meets it as it is
    // being built. No OpenJournal is posted: the book has to open by itself.
    ASSERT_NE(game().root().getFsm().transit(journal(), &JournalAway::getStateDescriptor()), nullptr);
    ASSERT_NE(game().root().getFsm().transit(*active<JournalAway>(game()), &Journal::getStateDescriptor()), nullptr);
    ASSERT_TRUE(LocationPlay::stepUntil(game(), [] { return active<JournalOpen>(game()) != nullptr; }));
    EXPECT_EQ(step(), nullptr) << "the old pop-up was closed";
    EXPECT_EQ(active<FsmStates::TutorialOpenedJournalInfo>(game()), nullptr);
}
}
