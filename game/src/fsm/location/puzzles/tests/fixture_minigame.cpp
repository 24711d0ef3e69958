/*
 * Builds a temporary copy of the sample data with an extra section in the attic, and brings a
 * running game into that section. The constructor copies the resources, adds the section to the
 * attic's file and then writes the fixture's own files. The options point a harness at that copy,
 * so the data object has to outlive the harness. The remaining helpers read the running game.
 */
#include "game/src/fsm/location/puzzles/tests/fixture_minigame.h"

#include "game/src/fsm/location/puzzles/tests/attic_safe.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/spec/location/location.h"

#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/minigame.h"
#include "game/src/gamecore/section.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace MinigameTest
{
namespace
{
namespace fs = std::filesystem;

void write(const fs::path& path, const std::string& text)
{
    // An output stream does not create missing folders, so they are made first.
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// The fixture section goes in front of the attic's closing tags.
void addSection(const fs::path& atticFile, const FixtureMinigame& fixture)
{
    std::ifstream in(atticFile);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string section = "    <minigame name=\"fixture\" type=\"" + fixture.type + "\">\n";
    if (!fixture.config.empty())
        section += "      <config src=\"/minigames/fixture/config.xml\"/>\n";
    if (!fixture.scene.empty())
        section += "      <scenes>\n        <scene src=\"/minigames/fixture/scene.scn\"/>\n      </scenes>\n";
    section += "    </minigame>\n";
    // The last closing tag is searched for with its two leading spaces, so the indentation in the
    // attic's file matters. If it is not found, the assertion returns before anything is written.
    const std::size_t end = text.rfind("  </sections>");
    ASSERT_NE(end, std::string::npos) << "the attic lists its sections";
    text.insert(end, section);
    std::ofstream(atticFile) << text;
}
}

std::string secondsLongSound()
{
    std::ifstream in(fs::path(ORB_GAME_DATA_DIR) / "resources/sound/music/menu.ogg", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

FixtureMinigameData::FixtureMinigameData(const FixtureMinigame& fixture)
{
    const fs::path resources = folder_.path() / "resources";
    fs::copy(fs::path(ORB_GAME_DATA_DIR) / "resources", resources, fs::copy_options::recursive);
    addSection(resources / "scenes" / "attic.loc", fixture);
    const fs::path own = resources / "minigames" / "fixture";
    if (!fixture.config.empty())
        write(own / "config.xml", fixture.config);
    if (!fixture.scene.empty())
        write(own / "scene.scn", fixture.scene);
    // Written last, so an entry with the path of the config or scene replaces that file.
    for (const auto& [path, text] : fixture.files)
        write(resources / path, text);
}

GameHarness::Options FixtureMinigameData::options() const
{
    GameHarness::Options options;
    options.dataFolder = folder_.path();
    return options;
}

Gamecore::PuzzleModel& fixtureModel(GameHarness& game)
{
    // The game must already be in the location that holds the fixture section, as the pointers are
    // followed unchecked.
    const FsmStates::Location* location = LocationPlay::active<FsmStates::Location>(game);
    Gamecore::Section* section = location->getLocation()->getSection("fixture");
    return section->getMinigame()->getModel();
}

void enterFixtureMinigame(GameHarness& game, const std::function<void(Gamecore::PuzzleModel&)>& beforeEntry)
{
    enterAtticSection(game, "fixture", [&] {
        // The default argument is an empty function, and calling that would throw.
        if (beforeEntry)
            beforeEntry(fixtureModel(game));
    });
}

std::string cursorShownAt(GameHarness& game, int x, int y, std::uint32_t heldButtons)
{
    game.pushMouseMove(x, y, heldButtons);
    // The root picks its cursor before the frame's moves reach the game.
    game.step(LocationPlay::frame, 2);
    const std::optional<CrcString>& cursor = game.root().getCurrentCursor();
    return cursor ? cursor->text : "none";
}
}
