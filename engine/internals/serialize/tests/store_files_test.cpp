/*
 * Checks how the binary and XML profile stores put profiles and their named archives into files,
 * and what they make of files that are damaged, padded or written by hand. A test prepares a file
 * directly or through a store, opens a store on that path and compares profiles, archives, log
 * lines or the file itself. Where a saved file is examined, its store has been flushed or has left
 * its scope first.
 */
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/math/vector3.h"
#include "engine/internals/serialize/fuzz/mixed_values.h"
#include "engine/internals/serialize/serialize_containers.h"
#include "engine/internals/serialize/serializer_binary.h"
#include "engine/internals/serialize/serializer_xml.h"
#include "engine/internals/serialize/tests/test_files.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// One serialize serves both directions. The order of volume and windowed is part of the stored
// format, so swapping them would break the golden files.
struct Settings : Serializable
{
    float volume = 0.5f;
    bool windowed = true;
    void serialize(SerializeArchive& arc) override { arc % volume % windowed; }
};

template <class Store>
void writeGuestExample(const std::filesystem::path& path)
{
    Store store(path, 0);
    store.switchToProfile(*store.addProfile("Guest"));
    Settings settings;
    // No flush follows: the caller reads the file once the store has been destroyed.
    settings.serialize(*store.getSaveArchive("settings", 3));
}

// Copies the words in the machine's own byte order, so on a little-endian machine {3} becomes 03
// 00 00 00.
std::vector<std::uint8_t> bytesOf(std::initializer_list<std::uint32_t> words)
{
    std::vector<std::uint8_t> bytes(words.size() * 4);
    std::memcpy(bytes.data(), std::data(words), bytes.size());
    return bytes;
}

void append(std::vector<std::uint8_t>& bytes, const std::vector<std::uint8_t>& more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
}

// A string as the binary store keeps it: a 32-bit length, then the characters without a
// terminator. "one" takes 4 + 3 = 7 bytes, and "" is four zero bytes.
std::vector<std::uint8_t> string32(const std::string& text)
{
    auto bytes = bytesOf({static_cast<std::uint32_t>(text.size())});
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

// folder_ has to stay declared before bin_ and dat_, whose initialisers use it.
class StoreFiles : public testing::Test
{
protected:
    LogCapture log_;
    TemporaryFolder folder_;
    std::filesystem::path bin_ = folder_ / "profiles.bin";
    std::filesystem::path dat_ = folder_ / "profiles.dat";
};

TEST_F(StoreFiles, BinaryExampleMatchesTheDocumentedBytes)
{
    writeGuestExample<SerializerBinary>(bin_);
    EXPECT_EQ(readBytes(bin_), readBytes(goldenFile("profiles_example.bin")));
}

TEST_F(StoreFiles, XmlExampleMatchesTheDocumentedText)
{
    writeGuestExample<SerializerXml>(dat_);
    EXPECT_EQ(readText(dat_), readText(goldenFile("profiles_example.dat")));
}

TEST_F(StoreFiles, GoldenStoresLoad)
{
    // The stores work on copies, so whatever they write lands in the temporary folder and not in
    // the golden files.
    std::filesystem::copy_file(goldenFile("profiles_example.bin"), bin_);
    std::filesystem::copy_file(goldenFile("profiles_example.dat"), dat_);
    SerializerBinary binary(bin_, 0);
    SerializerXml xml(dat_, 0);
    for (Serializer* store : {static_cast<Serializer*>(&binary), static_cast<Serializer*>(&xml)})
    {
        EXPECT_FALSE(store->isCorrupted());
        ASSERT_EQ(store->getCurrentProfileIndex(), 0u);
        EXPECT_EQ(store->getProfileName(0), "Guest");
        SerializeArchivePtr arc = store->getLoadArchive("settings", 3);
        ASSERT_TRUE(arc);
        Settings settings;
        // Both fields are moved away from their defaults, which equal the saved values and would
        // hide a load that changed nothing.
        settings.volume = 0.0f;
        settings.windowed = false;
        settings.serialize(*arc);
        EXPECT_EQ(settings.volume, 0.5f);
        EXPECT_TRUE(settings.windowed);
    }
}

TEST_F(StoreFiles, NewBinaryStoreWritesEightZeroBytes)
{
    {
        SerializerBinary store(bin_, 0);
        EXPECT_EQ(store.getNumProfiles(), 0u);
        EXPECT_FALSE(store.isCorrupted());
        ASSERT_TRUE(store.flush());
    }
    // Two zero words: the length of the empty current profile name and the number of profiles.
    EXPECT_EQ(readBytes(bin_), std::vector<std::uint8_t>(8, 0));
}

// The layout built by hand here is the current profile name and the profile count, then for each
// profile its name, its archive count and its archives, each with a name, a version and a payload
// size. Each case asks for more bytes than the file has. Profiles complete before that point are
// kept, but none becomes current.
TEST_F(StoreFiles, DamagedBinaryFilesAreReported)
{
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::uint32_t profilesKept;
    };
    // The count says 3, but the data stops after the name of the first archive in "three", before
    // its version. So "one" and "two" survive and profilesKept is 2.
    std::vector<std::uint8_t> cutInThirdProfile = string32("nobody");
    append(cutInThirdProfile, bytesOf({3}));
    for (const char* name : {"one", "two"})
    {
        append(cutInThirdProfile, string32(name));
        append(cutInThirdProfile, bytesOf({0}));
    }
    append(cutInThirdProfile, string32("three"));
    append(cutInThirdProfile, bytesOf({1}));
    append(cutInThirdProfile, string32("game"));

    // Claims 4294967295 profiles, as many archives in "p" and a payload of 4294967040 bytes, with
    // nothing behind it. Reserving memory from such numbers unchecked would ask for gigabytes.
    std::vector<std::uint8_t> hugeCounts = string32("");
    append(hugeCounts, bytesOf({0xFFFFFFFF}));
    append(hugeCounts, string32("p"));
    append(hugeCounts, bytesOf({0xFFFFFFFF}));
    append(hugeCounts, string32("a"));
    append(hugeCounts, bytesOf({1, 0xFFFFFF00}));

    const Case cases[] = {
        {"empty file", {}, 0},
        {"three bytes", {1, 0, 0}, 0},
        {"name longer than the file", bytesOf({0x7FFFFFFF, 0}), 0},
        {"cut inside the third profile", cutInThirdProfile, 2},
        {"huge counts and payload size", hugeCounts, 0},
    };
    for (const Case& c : cases)
    {
        writeBytes(bin_, c.bytes);
        // A fresh capture for each case, so that an earlier case's message can't satisfy the check
        // below.
        LogCapture log;
        SerializerBinary store(bin_, 0);
        EXPECT_TRUE(store.isCorrupted()) << c.name;
        EXPECT_EQ(store.getNumProfiles(), c.profilesKept) << c.name;
        EXPECT_FALSE(store.getCurrentProfileIndex()) << c.name;
        EXPECT_TRUE(log.contains("the file is damaged")) << c.name;
        store.clearCorrupted();
    }
}

TEST_F(StoreFiles, TrailingBytesAreIgnored)
{
    auto bytes = readBytes(goldenFile("profiles_example.bin"));
    append(bytes, {1, 2, 3});
    writeBytes(bin_, bytes);
    SerializerBinary store(bin_, 0);
    EXPECT_FALSE(store.isCorrupted());
    EXPECT_EQ(store.getCurrentProfileIndex(), 0u);
}

TEST_F(StoreFiles, BinaryCurrentProfileFallsBackToTheFirst)
{
    // In an intact file an unknown current name selects index 0; in a damaged one, as above, no
    // profile is selected even when some were kept.
    auto bytes = string32("gone");
    append(bytes, bytesOf({2}));
    append(bytes, string32("a"));
    append(bytes, bytesOf({0}));
    append(bytes, string32("b"));
    append(bytes, bytesOf({0}));
    writeBytes(bin_, bytes);
    SerializerBinary store(bin_, 0);
    EXPECT_EQ(store.getCurrentProfileIndex(), 0u);
    EXPECT_TRUE(log_.contains("can't find current profile 'gone' - trying to use first available"));
}

TEST_F(StoreFiles, DamagedXmlFilesAreReportedAndReplacedAtTheNextFlush)
{
    // In order: nothing at all, unclosed elements, a wrong root, an unknown element beside a good
    // profile, a profile without a name, and text that isn't XML. Unlike the binary store, this
    // one keeps no profile from a damaged file, not even the good "a" of the fourth case.
    const char* cases[] = {
        "",
        "<profiles><profile name=\"a\">",
        "<profile name=\"a\" />",
        "<profiles><profile name=\"a\" /><something /></profiles>",
        "<profiles><profile /></profiles>",
        "\x01\x02 not xml at all",
    };
    for (const char* text : cases)
    {
        writeText(dat_, text);
        {
            LogCapture log;
            SerializerXml store(dat_, 0);
            EXPECT_TRUE(store.isCorrupted()) << text;
            EXPECT_EQ(store.getNumProfiles(), 0u) << text;
            EXPECT_TRUE(log.contains("the file is damaged")) << text;
            ASSERT_TRUE(store.flush()) << text;
        }
        EXPECT_EQ(readText(dat_), "<profiles />") << text;
    }
}

TEST_F(StoreFiles, XmlWithDeclarationCommentsAndWhitespaceIsRead)
{
    // The version "3a" still loads, while the "x1" in XmlArchiveVersions is refused.
    writeText(dat_, "<?xml version=\"1.0\" ?>\n<!-- saved -->\n<profiles current=\"b\">\n  <profile name=\"a\" />\n"
                    "  <profile name=\"b\">\n    <archive version=\"3a\" name=\"x\">\n      <int value=\"4\" />\n"
                    "    </archive>\n  </profile>\n</profiles>\n");
    SerializerXml store(dat_, 0);
    EXPECT_FALSE(store.isCorrupted());
    EXPECT_EQ(store.getCurrentProfileIndex(), 1u);
    SerializeArchivePtr arc = store.getLoadArchive("x", 3);
    ASSERT_TRUE(arc);
    std::int32_t value = 0;
    *arc % value;
    EXPECT_EQ(value, 4);
}

TEST_F(StoreFiles, XmlWithoutCurrentUsesTheFirstProfile)
{
    writeText(dat_, "<profiles><profile name=\"a\" /><profile name=\"b\" /></profiles>");
    {
        SerializerXml store(dat_, 0);
        EXPECT_EQ(store.getCurrentProfileIndex(), 0u);
        EXPECT_TRUE(log_.contains("current profile not set - trying to use first available"));
        ASSERT_TRUE(store.flush());
    }
    // The profile chosen as a fallback is written back, so the next load finds current set.
    EXPECT_EQ(readText(dat_), "<profiles current=\"a\"><profile name=\"a\" /><profile name=\"b\" /></profiles>");
}

TEST_F(StoreFiles, XmlArchiveVersions)
{
    // The unnamed archive is already skipped when the store opens. The bad version shows up as a
    // null result when that archive is requested.
    writeText(dat_, "<profiles current=\"a\"><profile name=\"a\"><archive name=\"none\" />"
                    "<archive version=\"x1\" name=\"bad\" /><archive version=\"2\" /></profile></profiles>");
    SerializerXml store(dat_, 0);
    EXPECT_TRUE(log_.contains("::refreshArchiveElements() - skipping unnamed archive"));
    SerializeArchivePtr none = store.getLoadArchive("none", 7);
    ASSERT_TRUE(none);
    // With no version in the file, the archive reports the one the caller passed, 7 here, or 0
    // when none is passed.
    EXPECT_EQ(none->getVersion(), 7);
    EXPECT_EQ(store.getLoadArchive("none")->getVersion(), 0);
    EXPECT_EQ(store.getLoadArchive("bad"), nullptr);
    EXPECT_TRUE(log_.contains("invalid version 'x1' of archive 'bad'"));
}

TEST_F(StoreFiles, ResavedArchiveMovesToTheEndOnlyInXml)
{
    for (const auto& path : {bin_, dat_})
    {
        std::unique_ptr<Serializer> store;
        if (path == bin_)
            store = std::make_unique<SerializerBinary>(path, 0);
        else
            store = std::make_unique<SerializerXml>(path, 0);
        store->switchToProfile(*store->addProfile("p"));
        // Saving "a" a second time replaces it in place in the binary store, but in XML it ends up
        // behind "b".
        for (const char* name : {"a", "b", "a"})
        {
            std::string value = name;
            *store->getSaveArchive(name, 1) % value;
        }
    }
    const std::string binary = readText(bin_);
    // The count of 5 is passed because the needle holds zero bytes, at which a plain C string
    // would end. The literal is split so that the letter isn't taken as another hex digit of the
    // escape.
    EXPECT_LT(binary.find("\x01\x00\x00\x00"
                          "a",
                          0, 5),
              binary.find("\x01\x00\x00\x00"
                          "b",
                          0, 5));
    const std::string xml = readText(dat_);
    EXPECT_LT(xml.find("name=\"b\""), xml.find("name=\"a\""));
}

TEST_F(StoreFiles, ArchiveWithNoValues)
{
    {
        SerializerBinary binary(bin_, 0);
        SerializerXml xml(dat_, 0);
        for (Serializer* store : {static_cast<Serializer*>(&binary), static_cast<Serializer*>(&xml)})
        {
            store->switchToProfile(*store->addProfile("p"));
            // The returned archive is dropped at once, so it closes without a value. The binary
            // store then acts as if it had never been saved, while XML keeps an empty element.
            store->getSaveArchive("empty", 1);
        }
        EXPECT_EQ(binary.getLoadArchive("empty"), nullptr);
        EXPECT_TRUE(xml.getLoadArchive("empty"));
    }
    EXPECT_EQ(readText(bin_).find("empty"), std::string::npos);
    EXPECT_NE(readText(dat_).find("<archive version=\"1\" name=\"empty\" />"), std::string::npos);
}

// An archive holding the int 3 in 8 bytes reads on as if zero-padded to its
// 1024-byte granule: 127 more ints read as zeros, each a versioning error.
void expectThreeThenZeroPadding(const SerializeArchivePtr& arc)
{
    ASSERT_TRUE(arc);
    std::int32_t value = 0;
    *arc % value;
    EXPECT_EQ(value, 3);
    LogCapture log;
    // Each int takes 8 bytes, a tag and the number, so 1024 / 8 = 128 fit in a granule: the 3 and
    // 127 made of zeros.
    for (int i = 0; i < 127; ++i)
    {
        value = 9;
        *arc % value;
        ASSERT_EQ(value, 0) << i;
    }
    // A wrong tag is logged and reading goes on, while running past the end of the granule throws.
    EXPECT_EQ(log.count("Unexpected type 0 (expecting 7)"), 127u);
    EXPECT_THROW(*arc % value, SerializeUtils::Exception);
}

TEST_F(StoreFiles, BinaryArchivesReadFromTheFileAreZeroPaddedToWholeGranules)
{
    {
        SerializerBinary store(bin_, 0);
        store.switchToProfile(*store.addProfile("p"));
        std::int32_t value = 3;
        *store.getSaveArchive("n", 1) % value;
        // This archive follows "n" in the file. Reading past the end of "n" must give zeros, not
        // these bytes.
        std::string other = "next archive";
        *store.getSaveArchive("other", 1) % other;
    }
    SerializerBinary store(bin_, 0);
    expectThreeThenZeroPadding(store.getLoadArchive("n", 1));
}

TEST_F(StoreFiles, BinaryArchiveSavedAgainShorterReadsZerosPastItsEnd)
{
    SerializerBinary store(bin_, 0);
    store.switchToProfile(*store.addProfile("p"));
    // 8 + 3000 bytes need three granules. After the second save just one may be readable, and none
    // of the old x characters may show in it.
    std::string longer(3000, 'x');
    *store.getSaveArchive("n", 1) % longer;
    std::int32_t value = 3;
    *store.getSaveArchive("n", 1) % value;
    expectThreeThenZeroPadding(store.getLoadArchive("n", 1));
}

TEST_F(StoreFiles, BinaryArchivesReadFromTheFileSurviveSavingOthers)
{
    {
        SerializerBinary store(bin_, 0);
        store.switchToProfile(*store.addProfile("p"));
        for (const char* name : {"a", "b", "c"})
        {
            std::string text = std::string(2000, *name);
            *store.getSaveArchive(name, 1) % text;
        }
    }
    {
        // The current profile comes from the file, so no switch is needed. The shorter "b" shifts
        // "c" in the rewritten file, and "c" must still read correctly from this open store.
        SerializerBinary store(bin_, 0);
        std::string text = "new b";
        *store.getSaveArchive("b", 2) % text;
        ASSERT_TRUE(store.flush());
        std::string read;
        *store.getLoadArchive("c", 1) % read;
        EXPECT_EQ(read, std::string(2000, 'c'));
    }
    SerializerBinary store(bin_, 0);
    const std::pair<const char*, std::string> expected[] = {
        {"a", std::string(2000, 'a')}, {"b", "new b"}, {"c", std::string(2000, 'c')}};
    for (const auto& [name, text] : expected)
    {
        SerializeArchivePtr arc = store.getLoadArchive(name);
        ASSERT_TRUE(arc) << name;
        std::string read;
        *arc % read;
        EXPECT_EQ(read, text) << name;
    }
}

TEST_F(StoreFiles, CorruptedFileIsKeptAsDamagedAndTakesNoBackupSlot)
{
    // Read as a binary store, the text starts with a name length made of the four bytes "dama",
    // about 1.6 billion, with three bytes left. Two backup slots are allowed, but no backup exists
    // to restore.
    writeText(bin_, "damaged");
    {
        SerializerBinary store(bin_, 2);
        EXPECT_TRUE(store.isCorrupted());
        EXPECT_FALSE(store.isRestoredFromBackup());
        ASSERT_TRUE(store.flush());
    }
    EXPECT_EQ(readText(folder_ / "profiles.bin.damaged"), "damaged");
    EXPECT_FALSE(std::filesystem::exists(folder_ / "profiles.01.bak"));
    EXPECT_EQ(readBytes(bin_), std::vector<std::uint8_t>(8, 0));
}

// The seed stores of the fuzzer hold the same game in both forms.
TEST_F(StoreFiles, FuzzSeedStoresHoldTheSameGame)
{
    const auto seeds = std::filesystem::path(ORB_TEST_DATA_DIR) / "fuzz" / "corpus";
    std::filesystem::copy_file(seeds / "two_profiles.bin", bin_);
    std::filesystem::copy_file(seeds / "two_profiles.dat", dat_);
    SerializerBinary binary(bin_, 0);
    SerializerXml xml(dat_, 0);
    for (Serializer* store : {static_cast<Serializer*>(&binary), static_cast<Serializer*>(&xml)})
    {
        EXPECT_FALSE(store->isCorrupted());
        EXPECT_EQ(store->getCurrentProfileIndex(), 1u);
        SerializeArchivePtr arc = store->getLoadArchive("game", 1);
        ASSERT_TRUE(arc);
        MixedValues game;
        *arc % game;
        EXPECT_TRUE(game.flag);
        EXPECT_EQ(game.number, -3);
        EXPECT_EQ(game.value, 0.25f);
        EXPECT_EQ(game.text, "hall");
        EXPECT_EQ(game.wide, L"x");
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(game.points, (std::vector<Vector3>{{1, 2, 3}}));
        EXPECT_EQ(game.weights, (std::map<std::uint32_t, float>{{7, 2.0f}}));
    }
}
}
