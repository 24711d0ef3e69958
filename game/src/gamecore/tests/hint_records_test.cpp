#include "game/src/gamecore/hint_records.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace
{
using Gamecore::HintRecords;

// Two hints at once: each id finds its own record until it is forgotten, and
// an id kept again holds the newer one.
TEST(HintRecordsTest, EachIdFindsItsOwnRecordUntilForgotten)
{
    HintRecords<std::string> records;
    const std::int32_t first = records.newId();
    const std::int32_t second = records.newId();
    ASSERT_NE(first, second);
    records.keep(first, "dial");
    records.keep(second, "lever");
    EXPECT_EQ(records.find(99), nullptr) << "never given";

    ASSERT_NE(records.find(first), nullptr);
    EXPECT_EQ(*records.find(first), "dial");
    records.keep(first, "dial, second leg");
    EXPECT_EQ(*records.find(first), "dial, second leg");

    records.forget(first);
    EXPECT_EQ(records.find(first), nullptr);
    records.forget(first);
    records.forget(99);
    const HintRecords<std::string>& seen = records;
    ASSERT_NE(seen.find(second), nullptr);
    EXPECT_EQ(*seen.find(second), "lever");

    // A forgotten id is not given again.
    std::set<std::int32_t> ids{first, second};
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(ids.insert(records.newId()).second);
}

TEST(HintRecordsTest, RecordsThatOnlyMoveAreKept)
{
    HintRecords<std::unique_ptr<int>> records;
    const std::int32_t id = records.newId();
    records.keep(id, std::make_unique<int>(7));
    ASSERT_NE(records.find(id), nullptr);
    EXPECT_EQ(**records.find(id), 7);
}
}
