#pragma once

#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Gamecore
{
namespace PerThreadTableDetail
{
// The tables the calling thread has an entry in. When the thread ends, it
// drops its entry from each table that still exists.
class ThreadEntries
{
public:
    using Drop = void (*)(void* table);

    ThreadEntries() = default;
    ThreadEntries(const ThreadEntries&) = delete;
    ThreadEntries& operator=(const ThreadEntries&) = delete;
    ~ThreadEntries()
    {
        ended() = true;
        for (const Known& known : known_)
            if (const std::shared_ptr<void> table = known.table.lock())
                known.drop(table.get());
    }

    void* find(const void* table) const
    {
        for (const Known& known : known_)
            if (known.key == table && !known.table.expired())
                return known.entry;
        return nullptr;
    }

    void add(const std::shared_ptr<void>& table, void* entry, Drop drop)
    {
        // Tables gone meanwhile are forgotten here, off the lookup path.
        std::erase_if(known_, [](const Known& known) { return known.table.expired(); });
        known_.push_back({table, table.get(), entry, drop});
    }

    // Set once the thread's cache is gone: objects ended after it as the
    // thread ends (at exit, the main thread's statics) still use tables.
    static bool& ended()
    {
        static thread_local bool value = false;
        return value;
    }

private:
    struct Known
    {
        std::weak_ptr<void> table;
        const void* key;
        void* entry;
        Drop drop;
    };
    std::vector<Known> known_;
};

// None once the thread's cache has ended.
inline ThreadEntries* ofThisThread()
{
    if (ThreadEntries::ended())
        return nullptr;
    static thread_local ThreadEntries entries;
    return &entries;
}
}

// One entry per thread, made on first use and dropped when the thread ends.
// The lock is taken only to make or drop an entry: a thread finds its own
// through a cache of its own, touches it alone, and map nodes never move.
template <class Entry>
class PerThreadTable
{
public:
    Entry& ofThisThread()
    {
        PerThreadTableDetail::ThreadEntries* known = PerThreadTableDetail::ofThisThread();
        if (known)
            if (void* entry = known->find(shared_.get()))
                return *static_cast<Entry*>(entry);
        Entry* made = nullptr;
        {
            const std::lock_guard lock(shared_->mutex);
            made = &shared_->entries[std::this_thread::get_id()];
        }
        // Past the thread's cache the entry stays until the table goes.
        if (known)
            known->add(shared_, made, &Shared::dropThisThread);
        return *made;
    }

    // The threads that have an entry now.
    std::size_t size() const
    {
        const std::lock_guard lock(shared_->mutex);
        return shared_->entries.size();
    }

private:
    // Shared with the threads' caches, which only hold it weakly: the entries
    // go with the table, or with their thread when it ends first.
    struct Shared
    {
        static void dropThisThread(void* table)
        {
            Shared& shared = *static_cast<Shared*>(table);
            const std::lock_guard lock(shared.mutex);
            shared.entries.erase(std::this_thread::get_id());
        }

        std::mutex mutex;
        std::map<std::thread::id, Entry> entries;
    };

    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};
}
