/*
 * Draws numbers by moving one shared 32-bit state a linear congruential step per call, unless a
 * scripted source is set, which then answers instead and leaves the state alone. unit() and
 * symmetric() are built on next(), so a seed or a script steers them too.
 */
#include "engine/internals/math/random15.h"

#include <atomic>
#include <utility>

namespace Random15
{
namespace
{

std::atomic<std::uint32_t> state{1};
std::function<int()> scripted;

// A linear congruential step; the top bits are the best mixed.
std::uint32_t step(std::uint32_t s)
{
    return s * 1103515245u + 12345u;
}

} // namespace

int next()
{
    if (scripted)
        return scripted() & kMax;
    std::uint32_t current = state.load(std::memory_order_relaxed);
    std::uint32_t following = step(current);
    // A failed exchange reloads current, so the step is computed again from the state another
    // thread left.
    while (!state.compare_exchange_weak(current, following, std::memory_order_relaxed))
        following = step(current);
    return static_cast<int>((following >> 16) & kMax);
}

float unit()
{
    return static_cast<float>(next()) / kMax;
}

float symmetric()
{
    return unit() * 2.0f - 1.0f;
}

void seed(std::uint32_t value)
{
    state.store(value, std::memory_order_relaxed);
}

void setSource(std::function<int()> source)
{
    scripted = std::move(source);
}

} // namespace Random15
