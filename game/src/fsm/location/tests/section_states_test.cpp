// The section region in the running game: waiting for a section's resources,
// a section's own music over the location's, and a saved section name the
// location no longer has.
#include "game/src/fsm/game_base.h"
#include "game/src/fsm/location/empty.h"
#include "game/src/fsm/location/explore.h"
#include "game/src/fsm/location/inset_frame.h"
#include "game/src/fsm/location/inset_no_frame.h"
#include "game/src/fsm/location/main_explore.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/fsm/location/wait_section.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/section.h"
#include "game/src/snd/music_player.h"
#include "game/src/snd/music_player_stack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
using FsmStates::LocationStates::Empty;
using FsmStates::LocationStates::Explore;
using FsmStates::LocationStates::InsetFrame;
using FsmStates::LocationStates::InsetNoFrame;
using FsmStates::LocationStates::MainExplore;
using FsmStates::LocationStates::WaitSection;
using LocationPlay::active;
using LocationPlay::EventProbe;
using LocationPlay::stepUntil;

// gtest builds a new fixture for each test, so each one gets a game of its own and may unload
// sections, change locations or edit the model without leaving traces for the next.
class SectionStatesTest : public ::testing::Test
{
protected:
    // The order matters: the game is started first, and the probe's list and the log are emptied
    // after it, so that the events and messages of the start do not reach the counts below. The
    // list belongs to no fixture object, so it has to be emptied for each test.
    void SetUp() override
    {
        LocationPlay::enterNewGame(game_);
        EventProbe::seen().clear();
        game_.log().clear();
    }

    // Uses processEvent, not postEvent, so a test can look at the outcome on the next line without
    // stepping the game first.
    void request(const Fini::Event& event) { game_.root().getFsm().processEvent(event); }
    // Asks the game anew on each call, so the result follows a change of location; a reference
    // kept from it must not be used after such a change.
    Gamecore::LocationBase& place() { return *LocationPlay::location(game_).getLocation(); }
    // Compares whole lines, so "Transit" does not match a longer name that starts with it. The
    // cast turns std::count's signed result into the unsigned type the checks compare with.
    std::size_t count(const std::string& name) const
    {
        return static_cast<std::size_t>(std::count(EventProbe::seen().begin(), EventProbe::seen().end(), name));
    }

    GameHarness game_;
};

TEST_F(SectionStatesTest, AnUnloadedSectionIsWaitedForBehindTheWaitLayoutThenShown)
{
    Gamecore::Section& well = *place().getSection("well");
    // The game may load the well by itself while it runs, and the request would then lead straight
    // to Explore with no wait to look at. Unloading it first forces the wait.
    place().unloadSection(well, false);
    ASSERT_FALSE(well.getResourceGroup());

    request(LocationEvents::GotoSection("well", false, false));
    WaitSection* wait = active<WaitSection>(game_);
    ASSERT_NE(wait, nullptr) << "the well's resources are not there";
    EXPECT_EQ(wait->getSection(), &well);
    EXPECT_NE(wait->getWaitGui(), nullptr) << "a section over the main one is waited for on the wait layout";
    EXPECT_TRUE(well.getResourceGroup()) << "the wait asks for the section's resources";
    EXPECT_TRUE(LocationPlay::gameState(game_).areLoopedSoundsHeld());
    // The key goes to the wait state directly, so the result is this state's own answer and not
    // that of some other region.
    const FsmEvents::KeyboardEvent key(FsmEvents::KeyboardEvent::KeyDown, 'A');
    EXPECT_EQ(wait->dispatch(key).kind, Fini::Result::Kind::Handled) << "keys do not reach the sections";

    // The wait state is left in this loop, so the pointer to it is not used from here on.
    ASSERT_TRUE(stepUntil(game_, [&] { return active<Explore>(game_) != nullptr; })) << "the well shows once loaded";
    EXPECT_EQ(active<Explore>(game_)->getSection(), &well);
    EXPECT_FALSE(LocationPlay::gameState(game_).areLoopedSoundsHeld());
    // The whole list is compared, so an additional or repeated event fails as well. The picture
    // has to be rendered to the texture before the crossfade restarts, and both come before the
    // transit changes what is shown.
    const std::vector<std::string> expected{"RenderToTexture", "RestartCrossfade", "Transit", "ActivateSection"};
    EXPECT_EQ(EventProbe::seen(), expected) << "the picture before the wait crossfades into the section";
    // The searched text stops before the measured time, which differs from run to run.
    EXPECT_NE(game_.log().count("Exiting WaitSection state: location 'yard', section 'well' - TIME SPENT:"), 0u);
    EXPECT_EQ(LocationPlay::errors(game_), "");
}

TEST_F(SectionStatesTest, AnInsetFrameOpensWithTheInsetAndAClickBesideItLeavesForTheMainSection)
{
    // Steps only when the well is not loaded yet. With its resources there, the request below
    // needs no wait state.
    ASSERT_TRUE(place().getSection("well")->isLoaded() ||
                stepUntil(game_, [&] { return place().getSection("well")->isLoaded(); }));
    request(LocationEvents::GotoSection("well", false, false));
    ASSERT_TRUE(stepUntil(game_, [&] { return active<Explore>(game_) != nullptr; }));
    InsetFrame* frame = active<InsetFrame>(game_);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getGui().getSourcePath(), "/scenes/yard/well_inset.gui");
    EXPECT_TRUE(frame->isInputEnabled()) << "the inset takes input once shown";
    EXPECT_TRUE(place().getSection("well")->isFirstEntryDone()) << "the transit ran the first entry";

    // A hint asked for where no hint is known is answered as unavailable:
    // for a moment the hook lying in the well is not one.
    Gamecore::Sections::ExploreObjectState& hook =
        *place().getSection("well")->getExplore()->getObject("hook")->getCurrentState();
    // The priority can be put back right after the request because the request is handled before
    // it returns. Restoring it keeps the hook a hint for the rest of the test.
    const std::optional<std::int32_t> priority = hook.getHintBottlePriority();
    hook.setHintBottlePriority(std::nullopt);
    request(HudEvents::HintRequested());
    hook.setHintBottlePriority(priority);
    EXPECT_EQ(count("NotifyHintUnavailable"), 1u);

    // Clicks are told inside from outside by the inset's view, which a busy machine may still be building.
    ASSERT_TRUE(stepUntil(game_, [&] { return place().getSection("well")->isViewInited(); }));
    // The well's frame has its left top corner at 312,184, as the transit test's expected events
    // show. So 400,300 lies to the right of and below that corner, and 100,100 lies outside it.
    request(FsmEvents::MouseEvent(FsmEvents::MouseEvent::LeftPress, 400, 300));
    request(FsmEvents::MouseEvent(FsmEvents::MouseEvent::LeftRelease, 400, 300));
    EXPECT_EQ(count("ExitCurrentSection"), 0u) << "a click inside the inset stays there";
    request(FsmEvents::MouseEvent(FsmEvents::MouseEvent::LeftPress, 100, 100));
    request(FsmEvents::MouseEvent(FsmEvents::MouseEvent::LeftRelease, 100, 100));
    EXPECT_EQ(count("ExitCurrentSection"), 1u);
    // Empty is what the section region holds while only the main section shows. The frame is
    // checked separately, with up to 10 more steps, because it may go a little later.
    ASSERT_TRUE(stepUntil(game_, [&] { return active<Empty>(game_) != nullptr; })) << "back to the main section";
    EXPECT_TRUE(stepUntil(
        game_, [&] { return active<InsetNoFrame>(game_) != nullptr; }, 10))
        << "the frame goes with the inset";
    EXPECT_EQ(LocationPlay::errors(game_), "");
}

TEST_F(SectionStatesTest, ASectionWithItsOwnMusicSuspendsTheLocationsWhileItShows)
{
    request(LocationEvents::GotoLocation("workshop", true, false));
    // Both conditions are needed: Empty is also the state of the yard's main view, so without the
    // name the loop could end before the location has changed.
    ASSERT_TRUE(stepUntil(game_, [&] {
        return active<Empty>(game_) && LocationPlay::location(game_).getLocation()->getName() == "workshop";
    }));
    MusicPlayer& locationMusic = LocationPlay::gameState(game_).getMainMusicPlayer();
    // Later sizes are compared with this one, so the test does not depend on how many players the
    // stack holds to begin with.
    const std::size_t players = game_.root().getMusicStack().size();
    EXPECT_FALSE(locationMusic.isSuspended());

    request(LocationEvents::GotoSection("desk", false, false));
    ASSERT_TRUE(stepUntil(game_, [&] { return active<Explore>(game_) != nullptr; })) << "the desk shows";
    // This pointer comes from the desk's Explore state and is only used while the desk shows.
    const MusicPlayer* deskMusic = active<Explore>(game_)->getMusicPlayer();
    ASSERT_NE(deskMusic, nullptr);
    EXPECT_EQ(game_.root().getMusicStack().size(), players + 1);
    EXPECT_FALSE(deskMusic->isSuspended());
    EXPECT_TRUE(locationMusic.isSuspended());
    EXPECT_EQ(active<MainExplore>(game_)->getMusicPlayer(), nullptr) << "the workshop's music is the location's";

    // The desk covers the screen: its dark top band shows once the crossfade is over.
    game_.step(LocationPlay::frame, 15);
    const GameHarness::Frame shown = game_.captureFrame(LocationPlay::frame);
    ASSERT_GT(shown.width, 0u);
    // Row 10 of a picture 768 high, scaled to the captured height: 768 gives row 10, 1536 gives
    // row 20. Multiplying first matters, since 10 / 768 is 0 in integers.
    const uint32_t band = shown.pixel(shown.width / 2, shown.height * 10 / 768);
    // The mask drops the top byte, so 0xFF6A4C30 and 0x006A4C30 both compare as 0x6A4C30.
    EXPECT_EQ(band & 0xFFFFFFu, 0x6A4C30u) << std::hex << band;

    request(LocationEvents::GotoSection("workshop", false, false));
    ASSERT_TRUE(stepUntil(game_, [&] { return active<Empty>(game_) != nullptr; }));
    EXPECT_EQ(game_.root().getMusicStack().size(), players);
    game_.step(LocationPlay::frame, 15);
    const GameHarness::Frame back = game_.captureFrame(LocationPlay::frame);
    EXPECT_NE(back.pixel(back.width / 2, back.height * 10 / 768) & 0xFFFFFFu, 0x6A4C30u) << "the desk is gone";
    EXPECT_FALSE(locationMusic.isSuspended());
    EXPECT_EQ(LocationPlay::errors(game_), "");
}

TEST_F(SectionStatesTest, AReloadReturnsToTheSectionShownWithoutATransit)
{
    ASSERT_TRUE(stepUntil(game_, [&] { return place().getSection("well")->isLoaded(); }));
    request(LocationEvents::GotoSection("well", false, false));
    ASSERT_TRUE(stepUntil(game_, [&] { return active<Explore>(game_) != nullptr; }));
    EXPECT_EQ(count("Transit"), 1u) << "an ordinary request transits";

    // Forgets the first entry's transit, so the counts below cover the reload alone.
    EventProbe::seen().clear();
    request(FsmStates::LocationBase::EventReset());
    ASSERT_TRUE(stepUntil(game_, [&] { return active<Explore>(game_) != nullptr; }));
    EXPECT_EQ(active<Explore>(game_)->getSection(), place().getSection("well"));
    // No transit together with one activation shows that the section was entered again, and not
    // just left standing.
    EXPECT_EQ(count("Transit"), 0u);
    EXPECT_EQ(count("ActivateSection"), 1u);
    EXPECT_EQ(LocationPlay::errors(game_), "");
}

TEST_F(SectionStatesTest, ASavedSectionTheLocationNoLongerHasLeadsToTheMainSection)
{
    // A save from before a data update names a section the location lost.
    Gamecore::Model& model = LocationPlay::gameState(game_).getModel();
    // The reset below makes the location start again from the name in the model, as continuing a
    // save would.
    model.setCurrentSectionName("old_cellar_door");
    request(FsmStates::LocationBase::EventReset());

    ASSERT_TRUE(stepUntil(
        game_, [&] { return active<Empty>(game_) != nullptr; }, 50))
        << "the player is not left on a wait that never ends";
    EXPECT_EQ(LocationPlay::location(game_).getCurrentSection(), place().getMainSection());
    // The model must name the main section too, or the lost name would still be there at the next
    // reset.
    EXPECT_EQ(model.getCurrentSectionName(), std::optional<std::string>("yard"));
    // Exactly one line: a wait that searched again on each frame would log it many times.
    EXPECT_EQ(game_.log().count("FsmStates::LocationStates::WaitSection: section 'old_cellar_door' not found!"), 1u);
}
}
