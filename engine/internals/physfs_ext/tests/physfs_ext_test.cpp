/*
 * Checks whole-file reads through PhysFsExt and the conversions between UTF-8 and wide text. Each
 * fixture test fills its own mounted folder with files or an archive, reads them back by virtual
 * path, and compares both the result and the log lines that the client captured. The tests with
 * false sizes also hold an AllocationCeiling during the reads, to bound the memory a claim can
 * cost.
 */
#include "engine/internals/physfs_ext/physfs_ext.h"

#include "engine/internals/logger/testing/logging_test.h"
#include "engine/internals/physfs_ext/tests/allocation_ceiling.h"
#include "engine/internals/physfs_ext/tests/lying_zip.h"
#include "engine/internals/physfs_ext/tests/mounted_folder.h"

#include <cstdint>
#include <cstring>

class PhysFsExtTest : public LoggingTest
{
protected:
    // As a member it is built after the LoggingTest base and destroyed before it, so PhysicsFS
    // starts and stops while the base is alive.
    MountedFolder folder_;
};

TEST_F(PhysFsExtTest, BufferHoldsEveryByteOfTheFile)
{
    // The length is given because the second byte is zero; without it the string would end after
    // "a".
    const std::string bytes("a\0b\xff\ncd", 7);
    folder_.write("data/blob.bin", bytes);
    // Starts at a wrong value, so a call that leaves size untouched fails the check below.
    std::size_t size = 99;
    const auto buffer = PhysFsExt::bufferFromFile("data/blob.bin", size);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(size, bytes.size());
    EXPECT_EQ(std::memcmp(buffer.get(), bytes.data(), size), 0);
    EXPECT_TRUE(client().lines().empty());
}

TEST_F(PhysFsExtTest, StringIsTerminatedAndEmptyFileGivesEmptyString)
{
    folder_.write("text.txt", "hello");
    folder_.write("empty.txt", "");
    const auto text = PhysFsExt::stringFromFile("text.txt");
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text.get(), "hello");
    // An empty file must stay distinct from a failed read: the pointer is not null and leads to
    // just the terminator.
    const auto empty = PhysFsExt::stringFromFile("empty.txt");
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty.get(), "");
}

TEST_F(PhysFsExtTest, PathIsLowerCasedBeforeOpening)
{
    folder_.write("scenes/hall/config.xml", "<a/>");
    const auto text = PhysFsExt::stringFromFile("Scenes/HALL/Config.XML");
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text.get(), "<a/>");
}

TEST_F(PhysFsExtTest, FilesOfManyReadsArriveWhole)
{
    // 9 MiB and 3 bytes, 9437187 in all, so the file does not divide evenly into blocks of a power
    // of two and a lost remainder would show.
    std::string bytes(9 * 1024 * 1024 + 3, '\0');
    std::uint32_t noise = 1;
    for (char& byte : bytes)
    {
        // The unsigned product wraps at 32 bits by definition. The top byte is used because the
        // low bits of such a generator repeat after short cycles, and a repeating pattern could
        // hide blocks that arrive swapped or twice.
        noise = noise * 1664525u + 1013904223u;
        byte = static_cast<char>(noise >> 24);
    }
    folder_.write("big.bin", bytes);
    std::size_t size = 0;
    const auto buffer = PhysFsExt::bufferFromFile("big.bin", size);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(size, bytes.size());
    EXPECT_EQ(std::memcmp(buffer.get(), bytes.data(), size), 0);

    // The text has no zero byte, so strlen reaches the full length only if no gap was left and the
    // terminator follows the last character.
    folder_.write("big.txt", std::string(bytes.size(), 'x'));
    const auto text = PhysFsExt::stringFromFile("big.txt");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::strlen(text.get()), bytes.size());
}

// A lying entry would have the whole claim allocated and zeroed up front.
TEST_F(PhysFsExtTest, AnArchiveEntryClaimingHundredsOfMegabytesCostsOnlyWhatItHolds)
{
    // 209715200 bytes are claimed, while the entry holds the five of "small".
    constexpr std::uint32_t claimed = 200u << 20;
    const std::string archive = lyingZip("huge.bin", "small", claimed);
    folder_.mountArchive("resources.pak", archive);
    // Set after the archive is built and mounted, so largestRequest() covers only the reads. At 64
    // MiB it lies below the claim, so a buffer of the claimed size would be refused instead of
    // allocated.
    const AllocationCeiling ceiling(64u << 20);
    std::size_t size = 0;
    EXPECT_EQ(PhysFsExt::bufferFromFile("huge.bin", size), nullptr);
    EXPECT_EQ(PhysFsExt::stringFromFile("Huge.bin"), nullptr);
    // Stricter than the ceiling: a request of 20 MiB, say, would be granted but still fail here.
    EXPECT_LE(ceiling.largestRequest(), 8u << 20);
    // One line for each read; the second message keeps the caller's spelling, "Huge.bin", although
    // the lookup uses lower case.
    ASSERT_EQ(client().lines().size(), 2u);
    EXPECT_EQ(client().lines()[0].level, LogLevel::Warning);
    EXPECT_EQ(client().lines()[0].message, "PhysFsExt::bufferFromFile: Can't read file 'huge.bin'");
    EXPECT_EQ(client().lines()[1].message, "PhysFsExt::stringFromFile: Can't read file 'Huge.bin'");
}

// This entry's extra field hides its data, so what PhysicsFS inflates runs
// past the end of the archive and keeps coming, up to the 4 GiB it claims.
TEST_F(PhysFsExtTest, AnEntryClaimingMoreThanAnyGameFileIsRefusedUnread)
{
    // The length must be passed along, since the bytes contain zeros at which a plain C string
    // would end.
    const std::string archive("\x50\x4b\x03\x04\x14\x00\x00\x00\x08\x00\x00\x00\x21\x00\x00\x00"
                              "\x00\x00\x0a\x00\x00\x00\x00\xff\xff\xff\x08\x00\x10\x00\x68\x75"
                              "\x67\x65\x2e\x62\x69\x6e\x01\x05\x00\xfa\xff\x73\x6d\x61\x6c\x6c"
                              "\x50\x4b\x01\x02\x14\x00\x14\x00\x00\x00\x08\x00\x00\x00\x21\x00"
                              "\x00\x00\x00\x00\x0a\x00\x00\x00\x00\xff\xff\xff\x08\x00\x00\x00"
                              "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x68\x75"
                              "\x67\x65\x2e\x62\x69\x6e\x50\x4b\x05\x06\x00\x00\x00\x00\x01\x00"
                              "\x01\x00\x36\x00\x00\x00\x30\x00\x00\x00\x00\x00",
                              124);
    folder_.mountArchive("resources.pak", archive);
    const AllocationCeiling ceiling(64u << 20);
    std::size_t size = 0;
    EXPECT_EQ(PhysFsExt::bufferFromFile("huge.bin", size), nullptr);
    // Tighter than the 8 MiB allowed in the test before, because here the size alone must lead to
    // the refusal, before a buffer is made for the content.
    EXPECT_LE(ceiling.largestRequest(), 1u << 20);
    ASSERT_EQ(client().lines().size(), 2u);
    // The refusal is logged as an error with the claimed size, and the general line about the
    // unreadable file follows it.
    EXPECT_EQ(client().lines()[0].level, LogLevel::Error);
    EXPECT_EQ(client().lines()[0].message, "PhysFsExt: a file of 4294967040 bytes is too large to read whole");
    EXPECT_EQ(client().lines()[1].message, "PhysFsExt::bufferFromFile: Can't read file 'huge.bin'");
}

TEST_F(PhysFsExtTest, AnArchiveEntryThatTellsTheTruthReads)
{
    // The claim of 5 matches the length of "small". Reading this entry shows that the archives
    // from lyingZip are well formed apart from the claim, so the failure above comes from the
    // size.
    folder_.mountArchive("resources.pak", lyingZip("plain.txt", "small", 5));
    const auto text = PhysFsExt::stringFromFile("plain.txt");
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text.get(), "small");
}

// Paths are lower-cased before they are looked up, so a file named with
// capitals is not found even though it is there.
TEST_F(PhysFsExtTest, MissingFileIsAWarningNamingThePathLookedFor)
{
    folder_.write("Fonts/DejaVuSans.ttf", "face");
    const std::string capitals = "File 'Fonts/DejaVuSans.ttf' doesn't exist (names are looked up in lower case: "
                                 "'fonts/dejavusans.ttf')";
    struct Case
    {
        const char* path;
        std::string message;
    };
    const Case cases[] = {
        {"missing.bin", "File 'missing.bin' doesn't exist"},
        {"Fonts/DejaVuSans.ttf", capitals},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        // Lines of the previous case would otherwise break the exact count of two.
        client().clear();
        std::size_t size = 0;
        EXPECT_EQ(PhysFsExt::bufferFromFile(c.path, size), nullptr);
        EXPECT_EQ(PhysFsExt::stringFromFile(c.path), nullptr);
        ASSERT_EQ(client().lines().size(), 2u);
        EXPECT_EQ(client().lines()[0].level, LogLevel::Warning);
        EXPECT_EQ(client().lines()[0].message, "PhysFsExt::bufferFromFile: " + c.message);
        EXPECT_EQ(client().lines()[1].message, "PhysFsExt::stringFromFile: " + c.message);
    }
}

TEST_F(PhysFsExtTest, MissingFileWithAHashIsAlsoAFailedCheck)
{
    // The failed check does not end the call: the lookup still runs, so the warning about the
    // missing file comes second.
    EXPECT_EQ(PhysFsExt::stringFromFile("textures/a#1.png"), nullptr);
    ASSERT_EQ(client().lines().size(), 2u);
    EXPECT_NE(client().lines()[0].message.find("debug check (lowerFilePath.find('#') == std::string::npos) failed"),
              std::string::npos);
    EXPECT_EQ(client().lines()[1].message, "PhysFsExt::stringFromFile: File 'textures/a#1.png' doesn't exist");
}

TEST_F(PhysFsExtTest, NullPathIsAFailedCheck)
{
    // Here the call stops at the check, so one line is logged and no missing-file warning follows,
    // unlike with the '#' above.
    EXPECT_EQ(PhysFsExt::stringFromFile(nullptr), nullptr);
    ASSERT_EQ(client().lines().size(), 1u);
    EXPECT_NE(client().lines()[0].message.find("debug check (filePath) failed"), std::string::npos);
}

TEST(PhysFsExtTextTest, WideAndUtf8TextRoundTrip)
{
    // The last case takes 11 bytes in UTF-8 but 6 wide characters, so a length carried over from
    // one form to the other would be caught.
    const std::vector<std::pair<std::string, std::wstring>> cases = {
        {"", L""}, {"plain", L"plain"}, {"\xC5\x81\xC3\xB3\x64\xC5\xBA \xE2\x82\xAC", L"\u0141\u00F3d\u017A \u20AC"}};
    for (const auto& [utf8, wide] : cases)
    {
        EXPECT_EQ(PhysFsExt::utf8ToWString(utf8.c_str()), wide) << utf8;
        EXPECT_EQ(PhysFsExt::wstringToUtf8(wide.c_str()), utf8) << utf8;
    }
    // Long enough to reveal a conversion that cuts text off at a small fixed buffer.
    const std::string longText(5000, 'z');
    EXPECT_EQ(PhysFsExt::wstringToUtf8(PhysFsExt::utf8ToWString(longText.c_str()).c_str()), longText);
}
