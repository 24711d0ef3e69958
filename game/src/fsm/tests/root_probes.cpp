#include "root_probes.h"

#include "fini/state_registration.h"

namespace
{
const Fini::StateRegistration<RegionProbe0> probe0Registration;
const Fini::StateRegistration<RegionProbe1> probe1Registration;
const Fini::StateRegistration<RegionProbe2> probe2Registration;
}

void resetProbes()
{
    RegionProbe0::reaction() = nullptr;
    RegionProbe1::reaction() = nullptr;
    RegionProbe2::reaction() = nullptr;
}
