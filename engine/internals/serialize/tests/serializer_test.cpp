/*
 * Checks profiles, archives, flushing, backups and recovery through the Serializer base class,
 * once for each store. The tests build a history of files in a temporary folder, damage or remove
 * some of them, open a store on what is left and compare values and raw bytes. Changes live in
 * memory until a flush, and a store that closes writes what is still unflushed, so many tests end
 * a block to close one store before they open the next on the same path.
 */
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/logger/testing/small_file_system.h"
#include "engine/internals/logger/testing/unprivileged_user.h"
#include "engine/internals/serialize/tests/sample_objects.h"
#include "engine/internals/serialize/tests/store_kind.h"
#include "engine/internals/serialize/tests/test_files.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <system_error>

namespace
{
// Both stores behave alike through the base class; each test runs on both.
class SerializerTest : public testing::TestWithParam<Store>
{
protected:
    std::filesystem::path storePath() const { return folder_ / storeFileName(GetParam()); }

    // Spelled out here instead of asking the store, so it works while no store is open. Slot 2
    // gives profiles.02.bak; the fixed zero limits it to slots of one digit.
    std::filesystem::path backupPath(int slot) const
    {
        return folder_ / ("profiles.0" + std::to_string(slot) + ".bak");
    }

    std::filesystem::path damagedPath() const { return folder_ / (storeFileName(GetParam()) + ".damaged"); }

    // The caller owns the store, and dropping it writes any unflushed change, so its lifetime
    // decides when the file is touched.
    std::unique_ptr<Serializer> open(std::int32_t backups = 0) const
    {
        return openStore(GetParam(), storePath(), backups);
    }

    // Needs a current profile, and changes only the store in memory.
    static void save(Serializer& store, const std::string& name, std::int32_t value, std::int32_t version = 1)
    {
        Counter counter;
        counter.value = value;
        SerializeArchivePtr arc = store.getSaveArchive(name, version);
        counter.serialize(*arc);
    }

    // Gives none when the archive is missing, when its version differs from the one asked for, or
    // when no profile is current. Without a version, any stored one is accepted.
    static std::optional<std::int32_t> load(Serializer& store, const std::string& name,
                                            std::optional<std::int32_t> version = {})
    {
        SerializeArchivePtr arc = store.getLoadArchive(name, version);
        if (!arc)
            return std::nullopt;
        Counter counter;
        counter.serialize(*arc);
        return counter.value;
    }

    // Flushes n = 1 to count into profile "player" beside profile "other":
    // the file then holds count, and backup k holds k while there are slots.
    std::vector<std::vector<std::uint8_t>> flushGenerations(std::int32_t backups, std::int32_t count) const
    {
        // The flush of n is kept in files[n - 1]. After flushGenerations(3, 4) the file therefore
        // equals files[3] and slot k equals files[k - 1], with the newest backup in the highest
        // slot.
        auto store = open(backups);
        store->switchToProfile(*store->addProfile("other"));
        // The odd value -1 shows at once when a test has read the wrong profile.
        save(*store, "n", -1);
        store->switchToProfile(*store->addProfile("player"));
        std::vector<std::vector<std::uint8_t>> files;
        for (std::int32_t n = 1; n <= count; ++n)
        {
            save(*store, "n", n);
            EXPECT_TRUE(store->flush());
            files.push_back(readBytes(storePath()));
        }
        return files;
    }

    // Cut short inside the first profile, so neither store can read it.
    void damage(const std::filesystem::path& path) const
    {
        // The file must be longer than 12 bytes, since resize() would otherwise pad it with zeros
        // instead of cutting it.
        auto bytes = readBytes(path);
        bytes.resize(12);
        writeBytes(path, bytes);
    }

    // The value of "n" a copy of a file holds; none when the copy does not read whole.
    std::optional<std::int32_t> valueIn(const std::filesystem::path& file) const
    {
        // A folder without backups makes sure that the value comes from this very file and not
        // from a backup.
        TemporaryFolder copyFolder;
        const auto copy = copyFolder / storeFileName(GetParam());
        std::filesystem::copy_file(file, copy);
        auto store = openStore(GetParam(), copy, 0);
        if (store->isCorrupted())
            return std::nullopt;
        return load(*store, "n");
    }

    std::vector<std::string> profileNames(const Serializer& store) const
    {
        std::vector<std::string> names;
        for (std::uint32_t i = 0; i < store.getNumProfiles(); ++i)
            names.push_back(store.getProfileName(i));
        return names;
    }

    LogCapture log_;
    // Destroyed before log_ and after the stores local to a test body, so a store that writes
    // while closing still finds its folder and its messages are still captured.
    TemporaryFolder folder_;
};

TEST_P(SerializerTest, EveryFieldSurvivesAFlushAndAReload)
{
    const EveryField saved = EveryField::filled();
    {
        // There is no explicit flush: the end of this block closes the store, which writes the
        // file. The archive is declared after the store and so is released first.
        auto store = open();
        store->switchToProfile(*store->addProfile("Guest"));
        // serialize() is not const, so the expected object is kept apart from the one being saved.
        EveryField copy = saved;
        SerializeArchivePtr arc = store->getSaveArchive("game", 4);
        *arc % copy;
    }
    auto store = open();
    // The choice of the current profile is stored with the file, so no switch is needed after the
    // reload.
    ASSERT_EQ(store->getCurrentProfileIndex(), 0u);
    SerializeArchivePtr arc = store->getLoadArchive("game", 4);
    ASSERT_TRUE(arc);
    EXPECT_EQ(arc->getVersion(), 4);
    EveryField loaded;
    *arc % loaded;
    EXPECT_TRUE(sameFields(saved, loaded));
    EXPECT_FALSE(store->isCorrupted());
}

TEST_P(SerializerTest, ProfileNamesAreUniqueIgnoringAsciiCase)
{
    auto store = open();
    EXPECT_EQ(store->addProfile("player"), 0u);
    EXPECT_EQ(store->addProfile("Player"), std::nullopt);
    EXPECT_TRUE(log_.contains("::addProfile('Player') - duplicate profile name"));
    // The refused duplicate used up no index, so this name gets 1.
    EXPECT_EQ(store->addProfile("pl\xC3\xA0yer"), 1u);
    EXPECT_EQ(store->addProfile("PL\xC3\x80YER"), 2u); // only ASCII letters fold
    EXPECT_EQ(store->findProfile("PLAYER"), 0u);
    // Adding a profile doesn't make it the current one.
    EXPECT_FALSE(store->getCurrentProfileIndex());
}

TEST_P(SerializerTest, DeletingProfilesRepairsTheCurrentOne)
{
    struct Case
    {
        std::uint32_t current;
        std::uint32_t deleted;
        std::optional<std::uint32_t> currentAfter;
        const char* currentNameAfter;
    };
    // Each case starts from a, b and c at the indexes 0, 1 and 2. In the third, c is current at 2;
    // deleting a moves it to 1, and it stays current.
    const Case cases[] = {
        {1, 1, 1, "c"},           // the one that took its index becomes current
        {2, 2, std::nullopt, ""}, // the last one leaves none current
        {2, 0, 1, "c"},           // an index above the deleted one moves down
        {0, 2, 0, "a"},
    };
    for (const Case& c : cases)
    {
        // The store of the previous pass wrote its profiles when it closed, so the file has to go
        // before the next one can start empty.
        std::filesystem::remove(storePath());
        auto store = open();
        for (const char* name : {"a", "b", "c"})
            store->addProfile(name);
        store->switchToProfile(c.current);
        save(*store, "slot", static_cast<std::int32_t>(c.current));
        EXPECT_TRUE(store->deleteProfile(c.deleted));
        EXPECT_EQ(store->getNumProfiles(), 2u);
        EXPECT_EQ(store->getCurrentProfileIndex(), c.currentAfter);
        if (c.currentAfter)
        {
            EXPECT_EQ(store->getProfileName(*c.currentAfter), c.currentNameAfter);
        }
    }
}

TEST_P(SerializerTest, InvalidIndexesAreRefused)
{
    auto store = open();
    store->addProfile("a");
    // With one profile, 1 is the first index out of range.
    EXPECT_FALSE(store->switchToProfile(1));
    EXPECT_TRUE(log_.contains("::switchToProfile(1) - invalid profile index"));
    EXPECT_FALSE(store->deleteProfile(3));
    EXPECT_TRUE(log_.contains("::deleteProfile(3) - invalid profile index"));
    EXPECT_EQ(store->getNumProfiles(), 1u);
    // The refused switch did not select anything.
    EXPECT_FALSE(store->getCurrentProfileIndex());
}

TEST_P(SerializerTest, ArchivesAreReadBackByNameAndVersion)
{
    auto store = open();
    store->switchToProfile(*store->addProfile("a"));
    save(*store, "settings", 11, 2);
    EXPECT_EQ(load(*store, "settings"), 11);
    EXPECT_EQ(load(*store, "settings", 2), 11);
    EXPECT_FALSE(store->isVersionMismatch());

    // The stored archive has version 2, so asking for 3 yields nothing and sets the mismatch flag.
    EXPECT_EQ(load(*store, "settings", 3), std::nullopt);
    EXPECT_TRUE(store->isVersionMismatch());
    EXPECT_EQ(load(*store, "missing"), std::nullopt);
    // The flag describes the latest load only: an archive that doesn't exist is no mismatch and
    // clears it.
    EXPECT_FALSE(store->isVersionMismatch());

    // Saving under the same name replaces the version 2 archive, so a single delete below leaves
    // nothing to load.
    save(*store, "settings", 12, 3);
    EXPECT_EQ(load(*store, "settings", 3), 12);
    EXPECT_TRUE(store->deleteArchive("settings"));
    EXPECT_EQ(load(*store, "settings"), std::nullopt);
}

TEST_P(SerializerTest, ArchivesBelongToTheirProfile)
{
    auto store = open();
    store->addProfile("a");
    store->addProfile("b");
    store->switchToProfile(0);
    save(*store, "game", 1);
    store->switchToProfile(1);
    // The archive of the same name in profile a must not show through in b.
    EXPECT_EQ(load(*store, "game"), std::nullopt);
    save(*store, "game", 2);
    store->switchToProfile(0);
    EXPECT_EQ(load(*store, "game"), 1);
}

TEST_P(SerializerTest, NoCurrentProfile)
{
    auto store = open();
    store->addProfile("a");
    // Without a current profile, reading and deleting just report that there is nothing, while
    // saving throws, since the data would have nowhere to go.
    EXPECT_EQ(store->getLoadArchive("x"), nullptr);
    EXPECT_FALSE(store->deleteArchive("x"));
    EXPECT_THROW(store->getSaveArchive("x", 1), std::runtime_error);
    EXPECT_TRUE(log_.hasFailedCheck("noentry"));
}

TEST_P(SerializerTest, TemporaryAndBackupNamesComeFromTheBaseName)
{
    auto store = open(3);
    EXPECT_EQ(store->getTemporaryPath(), folder_ / "profiles.tmp");
    EXPECT_EQ(store->getBackupPath(1), folder_ / "profiles.01.bak");
    EXPECT_EQ(store->getBackupPath(3), folder_ / "profiles.03.bak");
}

TEST_P(SerializerTest, BackupsRotateWithTheOldestDropped)
{
    auto store = open(2);
    store->switchToProfile(*store->addProfile("a"));
    // Flush k stores the value k, so every flush changes the file.
    std::vector<std::vector<std::uint8_t>> files;
    // Flush 1 finds no file to back up. Flush 2 puts value 1 in slot 1, and flush 3 puts value 2
    // in slot 2. Flush 4 finds both slots taken, drops value 1, moves value 2 to slot 1 and puts
    // value 3 in slot 2, which are files[1] and files[2].
    for (std::int32_t k = 1; k <= 4; ++k)
    {
        save(*store, "n", k);
        ASSERT_TRUE(store->flush());
        files.push_back(readBytes(storePath()));
    }
    EXPECT_EQ(readBytes(folder_ / "profiles.01.bak"), files[1]);
    EXPECT_EQ(readBytes(folder_ / "profiles.02.bak"), files[2]);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "profiles.03.bak"));
    EXPECT_TRUE(log_.contains("all backup slots taken, deleting the oldest one and renaming other backups..."));
    EXPECT_FALSE(std::filesystem::exists(store->getTemporaryPath()));
}

TEST_P(SerializerTest, FirstFlushMakesNoBackup)
{
    auto store = open(2);
    store->addProfile("a");
    ASSERT_TRUE(store->flush());
    EXPECT_TRUE(std::filesystem::exists(storePath()));
    EXPECT_FALSE(std::filesystem::exists(folder_ / "profiles.01.bak"));
}

TEST_P(SerializerTest, UnchangedContentMakesNoBackup)
{
    auto store = open(2);
    store->addProfile("a");
    ASSERT_TRUE(store->flush());
    // Nothing changed in between, so a backup would only repeat the current file.
    ASSERT_TRUE(store->flush());
    EXPECT_FALSE(std::filesystem::exists(folder_ / "profiles.01.bak"));
    EXPECT_TRUE(log_.contains("file hasn't changed since last backup, skipping backup"));
}

TEST_P(SerializerTest, AGapInTheBackupsIsFilledFirst)
{
    auto store = open(3);
    store->switchToProfile(*store->addProfile("a"));
    save(*store, "n", 1);
    ASSERT_TRUE(store->flush());
    // Slots 1 and 3 are free and 2 is taken. The next backup must go to slot 1, the lowest free
    // one, and leave slot 2 alone.
    writeText(folder_ / "profiles.02.bak", "kept");
    const auto before = readBytes(storePath());
    save(*store, "n", 2);
    ASSERT_TRUE(store->flush());
    EXPECT_EQ(readBytes(folder_ / "profiles.01.bak"), before);
    EXPECT_EQ(readText(folder_ / "profiles.02.bak"), "kept");
}

TEST_P(SerializerTest, FailedFlushLeavesTheFileAsItWas)
{
    auto store = open(1);
    store->switchToProfile(*store->addProfile("a"));
    save(*store, "n", 1);
    ASSERT_TRUE(store->flush());
    const auto before = readBytes(storePath());

    // The temporary path taken by a folder cannot be written.
    std::filesystem::create_directory(store->getTemporaryPath());
    // A folder with something in it can't be removed like a stale temporary file, so the path
    // stays blocked.
    std::filesystem::create_directory(store->getTemporaryPath() / "inside");
    save(*store, "n", 2);
    EXPECT_FALSE(store->flush());
    EXPECT_EQ(readBytes(storePath()), before);
    // A flush that can't write its new file must not use up a backup slot either.
    EXPECT_FALSE(std::filesystem::exists(folder_ / "profiles.01.bak"));
    // The value 2 is still unflushed, so the store writes again when it closes; the path has to be
    // free by then.
    std::filesystem::remove_all(store->getTemporaryPath());
}

TEST_P(SerializerTest, StaleTemporaryFileIsReplaced)
{
    writeText(folder_ / "profiles.tmp", "left over from a crash");
    {
        auto store = open();
        store->switchToProfile(*store->addProfile("a"));
        save(*store, "n", 5);
    }
    EXPECT_FALSE(std::filesystem::exists(folder_ / "profiles.tmp"));
    auto store = open();
    EXPECT_EQ(load(*store, "n"), 5);
}

TEST_P(SerializerTest, FileThatCannotBeReadIsReportedAndNeverReplaced)
{
    // A folder under the file's name exists but can't be read as a file, whatever rights the user
    // has.
    std::filesystem::create_directory(storePath());
    {
        auto store = open();
        EXPECT_TRUE(store->isCorrupted());
        store->switchToProfile(*store->addProfile("b"));
        EXPECT_FALSE(store->flush());
        EXPECT_TRUE(log_.contains("could not be read at start, so it is not overwritten"));
    }
    // Checked after the store has closed, so the write on closing did not replace it either.
    EXPECT_TRUE(std::filesystem::is_directory(storePath()));
    std::filesystem::remove(storePath());
}

TEST_P(SerializerTest, UnreadableFileIsNeverOverwritten)
{
    {
        auto store = open();
        store->switchToProfile(*store->addProfile("a"));
        save(*store, "n", 5);
    }
    const auto before = readBytes(storePath());
    // Permission bits don't stop root, so the folder is handed over and the store runs as a user
    // whom they do stop.
    UnprivilegedUser::handOver(folder_.path());
    std::filesystem::permissions(storePath(), std::filesystem::perms::none);
    UnprivilegedUser::run([&] {
        auto store = open();
        EXPECT_TRUE(store->isCorrupted());
        EXPECT_EQ(store->getNumProfiles(), 0u);
        store->switchToProfile(*store->addProfile("b"));
        // On POSIX systems a rename needs write access to the folder only, so the file's own
        // permissions would not prevent its replacement. The store itself has to refuse.
        EXPECT_FALSE(store->flush());
    });
    // Reading must be allowed again before the bytes can be compared.
    std::filesystem::permissions(storePath(), std::filesystem::perms::owner_read);
    EXPECT_EQ(readBytes(storePath()), before);
}

TEST_P(SerializerTest, OpeningAndClosingWithoutAFlushWritesNothing)
{
    struct Case
    {
        const char* name;
        // The profiles file's bytes before the store opens; none: no file.
        std::optional<std::vector<std::uint8_t>> file;
        bool backups; // whole backups lie beside it
    };
    const std::vector<std::uint8_t> junk{'n', 'o', 't', ' ', 'a', ' ', 's', 't', 'o', 'r', 'e'};
    // Only a source of realistic files: the file and both backups are read into memory, because
    // each pass below empties the folder.
    flushGenerations(2, 3);
    std::vector<std::uint8_t> cutShort = readBytes(storePath());
    cutShort.resize(12);
    const Case cases[] = {
        {"junk", junk, false},
        {"junk beside whole backups", junk, true},
        {"cut short beside whole backups", cutShort, true},
        {"whole", readBytes(storePath()), true},
        {"missing", std::nullopt, false},
    };
    const auto backup1 = readBytes(backupPath(1));
    const auto backup2 = readBytes(backupPath(2));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
            std::filesystem::remove(entry.path());
        if (c.file)
            writeBytes(storePath(), *c.file);
        if (c.backups)
        {
            writeBytes(backupPath(1), backup1);
            writeBytes(backupPath(2), backup2);
        }
        // A read is no change.
        load(*open(2), "n");
        // The temporary store of the statement above is destroyed at its end, so it has already
        // closed here.
        if (c.file)
            EXPECT_EQ(readBytes(storePath()), *c.file);
        else
            EXPECT_FALSE(std::filesystem::exists(storePath()));
        // Setting a damaged file aside is part of a flush, so merely opening the store must not do
        // it.
        EXPECT_FALSE(std::filesystem::exists(damagedPath()));
        if (c.backups)
        {
            EXPECT_EQ(readBytes(backupPath(1)), backup1);
            EXPECT_EQ(readBytes(backupPath(2)), backup2);
        }
    }
}

TEST_P(SerializerTest, ChangesNotYetFlushedAreWrittenWhenTheStoreCloses)
{
    struct Case
    {
        const char* name;
        std::function<void(Serializer&)> change;
        std::int32_t n;         // "n" of the current profile when the store opens again
        std::uint32_t profiles; // and the profile count
    };
    // Each case starts with other (n = -1) at index 0 and player (n = 3) at index 1 as the current
    // one. Switching to 0 thus makes -1 the value read, and deleting 0 leaves player current with
    // its 3 and a count of 1.
    const Case cases[] = {
        {"saved archive", [](Serializer& store) { save(store, "n", 7); }, 7, 2},
        {"deleted archive", [](Serializer& store) { store.deleteArchive("n"); }, 0, 2},
        {"added profile", [](Serializer& store) { store.addProfile("third"); }, 3, 3},
        {"switched profile", [](Serializer& store) { store.switchToProfile(0); }, -1, 2},
        {"deleted profile", [](Serializer& store) { store.deleteProfile(0); }, 3, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
            std::filesystem::remove(entry.path());
        flushGenerations(0, 3);
        // The store lives only for this statement, so closing it is the only thing that can write
        // the change.
        c.change(*open());
        auto store = open();
        // A deleted archive loads as none, which counts as 0 here; no case stores a real 0.
        EXPECT_EQ(load(*store, "n").value_or(0), c.n);
        EXPECT_EQ(store->getNumProfiles(), c.profiles);
    }
}

TEST_P(SerializerTest, ADamagedFileIsReadFromItsNewestWholeBackupAndNoWholeBackupIsPushedOut)
{
    const auto files = flushGenerations(3, 4);
    const auto backups = std::vector{files[0], files[1], files[2]};
    // The file held n = 4, which is lost with it; slots 1 to 3 hold the values 1 to 3.
    damage(storePath());
    const auto damaged = readBytes(storePath());
    {
        auto store = open(3);
        EXPECT_TRUE(store->isCorrupted());
        EXPECT_TRUE(store->isRestoredFromBackup());
        EXPECT_EQ(profileNames(*store), (std::vector<std::string>{"other", "player"}));
        EXPECT_EQ(load(*store, "n"), 3) << "the newest backup's";
        save(*store, "n", 10);
        ASSERT_TRUE(store->flush());
    }
    // The damaged file goes to its own path and not into a slot, where it would have pushed out
    // the whole backup in slot 1.
    EXPECT_EQ(readBytes(damagedPath()), damaged);
    for (int slot = 1; slot <= 3; ++slot)
        EXPECT_EQ(readBytes(backupPath(slot)), backups[slot - 1]) << "backup " << slot;
    {
        auto store = open(3);
        EXPECT_FALSE(store->isCorrupted());
        EXPECT_FALSE(store->isRestoredFromBackup());
        EXPECT_EQ(load(*store, "n"), 10);
        // This time the file is whole, so it is backed up as usual: value 1 is dropped, 2 and 3
        // move down a slot, and 10 takes slot 3.
        save(*store, "n", 11);
        ASSERT_TRUE(store->flush());
    }
    // From here on the backups rotate as ever, every one of them whole.
    EXPECT_EQ(valueIn(backupPath(1)), 2);
    EXPECT_EQ(valueIn(backupPath(2)), 3);
    EXPECT_EQ(valueIn(backupPath(3)), 10);
    EXPECT_EQ(valueIn(storePath()), 11);
}

TEST_P(SerializerTest, AMissingFileIsReadFromItsNewestWholeBackupAndNoBackupIsPushedOut)
{
    const auto files = flushGenerations(3, 4);
    std::filesystem::remove(storePath());
    {
        auto store = open(3);
        // A missing file counts as corrupted when a whole backup shows that there used to be one.
        EXPECT_TRUE(store->isCorrupted());
        EXPECT_TRUE(store->isRestoredFromBackup());
        EXPECT_TRUE(log_.contains("the file is missing; its newest whole backup \"" + backupPath(3).string() +
                                  "\" is read instead"));
        EXPECT_EQ(profileNames(*store), (std::vector<std::string>{"other", "player"}));
        EXPECT_EQ(load(*store, "n"), 3) << "the newest backup's";
        save(*store, "n", 10);
        ASSERT_TRUE(store->flush());
    }
    // There was no file to set aside, so none appears under that name.
    EXPECT_FALSE(std::filesystem::exists(damagedPath()));
    for (int slot = 1; slot <= 3; ++slot)
        EXPECT_EQ(readBytes(backupPath(slot)), files[slot - 1]) << "backup " << slot;
    auto store = open(3);
    EXPECT_FALSE(store->isCorrupted());
    EXPECT_EQ(load(*store, "n"), 10);
}

// Only a folder with neither a readable file nor a whole backup starts afresh.
TEST_P(SerializerTest, AMissingFileBesideNoWholeBackupIsAFirstStart)
{
    flushGenerations(2, 3);
    std::filesystem::remove(storePath());
    // With both backups cut short there is nothing to restore, so the missing file is taken as a
    // first start and not as corruption.
    damage(backupPath(1));
    damage(backupPath(2));
    auto store = open(2);
    EXPECT_FALSE(store->isCorrupted());
    EXPECT_FALSE(store->isRestoredFromBackup());
    EXPECT_EQ(store->getNumProfiles(), 0u);
}

// A real file system with no space left: every flush fails with that reason
// and leaves the file and its backups whole, until there is room again.
TEST_P(SerializerTest, AFlushOnAFullDiskFailsWithItsReasonAndKeepsTheFileAndItsBackups)
{
    // Declared before the store, so the file system is still there when the store closes.
    const SmallFileSystem disk(std::size_t(256) * 1024);
    ASSERT_EQ(disk.failure(), "");
    const auto path = disk.path() / storeFileName(GetParam());
    auto store = openStore(GetParam(), path, 2);
    store->switchToProfile(*store->addProfile("player"));
    for (std::int32_t n = 1; n <= 3; ++n)
    {
        save(*store, "n", n);
        ASSERT_TRUE(store->flush());
    }
    const auto file = readBytes(path);
    const auto backup1 = readBytes(store->getBackupPath(1));
    const auto backup2 = readBytes(store->getBackupPath(2));
    ASSERT_TRUE(disk.fill());

    // The second round shows that a failed flush leaves the store able to fail the same way again,
    // with nothing used up or left behind on the disk.
    for (std::int32_t n = 4; n <= 5; ++n)
    {
        save(*store, "n", n);
        EXPECT_FALSE(store->flush());
        EXPECT_EQ(store->getFlushError(), std::errc::no_space_on_device) << store->getFlushError().message();
        // The change stays pending, which lets the flush after makeRoom() write it without another
        // save.
        EXPECT_TRUE(store->hasUnflushedChanges());
    }
    EXPECT_EQ(readBytes(path), file);
    EXPECT_EQ(readBytes(store->getBackupPath(1)), backup1);
    EXPECT_EQ(readBytes(store->getBackupPath(2)), backup2);
    EXPECT_FALSE(std::filesystem::exists(store->getTemporaryPath()));

    disk.makeRoom();
    EXPECT_TRUE(store->flush());
    EXPECT_FALSE(store->getFlushError());
    // Closes the store before its file is examined.
    store.reset();
    EXPECT_EQ(valueIn(path), 5);
    // Slot 2 holds the file with n = 3. The value 4 never reached the disk, so it can't appear
    // among the backups.
    EXPECT_EQ(readBytes(disk.path() / "profiles.02.bak"), file);
}

TEST_P(SerializerTest, ADamagedFileIsReadFromTheNewestBackupThatIsWhole)
{
    struct Case
    {
        const char* name;
        std::vector<int> damagedSlots;
        std::vector<int> missingSlots;
        std::optional<std::int32_t> loaded;
    };
    // The slots 1 to 3 hold the values 1 to 3, and the search goes from the highest slot down.
    // With slot 3 damaged or missing the result is 2; with 2 and 3 damaged it is 1.
    const Case cases[] = {
        {"newest damaged", {3}, {}, 2},
        {"newest missing", {}, {3}, 2},
        {"only the oldest whole", {2, 3}, {}, 1},
        {"none whole", {1, 2}, {3}, std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
            std::filesystem::remove(entry.path());
        flushGenerations(3, 4);
        damage(storePath());
        for (int slot : c.damagedSlots)
            damage(backupPath(slot));
        for (int slot : c.missingSlots)
            std::filesystem::remove(backupPath(slot));
        auto store = open(3);
        EXPECT_TRUE(store->isCorrupted());
        // With no whole backup the store is corrupted but not restored, and it has no n to load.
        EXPECT_EQ(store->isRestoredFromBackup(), c.loaded.has_value());
        EXPECT_EQ(load(*store, "n"), c.loaded);
    }
}

TEST_P(SerializerTest, ASavedGameIsTakenFromABackupOfItsProfileAndPutBackOnRevert)
{
    const auto files = flushGenerations(2, 3);
    auto store = open(2);
    ASSERT_EQ(load(*store, "n"), 3);
    EXPECT_TRUE(store->restoreCurrentProfile(2));
    EXPECT_EQ(load(*store, "n"), 2);
    // A second restore replaces the first one, yet the profile's own archives stay set aside from
    // before both.
    EXPECT_TRUE(store->restoreCurrentProfile(1));
    EXPECT_EQ(load(*store, "n"), 1);
    // A refused slot leaves the archives restored so far as they are.
    EXPECT_FALSE(store->restoreCurrentProfile(3)) << "no such slot";
    EXPECT_EQ(load(*store, "n"), 1);
    // Gives back n = 3, the state before the first restore, and not n = 2 from between the two.
    store->revertRestoredProfile();
    EXPECT_EQ(load(*store, "n"), 3) << "the profile's own archives, not the first backup's";

    damage(store->getBackupPath(2));
    // A damaged backup is refused without touching the archives in use.
    EXPECT_FALSE(store->restoreCurrentProfile(2));
    EXPECT_EQ(load(*store, "n"), 3);
    ASSERT_TRUE(store->switchToProfile(0));
    EXPECT_EQ(load(*store, "n"), -1) << "the other profile is left as it was";
    EXPECT_FALSE(log_.hasFailedCheck("!setAsideArchives_"));
}

TEST_P(SerializerTest, AKeptRestoreKeepsTheDamagedFileAsideAndPushesNoBackupOut)
{
    const auto files = flushGenerations(2, 3);
    {
        auto store = open(2);
        ASSERT_TRUE(store->restoreCurrentProfile(2));
        // Makes the restored archives permanent, but only in memory; the file changes with the
        // flush that follows.
        store->keepRestoredProfile();
        ASSERT_TRUE(store->flush());
        // The file replaced by the restore, with n = 3, is kept aside as the damaged one, so it
        // takes no slot and values 1 and 2 stay in theirs.
        EXPECT_EQ(readBytes(store->getDamagedPath()), files[2]);
        EXPECT_EQ(readBytes(store->getBackupPath(1)), files[0]);
        EXPECT_EQ(readBytes(store->getBackupPath(2)), files[1]);
        save(*store, "n", 4);
        ASSERT_TRUE(store->flush());
    }
    // The restored file is the newest backup over again, so it takes no slot either.
    EXPECT_EQ(readBytes(backupPath(1)), files[0]);
    EXPECT_EQ(readBytes(backupPath(2)), files[1]);
    auto store = open(2);
    EXPECT_EQ(load(*store, "n"), 4);
    // The restore concerned player alone, so other still has its own value.
    ASSERT_TRUE(store->switchToProfile(0));
    EXPECT_EQ(load(*store, "n"), -1);
}

TEST_P(SerializerTest, ADamagedSavedGameIsKeptAsideByTheNextFlushAndTakesNoBackupSlot)
{
    const auto files = flushGenerations(2, 3);
    // The mark alone is not an unflushed change, so closing this temporary store writes nothing.
    open(2)->markSavedGameDamaged();
    EXPECT_EQ(readBytes(storePath()), files[2]) << "nothing is written before a flush";
    EXPECT_FALSE(std::filesystem::exists(damagedPath()));

    auto store = open(2);
    // Marked again, because the mark above was gone with its store.
    store->markSavedGameDamaged();
    save(*store, "n", 4);
    ASSERT_TRUE(store->flush());
    // The flush puts the marked file at the damaged path instead of in a slot, so both backups
    // stay as they were and the new file holds 4.
    EXPECT_EQ(readBytes(damagedPath()), files[2]);
    EXPECT_EQ(readBytes(backupPath(1)), files[0]);
    EXPECT_EQ(readBytes(backupPath(2)), files[1]);
    EXPECT_EQ(valueIn(storePath()), 4);
}

INSTANTIATE_TEST_SUITE_P(BothStores, SerializerTest, testing::Values(Store::Binary, Store::Xml),
                         [](const auto& info) { return storeLabel(info.param); });
}
