/*
 * Checks resource groups, each of them one bit in a 64-bit mask. A load puts its resource into the
 * groups current on the loading thread, which a ThreadGroupsScope sets for its block; the
 * resource's mask then decides its priority and whether unloading a group unloads it. The tests
 * compare masks, priorities and loaded states, and after a drain they read the journal to see
 * which steps really ran.
 */
#include "engine/externals/rs/tests/rs_test_support.h"

#include "engine/externals/rs/thread_groups_scope.h"

#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

using namespace RsTest;

using GroupTest = SystemTest;

TEST_F(GroupTest, SlotsAreHandedOutLowestFirstAndReused)
{
    // Slot 0 is the static group.
    EXPECT_EQ(system().getStaticGroupMask(), 1u);
    std::vector<Rs::Group> groups;
    // Starts at 1 because the static group holds slot 0; the loop fills the rest of the table, so
    // the next request gets nothing.
    for (int index = 1; index < Rs::ResourceSystem::numGroups_; ++index)
    {
        const std::optional<Rs::Group> group = system().createGroup();
        ASSERT_TRUE(group) << "slot " << index;
        EXPECT_EQ(group->index_, index);
        EXPECT_EQ(group->mask_, std::uint64_t(1) << index);
        EXPECT_EQ(group->priority_, 0u);
        groups.push_back(*group);
    }
    EXPECT_FALSE(system().createGroup());

    // groups[4] holds slot 5 and groups[2] slot 3. Slot 5 is freed first, yet 3 is handed out
    // first: the lowest free slot counts, not the order of release.
    system().releaseGroup(groups[4]);
    system().releaseGroup(groups[2]);
    EXPECT_EQ(system().createGroup()->index_, 3);
    EXPECT_EQ(system().createGroup()->index_, 5);
    EXPECT_FALSE(system().createGroup());
}

TEST_F(GroupTest, ReleasingTwiceIsReported)
{
    const Rs::Group group = *system().createGroup();
    system().releaseGroup(group);
    EXPECT_TRUE(LogCapture::instance().messagesAtLevel(LogLevel::Alert).empty());
    // The slot is already empty, so the check on it fails and is logged.
    system().releaseGroup(group);
    EXPECT_TRUE(LogCapture::instance().contains("debug check (groups_[group.index_]) failed"));
}

TEST_F(GroupTest, PriorityOfAMaskIsTheMostUrgentOfItsGroups)
{
    const Rs::Group a = *system().createGroup();
    const Rs::Group b = *system().createGroup();
    const Rs::Group c = *system().createGroup();
    const Rs::Group d = *system().createGroup();
    system().setGroupPriority(a, 5);
    system().setGroupPriority(b, 5);
    system().setGroupPriority(c, 9);
    system().setGroupPriority(d, 7);

    struct Case
    {
        std::uint64_t mask;
        std::uint32_t priority;
    };
    // A lower number is more urgent: priorities 5 and 9 together give 5, and 9 with 7 gives 7. A
    // mask without a used group gives 0, the same as the static group.
    const Case cases[] = {
        {a.mask_, 5},
        {b.mask_, 5}, // shares a's entry
        {c.mask_, 9},
        {a.mask_ | c.mask_, 5},
        {c.mask_ | d.mask_, 7},
        {system().getStaticGroupMask(), 0},
        {std::uint64_t(1) << 40, 0}, // no used group
        {0, 0},
    };
    for (const Case& test : cases)
        EXPECT_EQ(system().getGroupsPriority(test.mask), test.priority) << "mask " << test.mask;

    system().releaseGroup(a);
    // The bit of a released group no longer counts, which leaves c's 9. That b still has priority
    // 5 does not matter, as its bit is not in the mask.
    EXPECT_EQ(system().getGroupsPriority(a.mask_ | c.mask_), 9u);
}

TEST_F(GroupTest, ResourcesJoinTheCurrentGroupsAndFollowTheirPriority)
{
    const Rs::Group group = *system().createGroup();
    ScriptedResource* inGroup = nullptr;
    {
        Rs::ThreadGroupsScope scope(group.mask_);
        EXPECT_EQ(system().getThreadGroups(), group.mask_);
        inGroup = &queueLoad("/a");
    }
    // The end of the scope has put the thread's former groups back.
    EXPECT_EQ(system().getThreadGroups(), system().getStaticGroupMask());
    ScriptedResource& inStatic = queueLoad("/b");
    EXPECT_EQ(inGroup->getGroupMask(), group.mask_);
    EXPECT_EQ(inStatic.getGroupMask(), system().getStaticGroupMask());

    // Set after the load was queued: the resource follows its group's priority instead of keeping
    // the one it was queued with.
    system().setGroupPriority(group, 3);
    EXPECT_EQ(inGroup->getPriority(), 3u);
    EXPECT_EQ(inStatic.getPriority(), 0u);

    // Resources in the first mask also join the groups of the second. The resource is now in
    // groups of priority 3 and 0, so its own becomes 0.
    system().copyGroups(group.mask_, system().getStaticGroupMask());
    EXPECT_EQ(inGroup->getGroupMask(), group.mask_ | system().getStaticGroupMask());
    EXPECT_EQ(inGroup->getPriority(), 0u);
}

// A thread of its own (the animation sets' preloader) loads while the main
// thread is in a location: what it loads is not the location's to unload, and
// the groups it sets leave the main thread's alone.
TEST_F(GroupTest, AThreadOfItsOwnKeepsItsGroupsApartFromTheMainThreads)
{
    const Rs::Group location = *system().createGroup();
    const Rs::Group own = *system().createGroup();
    Rs::ThreadGroupsScope inLocation(location.mask_);
    std::uint64_t groupsThere = 0;
    std::thread([&] {
        // Read before this thread sets a scope: it starts in the static group and does not inherit
        // the main thread's location.
        groupsThere = system().getThreadGroups();
        queueLoad("/preloaded");
        Rs::ThreadGroupsScope scope(own.mask_);
        queueLoad("/own");
    }).join();
    EXPECT_EQ(groupsThere, system().getStaticGroupMask());
    EXPECT_EQ(system().getThreadGroups(), location.mask_);
    // Asking for a known name gives the existing resource, so this reads the mask the other
    // thread's load left on it.
    EXPECT_EQ(man().request("/preloaded").getGroupMask(), system().getStaticGroupMask());
    EXPECT_EQ(man().request("/own").getGroupMask(), own.mask_);
    drain();

    system().unloadGroups(location.mask_);
    drain();
    EXPECT_TRUE(man().request("/preloaded").isLoaded());
}

TEST_F(GroupTest, ReleasingAGroupUnloadsNothingButUnloadingItDoes)
{
    const Rs::Group kept = *system().createGroup();
    const Rs::Group dropped = *system().createGroup();
    const Rs::Group shared = *system().createGroup();
    {
        Rs::ThreadGroupsScope scope(kept.mask_);
        queueLoad("/kept");
    }
    {
        Rs::ThreadGroupsScope scope(dropped.mask_);
        queueLoad("/dropped");
    }
    {
        Rs::ThreadGroupsScope scope(dropped.mask_ | shared.mask_);
        queueLoad("/shared");
    }
    drain();
    man().clearJournal();

    // Releasing takes the group's bit off its resources, so "/kept" ends up in no group but stays
    // loaded.
    system().releaseGroup(kept);
    drain();
    EXPECT_EQ(man().request("/kept").getGroupMask(), 0u);
    EXPECT_TRUE(man().request("/kept").isLoaded());

    // "/dropped" has no other group and is unloaded; "/shared" merely loses this bit and stays for
    // the group that still holds it.
    system().unloadGroups(dropped.mask_);
    // It stops counting as loaded at once, before the drain has run the unload step.
    EXPECT_FALSE(man().request("/dropped").isLoaded());
    drain();
    EXPECT_EQ(man().journal(), (Journal{"unload /dropped"}));
    EXPECT_EQ(man().request("/shared").getGroupMask(), shared.mask_);
    EXPECT_TRUE(man().request("/shared").isLoaded());

    // Unloaded, it stays known and loads again under its name.
    man().clearJournal();
    queueLoad("/dropped");
    drain();
    EXPECT_EQ(man().journal(), (Journal{"load /dropped"}));
}

TEST_F(GroupTest, ClearingAGroupEmptiesItAndUnloadsNothing)
{
    const Rs::Group cleared = *system().createGroup();
    const Rs::Group other = *system().createGroup();
    {
        Rs::ThreadGroupsScope scope(cleared.mask_ | other.mask_);
        queueLoad("/both");
    }
    {
        Rs::ThreadGroupsScope scope(cleared.mask_);
        queueLoad("/alone");
    }
    drain();
    man().clearJournal();

    // Unlike a release, this keeps the group itself; its resources lose the bit, even where that
    // leaves a mask of 0.
    system().clearGroup(cleared);
    drain();
    EXPECT_EQ(man().request("/both").getGroupMask(), other.mask_);
    EXPECT_EQ(man().request("/alone").getGroupMask(), 0u);
    EXPECT_TRUE(man().request("/alone").isLoaded()) << "left for whoever unloads next";
    EXPECT_EQ(man().journal(), Journal{});
}

TEST_F(GroupTest, CopyingFromNoGroupIsReported)
{
    // A source mask of 0 names no group to copy from, which fails the check.
    system().copyGroups(0, 2);
    EXPECT_TRUE(LogCapture::instance().contains("debug check (sourceMask > 0) failed"));
}
