#pragma once

#include "game/src/spec/root.h"

#include "fini/state_impl.h"
#include "engine/externals/rs/group.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace FsmStates
{
// The first state of the root's region 0: loads what the splash screens show,
// starts loading the common resources and keeps the list of splashes while
// Splash shows them one after another.
class System : public Fini::DefaultState<Root, System, 0>
{
public:
    System();
    ~System() override;

    const std::string& getSplashName(unsigned index) const;
    std::size_t getSplashCount() const { return splashes_.size(); }
    // Reads "splashes/splashes.xml" again.
    void loadSplashList();
    void unloadSplashResources();
    // The splash group's mask; none when no group could be made.
    std::optional<std::uint64_t> getSplashGroupMask() const;

private:
    void loadSplashResources();

    std::vector<std::string> splashes_;
    std::optional<Rs::Group> resGroupSplash_;
};
}
