#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

// The OpenAL sources generated once at start-up, lent to sounds and streams
// while they play. Sounds borrow on the main thread, streams give back on
// their sound thread, so the pool has its own lock.
class SourcePool
{
public:
    static constexpr std::size_t maxSources = 32;

    // Generates up to maxSources, stopping quietly at the first OpenAL error.
    void fill();
    // Deletes the sources that are in the pool.
    void clear();

    std::optional<std::uint32_t> acquire();
    // Back stopped, without buffer, not looping, at gain 1.
    void release(std::uint32_t source);

    std::size_t size() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::uint32_t> sources_;
};
