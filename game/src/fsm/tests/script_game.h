#pragma once

#include "game/src/fsm/location/tests/location_state_test_support.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Gamecore::Sections
{
class ExploreObject;
}
namespace FsmStates
{
class GameScriptContext;
}

namespace ScriptTesting
{
// A chunk's results, each as text: nil, true, false, a number in Lua's
// text, a string in single quotes; "error: " and Lua's message when the
// chunk failed.
using Results = std::vector<std::string>;

// Runs source as an object's handler runs: in a Lua state the context
// filled, under the script name and with the object as the one relative
// object paths resolve against.
Results runAs(FsmStates::GameScriptContext& context, const std::string& scriptName,
              Gamecore::Sections::ExploreObject* object, const std::string& source);

// The real game in the yard, on a copy of the sample data that tests may add
// files to, with the gate's script context at hand.
class ScriptGame
{
public:
    static constexpr const char* gateScript = "/scenes/yard/gate.lua";

    // prepare may add files to the data before the game starts.
    explicit ScriptGame(bool dev = false, const std::function<void(const LocationTesting::DataCopy&)>& prepare = {});

    LocationTesting::LocationGame& game() { return *game_; }
    const LocationTesting::DataCopy& data() const { return data_; }
    FsmStates::GameScriptContext& context() const;
    Gamecore::Sections::ExploreObject& gate() const;

    // Runs source as the gate's script inside a dispatch: what it posts is
    // applied once the dispatch ends, before this returns.
    Results run(const std::string& source);
    // Puts a handler into the Lua state of each of the gate's states that
    // appends "name(arguments, ...)" to the gate's handled() list.
    void recordHandler(const char* name);
    std::vector<std::string> handled() const;
    // The same for an object found while its location was current.
    static std::vector<std::string> handledBy(Gamecore::Sections::ExploreObject& object);
    void clearHandled();

    // The errors (level 3) logged since the log was last cleared.
    std::vector<std::string> errors();
    // The same, each shortened to the expected text it ends with: the log
    // prefix names the script and the function.
    std::vector<std::string> errors(const std::vector<std::string>& expected);

private:
    LocationTesting::DataCopy data_;
    std::unique_ptr<LocationTesting::LocationGame> game_;
};
}
