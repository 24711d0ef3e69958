#pragma once

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/location/location_base.h"
#include "game/src/spec/location/location.h"
#include "game/testing/harness_steps.h"

#include "engine/internals/logger/testing/temporary_folder.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Gamecore
{
class Model;
class Section;
}

namespace LocationTesting
{
using Harness::frame;

// What the recorder (a state beside the game, seeing every event after the
// game did) noted, one line per event: its name and fields.
std::vector<std::string>& recorded();
// The recorded lines whose event name is one of names, in order.
std::vector<std::string> recordedOf(const std::set<std::string>& names);
// How many recorded lines start with the event name.
std::size_t countRecorded(const std::string& name);

// The sample data copied into a folder of its own, for tests that change it.
class DataCopy
{
public:
    DataCopy();
    const std::filesystem::path& folder() const { return folder_.path(); }
    // Writes text into the file, relative to "resources".
    void write(const std::string& path, const std::string& text) const;
    // Replaces the first occurrence of from in the file.
    void replace(const std::string& path, const std::string& from, const std::string& to) const;

private:
    TemporaryFolder folder_;
};

// The real game, started into its first location by a new game.
class LocationGame
{
public:
    struct Options
    {
        bool dev = false;
        // The folder holding "resources"; the sample data when empty.
        std::filesystem::path dataFolder{};
        // The user data folder; the harness's own when empty.
        std::filesystem::path dataHome{};
        // Continues the saved game instead of starting a new one.
        bool resume = false;
    };

    LocationGame();
    explicit LocationGame(const Options& options);

    GameHarness& harness() { return *game_; }
    FsmStates::GameBase& game() const;
    Gamecore::Model& model() const;
    // The location state, or null when none is active.
    FsmStates::Location* location() const;
    // Region 1's active state is S.
    template <class S>
    bool isActive() const
    {
        return game_->root().getFsm().findActiveState(&S::getStateDescriptor()) != nullptr;
    }
    Gamecore::Section& section(const std::string& name) const;
    // The active state of region 1, which performs section changes.
    Fini::StateBase& sectionState() const;

    template <class E>
    void post(const E& event)
    {
        game_->root().getFsm().postEvent(event);
    }
    template <class E>
    void process(const E& event)
    {
        game_->root().getFsm().processEvent(event);
    }

    // Runs the function inside a dispatch, as reactions run.
    void inDispatch(const std::function<void()>& run);

    void step(int frames = 1) { game_->step(frame, frames); }
    // Steps until the condition holds; false when it did not within maxFrames.
    bool stepUntil(const std::function<bool()>& condition, int maxFrames = 200);
    // Steps until the section's resources have loaded.
    bool waitLoaded(const std::string& section);
    // Steps until region 1 shows the section, no fade, crossfade or transit runs
    // and nothing swallows input any more.
    bool settleIn(const std::string& section);

    // The errors and failed checks logged since the log was last cleared.
    std::string errors();

private:
    void startGame(bool resume);

    std::unique_ptr<GameHarness> game_;
};
}
