/*
 * Parses arbitrary bytes as an inset mask under a fixed scene path and drops the result, so only a
 * crash or a failed check inside counts.
 */
#include "game/src/fsm/location/inset_stencil.h"

#include "engine/internals/logger/global_config.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// An inset's mask read from any bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    GlobalConfig::initialize(false, false);
    FsmStates::LocationStates::InsetStencil::parse(std::string_view(reinterpret_cast<const char*>(data), size),
                                                   "/scenes/yard/well_inset.gui");
    // Undoes initialize before the next input sets it up again.
    GlobalConfig::shutdown();
    return 0;
}
