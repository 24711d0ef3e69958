/*
 * Hands out increasing numbers from 1, each once, across threads.
 */
#include "engine/internals/engine/content_version.h"

std::uint64_t ContentVersion::next()
{
    static std::atomic<std::uint64_t> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}
