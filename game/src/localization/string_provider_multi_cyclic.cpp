/*
 * Hands out the variants in order by advancing an index that wraps: with three variants it runs 0,
 * 1, 2, 0.
 */
#include "game/src/localization/string_provider_multi_cyclic.h"

#include "engine/internals/logger/logger.h"

namespace StringProviders
{
const std::string& MultiCyclic::get()
{
    ORB_CHECK(!strings_.empty());
    if (strings_.empty())
    {
        static const std::string none;
        return none;
    }
    const std::string& text = strings_[index_];
    index_ = static_cast<unsigned>((index_ + 1) % strings_.size());
    return text;
}
}
