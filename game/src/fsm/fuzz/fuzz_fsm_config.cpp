#include "spec/spec_fsm_config.h"

#include "logger/global_config.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The configuration read from any bytes; the first byte's low bit stands for
// the development switch, under which the edition is read too.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    GlobalConfig::initialize((data[0] & 1) != 0, false);
    SpecFsmConfig config;
    config.loadFromText(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    GlobalConfig::shutdown();
    return 0;
}
