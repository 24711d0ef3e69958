#pragma once

#include "game/src/fsm/cutscene/cutscene_closed.h"
#include "game/src/fsm/cutscene/cutscene_events.h"
#include "game/src/fsm/cutscene/cutscene_opened.h"
#include "game/src/fsm/game_events.h"
#include "game/src/fsm/gameplay.h"
#include "game/src/fsm/hud/hud_events.h"
#include "game/src/fsm/location/tests/location_state_test_support.h"

#include "fini/state_impl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace CutsceneTesting
{
// Beside the gameplay's regions, after them: notes, in order, the events that
// open and close a cutscene around it.
class CutsceneProbe : public Fini::DefaultState<FsmStates::Gameplay, CutsceneProbe, FsmStates::Gameplay::regionCount>
{
public:
    static std::vector<std::string>& noted();

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const CutsceneEvents::FinishCutscene& event);
    Fini::Result react(const FsmStates::CutsceneClosed::EventDeferredTransit& event);
    Fini::Result react(const HudEvents::Hide&) { return note("Hide"); }
    Fini::Result react(const HudEvents::Show&) { return note("Show"); }
    Fini::Result react(const GameEvents::CutsceneStarted&) { return note("CutsceneStarted"); }
    Fini::Result react(const GameEvents::CutsceneFinished&) { return note("CutsceneFinished"); }
    Fini::Result react(const GameEvents::Pause&) { return note("Pause"); }
    Fini::Result react(const GameEvents::Unpause&) { return note("Unpause"); }

private:
    static Fini::Result note(std::string name);
};

// The sample game in its yard, with a folder "/cutscenes/test/" of cutscene
// files, layouts and scripts that tests add to while it runs. The layout
// "layout.gui" has the skip and next buttons and a green subtitle label;
// "bare.gui" has none of them. The functions of "calls.lua" append their
// names to the game variable "calls".
class CutsceneGame
{
public:
    static constexpr const char* folder = "/cutscenes/test/";
    // Where the subtitle label of "layout.gui" lies, and its text colour.
    static constexpr int labelX = 112, labelY = 600, labelWidth = 800, labelHeight = 60;
    static constexpr unsigned labelColor = 0xFF00FF00;

    CutsceneGame();

    LocationTesting::LocationGame& game() { return *game_; }
    GameHarness& harness() { return game_->harness(); }
    FsmStates::Gameplay& gameplay() const;

    // Writes a file of the test folder.
    void write(const std::string& name, const std::string& text) const;
    // Writes a cutscene file of that body inside "cutscene" and starts it as a
    // script does; returns the open cutscene, null when it closed at once.
    FsmStates::CutsceneOpened* start(const std::string& body);
    FsmStates::CutsceneOpened* opened() const;
    // Closes an open cutscene without its skip script and forgets what was noted.
    void close();

    void step(float dt, int frames = 1) { harness().step(dt, frames); }
    // The id of the text shown now; empty when none.
    std::string shownText() const;
    std::string calls() const;

private:
    LocationTesting::DataCopy data_;
    std::unique_ptr<LocationTesting::LocationGame> game_;
    int files_ = 0;
    bool textAutoAdvance_ = false;
};

// One game for a whole suite: entering the yard is slow.
class CutsceneSuite : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { game_ = std::make_unique<CutsceneGame>(); }
    static void TearDownTestSuite() { game_.reset(); }
    void SetUp() override { game().close(); }
    void TearDown() override { game().close(); }
    static CutsceneGame& game() { return *game_; }

private:
    static inline std::unique_ptr<CutsceneGame> game_;
};
}
