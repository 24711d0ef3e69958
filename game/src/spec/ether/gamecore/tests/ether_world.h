#pragma once

#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/tests/test_script_context.h"
#include "game/src/spec/gamecore/location.h"
#include "game/src/spec/gamecore/spec_model.h"

#include <map>
#include <string>
#include <vector>

struct lua_State;

namespace EtherTest
{
// A valid hunt configuration for the sample hall: "quantity" symbols on
// "threads" threads; every value can be replaced by name.
std::string configText(const std::map<std::string, std::string>& overrides = {});

// Files put in front of the sample data while the test runs: its own
// configuration of the hunt, the scripts it names and a game folder
// "/etherfix" for the model.
class FixtureFolder
{
public:
    explicit FixtureFolder(const std::string& config);
    ~FixtureFolder();
    FixtureFolder(const FixtureFolder&) = delete;
    FixtureFolder& operator=(const FixtureFolder&) = delete;

private:
    std::string folder_;
};

// The test context plus a playSfx that lists the sounds asked for.
class SoundScriptContext : public GamecoreTest::TestScriptContext
{
public:
    void registerScriptInterface(lua_State* luaState) override;
    std::vector<std::string> takeSounds();

private:
    static int playSfx(lua_State* luaState);
    std::vector<std::string> sounds_;
};

// The product model with the sample hall loaded and current, its view
// built on the loader thread. Needs the data test world.
struct HallWorld
{
    explicit HallWorld(const std::string& config = configText());
    ~HallWorld();

    // One frame of the model: the hall's sections, then the ether.
    void step(float dt) { model.update(dt); }
    Gamecore::Sections::Explore& hall() const;
    std::string stateOf(const std::string& object) const;
    // The scripts run, by what they printed.
    std::vector<std::string> takePrinted();

    FixtureFolder folder;
    SoundScriptContext context;
    Gamecore::SpecModel model;
    Gamecore::Location* location = nullptr;
};
}
