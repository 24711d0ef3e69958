// The per-thread records of the script context: each thread's own, gone when
// the thread ends, as every model reset starts and ends a loading thread.
#include "game/src/gamecore/per_thread_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Table = Gamecore::PerThreadTable<std::vector<std::string>>;

TEST(PerThreadTableTest, EachThreadHasItsOwnEntryAndDropsItWhenItEnds)
{
    Table table;
    table.ofThisThread().emplace_back("main");
    for (int round = 0; round < 50; ++round)
    {
        std::vector<std::thread> threads;
        threads.reserve(4);
        for (int i = 0; i < 4; ++i)
            threads.emplace_back([&, i] {
                std::vector<std::string>& entry = table.ofThisThread();
                EXPECT_TRUE(entry.empty());
                entry.push_back(std::to_string(i));
                EXPECT_EQ(&table.ofThisThread(), &entry);
            });
        for (std::thread& thread : threads)
            thread.join();
        ASSERT_EQ(table.size(), 1u) << "round " << round;
    }
    EXPECT_EQ(table.ofThisThread(), std::vector<std::string>{"main"});
}

// A thread outlives a table, and a new table may take the old one's place.
TEST(PerThreadTableTest, ATableGoneBeforeItsThreadLeavesNothingBehind)
{
    std::optional<Table> table(std::in_place);
    std::atomic<bool> used = false;
    std::mutex step;
    std::unique_lock held(step);
    std::thread thread([&] {
        table->ofThisThread().emplace_back("old");
        used = true;
        const std::lock_guard wait(step);
        EXPECT_TRUE(table->ofThisThread().empty());
        table->ofThisThread().emplace_back("new");
    });
    while (!used)
        std::this_thread::yield();
    table.reset();
    table.emplace();
    held.unlock();
    thread.join();
    EXPECT_EQ(table->size(), 0u);
    EXPECT_TRUE(table->ofThisThread().empty());
}

// Objects ended as their thread ends, after the thread's own cache (the
// main thread's statics at exit), still find an entry of their own.
TEST(PerThreadTableTest, UsableWhileItsThreadEnds)
{
    Table table;
    std::atomic<std::size_t> sizeAtEnd = 0;
    std::thread thread([&] {
        struct UsesTheTableLast
        {
            Table& table;
            std::atomic<std::size_t>& sizeAtEnd;
            ~UsesTheTableLast()
            {
                table.ofThisThread().emplace_back("ending");
                EXPECT_EQ(table.ofThisThread(), std::vector<std::string>{"ending"});
                sizeAtEnd = table.size();
            }
        };
        // Made before the cache, so ended after it.
        static thread_local UsesTheTableLast last{table, sizeAtEnd};
        table.ofThisThread().emplace_back("running");
    });
    thread.join();
    EXPECT_EQ(sizeAtEnd, 1u);
    EXPECT_EQ(table.ofThisThread(), std::vector<std::string>{});
}
}
