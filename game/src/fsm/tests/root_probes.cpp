#include "game/src/fsm/tests/root_probes.h"

#include "fini/state_registration.h"

namespace
{
const Fini::StateRegistration<RegionProbe0> probe0Registration;
const Fini::StateRegistration<RegionProbe1> probe1Registration;
const Fini::StateRegistration<RegionProbe2> probe2Registration;
}

void resetProbes()
{
    // The game's own states register in these regions too; the probes start in their place.
    Fini::StateDesc& root = FsmStates::Root::getStateDescriptor();
    root.region(0).setInitialState(&RegionProbe0::getStateDescriptor());
    root.region(1).setInitialState(&RegionProbe1::getStateDescriptor());
    root.region(2).setInitialState(&RegionProbe2::getStateDescriptor());
    RegionProbe0::reaction() = nullptr;
    RegionProbe1::reaction() = nullptr;
    RegionProbe2::reaction() = nullptr;
}
