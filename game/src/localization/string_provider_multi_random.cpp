/*
 * Draws a random variant and keeps its index until get() takes it, so that both methods agree on
 * what comes next. lastIndex_ then bars an immediate repeat; while it is unset, the first draw is
 * accepted whatever it is.
 */
#include "game/src/localization/string_provider_multi_random.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/math/random15.h"

namespace StringProviders
{
int MultiRandom::getNextIndex()
{
    ORB_CHECK(!strings_.empty());
    if (nextIndex_)
        return *nextIndex_;
    const int count = static_cast<int>(strings_.size());
    int index = 0;
    // A lone variant is not drawn: after the first get() it would equal lastIndex_ every time and
    // the loop would not end.
    if (count > 1)
    {
        do
            index = Random15::next() % count;
        while (lastIndex_ == index);
    }
    nextIndex_ = index;
    return index;
}

const std::string& MultiRandom::get()
{
    const int index = getNextIndex();
    lastIndex_ = index;
    nextIndex_.reset();
    if (strings_.empty())
    {
        static const std::string none;
        return none;
    }
    return strings_[static_cast<std::size_t>(index)];
}
}
