/*
 * Pins down the bytes that the vector saving archive writes, and how the loading archive reads,
 * skips or refuses them. Values are a four-byte tag followed by their data, with a four-byte
 * length ahead of strings and nested objects. The save helper produces bytes through a real
 * archive, while word and concat build them by hand, mostly for input that no saving archive would
 * write. Refusals are checked by the exception thrown, and often by the logged message too.
 */
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/serialize/tests/sample_objects.h"
#include "engine/internals/serialize/serialize_archive_bin_vec_loading.h"
#include "engine/internals/serialize/serialize_archive_bin_vec_saving.h"
#include "engine/internals/serialize/tests/stored_archive.h"
#include "engine/internals/serialize/tests/test_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using SerializeTest::FunctionSerializable;

namespace
{
// The archive enlarges the buffer in steps of 1024 bytes and reports the filled part through used.
// The result is cut to that part, as the padding would otherwise show up in byte comparisons and
// in end-of-data tests.
SerializeUtils::Bytes save(const std::function<void(SerializeArchive&)>& body, std::uint32_t* usedOut = nullptr)
{
    SerializeUtils::Bytes buffer;
    std::uint32_t used = 0;
    SerializeArchiveBinVecSaving arc(buffer, 1024, used);
    body(arc);
    if (usedOut)
        *usedOut = used;
    buffer.resize(used);
    return buffer;
}

SerializeUtils::Bytes concat(std::initializer_list<SerializeUtils::Bytes> parts)
{
    SerializeUtils::Bytes all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Copies the value in the byte order of the machine, so word(15) is 15, 0, 0, 0 on a little-endian
// one, which is the order the expected bytes in these tests have.
SerializeUtils::Bytes word(std::uint32_t value)
{
    SerializeUtils::Bytes bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

TEST(BinaryArchive, ExampleObjectGivesTheDocumentedBytes)
{
    SerializeUtils::Bytes buffer;
    std::uint32_t used = 0;
    SerializeArchiveBinVecSaving arc(buffer, 1024, used);
    ExampleObject example;
    example.serialize(arc);

    EXPECT_EQ(buffer.size(), 1024u);
    // The size is asserted before the resize, so that a wrong count stops the test here instead of
    // cutting or padding the buffer that is compared with the golden file.
    ASSERT_EQ(used, 56u);
    buffer.resize(used);
    EXPECT_EQ(buffer, readBytes(goldenFile("tagged_example.bin")));
}

TEST(BinaryArchive, GoldenExampleLoadsBack)
{
    const auto bytes = readBytes(goldenFile("tagged_example.bin"));
    SerializeArchiveBinVecLoading arc(bytes);
    ExampleObject loaded;
    // The fields are overwritten first, so the checks below depend on what the load stores and not
    // on what the constructor set.
    loaded.half = 0.0f;
    loaded.flag = false;
    loaded.numbers.clear();
    loaded.text.clear();
    loaded.serialize(arc);
    EXPECT_EQ(loaded.half, 0.5f);
    EXPECT_TRUE(loaded.flag);
    EXPECT_EQ(loaded.numbers, (std::vector<std::int32_t>{3, 4}));
    EXPECT_EQ(loaded.text, "abc");
    EXPECT_EQ(arc.position(), bytes.size());
}

TEST(BinaryArchive, BufferGrowsInWholeGranules)
{
    SerializeUtils::Bytes buffer;
    std::uint32_t used = 0;
    SerializeArchiveBinVecSaving arc(buffer, 1024, used);
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(used, 0u);

    std::string text(1021 - 8, 'x'); // tag, length and text: 1021 bytes
    arc % text;
    EXPECT_EQ(used, 1021u);
    EXPECT_EQ(buffer.size(), 1024u);
    // Tag and value take 8 bytes, and 1021 + 8 = 1029 no longer fits in 1024, so a second granule
    // is added. The value itself straddles the old end of the buffer.
    std::int32_t value = 5;
    arc % value;
    EXPECT_EQ(buffer.size(), 2048u);
    EXPECT_EQ(used, 1029u);
}

TEST(BinaryArchive, WideStringIsStoredAsUtf16LittleEndian)
{
    std::wstring text = L"A\u00E9\U0001F600";
    const auto bytes = save([&](SerializeArchive& arc) { arc % text; });
    // Tag 13, then a length of 4 that counts UTF-16 code units, neither characters (3) nor bytes
    // (8). U+1F600 lies above U+FFFF and becomes the surrogate pair D83D DE00, each half stored
    // low byte first.
    const SerializeUtils::Bytes expected = {13, 0, 0, 0, 4, 0, 0, 0, 0x41, 0, 0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE};
    EXPECT_EQ(bytes, expected);
}

TEST(BinaryArchive, EmptyNestedObjectIsTagAndZeroLength)
{
    FunctionSerializable empty([](SerializeArchive&) {});
    const auto bytes = save([&](SerializeArchive& arc) { arc % empty; });
    EXPECT_EQ(bytes, concat({word(15), word(0)}));
}

TEST(BinaryArchive, SkipPassesOverWholeValues)
{
    double d = 2.5;
    std::string text = "hello";
    std::wstring wide = L"hi";
    std::vector<std::int32_t> numbers{1, 2, 3};
    std::int32_t marker = 42;
    const auto bytes = save([&](SerializeArchive& arc) {
        arc % d % text % wide;
        serializePlainContainer(arc, numbers);
        arc % marker;
    });

    SerializeArchiveBinVecLoading arc(bytes);
    arc.skip();
    // A double is 4 bytes of tag and 8 of data. The string after it adds 8 bytes of tag and length
    // and 5 of text, which gives 25.
    EXPECT_EQ(arc.position(), 12u);
    arc.skip();
    EXPECT_EQ(arc.position(), 12u + 8 + 5);
    arc.skip();
    // The container was written as one nested object, so a single skip passes its count and all
    // three elements.
    arc.skip();
    std::int32_t read = 0;
    arc % read;
    EXPECT_EQ(read, 42);
    EXPECT_EQ(arc.position(), bytes.size());
}

TEST(BinaryArchive, SkipOverTheWordArrayTag)
{
    // Tag 14 is followed by a count of words, here 2, and then the words 7 and 8. The payload
    // imitates a tagged int on purpose: a skip that stopped right after the count would make the
    // next read give 8 instead of 9.
    const auto bytes = concat({word(14), word(2), word(7), word(8), word(7), word(9)});
    SerializeArchiveBinVecLoading arc(bytes);
    arc.skip();
    std::int32_t value = 0;
    arc % value;
    EXPECT_EQ(value, 9);
}

TEST(BinaryArchive, SkipFailuresAreLoggedAndThrown)
{
    struct Case
    {
        const char* name;
        SerializeUtils::Bytes bytes;
        const char* message;
    };
    const char* notEnough = "Serialize: can't skip element - not enough data";
    // Tags are shown as signed numbers, so 0xFFFFFFFF is reported as -1, and 16 is one above the
    // nested object tag 15. The word array claims 0x40000001 words, whose size of 0x100000004
    // bytes does not fit in 32 bits.
    const Case cases[] = {
        {"negative tag", word(0xFFFFFFFF), "Serialize: invalid type -1 at skip position"},
        {"tag 16", word(16), "Serialize: invalid type 16 at skip position"},
        {"string past end", concat({word(12), word(10), {'a', 'b'}}), notEnough},
        {"word array past end", concat({word(14), word(0x40000001)}), notEnough},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        SerializeArchiveBinVecLoading arc(c.bytes);
        EXPECT_THROW(arc.skip(), TiXmlExt::Exception) << c.name;
        EXPECT_TRUE(log.contains(c.message)) << c.name;
    }
}

TEST(BinaryArchive, WrongTagIsLoggedAndReadAsTheExpectedType)
{
    float f = 1.5f;
    const auto bytes = save([&](SerializeArchive& arc) { arc % f; });
    LogCapture log;
    SerializeArchiveBinVecLoading arc(bytes);
    std::int32_t value = 0;
    // A wrong tag is logged but does not throw, and the data is still read as the type asked for.
    // Both types are four bytes wide, so the int receives the bit pattern of 1.5f, 0x3FC00000.
    arc % value;
    EXPECT_TRUE(log.contains("Serialize: versioning error. Unexpected type 10 (expecting 7)"));
    EXPECT_EQ(value, std::bit_cast<std::int32_t>(1.5f));
}

TEST(BinaryArchive, NestedObjectReadShortIsAnError)
{
    std::int32_t a = 1, b = 2;
    FunctionSerializable writer([&](SerializeArchive& arc) { arc % a % b; });
    const auto bytes = save([&](SerializeArchive& arc) { arc % writer; });

    LogCapture log;
    SerializeArchiveBinVecLoading arc(bytes);
    // The writer stores two ints and the reader takes one. Tag and length end at 8 and each int
    // adds 8, so the object should end at 24 while reading stops at 16. The mismatch is found when
    // the nested object ends, after its reader has returned.
    FunctionSerializable reader([&](SerializeArchive& arc) { arc % a; });
    EXPECT_THROW(arc % reader, TiXmlExt::Exception);
    EXPECT_TRUE(log.contains("SerializeArchiveBinVecLoading::onEndSerializable(): object end position does not "
                             "match! actual: 16, expected: 24"));
}

TEST(BinaryArchive, DataRunningOutThrowsBeforeReading)
{
    struct Case
    {
        const char* name;
        SerializeUtils::Bytes bytes;
        std::function<void(SerializeArchive&)> read;
    };
    // These targets are shared by all the cases, so each lambda must capture them by reference,
    // and a value left behind by one case would be seen by the next.
    std::int32_t i = 0;
    std::string s;
    std::wstring w;
    FunctionSerializable nested([](SerializeArchive&) {});
    const Case cases[] = {
        {"no tag", {7, 0}, [&](SerializeArchive& arc) { arc % i; }},
        {"two bytes of an int", concat({word(7), {1, 2}}), [&](SerializeArchive& arc) { arc % i; }},
        {"no string length", word(12), [&](SerializeArchive& arc) { arc % s; }},
        {"string longer than the data", concat({word(12), word(0xFFFFFFFF), {'a'}}),
         [&](SerializeArchive& arc) { arc % s; }},
        {"wide string longer than the data", concat({word(13), word(3), {'a', 0, 'b', 0}}),
         [&](SerializeArchive& arc) { arc % w; }},
        {"no nested length", word(15), [&](SerializeArchive& arc) { arc % nested; }},
    };
    for (const Case& c : cases)
    {
        SerializeArchiveBinVecLoading arc(c.bytes);
        EXPECT_THROW(c.read(arc), SerializeUtils::Exception) << c.name;
        // A refused length must leave the string untouched; the case claiming 0xFFFFFFFF
        // characters has a single one to offer, and even that may not be stored.
        EXPECT_TRUE(s.empty()) << c.name;
    }
}

TEST(BinaryArchive, HugeElementCountIsRefusedBeforeAllocating)
{
    // A vector claiming two billion elements in a few bytes.
    const auto bytes = concat({word(15), word(8), word(7), word(0x7FFFFFFF)});
    LogCapture log;
    SerializeArchiveBinVecLoading arc(bytes);
    std::vector<Vector4> values;
    EXPECT_THROW(serializePlainContainer(arc, values), SerializeUtils::Exception);
    EXPECT_TRUE(log.contains("2147483647 elements stored"));
    // Zero capacity shows that the count was rejected before any reserve or resize; an empty
    // vector alone would not prove that.
    EXPECT_EQ(values.capacity(), 0u);
}

TEST(BinaryArchive, ReadingIntoPaddingYieldsZeros)
{
    std::int32_t value = 3;
    SerializeUtils::Bytes buffer;
    std::uint32_t used = 0;
    SerializeArchiveBinVecSaving saving(buffer, 1024, used);
    saving % value;

    LogCapture log;
    // The whole 1024-byte buffer is handed over here, not the 8 bytes used. The second read
    // therefore finds tag 0, logs the mismatch and takes the zero bytes after it as the value.
    SerializeArchiveBinVecLoading arc(buffer);
    std::int32_t first = 0, second = 9;
    arc % first % second;
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, 0);
    EXPECT_TRUE(log.contains("Unexpected type 0 (expecting 7)"));
}

TEST(BinaryArchive, StoredBoolBytesOtherThanZeroReadAsTrue)
{
    // A bool takes a single byte after its tag, so the second tag starts at offset 5 and has to be
    // read without relying on alignment.
    const auto bytes = concat({word(1), {2}, word(1), {0}});
    SerializeArchiveBinVecLoading arc(bytes);
    bool a = false, b = true;
    arc % a % b;
    EXPECT_TRUE(a);
    EXPECT_FALSE(b);
}

TEST(BinaryArchive, SavingArchiveSkipIsAFailedCheck)
{
    LogCapture log;
    SerializeUtils::Bytes buffer;
    std::uint32_t used = 0;
    SerializeArchiveBinVecSaving arc(buffer, 1024, used);
    // Skipping makes sense for loading alone; on a saving archive it must trip the check and leave
    // the used count at zero.
    arc.skip();
    EXPECT_TRUE(log.hasFailedCheck("noentry"));
    EXPECT_EQ(used, 0u);
}
}
