/*
 * Parses the raw input as a font alias document and then looks up one name in the result, with the
 * global configuration set up once per process.
 */
#include "engine/internals/engine/font_aliases.h"
#include "engine/internals/logger/global_config.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool logging = [] {
        GlobalConfig::initialize(false, false);
        return true;
    }();
    (void)logging;

    FontAliases aliases;
    aliases.read({reinterpret_cast<const char*>(data), size}, "/font_aliases.xml");
    aliases.find("system");
    return 0;
}
