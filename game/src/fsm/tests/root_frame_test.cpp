/*
 * Runs a whole game through the harness frame by frame and compares the lines its probes record
 * with the expected ones. The probes stand in the root's regions; a test gives a probe a reaction
 * to post events, draw or report an event as handled, then steps the game and reads the shared
 * event list. That list keeps growing, so the tests clear it just before the step they want to
 * look at.
 */
#include "game/src/fsm/tests/root_probes.h"

#include "engine/internals/engine/render_system.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using Lines = std::vector<std::string>;

// The lines of one probe, or of all, that start as given.
Lines seen(const std::string& prefix)
{
    Lines lines;
    for (const std::string& line : GameHarness::events())
        if (line.starts_with(prefix))
            lines.push_back(line);
    return lines;
}

// Reactions are set through static functions and so outlive the game of a test. Resetting on both
// sides keeps a reaction from reaching the next test, even after a failed assertion.
class RootFrameTest : public testing::Test
{
protected:
    void SetUp() override { resetProbes(); }
    void TearDown() override { resetProbes(); }
};

TEST_F(RootFrameTest, PhasesRunInOrderAndEmptyEventsDrainWhatWasPosted)
{
    GameHarness game;
    // Posted inside the update: runs when that dispatch ends.
    RegionProbe0::reaction() = [](RegionProbe0& probe, const Fini::Event& event) {
        if (event.getTypeId() == FsmEvents::Update::typeId())
            probe.postEvent(FsmStates::MenuStates::Events::OpenOptions());
        return Fini::Result::unhandled();
    };
    // The close request arrives in the message pump and posts the quit outside any dispatch.
    game.pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    GameHarness::events().clear();

    EXPECT_TRUE(game.step(0.25f));

    // The posted open options comes after the cursor and tooltip lines but before the first dummy,
    // so before rendering. The quit was posted outside a dispatch and shows up only behind the
    // last dummy.
    const Lines expected = {
        "r0 update 0.250000",   "r0 cursor?", "r0 tooltip?", "r0 set tooltip -", "r0 open options", "r0 dummy",
        "r0 render to texture", "r0 render",  "r0 dummy",    "r0 dummy",         "r0 quit"};
    EXPECT_EQ(seen("r0 "), expected);
    EXPECT_TRUE(game.quitRequested());
    // The frame that takes the close request still counts as a full one; only the step after it
    // returns false.
    EXPECT_FALSE(game.step(0.25f));
}

TEST_F(RootFrameTest, GameStartsOnTheSampleRunsAndQuitsOnClose)
{
    GameHarness game;
    EXPECT_TRUE(game.step(1.0f / 60.0f, 30));
    game.pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    EXPECT_TRUE(game.step(1.0f / 60.0f));
    EXPECT_FALSE(game.step(1.0f / 60.0f));
    EXPECT_TRUE(game.root().getConfig().maxProfiles_ == 5u);
    // The levels are numbered from the most severe upwards, so this covers Emergency to Error,
    // both included. A failure prints the whole log.
    for (int level = LogLevel::Emergency; level <= LogLevel::Error; ++level)
        EXPECT_TRUE(game.log().messagesAtLevel(level).empty()) << testing::PrintToString(game.log().lines());
}

TEST_F(RootFrameTest, WhatTheStatesDrawIsReadBack)
{
    GameHarness game;
    // The colour has a different value in each channel, so a swapped channel order would fail, and
    // the two opposite corners show that the clear covers the full picture.
    RegionProbe1::reaction() = [](RegionProbe1&, const Fini::Event& event) {
        if (event.getTypeId() == FsmEvents::Render::typeId())
            RenderSystem::instance()->clear(1, 0xFF3366CC, 1.0f, std::nullopt);
        return Fini::Result::unhandled();
    };
    const GameHarness::Frame frame = game.captureFrame(0.1f);
    ASSERT_EQ(frame.width, 1024u);
    ASSERT_EQ(frame.height, 768u);
    EXPECT_EQ(frame.pixel(0, 0), 0xFF3366CCu);
    EXPECT_EQ(frame.pixel(1023, 767), 0xFF3366CCu);
}

// Which regions see each kind of event, in order, under the root's rules.
TEST_F(RootFrameTest, RegionsAreVisitedByTheRules)
{
    struct Case
    {
        const char* name;
        const char* event; // "update", "key" or "cursor changed"
        int handledBy;     // the region whose probe handles it, or -1
        bool systemDialog;
        bool inactive;
        Lines expected;
    };
    const Case cases[] = {
        {"updates in ascending order", "update", -1, false, false, {"r0", "r1", "r2"}},
        {"an update stops where handled", "update", 1, false, false, {"r0", "r1"}},
        {"a system dialog takes the updates alone", "update", -1, true, false, {"r1"}},
        {"input in descending order", "key", -1, false, false, {"r2", "r1", "r0"}},
        {"input stops where handled", "key", 1, false, false, {"r2", "r1"}},
        {"input still reaches all under a system dialog", "key", -1, true, false, {"r2", "r1", "r0"}},
        {"input is dropped while inactive", "key", -1, false, true, {}},
        {"other events by the default rule", "cursor changed", -1, false, true, {"r0", "r1", "r2"}},
    };
    // One game serves all the rows, so each row must leave it active and taking input. It is
    // declared after the rows because the reactions keep a reference to the current row.
    GameHarness game;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto handle = [&c](int region, const Fini::Event& event) {
            // A step sends other events as well, such as rendering; these stay unhandled whatever
            // the row says.
            const bool ours = event.getTypeId() == FsmEvents::Update::typeId() ||
                              event.getTypeId() == FsmEvents::KeyboardEvent::typeId();
            return ours && region == c.handledBy ? Fini::Result::handled() : Fini::Result::unhandled();
        };
        RegionProbe0::reaction() = [handle](RegionProbe0&, const Fini::Event& e) { return handle(0, e); };
        RegionProbe1::reaction() = [handle](RegionProbe1&, const Fini::Event& e) { return handle(1, e); };
        RegionProbe2::reaction() = [handle](RegionProbe2&, const Fini::Event& e) { return handle(2, e); };
        game.root().setSystemDialogActive(c.systemDialog);
        if (c.inactive)
            game.root().onActiveChanged(game.window(), false);
        GameHarness::events().clear();

        const std::string event = c.event;
        if (event == "update")
            game.step(0.0f);
        else if (event == "key")
            game.root().onKeyDown(game.window(), 65);
        else
            game.root().getFsm().processEvent(FsmEvents::CursorChanged());

        // Picks the event under test out of all that was recorded: "r1 key 0 65" ends with " key 0
        // 65" and is kept as "r1".
        const std::string suffix = event == "update" ? " update 0.000000" : event == "key" ? " key 0 65" : " " + event;
        Lines regions;
        for (const std::string& line : GameHarness::events())
            if (line.ends_with(suffix))
                regions.push_back(line.substr(0, 2));
        EXPECT_EQ(regions, c.expected);

        if (c.inactive)
        {
            // Becoming active again does not bring input back at once. Without these updates a key
            // row placed after an inactive one would see no region at all.
            game.root().onActiveChanged(game.window(), true);
            game.step(0.0f, FsmStates::RootBase::inputResumeUpdates);
        }
    }
}
}
