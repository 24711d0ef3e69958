// The location state in the running game on the sample data: how it routes
// events to its regions, what entering and leaving a location post, going to
// sections (at once, through a transit, after waiting) and to other locations
// (by cross-fade, after a fade-out), and what it does with names it does not know.
#include "game/src/fsm/location/tests/location_state_test_support.h"

#include "game/src/fsm/location/empty.h"
#include "game/src/fsm/location/explore.h"
#include "game/src/fsm/location/wait_section.h"

#include "fini/rule.h"
#include "game/src/gamecore/cutscene.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/section.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace
{
using namespace LocationTesting;
using FsmStates::LocationBase;
namespace States = FsmStates::LocationStates;

// The regions a rule offers the event to, in order.
std::vector<unsigned> routeOf(FsmStates::Location& location, const Fini::Event& event)
{
    std::vector<unsigned> regions;
    // The rule is asked where the event would go, but the event is not dispatched, so no region
    // reacts and the game stays as it is.
    const Fini::Rule* rule = location.getDescriptor()->findMatchingRule(event);
    if (!rule)
        return regions;
    // The index i is a place in the rule's order, while *region is the number of the region at
    // that place. For an update in a paused game, places 0 to 3 give 6, 7, 8 and 9 and place 4
    // gives nothing, which ends the loop. The region count bounds it for a rule that names them
    // all.
    for (unsigned i = 0; i < location.getDescriptor()->getNumRegions(); ++i)
    {
        const std::optional<unsigned> region = rule->route(location, event, i);
        if (!region)
            break;
        regions.push_back(*region);
    }
    return regions;
}
}

// Builds an event for every row, pauses the game or marks the event handled where the row says so,
// and compares what routeOf finds with the row's list. No frame runs in the loop.
TEST(LocationStateRouting, EachRuleOffersItsEventsToTheRegionsInItsOrder)
{
    const std::vector<unsigned> all{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Region 6 is offered input first and region 0 last.
    const std::vector<unsigned> input{6, 8, 3, 9, 4, 7, 5, 2, 1, 0};
    const std::vector<unsigned> change{3, 0, 1, 2, 4, 5, 6, 7, 8, 9};
    // The cursor, tooltip and drag events carry pointers to these locals, so they are declared
    // ahead of the table and outlive the events made from it.
    std::optional<CrcString> cursor;
    std::optional<CrcString> tooltip;
    std::string text;
    bool accepted = false;
    const FsmEvents::DragAndDrop drag(1, 2, &accepted);
    struct Case
    {
        const char* name;
        // Makes a new event on each call, since marking one handled changes it.
        std::function<std::unique_ptr<Fini::Event>()> make;
        bool paused;
        bool handled;
        std::vector<unsigned> regions;
    };
    // Wraps an event of any type in a maker that holds a copy of it and returns a further copy on
    // the heap. The by-value parameter drops a const such as that of drag, so the copy can be
    // marked handled.
    const auto of = [](auto event) {
        return [event]() -> std::unique_ptr<Fini::Event> { return std::make_unique<decltype(event)>(event); };
    };
    // The two drawing orders differ in region 4, which comes first for the screen and fourth for
    // the texture; both end with 8 and 7 and leave out 3 and 9. Updates and drawing go on after
    // the event is handled, while input and change events stop.
    const Case cases[] = {
        {"update", of(FsmEvents::Update(0.1f)), false, false, all},
        {"update while paused: the overlays only", of(FsmEvents::Update(0.1f)), true, false, {6, 7, 8, 9}},
        {"update, even when a region handled it", of(FsmEvents::Update(0.1f)), false, true, all},
        {"render", of(FsmEvents::Render()), false, false, {4, 0, 1, 2, 5, 6, 8, 7}},
        {"render, even when handled", of(FsmEvents::Render()), false, true, {4, 0, 1, 2, 5, 6, 8, 7}},
        {"render to texture", of(FsmEvents::RenderToTexture()), false, false, {0, 1, 2, 4, 5, 6, 8, 7}},
        {"mouse", of(FsmEvents::MouseEvent(0, 1, 2)), false, false, input},
        {"mouse while paused", of(FsmEvents::MouseEvent(0, 1, 2)), true, false, input},
        {"keyboard", of(FsmEvents::KeyboardEvent(0, 65)), false, false, input},
        {"cursor", of(FsmEvents::UpdateCursor(1, 2, &cursor)), false, false, input},
        {"tooltip", of(FsmEvents::UpdateCursorTooltip(1, 2, &tooltip, &text)), false, false, input},
        {"drag", of(drag), false, false, input},
        {"section mouse", of(LocationEvents::MouseEvent(0, 1, 2, 0)), false, false, input},
        {"section cursor", of(LocationEvents::UpdateCursor(1, 2, &cursor)), false, false, input},
        {"section tooltip", of(LocationEvents::UpdateCursorTooltip(1, 2, &tooltip, &text)), false, false, input},
        {"handled input goes no further", of(FsmEvents::MouseEvent(0, 1, 2)), false, true, {}},
        {"handled section input goes no further", of(LocationEvents::MouseEvent(0, 1, 2, 0)), false, true, {}},
        {"screen effect", of(LocationEvents::SwitchScreenEffect(1)), false, false, change},
        {"section change", of(LocationEvents::GotoSection("well", false, false)), false, false, change},
        {"location change", of(LocationEvents::GotoLocation("workshop", true, false)), false, false, change},
        {"handled change goes no further", of(LocationEvents::GotoSection("well", false, false)), false, true, {}},
    };
    LocationGame game;
    ASSERT_NE(game.location(), nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Pausing is a count, so this raise needs the matching lower at the end of the pass;
        // without it the rows after a paused one would be routed as paused too.
        if (c.paused)
            game.model().raisePauseCount();
        const std::unique_ptr<Fini::Event> event = c.make();
        if (c.handled)
            event->setHandled();
        EXPECT_EQ(routeOf(*game.location(), *event), c.regions);
        if (c.paused)
            game.model().lowerPauseCount();
    }
}

// Runs the rows in order on one game: each leaves the location in its own way, waits for the new
// visit to settle and checks the place, the events and the save. A row starts where the one before
// ended, the first in the yard's well and the others in the workshop, so moving a row changes what
// it tests.
TEST(LocationState, EnteringAndLeavingPostTheirEventsInOrder)
{
    struct Case
    {
        const char* name;
        std::function<void(LocationGame&)> setUp;
        std::function<void(LocationGame&)> leave;
        const char* location;
        // The section the new visit settles in.
        const char* section;
        // The first lines expected among the event names checked below, in the order they were
        // recorded.
        std::vector<std::string> events;
        bool saved;
    };
    // Derives the expected number of fade-ins from the row's own events. It compares beginnings
    // because a recorded fade-in also carries its duration, texture and material, '- - -' when
    // none is set.
    const auto fadesIn = [](const Case& c) {
        return std::any_of(c.events.begin(), c.events.end(),
                           [](const std::string& line) { return line.starts_with("LocationEvents::FadeIn"); });
    };
    const auto reload = [](LocationGame& game) { game.post(LocationBase::EventReset()); };
    const auto crossfadeToWorkshop = [](LocationGame& game) {
        game.post(LocationEvents::GotoLocation("workshop", true, false));
    };
    const Case cases[] = {
        {"a reload fades in and returns to the section shown",
         [](LocationGame& game) {
             game.waitLoaded("well");
             game.post(LocationEvents::GotoSection("well", false, true));
             game.settleIn("well");
         },
         reload,
         "yard",
         "well",
         {"LocationBubbleEvents::ForceHideAllBubbles", "FsmEvents::ForceClearCursorParticles",
          "LocationEvents::FadeIn - - -", "GameplayEvents::NotifyLocationChanged"},
         true},
        {"a cross-fade into another location does not fade in and starts at its main section",
         nullptr,
         crossfadeToWorkshop,
         "workshop",
         "workshop",
         {"LocationBubbleEvents::ForceHideAllBubbles", "FsmEvents::ForceClearCursorParticles",
          "GameplayEvents::NotifyLocationChanged"},
         true},
        {"locked input is released on leaving and locked again on entering",
         [](LocationGame& game) {
             // Through the location, so that the HUD holds the lock that leaving releases.
             game.post(LocationEvents::LockControls(true));
             game.step();
         },
         reload,
         "workshop",
         "workshop",
         {"LocationBubbleEvents::ForceHideAllBubbles", "HudEvents::LockInput -", "FsmEvents::ForceClearCursorParticles",
          "LocationEvents::FadeIn - - -", "GameplayEvents::NotifyLocationChanged", "HudEvents::LockInput 0"},
         true},
        {"a pending cutscene keeps the entry from saving",
         [](LocationGame& game) {
             // The entry of the row before locked the input again. Unlocking it here keeps a
             // LockInput line from standing second among this row's events.
             game.post(LocationEvents::LockControls(false));
             game.step();
             game.model().getCutscene().setName("intro");
         },
         reload,
         "workshop",
         "workshop",
         {"LocationBubbleEvents::ForceHideAllBubbles", "FsmEvents::ForceClearCursorParticles",
          "LocationEvents::FadeIn - - -", "GameplayEvents::NotifyLocationChanged"},
         false},
    };
    LocationGame game;
    ASSERT_TRUE(game.settleIn("yard"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.setUp)
            c.setUp(game);
        // Removing the save of earlier entries makes the check at the end speak for this entry
        // alone. The record is cleared after the preparation for the same reason.
        game.game().deleteSavedGame();
        recorded().clear();
        c.leave(game);
        // This frame has to come before settleIn: in the reload rows the section awaited is
        // already on show, so the old visit could otherwise pass for the new one.
        game.step();
        EXPECT_TRUE(game.settleIn(c.section));
        ASSERT_NE(game.location(), nullptr);
        EXPECT_EQ(game.location()->getLocation()->getName(), c.location);
        EXPECT_EQ(game.model().getCurrentLocationName(), c.location);
        std::vector<std::string> seen =
            recordedOf({"LocationBubbleEvents::ForceHideAllBubbles", "FsmEvents::ForceClearCursorParticles",
                        "LocationEvents::FadeIn", "GameplayEvents::NotifyLocationChanged", "HudEvents::LockInput"});
        // Compares as many lines as the row lists, so later events of the same names do not
        // matter. Taking the smaller size keeps resize from padding with empty strings; a short
        // record stays short and the comparison fails.
        seen.resize(std::min(seen.size(), c.events.size()));
        EXPECT_EQ(seen, c.events);
        // Counted over the whole record, so a second fade-in beyond the compared lines is noticed
        // too.
        EXPECT_EQ(countRecorded("LocationEvents::FadeIn"), fadesIn(c) ? 1u : 0u)
            << "one fade-in, and only without a cross-fade";
        EXPECT_EQ(game.game().isLoadGamePossible(), c.saved);
    }
    game.model().getCutscene().reset();
    EXPECT_EQ(game.errors(), "");
}

// Walks one game between the yard's main view and its well: in at once, out by a transit, in by a
// transit, out without scripts, and in again after the well was unloaded. Each row checks the
// states, both section names, the event order and the scripts that ran. The first-entry script is
// expected in the first row alone, so the rows depend on their order.
TEST(LocationState, GotoSectionShowsTheSectionAtOnceThroughATransitOrAfterWaiting)
{
    // Declared before the game, so it outlives the game that reads from its folder.
    DataCopy data;
    // Each script raises an error with its own text. The messages reach the log at level 3, where
    // the loop at the end reads which scripts ran and in which order.
    data.write("scenes/yard/well_scripts.lua", "function onFirstEnter() error('well first enter') end\n"
                                               "function onEnter() error('well enter') end\n"
                                               "function onExit() error('well exit') end\n");
    // Puts three hooks in the place of the single exit hook. replace throws when the old line is
    // not in the sample file, so a change there shows up here and not as missing marks.
    data.replace("scenes/yard/well.xml", "    <on_exit src=\"/scenes/yard/well_exit.lua\"/>\n",
                 "    <on_first_enter src=\"/scenes/yard/well_scripts.lua#onFirstEnter\"/>\n"
                 "    <on_enter src=\"/scenes/yard/well_scripts.lua#onEnter\"/>\n"
                 "    <on_exit src=\"/scenes/yard/well_scripts.lua#onExit\"/>\n");
    struct Case
    {
        const char* name;
        std::function<void(LocationGame&)> setUp;
        std::function<void(LocationGame&)> act;
        const char* section;
        // True when Explore should be active for the section, as for the well; false when Empty
        // should be, as for the yard.
        bool regionShowsExplore;
        // Not compared when empty.
        std::vector<std::string> events;
        // The marks the well's scripts left, in order.
        std::vector<std::string> scripts;
    };
    // The section states pass requests on as transits with scripts; the
    // location's operation itself takes all four forms.
    const auto gotoSection = [](const char* name, bool noScripts, bool immediate) {
        return [=](LocationGame& game) {
            // The location's operation is called inside a dispatch, with the section state active
            // at that moment passed as the one asking.
            game.inDispatch([&] {
                const Fini::Result result =
                    game.location()->gotoSection(name, game.sectionState(), noScripts, immediate);
                EXPECT_NE(result.kind, Fini::Result::Kind::Unhandled);
            });
        };
    };
    const std::string inset = "LocationEvents::CreateInsetFrame /scenes/yard/well_inset.gui 312,184,712,584";
    // These two blocks recur in the rows. An immediate change runs them back to back; a transit
    // has its GotoSection line between them, because the request is passed on after the leaving
    // events.
    const std::vector<std::string> leaving = {"LocationEvents::NotifyBeforeGotoSection",
                                              "LocationEvents::BeforeExitSection"};
    const std::vector<std::string> changing = {
        "GameplayEvents::NotifySectionChanging", "LocationBubbleEvents::ForceHideAllBubbles",
        "HudEvents::HideExitSection", "LocationEvents::SetInsetInputEnabled off"};
    const auto join = [](std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (const std::vector<std::string>& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    // In a transit, the Transit event precedes ActivateSection and ApplyTransit follows it. The
    // row without scripts leaves its events unchecked, but its empty script list is compared:
    // leaving the well must not run the exit hook. The last row has three events ahead of the
    // usual blocks, for announcing the change, drawing to the texture and restarting the
    // crossfade.
    const Case cases[] = {
        {"at once into the inset: the first entry, the frame, the section",
         nullptr,
         gotoSection("well", false, true),
         "well",
         true,
         join({leaving,
               changing,
               {inset, "LocationEvents::ActivateSection well", "LocationEvents::SetInsetInputEnabled on",
                "HudEvents::ShowInventory animated"}}),
         {"well first enter", "well enter"}},
        {"back to the main view through a transit, leaving by the exit script",
         nullptr,
         [](LocationGame& game) { game.post(LocationEvents::ExitCurrentSection()); },
         "yard",
         false,
         join({{"LocationEvents::ExitCurrentSection"},
               leaving,
               {"LocationEvents::GotoSection yard scripts transit"},
               changing,
               {"LocationEvents::Transit well > yard '/scenes/yard/enter.lua'", "LocationEvents::ActivateSection yard",
                "LocationEvents::ApplyTransit", "HudEvents::ShowInventory animated",
                "HudEvents::ShowInventory animated"}}),
         {"well exit"}},
        {"through a transit into the inset: the enter script only, once the transit ends",
         nullptr,
         [](LocationGame& game) { game.post(LocationEvents::GotoSection("well", false, false)); },
         "well",
         true,
         join({leaving,
               {"LocationEvents::GotoSection well scripts transit"},
               changing,
               {inset, "LocationEvents::Transit yard > well '/scenes/yard/well_scripts.lua#onEnter'",
                "LocationEvents::ActivateSection well", "LocationEvents::ApplyTransit",
                "LocationEvents::SetInsetInputEnabled on", "HudEvents::ShowInventory animated"}}),
         {"well enter"}},
        {"without scripts, nothing of the well runs", nullptr, gotoSection("yard", true, true), "yard", false, {}, {}},
        {"an unloaded section is waited for, then shown with a fresh crossfade",
         [](LocationGame& game) { game.location()->getLocation()->unloadSection(game.section("well"), false); },
         gotoSection("well", false, true),
         "well",
         true,
         join({{"GameplayEvents::NotifySectionChanging", "LocationEvents::RenderToTexture",
                "LocationEvents::RestartCrossfade"},
               leaving,
               changing,
               {inset, "LocationEvents::ActivateSection well", "LocationEvents::SetInsetInputEnabled on",
                "HudEvents::ShowInventory animated"}}),
         {"well enter"}},
    };
    LocationGame::Options options;
    options.dataFolder = data.folder();
    LocationGame game(options);
    ASSERT_TRUE(game.settleIn("yard"));
    // The first row expects the well at once, so it has to be loaded before the rows begin.
    ASSERT_TRUE(game.waitLoaded("well"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.setUp)
            c.setUp(game);
        // Taken before the action, as this section should be the previous one afterwards.
        const Gamecore::Section* shown = game.location()->getCurrentSection();
        recorded().clear();
        game.harness().log().clear();
        c.act(game);
        game.step();
        EXPECT_TRUE(game.settleIn(c.section));
        EXPECT_EQ(game.isActive<States::Explore>(), c.regionShowsExplore);
        EXPECT_EQ(game.isActive<States::Empty>(), !c.regionShowsExplore);
        EXPECT_EQ(game.location()->getPreviousSection(), shown);
        EXPECT_EQ(game.model().getCurrentSectionName(), std::optional<std::string>(c.section));
        EXPECT_EQ(game.model().getPreviousSectionName(), std::optional<std::string>(shown->getName()));
        EXPECT_TRUE(game.section(c.section).isFirstEntryDone());
        // ShowExitSection is among the names though no row lists it, so one turning up fails the
        // comparison.
        const std::vector<std::string> events = recordedOf(
            {"LocationEvents::ExitCurrentSection", "LocationEvents::GotoSection",
             "LocationEvents::NotifyBeforeGotoSection", "LocationEvents::BeforeExitSection",
             "GameplayEvents::NotifySectionChanging", "LocationBubbleEvents::ForceHideAllBubbles",
             "HudEvents::HideExitSection", "LocationEvents::SetInsetInputEnabled", "LocationEvents::CreateInsetFrame",
             "LocationEvents::Transit", "LocationEvents::ActivateSection", "LocationEvents::ApplyTransit",
             "HudEvents::ShowInventory", "HudEvents::ShowExitSection", "LocationEvents::RenderToTexture",
             "LocationEvents::RestartCrossfade"});
        if (!c.events.empty())
        {
            EXPECT_EQ(events, c.events);
        }
        std::vector<std::string> scripts;
        // Goes through the log in order and adds the mark found in a message. 'well enter' is not
        // part of 'well first enter', so a first entry is not taken for both.
        for (const std::string& line : game.harness().log().messagesAtLevel(3))
            for (const char* mark : {"well first enter", "well enter", "well exit"})
                if (line.find(mark) != std::string::npos)
                    scripts.emplace_back(mark);
        EXPECT_EQ(scripts, c.scripts);
    }
}

// Takes one game through three changes: yard to workshop by cross-fade, back to the yard after a
// fade-out, and to the workshop at once without a cross-fade. The record is cleared before each,
// so every comparison covers its own change.
TEST(LocationState, LocationsChangeByCrossFadeOrAfterTheFadeOut)
{
    LocationGame game;
    ASSERT_TRUE(game.settleIn("yard"));
    const std::set<std::string> changeEvents{"LocationEvents::RenderToTexture", "LocationEvents::FadeOut",
                                             "LocationEvents::FadeOutFinished", "LocationEvents::FadeIn",
                                             "GameplayEvents::NotifyLocationChanged"};

    // The traces of this test share one scope and stay on until it ends, so a failure in a later
    // part prints the earlier ones too.
    SCOPED_TRACE("a cross-fade draws the location as it is into the capture and changes at once");
    recorded().clear();
    game.post(LocationEvents::GotoLocation("workshop", true, false));
    game.step();
    ASSERT_NE(game.location(), nullptr);
    EXPECT_EQ(game.location()->getLocation()->getName(), "workshop");
    EXPECT_TRUE(game.location()->isCrossfade());
    EXPECT_EQ(game.model().getCurrentLocationName(), "workshop");
    EXPECT_EQ(recordedOf(changeEvents),
              (std::vector<std::string>{"LocationEvents::RenderToTexture", "GameplayEvents::NotifyLocationChanged"}));
    ASSERT_TRUE(game.settleIn("workshop"));

    SCOPED_TRACE("without a cross-fade the change waits for the fade-out; a second change is refused meanwhile");
    recorded().clear();
    // With neither cross-fade nor immediate set, the request is queued and the workshop stays
    // until the fade-out has finished.
    game.post(LocationEvents::GotoLocation("yard", false, false));
    game.step();
    ASSERT_TRUE(game.location()->isGotoLocationQueued());
    EXPECT_EQ(game.location()->getLocation()->getName(), "workshop");
    // Refused even though it asks for a cross-fade and an immediate change: the queued request
    // comes first.
    game.post(LocationEvents::GotoLocation("workshop", true, true));
    game.step();
    EXPECT_TRUE(game.harness().log().contains("another non-crossfade location transition is already queued"));
    ASSERT_TRUE(game.stepUntil([&] { return game.location()->getLocation()->getName() == "yard"; }, 30));
    EXPECT_TRUE(game.location()->isCrossfade())
        << "the new location shows through the crossfade from the cleared capture";
    // The refused request left no RenderToTexture here, and the new location does not fade in.
    EXPECT_EQ(recordedOf(changeEvents),
              (std::vector<std::string>{"LocationEvents::FadeOut - - -", "LocationEvents::FadeOutFinished",
                                        "GameplayEvents::NotifyLocationChanged"}));
    ASSERT_TRUE(game.settleIn("yard"));

    SCOPED_TRACE("an immediate change without a cross-fade needs no fade-out");
    recorded().clear();
    game.post(LocationEvents::GotoLocation("workshop", false, true));
    game.step();
    EXPECT_EQ(game.location()->getLocation()->getName(), "workshop");
    // The crossfade flag is set here as well, although the request did not ask for one and no
    // RenderToTexture is recorded.
    EXPECT_TRUE(game.location()->isCrossfade());
    EXPECT_EQ(recordedOf(changeEvents), std::vector<std::string>{"GameplayEvents::NotifyLocationChanged"});
}

// Both passes ask for an immediate change, so neither is held back by a fade-out. The names in the
// model have to stay those of the yard, and no arrival may be announced.
TEST(LocationState, AnUnknownLocationIsRefusedWhileTheCurrentOneStands)
{
    LocationGame game;
    ASSERT_TRUE(game.settleIn("yard"));
    for (const bool crossfade : {true, false})
    {
        SCOPED_TRACE(crossfade ? "cross-fade" : "immediate");
        // Cleared in each pass, because the check below expects one message at level 3 from each
        // request.
        game.harness().log().clear();
        recorded().clear();
        game.post(LocationEvents::GotoLocation("nowhere", crossfade, true));
        // Three frames give a change that comes late the time to show itself.
        game.step(3);
        ASSERT_NE(game.location(), nullptr);
        EXPECT_EQ(game.location()->getLocation()->getName(), "yard");
        EXPECT_EQ(game.model().getCurrentLocationName(), "yard") << "a later save must not name it";
        EXPECT_EQ(game.model().getCurrentSectionName(), std::optional<std::string>("yard"));
        EXPECT_EQ(countRecorded("GameplayEvents::NotifyLocationChanged"), 0u);
        EXPECT_EQ(game.harness().log().messagesAtLevel(3).size(), 1u) << game.errors();
        EXPECT_TRUE(game.harness().log().contains("unknown location 'nowhere'"));
    }
}

// Goes around GotoLocation, which would refuse the name as the test above shows, and enters the
// location state with it directly. The entry then has to stop without a fade-in, a section or an
// arrival, ask for a dialog and fall back to the main-menu game.
TEST(LocationState, ALocationTheGameDoesNotHaveGivesTheGameUpAsCorrupted)
{
    LocationGame game;
    ASSERT_TRUE(game.settleIn("yard"));
    recorded().clear();
    // As a save from before a data update would name it.
    game.inDispatch([&] {
        // The parameters are set before the transit, since the new visit takes its location name
        // from them.
        game.harness().root().getFsm().setParameters(LocationBase::Parameters{"nowhere", false});
        game.location()->transit<FsmStates::Location>();
    });
    EXPECT_TRUE(game.harness().log().contains("Location 'nowhere' does not exist"));
    EXPECT_EQ(countRecorded("FsmEvents::ShowSystemDialog"), 1u) << "the corrupted-save message is asked for";
    EXPECT_EQ(countRecorded("GameplayEvents::NotifyLocationChanged"), 0u);
    EXPECT_EQ(countRecorded("LocationEvents::FadeIn"), 0u);
    EXPECT_EQ(countRecorded("LocationEvents::GotoSection"), 0u);
    // The model is fetched anew for each check, so the condition does not hold on to one from
    // before the load.
    EXPECT_TRUE(game.stepUntil(
        [&] { return game.model().getRootPath() == game.harness().root().getConfig().mainMenuGameRootPath_; }, 20))
        << "the main-menu game loads instead";
}
