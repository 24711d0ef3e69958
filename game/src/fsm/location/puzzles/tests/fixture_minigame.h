#pragma once

#include "game/testing/game_harness.h"

#include "engine/internals/logger/testing/temporary_folder.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace Gamecore
{
class PuzzleModel;
}

namespace MinigameTest
{
// A copy of the sample data whose attic holds one more section, "fixture":
// a mini-game of the given type, full screen, with the files a test gives.
struct FixtureMinigame
{
    // The registry id of the mini-game.
    std::string type;
    // The section's configuration, written at "/minigames/fixture/config.xml"
    // and named by the section; none: the game reads its own default file.
    std::string config;
    // The section's 2D scene, written at "/minigames/fixture/scene.scn"; none: no scene file.
    std::string scene;
    // Further files below "resources", by path ("minigames/fixture/on_finish.lua").
    std::map<std::string, std::string> files;
};

// A sound file of the sample data seconds long: given a fixture's short
// tone's name, the sounds a test counts are still playing when it looks.
std::string secondsLongSound();

// The data of one fixture; it lives as long as the harness started on it.
class FixtureMinigameData
{
public:
    explicit FixtureMinigameData(const FixtureMinigame& fixture);

    GameHarness::Options options() const;

private:
    TemporaryFolder folder_;
};

// The fixture section's model in the game running.
Gamecore::PuzzleModel& fixtureModel(GameHarness& game);

// Starts a new game, goes to the attic and enters the fixture section as the
// player does; returns once the picture shows and input is taken. The model
// can be set up first, as a saved game would leave it.
void enterFixtureMinigame(GameHarness& game, const std::function<void(Gamecore::PuzzleModel&)>& beforeEntry = {});

// A row of a cursor table: the cursor expected at a point of the section.
struct CursorAt
{
    const char* place;
    int x;
    int y;
    const char* cursor;
};

// Moves the pointer there, buttons held as given, and answers the name of the
// cursor the game then shows, "none" for none.
std::string cursorShownAt(GameHarness& game, int x, int y, std::uint32_t heldButtons = 0);
}
