/*
 * Runs the whole-file Ogg decoder on arbitrary bytes and drops the result, with logging set up
 * once per process.
 */
#include "engine/internals/sound_al/ogg_whole_decoder.h"

#include "engine/internals/logger/global_config.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool logging = [] {
        GlobalConfig::initialize(false, false);
        return true;
    }();
    (void)logging;

    decodeWholeOgg("fuzz", data, size);
    return 0;
}
