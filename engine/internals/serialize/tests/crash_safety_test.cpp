/*
 * Kills a process in the middle of flushing a store and checks that what remains on disk is one
 * whole generation. The parent sets up the store, then in each round forks a child that saves and
 * flushes rising generations, kills it after a random delay and opens the store itself. The
 * generation found becomes the starting point of the next round, so it may never fall. Backups are
 * checked through copies. Store and child must not be active together, hence the wait before
 * opening and the reset at the end of a round.
 */
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/serialize/tests/store_kind.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"
#include "engine/internals/serialize/tests/test_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
// A saved game whose every part follows from its generation, so a store that
// mixes two flushes, or holds a cut one, cannot pass for whole.
struct Progress : Serializable
{
    std::int32_t generation = 0;
    std::string payload;
    std::int32_t check = 0;

    static Progress of(std::int32_t generation)
    {
        Progress progress;
        progress.generation = generation;
        // Length and letter both depend on the generation: 27 gives 49152 + 27 = 49179 times 'b',
        // with a check of -28. Generations 26 apart share the letter but still differ in length
        // and check. The check is serialized last, so it sits behind the long payload.
        progress.payload.assign(48 * 1024 + generation % 4096, static_cast<char>('a' + generation % 26));
        progress.check = ~generation;
        return progress;
    }

    void serialize(SerializeArchive& arc) override { arc % generation % payload % check; }
    bool operator==(const Progress& o) const
    {
        return generation == o.generation && payload == o.payload && check == o.check;
    }
};

class CrashSafety : public testing::TestWithParam<Store>
{
protected:
    std::filesystem::path storePath() const { return folder_ / storeFileName(GetParam()); }

    std::unique_ptr<Serializer> open(const std::filesystem::path& path) const { return openStore(GetParam(), path, 2); }

    // Puts the generation into the current profile of the store; callers flush separately to get
    // it to disk.
    static void save(Serializer& store, std::int32_t generation)
    {
        Progress progress = Progress::of(generation);
        progress.serialize(*store.getSaveArchive("progress", 1));
    }

    // The generation a whole store holds; fails the test for a damaged one.
    static std::int32_t checkWhole(Serializer& store, const std::string& what)
    {
        EXPECT_FALSE(store.isCorrupted()) << what;
        // These numbers mirror the setup in the test, which adds "other" and then switches to
        // "player" at index 1.
        EXPECT_EQ(store.getNumProfiles(), 2u) << what;
        EXPECT_EQ(store.getCurrentProfileIndex(), 1u) << what;
        SerializeArchivePtr arc = store.getLoadArchive("progress", 1);
        if (!arc)
        {
            ADD_FAILURE() << what << ": no saved game";
            // Generations start at 0, so -1 also fails the caller's check that time does not run
            // backwards.
            return -1;
        }
        Progress loaded;
        try
        {
            loaded.serialize(*arc);
        }
        catch (const TiXmlExt::Exception&)
        {
            ADD_FAILURE() << what << ": the saved game does not load";
            return -1;
        }
        // The expected object is rebuilt from the loaded generation, so any generation passes if
        // its parts agree. Whether it is recent enough is left to the caller.
        EXPECT_EQ(loaded, Progress::of(loaded.generation)) << what;
        return loaded.generation;
    }

    // Runs in the child: flushes a new generation again and again until killed.
    [[noreturn]] void flushForever(std::int32_t generation) const
    {
        auto store = open(storePath());
        // The bound ends a child that is never killed, for instance when the parent has died.
        for (int i = 0; i < 100000; ++i)
        {
            save(*store, ++generation);
            store->flush();
        }
        // Leaves without running destructors or exit handlers, as the child holds copies of the
        // parent's test objects, among them the temporary folder.
        std::_Exit(0);
    }

    LogCapture log_;
    TemporaryFolder folder_;
};

TEST_P(CrashSafety, KilledFlushLeavesTheOldOrTheNewStoreWhole)
{
    // Kills land anywhere within a few times what opening and flushing the
    // store takes on this machine.
    const auto start = std::chrono::steady_clock::now();
    {
        auto store = open(storePath());
        store->addProfile("other");
        store->switchToProfile(*store->addProfile("player"));
        save(*store, 0);
        store->flush();
        save(*store, 1);
        store->flush();
    }
    const auto setUp = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    // The seed goes into the failure trace, so the delays of a failed run can be drawn again.
    const unsigned seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> delayMicroseconds(0, setUp.count());

    std::int32_t generation = 0;
    int rounds = 0;
    for (; rounds < 25 && !HasFailure(); ++rounds)
    {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child never returns from flushForever, so the rest of the loop belongs to the
        // parent.
        if (child == 0)
            flushForever(generation);
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        // Sending the signal does not wait for the child to end. Once waitpid has returned, the
        // child can no longer touch the files that the parent is about to open.
        ASSERT_EQ(::waitpid(child, &status, 0), child);

        auto store = open(storePath());
        const std::int32_t now = checkWhole(*store, "round " + std::to_string(rounds));
        // An equal generation is fine: the kill may have come before the child finished its first
        // flush.
        EXPECT_GE(now, generation) << "a saved game went back in time";
        generation = now;
        for (int slot = 1; slot <= 2; ++slot)
        {
            const auto backup = store->getBackupPath(slot);
            if (!std::filesystem::exists(backup))
                continue;
            // A store writes to its file when closed, so the backup is opened as a copy to keep
            // the original as the child left it.
            const auto copy = folder_ / ("check" + storePath().extension().string());
            std::filesystem::copy_file(backup, copy, std::filesystem::copy_options::overwrite_existing);
            auto backupStore = open(copy);
            checkWhole(*backupStore, "backup " + std::to_string(slot));
        }
        // Closing the store flushes; the next child starts from here.
        store.reset();
    }
    EXPECT_EQ(rounds, 25);
    EXPECT_GT(generation, 0) << "no flush ever finished before a kill";
}

INSTANTIATE_TEST_SUITE_P(BothStores, CrashSafety, testing::Values(Store::Binary, Store::Xml),
                         [](const auto& info) { return storeLabel(info.param); });
}
