#pragma once

#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/tests/test_script_context.h"

#include <physfs.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace GamecoreTest
{
// A game folder mounted at "/test" that holds only a game_config.xml naming
// the start location; its locations are added by hand.
class TestGameFolder
{
public:
    explicit TestGameFolder(const std::string& startLocation)
    {
        char pattern[] = "/tmp/orb_game_XXXXXX";
        folder_ = mkdtemp(pattern);
        std::ofstream(std::filesystem::path(folder_) / "game_config.xml")
            << "<game_config><start_location src=\"" << startLocation << "\"/></game_config>";
        PHYSFS_mount(folder_.c_str(), "/test", 0);
    }
    ~TestGameFolder()
    {
        PHYSFS_unmount(folder_.c_str());
        std::filesystem::remove_all(folder_);
    }
    TestGameFolder(const TestGameFolder&) = delete;
    TestGameFolder& operator=(const TestGameFolder&) = delete;

private:
    std::string folder_;
};

// A model of the game folder "/test" with one empty location
// "/test/place.loc" (the current one) whose objects run their scripts in a
// TestScriptContext. Needs the resource system; sections are added by the test.
struct TestModel
{
    explicit TestModel(const std::string& locationPath = "/test/place.loc") : folder(locationPath), model("/test", 0)
    {
        context.initDependencyParser();
        location = &model.addLocation(std::make_unique<Gamecore::LocationBase>(locationPath, model));
        location->setLoaded(true);
        model.initialize(context);
        // Nothing is left to load: let the loading thread end before the
        // test adds locations of its own.
        model.stopLoadLocations(false);
    }

    TestGameFolder folder;
    TestScriptContext context;
    Gamecore::Model model;
    Gamecore::LocationBase* location = nullptr;
};
}
