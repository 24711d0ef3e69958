// The product HUD over the sample yard: which regions an exclusive panel's
// request visits while Velto speaks or not, and the side panels' hider.
#include "game/src/spec/hud/tests/velto_play.h"

#include "game/src/fsm/hud/inventory_closed.h"
#include "game/src/fsm/hud/inventory_open.h"
#include "game/src/fsm/hud/puzzle_closed.h"
#include "game/src/spec/hud/hob.h"
#include "game/src/spec/hud/hud.h"
#include "game/src/spec/hud/puzzle_open.h"
#include "game/src/spec/hud/sides.h"
#include "game/src/gamecore/reversible_animation.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/widget.h"
#include "fini/rule.h"
#include "fini/state_desc.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace
{
using namespace FsmStates::HudStates;
using LocationPlay::frame;
using VeltoPlay::active;

// Runs the tests against the game that GameSuite hands out. Since game() is static and outlives a
// single call, SetUp and TearDown both put the panels back to closed.
class ProductHudTest : public LocationPlay::GameSuite
{
protected:
    void SetUp() override
    {
        VeltoPlay::closeBoth(game());
        // Cleared after the closing, so that TearDown's error check covers what the test itself
        // logs and the closing that follows it.
        game().log().clear();
    }

    void TearDown() override
    {
        VeltoPlay::closeBoth(game());
        // The events have four different types, so the list names the base pointer type; with a
        // bare brace list the element type could not be deduced.
        for (const Fini::Event* hide :
             std::initializer_list<const Fini::Event*>{&hideInventory_, &hideHob_, &hidePuzzle_, &hideSides_})
            game().root().getFsm().processEvent(*hide);
        game().step(frame, 2);
        // Checked after the hides have been stepped, so an error raised while the panels close
        // also fails the test.
        EXPECT_EQ(LocationPlay::errors(game()), "");
    }

public:
    // The HUD state must be active, because the pointer is dereferenced without a check.
    static FsmStates::Hud& hud() { return *active<FsmStates::Hud>(game()); }
    // The regions the HUD's rule offers the event, in order, until it stops.
    static std::vector<unsigned> regionsOffered(const Fini::Event& event)
    {
        // The rule is only asked here and the event is not processed, so calling this changes
        // nothing in the test's sequence. Index i is the position in the visiting order, and the
        // answer is the region at that position. An empty answer ends the list, and regionCount
        // bounds it when the rule never stops.
        const Fini::Rule& rule = FsmStates::Hud::getStateDescriptor().findRule(event);
        std::vector<unsigned> regions;
        for (unsigned i = 0; i < FsmStates::HudBase::regionCount; ++i)
        {
            const std::optional<unsigned> region = rule.route(hud(), event, i);
            if (!region)
                break;
            regions.push_back(*region);
        }
        return regions;
    }
    // Public here so that the free function and the templates below, which are not members of the
    // fixture, can reach the game.
    static GameHarness& game() { return GameSuite::game(); }

protected:
    // The result can be null, so each test asserts it before use.
    static Gui::Widget* widget(const char* id)
    {
        return hud().getGui().getRootWidget().findWidget(CrcString(id), false);
    }

    // True asks for the change at once. With the side panels, HideSides(true) reaches progress 1
    // within a frame, while ShowSides(false) slides.
    const HudEvents::HideInventory hideInventory_{true};
    const HudEvents::HideHob hideHob_{true};
    const HudEvents::HidePuzzle hidePuzzle_{true};
    const HudEvents::HideSides hideSides_{true};
};

GameHarness& game()
{
    return ProductHudTest::game();
}

// One state of Velto's speech to try each request against. The request is kept just when the
// speech is open and a message is queued; either one alone lets it through.
struct RouteCase
{
    bool speechOpen;
    bool queued;
    // Velto's speech keeps the request, which then goes no further.
    bool kept;
};

// Holds plain function pointers to template instances, so one table can cover three requests of
// unrelated types.
struct RequestCase
{
    const char* name;
    // Offers a new request and answers the regions the HUD's rule would offer it.
    std::vector<unsigned> (*offer)(bool process);
    bool (*opened)();
};

template <class Show>
std::vector<unsigned> offer(bool process)
{
    const Show request(true);
    // Asked before processing, and the same request object is asked again afterwards, so the two
    // lists show what processing changed.
    std::vector<unsigned> before = ProductHudTest::regionsOffered(request);
    if (!process)
        return before;
    game().root().getFsm().processEvent(request);
    EXPECT_EQ(ProductHudTest::regionsOffered(request), std::vector<unsigned>{}) << "taken, it goes no further";
    return before;
}

template <class Open>
bool opened()
{
    return active<Open>(game()) != nullptr;
}

TEST_F(ProductHudTest, AnExclusiveRequestVisitsVeltosSpeechAndThenTheThreePanelsOnlyUntilOneTakesIt)
{
    const RequestCase requests[] = {
        {"inventory", &offer<HudEvents::ShowInventory>, &opened<InventoryOpen>},
        {"hidden-object list", &offer<HudEvents::ShowHob>, &opened<HobOpen>},
        {"puzzle panel", &offer<HudEvents::ShowPuzzle>, &opened<PuzzleOpen>},
    };
    const RouteCase routes[] = {
        {true, true, true},
        {true, false, false},
        {false, true, false},
        {false, false, false},
    };
    const std::vector<unsigned> visiting{FsmStates::HudBase::VeltoSpeechRegion, FsmStates::HudBase::InventoryRegion,
                                         FsmStates::HudBase::HobRegion, FsmStates::HudBase::PuzzleRegion};
    for (const RequestCase& request : requests)
        for (const RouteCase& route : routes)
        {
            SCOPED_TRACE(std::string(request.name) + (route.speechOpen ? ", speech open" : ", speech closed") +
                         (route.queued ? ", a message queued" : ", nothing queued"));
            for (const Fini::Event* hide :
                 std::initializer_list<const Fini::Event*>{&hideInventory_, &hideHob_, &hidePuzzle_})
                game().root().getFsm().processEvent(*hide);
            // The face stays open, so it opens nothing by itself.
            Harness::post(game(), HudEvents::ShowVeltoEmotion(true));
            if (route.speechOpen)
                Harness::post(game(), HudEvents::ShowVeltoSpeech(true));
            game().step(frame, 2);
            // Pushed straight into the model after the panels have settled, with no frame between
            // this and the requests below.
            if (route.queued)
                VeltoPlay::model(game()).getVeltoMessages().push_back(VeltoPlay::message("velto/shard_two"));
            // Confirms the row's starting state; without it a speech that failed to open would
            // look like a request that passed through.
            ASSERT_EQ(active<VeltoSpeechOpen>(game()) != nullptr, route.speechOpen);

            // This request is only routed, never processed, so even the row whose speech would
            // keep it lists all four regions in order.
            EXPECT_EQ(request.offer(false), visiting) << "untaken, it goes the whole way";
            // A second, new request, this time processed. With the speech open and a message
            // queued the panel stays shut and the speech stays; with the speech open and an empty
            // queue the panel opens and the speech closes.
            request.offer(true);
            game().step(frame, 2);
            EXPECT_EQ(request.opened(), !route.kept);
            EXPECT_EQ(active<VeltoSpeechOpen>(game()) != nullptr, route.kept) << "an opened panel closes the speech";
            // Empties the queue too, so a message from this row cannot reach the next one.
            VeltoPlay::closeBoth(game());
            // The location's own choice of panel, half a second after Velto has gone.
            game().step(frame, 6);
        }
}

TEST_F(ProductHudTest, TheSidePanelsHideAtOnceOrSlideAndComeBackFromTheHudsShowAll)
{
    Harness::post(game(), HudEvents::ShowSides(true));
    game().step(frame);
    ASSERT_NE(active<SidesOpen>(game()), nullptr);
    Sides& sides = *active<Sides>(game());
    Gui::Widget* fx = widget(Sides::journalBackFxName);
    ASSERT_NE(fx, nullptr);
    // Progress runs from 0, fully shown, to 1, fully hidden.
    EXPECT_EQ(sides.getHider()->getProgress(), 0.0f) << "shown at once";
    EXPECT_TRUE(fx->isVisible());

    Harness::post(game(), HudEvents::HideSides(true));
    game().step(frame);
    ASSERT_NE(active<SidesClosed>(game()), nullptr);
    EXPECT_EQ(sides.getHider()->getProgress(), 1.0f);
    EXPECT_FALSE(fx->isVisible());

    Harness::post(game(), HudEvents::ShowSides(false));
    // Two frames are enough to leave 1 but not to reach 0, so the checks below catch the panels in
    // mid-slide.
    game().step(frame, 2);
    EXPECT_GT(sides.getHider()->getProgress(), 0.0f) << "sliding back";
    EXPECT_LT(sides.getHider()->getProgress(), 1.0f);
    EXPECT_FALSE(fx->isVisible()) << "the glow only once fully shown";
    ASSERT_TRUE(LocationPlay::stepUntil(
        game(), [&] { return sides.getHider()->getProgress() == 0.0f; }, 10));
    EXPECT_TRUE(fx->isVisible());

    // Hides first and shows second, so the second pass proves the way back. SidesOpen stays active
    // in both: these events move the hider from 0 to 1 and back without closing the state.
    for (const bool shown : {false, true})
    {
        if (shown)
            game().root().getFsm().processEvent(HudEvents::ShowAllOpenSections(true));
        else
            game().root().getFsm().processEvent(HudEvents::HideAllOpenSections(true));
        game().step(frame);
        EXPECT_NE(active<SidesOpen>(game()), nullptr) << shown;
        EXPECT_EQ(sides.getHider()->getProgress(), shown ? 0.0f : 1.0f);
    }
}

TEST_F(ProductHudTest, HidingThePuzzlePanelFadesItsSkipFirstThenPlaysItsBackAway)
{
    game().root().getFsm().processEvent(HudEvents::ShowPuzzle(true));
    game().step(frame, 2);
    ASSERT_NE(active<PuzzleOpen>(game()), nullptr);
    // Looked up while the panel is open; the same pointers are read again during the hiding.
    Gui::Widget* skip = widget("puzzle_skip");
    Gui::Widget* panel = widget("puzzle_panel");
    Gui::Widget* back = widget(Puzzle::backName);
    ASSERT_TRUE(skip && panel && back);
    // False asks for the animated way, which runs in two stages: the skip fades, then the back
    // plays away.
    game().root().getFsm().processEvent(HudEvents::HidePuzzle(false));
    game().step(frame);
    // Puzzle is still found after the hide event, so its hider can be watched during the closing.
    Puzzle& puzzle = *active<Puzzle>(game());
    EXPECT_GT(puzzle.getHider()->getPos(), 0.0f);
    EXPECT_TRUE(skip->isVisible()) << "the skip fades";
    EXPECT_TRUE(panel->isVisible()) << "the panel waits for the fade";
    ASSERT_TRUE(LocationPlay::stepUntil(
        game(), [&] { return !skip->isVisible(); }, 20));
    // The panel disappears in the frame after the skip has gone, not in the same one.
    game().step(frame);
    EXPECT_FALSE(panel->isVisible()) << "its back plays away once the fade is done";
}
}
