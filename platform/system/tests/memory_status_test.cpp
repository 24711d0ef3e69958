#include "platform/system/memory_status.h"

#include <gtest/gtest.h>

#include <unistd.h>

TEST(MemoryStatusTest, AgreesWithThePageCountsOfTheSystem)
{
    const auto status = Platform::queryMemoryStatus();
    ASSERT_TRUE(status);
    const std::uint64_t pageSize = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    const std::uint64_t total = static_cast<std::uint64_t>(sysconf(_SC_PHYS_PAGES)) * pageSize;
    EXPECT_EQ(status->totalPhysical, total);
    EXPECT_GT(status->availablePhysical, 0u);
    EXPECT_LE(status->availablePhysical, status->totalPhysical);
}
