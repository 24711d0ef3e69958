#pragma once

#include <map>
#include <mutex>
#include <thread>

namespace Gamecore
{
// One entry per thread, made on first use and kept (empty) afterwards. The
// lock is held only to find the entry: each thread touches its own entry
// alone, and map nodes never move, so the reference stays valid.
template <class Entry>
class PerThreadTable
{
public:
    Entry& ofThisThread()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return entries_[std::this_thread::get_id()];
    }

private:
    std::mutex mutex_;
    std::map<std::thread::id, Entry> entries_;
};
}
