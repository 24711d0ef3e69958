#include "platform/system/keyboard_layouts.h"

#include <map>

namespace Platform::KeyboardLayouts
{
namespace
{
constexpr const char* kStartLayout = "00000409";

struct State
{
    std::string active = kStartLayout;
    // Installed id -> the id it activates as.
    std::map<std::string, std::string> installed{{kStartLayout, kStartLayout}};
};

State& state()
{
    static State current;
    return current;
}
} // namespace

std::string activeLayout()
{
    return state().active;
}

bool loadAndActivate(const std::string& id)
{
    State& current = state();
    const auto it = current.installed.find(id);
    if (it == current.installed.end())
        return false;
    current.active = it->second;
    return true;
}

void setInstalledLayouts(const std::vector<std::string>& ids)
{
    State& current = state();
    current.installed.clear();
    for (const std::string& id : ids)
        current.installed[id] = id;
}

void installLayout(const std::string& id, const std::string& activatesAs)
{
    state().installed[id] = activatesAs;
}

void reset()
{
    state() = State();
}
}
