#pragma once

#include "game/src/fsm/cheat_words.h"
#include "game/src/fsm/fsm_events.h"
#include "game/src/spec/location/location.h"

#include "fini/state_impl.h"
#include "engine/externals/rs/resource_update_callback.h"

#include <string>

namespace FsmStates
{
// In development mode, typing a word of "/cheats/cheats.xml" anywhere in a
// location runs that word's script. The typed characters are kept only as
// far back as the longest word reaches; the file is read again whenever it
// changes.
class LocationCheats : public Fini::DefaultState<Location, LocationCheats, LocationBase::CheatsRegion>,
                       public ResourceUpdateCallback
{
public:
    static constexpr const char* cheatsFile = "/cheats/cheats.xml";

    static void declare(Fini::StateDesc& desc);

    LocationCheats();

    void resourceChanged(const std::string& path) override;

    // Never handled: the key goes on to the other regions.
    Fini::Result react(const FsmEvents::KeyboardEvent& event);

    const CheatWords& getCheatWords() const { return cheatWords_; }
    const std::string& getTyped() const { return typed_; }

private:
    void loadCheats();
    std::string className() const;

    bool enabled_;
    CheatWords cheatWords_;
    std::string typed_;
};
}
