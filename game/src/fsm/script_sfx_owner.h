#pragma once

#include <optional>
#include <string>

namespace FsmStates
{
// Keeps the sound effects scripts start while the player is in a location;
// the game state knows the one that exists, so the script functions reach
// it without knowing the location's states.
class ScriptSfxOwner
{
public:
    virtual void onPlayUnnamedSfx(int id) = 0;
    virtual void onPlayNamedSfx(const std::string& name, int id) = 0;
    virtual std::optional<int> findNamedSfx(const std::string& name) const = 0;

protected:
    ~ScriptSfxOwner() = default;
};
}
