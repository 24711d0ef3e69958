/*
 * Loads hand-built bytes through the archive that reads a PhysicsFS file, whose values carry no
 * tags and whose objects have no length in front. The fixture mounts a temporary folder, and
 * openArchive writes the bytes there, opens them and wraps the file in an archive. The plain
 * helper lays out the bytes in the order the test then reads them. Good data must come back
 * unchanged, while damaged lengths and early ends must throw.
 */
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/serialize/tests/sample_objects.h"
#include "engine/internals/serialize/serialize_archive_bin_file_loading.h"
#include "engine/internals/serialize/tests/test_files.h"

#include <gtest/gtest.h>
#include <physfs.h>

#include <cstring>
#include <functional>

namespace
{
// A temporary folder mounted as the root of the virtual file system.
class FileArchiveTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(PHYSFS_init(nullptr), 0);
        ASSERT_NE(PHYSFS_mount(folder_.path().c_str(), nullptr, 1), 0);
    }

    void TearDown() override
    {
        // An open file is closed before the library shuts down. A test that closes file_ itself
        // has to set it to null, or it would be closed twice.
        if (file_)
            PHYSFS_close(file_);
        PHYSFS_deinit();
    }

    // The returned archive lives until the next call, which replaces it. That call also overwrites
    // file_, so a test opening several files must close the previous one first.
    SerializeArchiveBinFileLoading& openArchive(const std::vector<std::uint8_t>& bytes)
    {
        writeBytes(folder_ / "scene.bin", bytes);
        file_ = PHYSFS_openRead("scene.bin");
        EXPECT_TRUE(file_);
        archive_ = std::make_unique<SerializeArchiveBinFileLoading>(file_);
        return *archive_;
    }

    LogCapture log_;
    TemporaryFolder folder_;
    PHYSFS_File* file_ = nullptr;
    std::unique_ptr<SerializeArchiveBinFileLoading> archive_;
};

// Joins the raw bytes of the arguments without padding, in the machine's byte order. The argument
// type decides the width, hence the explicit casts: a uint16_t and a uint8_t give exactly 3 bytes.
template <class... T>
std::vector<std::uint8_t> plain(const T&... values)
{
    std::vector<std::uint8_t> bytes;
    (bytes.insert(bytes.end(), reinterpret_cast<const std::uint8_t*>(&values),
                  reinterpret_cast<const std::uint8_t*>(&values) + sizeof(values)),
     ...);
    return bytes;
}

TEST_F(FileArchiveTest, ReadsUntaggedValuesAndInlineObjects)
{
    // The order here must match the reads below, as nothing in the data tells the types apart. The
    // final 3 is the length of the string appended next.
    auto bytes = plain(std::uint8_t(1), std::int8_t(-2), std::uint16_t(300), std::int32_t(-4), 0.5f, 2.25,
                       std::uint64_t(1) << 40, std::uint32_t(3));
    bytes.insert(bytes.end(), {'a', 'b', 'c'});
    // The length counts UTF-16 code units: 'x' and the surrogate pair make 3 units but two
    // characters.
    const auto wide = plain(std::uint32_t(3), u'x', char16_t(0xD83D), char16_t(0xDE00));
    bytes.insert(bytes.end(), wide.begin(), wide.end());
    // The element count comes first, then the six floats of two vectors with nothing between them.
    const auto vector = plain(std::int32_t(2), 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f);
    bytes.insert(bytes.end(), vector.begin(), vector.end());

    SerializeArchiveBinFileLoading& arc = openArchive(bytes);
    EXPECT_TRUE(arc.isLoading());
    bool flag = false;
    std::int8_t small = 0;
    std::uint16_t medium = 0;
    std::int32_t number = 0;
    float f = 0;
    double d = 0;
    std::uint64_t big = 0;
    std::string text;
    std::wstring wideText;
    std::vector<Vector3> points;
    arc % flag % small % medium % number % f % d % big % text % wideText;
    serializePlainContainer(arc, points);
    EXPECT_TRUE(flag);
    EXPECT_EQ(small, -2);
    EXPECT_EQ(medium, 300);
    EXPECT_EQ(number, -4);
    EXPECT_EQ(f, 0.5f);
    EXPECT_EQ(d, 2.25);
    EXPECT_EQ(big, std::uint64_t(1) << 40);
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(wideText, L"x\U0001F600");
    EXPECT_EQ(points, (std::vector<Vector3>{{1, 2, 3}, {4, 5, 6}}));
}

TEST_F(FileArchiveTest, DamagedLengthsAreReportedWithoutAllocating)
{
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::function<void(SerializeArchive&)> read;
        const char* message;
    };
    // The targets are shared by the cases and must still be empty after each one, since a refused
    // length may not store or reserve anything.
    std::string text;
    std::wstring wide;
    std::vector<Vector4> values;
    const Case cases[] = {
        {"string of four gigabytes", plain(std::uint32_t(0xFFFFFFFF), 'a'), [&](auto& a) { a % text; },
         "stored length 4294967295 runs past the end"},
        {"wide string past the end", plain(std::uint32_t(2), u'a'), [&](auto& a) { a % wide; },
         "stored length 2 runs past the end"},
        {"vector of two billion", plain(std::int32_t(0x7FFFFFFF), 1.0f),
         [&](auto& a) { serializePlainContainer(a, values); }, "2147483647 elements stored"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        SerializeArchive& arc = openArchive(c.bytes);
        EXPECT_THROW(c.read(arc), SerializeUtils::Exception) << c.name;
        EXPECT_TRUE(log.contains(c.message)) << c.name;
        EXPECT_TRUE(text.empty() && wide.empty() && values.capacity() == 0) << c.name;
        // Closed here so the next case can open its own file, and cleared so that TearDown does
        // not close it again.
        PHYSFS_close(file_);
        file_ = nullptr;
    }
}

TEST_F(FileArchiveTest, ValueCutShortByTheEndOfDataThrows)
{
    // Three bytes in all: the first read takes two, which leaves one of the four that the int
    // needs.
    SerializeArchive& arc = openArchive(plain(std::uint16_t(7), std::uint8_t(1)));
    std::uint16_t whole = 0;
    std::int32_t number = 0;
    arc % whole;
    EXPECT_EQ(whole, 7);
    EXPECT_THROW(arc % number, SerializeUtils::Exception);
    EXPECT_EQ(log_.count("unexpected end of data (4 bytes wanted, 1 read)"), 1u);
    bool flag = false;
    // The failed read has used up the last byte, so even a one-byte bool finds nothing left.
    EXPECT_THROW(arc % flag, SerializeUtils::Exception);
}

TEST_F(FileArchiveTest, SkipIsAFailedCheckAndReadsNothing)
{
    SerializeArchive& arc = openArchive(plain(std::int32_t(5)));
    // Untagged data does not say how long the next value is, so there is no way to skip it. The
    // read below shows that the position has not moved.
    arc.skip();
    EXPECT_TRUE(log_.hasFailedCheck("noentry"));
    std::int32_t value = 0;
    arc % value;
    EXPECT_EQ(value, 5);
}
}
