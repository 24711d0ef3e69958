/*
 * Hands each fuzzer input to the splash list parser as a string view with an explicit length, so
 * no terminating zero is needed, between configuration setup and shutdown.
 */
#include "game/src/fsm/splash_list.h"

#include "engine/internals/logger/global_config.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The splash list read from any bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    GlobalConfig::initialize(false, false);
    FsmStates::SplashList::parse("FsmStates::System", FsmStates::SplashList::path,
                                 std::string_view(reinterpret_cast<const char*>(data), size));
    GlobalConfig::shutdown();
    return 0;
}
