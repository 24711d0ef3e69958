#pragma once

#include <atomic>
#include <cstdint>

// A number that changes whenever the pixels or vertices it is kept for do.
// Values come from one process-wide counter, so an object made where another
// was freed never shows the version of the old one.
class ContentVersion
{
public:
    ContentVersion() : value_(next()) {}
    // A copy is other content.
    ContentVersion(const ContentVersion&) : value_(next()) {}
    ContentVersion& operator=(const ContentVersion&)
    {
        bump();
        return *this;
    }

    // Any thread: loaders fill pictures and meshes off the main thread.
    void bump() { value_.store(next(), std::memory_order_relaxed); }
    std::uint64_t get() const { return value_.load(std::memory_order_relaxed); }

private:
    static std::uint64_t next();

    std::atomic<std::uint64_t> value_;
};
