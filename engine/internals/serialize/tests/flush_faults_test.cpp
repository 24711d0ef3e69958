/*
 * Flushes a store through FailingFileOperations, which fails the file call with a chosen number,
 * and inspects the disk after the failed flush and again after a retry. Both tests have the same
 * loop: build a fresh folder and store, arm the fault, flush once, disarm it, flush again. Each
 * pass moves the fault one call further, and the first pass in which nothing failed ends the test.
 * Files are compared as raw bytes, and valueIn() also loads a copy to show that they can be read.
 */
#include "engine/internals/serialize/tests/failing_file_operations.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/serialize/tests/store_kind.h"
#include "engine/internals/serialize/tests/test_files.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <system_error>
#include <tuple>

namespace
{
// Every file call of one flush is made to fail in turn. A failed flush must
// leave the previous file whole and in place (or, when only the last folder
// sync failed, the new one), and the next flush must succeed and lose nothing.
class FlushFaults : public testing::TestWithParam<std::tuple<Store, int>>
{
protected:
    Store store() const { return std::get<0>(GetParam()); }
    int backups() const { return std::get<1>(GetParam()); }
    std::string fileName() const { return storeFileName(store()); }

    std::unique_ptr<Serializer> open(const std::filesystem::path& path, int backups, FileOperations& files) const
    {
        return openStore(store(), path, backups, files);
    }

    // Needs a current profile in the store. The value reaches the disk only with the next flush.
    static void save(Serializer& store, std::int32_t value)
    {
        Counter counter;
        counter.value = value;
        counter.serialize(*store.getSaveArchive("n", 1));
    }

    // The value a copy of the file holds; none when it does not load.
    std::optional<std::int32_t> valueIn(const std::vector<std::uint8_t>& bytes) const
    {
        // The copy gets a folder of its own and no backups, so a damaged file can't be rescued by
        // a backup lying beside the real one.
        TemporaryFolder folder;
        const auto path = folder / fileName();
        writeBytes(path, bytes);
        auto copy = open(path, 0, FileOperations::system());
        SerializeArchivePtr arc = copy->getLoadArchive("n", 1);
        if (copy->isCorrupted() || !arc)
            return std::nullopt;
        Counter counter;
        counter.serialize(*arc);
        return counter.value;
    }

    LogCapture log_;
};

TEST_P(FlushFaults, FailedFlushLeavesThePreviousFileAndTheNextOneSucceeds)
{
    int failures = 0;
    // The bound of 500 only stops a loop that would never end; a normal run returns from inside
    // the loop.
    for (int call = 1; call < 500; ++call)
    {
        SCOPED_TRACE("failing call " + std::to_string(call));
        TemporaryFolder folder;
        const auto path = folder / fileName();
        // Declared before the store, so it is destroyed after it and still serves the calls made
        // while the store closes.
        FailingFileOperations files;
        auto store = open(path, backups(), files);
        store->switchToProfile(*store->addProfile("player"));
        // Three flushes: with two backups both slots are full, so the flush
        // under test rotates them.
        std::vector<std::vector<std::uint8_t>> versions;
        for (std::int32_t value = 1; value <= 3; ++value)
        {
            save(*store, value);
            ASSERT_TRUE(store->flush());
            // versions[k] holds the file with the value k + 1, so versions[2] is the file that the
            // flush under test replaces.
            versions.push_back(readBytes(path));
        }

        save(*store, 4);
        // A new capture for each pass, so that a message from an earlier pass can't satisfy the
        // check for a failed backup below.
        LogCapture log;
        // Armed after the three preparing flushes and disarmed right after the fourth, so neither
        // the set-up nor the retry meets the fault.
        files.failCall(call);
        const bool flushed = store->flush();
        files.failNothing();
        const auto afterFault = readBytes(path);
        // This rename puts the new file in place. Whether it succeeded before the fault decides
        // which content the file must have afterwards.
        const std::string renameInPlace = "rename " + store->getTemporaryPath().filename().string() + " " + fileName();
        const bool renamedInPlace = files.succeededBeforeFailure(renameInPlace);
        SCOPED_TRACE(files.failedCall());
        if (flushed)
        {
            // A rename is only sure to survive a power loss once its folder has been synced, so
            // the order of the two calls counts.
            EXPECT_TRUE(files.succeededInOrder(renameInPlace, "fsync " + folder.path().filename().string()))
                << "a flush that reports success did not make its rename last";
        }

        // Taken before the retry, because a successful flush clears the error.
        const std::error_code faultError = store->getFlushError();
        ASSERT_TRUE(store->flush());
        EXPECT_FALSE(store->getFlushError());
        const auto after = readBytes(path);
        EXPECT_EQ(valueIn(after), 4);
        EXPECT_FALSE(std::filesystem::exists(store->getTemporaryPath()));
        // With value 4 written, value 1 has left the slots: slot 1 holds value 2 and slot 2 holds
        // value 3. This must come out the same whichever of the two flushes did the rotating.
        if (backups() > 0)
        {
            // No version was dropped for a copy that failed.
            EXPECT_EQ(readBytes(store->getBackupPath(1)), versions[1]);
            EXPECT_EQ(readBytes(store->getBackupPath(2)), versions[2]);
        }

        // The fault number lies beyond the last file call, so this was an undisturbed flush. The
        // minimum of 8 failures catches a loop that ends early because the faults hardly reached
        // the store.
        if (!files.hasFailed())
        {
            EXPECT_TRUE(flushed);
            EXPECT_GE(failures, 8) << "too few file calls failed";
            return;
        }
        // A flush may get over a failed call and still report success. The file must then already
        // be what the retry leaves, and the pass doesn't count as a failure.
        if (flushed)
        {
            EXPECT_EQ(afterFault, after) << "a flush that reports success left an old file";
            continue;
        }
        ++failures;
        EXPECT_EQ(faultError, std::errc::io_error) << "the failed call's reason";
        if (files.failedCall().find(".bak") != std::string::npos)
        {
            EXPECT_TRUE(log.contains("can't back up")) << "a failed backup went unreported";
        }
        // Here the fault hit a step after the rename, so the new content is already in place and
        // the retry leaves the same bytes.
        if (renamedInPlace)
        {
            EXPECT_EQ(afterFault, after);
        }
        else
        {
            EXPECT_EQ(afterFault, versions[2]) << "a failed flush changed the file";
            EXPECT_EQ(valueIn(afterFault), 3);
        }
    }
    ADD_FAILURE() << "the flush never ran out of file calls";
}

TEST_P(FlushFaults, DamagedFileIsKeptBeforeItIsReplaced)
{
    const std::vector<std::uint8_t> damaged = {'<', 'p', 'r', 0xFF, 0x01, 0x02, 0x03};
    for (int call = 1; call < 500; ++call)
    {
        SCOPED_TRACE("failing call " + std::to_string(call));
        TemporaryFolder folder;
        const auto path = folder / fileName();
        writeBytes(path, damaged);
        FailingFileOperations files;
        auto store = open(path, backups(), files);
        // The test rests on both stores rejecting these bytes.
        ASSERT_TRUE(store->isCorrupted());
        store->switchToProfile(*store->addProfile("player"));
        save(*store, 1);

        files.failCall(call);
        const bool flushed = store->flush();
        files.failNothing();
        SCOPED_TRACE(files.failedCall());
        const bool renamedInPlace =
            files.succeededBeforeFailure("rename " + store->getTemporaryPath().filename().string() + " " + fileName());
        // Until the new file is renamed into place, the damaged one must still lie untouched under
        // its own name.
        if (!flushed && !renamedInPlace)
        {
            EXPECT_EQ(readBytes(path), damaged) << "a failed flush replaced the damaged file";
        }
        ASSERT_TRUE(store->flush());
        EXPECT_EQ(store->getDamagedPath().filename(), fileName() + ".damaged");
        // Holds even when the first flush had already put the new file in place: the retry must
        // not set that one aside over the damaged bytes.
        EXPECT_EQ(readBytes(store->getDamagedPath()), damaged);
        EXPECT_EQ(valueIn(readBytes(path)), 1);
        if (!files.hasFailed())
            return;
    }
    ADD_FAILURE() << "the flush never ran out of file calls";
}

// Two stores times two backup counts give four runs. GoogleTest needs a distinct name for each, so
// the label joins both parameters.
INSTANTIATE_TEST_SUITE_P(BothStoresWithAndWithoutBackups, FlushFaults,
                         testing::Combine(testing::Values(Store::Binary, Store::Xml), testing::Values(0, 2)),
                         [](const auto& info) {
                             return storeLabel(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) == 0 ? "NoBackups" : "TwoBackups");
                         });
}
