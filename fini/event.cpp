/*
 * Draws event type ids from one atomic counter, so concurrent calls get different numbers.
 */
#include "fini/event.h"

#include <atomic>

namespace Fini
{
int Event::newTypeId()
{
    static std::atomic<int> counter{0};
    return counter++;
}
}
