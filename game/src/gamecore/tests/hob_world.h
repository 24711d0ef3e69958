#pragma once

#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/tests/test_model.h"
#include "game/src/gamecore/tests/test_script_context.h"

#include <memory>
#include <string>
#include <vector>

struct lua_State;

namespace GamecoreTest
{
// The test context with stand-ins for the script functions the hidden-object
// template and the sample round call: a state change is queued as the game's
// event is, a found piece is reported as the location state does it, and
// inventory items given and tutorial steps shown are listed.
class HobScriptContext : public TestScriptContext
{
public:
    struct Request
    {
        Gamecore::Sections::ExploreObject* object;
        std::string state; // empty: the piece reported itself found
    };

    void registerScriptInterface(lua_State* luaState) override;

    // Runs the queued requests, in order.
    void applyRequests();
    int clicks() const { return clicks_; }
    const std::vector<std::string>& items() const { return items_; }
    const std::vector<std::string>& tutorials() const { return tutorials_; }
    // Where objects named by their full path are found.
    void setModel(Gamecore::Model& model) { model_ = &model; }

private:
    static int gotoState(lua_State* luaState);
    static int notifyHobObjectFound(lua_State* luaState);
    static int notifyHobObjectClicked(lua_State* luaState);
    static int addInventoryItem(lua_State* luaState);
    static int showInfoTutorial(lua_State* luaState);

    Gamecore::Model* model_ = nullptr;
    std::vector<Request> requests_;
    int clicks_ = 0;
    std::vector<std::string> items_;
    std::vector<std::string> tutorials_;
};

// A model of one location (the current one) whose objects run their scripts
// in a HobScriptContext. Needs the resource system.
struct HobWorld
{
    explicit HobWorld(const std::string& locationPath = "/test/place.loc");
    ~HobWorld();

    Gamecore::LocationBase& addLocation(const std::string& path);
    // Builds the view on the loader thread and makes the section ready.
    static bool load(Gamecore::Sections::Explore& section);
    // One frame of the explore play: the section's update, the queued
    // requests, then the round's advance.
    void frame(Gamecore::Sections::Explore& section, float dt);

    TestGameFolder folder;
    HobScriptContext context;
    Gamecore::Model model;
    Gamecore::LocationBase* location = nullptr;

private:
    std::vector<Gamecore::LocationBase*> locations_;
};
}
