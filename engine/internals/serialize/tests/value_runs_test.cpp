// Containers of numbers pass their values to the archive as one run; the
// binary archives take a run without a call per value. A run must store and
// read exactly as one operator% call per value does, damage included.
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/serialize/serialize_archive_bin_vec_loading.h"
#include "engine/internals/serialize/serialize_archive_bin_vec_saving.h"
#include "engine/internals/serialize/serialize_archive_xml_loading.h"
#include "engine/internals/serialize/serialize_archive_xml_saving.h"
#include "engine/internals/serialize/serialize_containers.h"
#include "engine/internals/serialize/tests/stored_archive.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <typeinfo>

using SerializeTest::FunctionSerializable;

namespace
{
// A vector as serializePlainContainer lays it out, one operator% call per value.
template <class T>
void oneByOne(SerializeArchive& arc, std::vector<T>& values)
{
    // The count and the values go into one nested object, as serializePlainContainer does it;
    // without that the object's tag and length would be missing in front of them.
    FunctionSerializable nested([&](SerializeArchive& a) {
        auto count = static_cast<std::int32_t>(values.size());
        a % count;
        // Cleared once the count has been read. A value is appended after its own read succeeds,
        // so when one throws, those before it remain.
        if (a.isLoading())
            values.clear();
        for (std::int32_t i = 0; i < count; ++i)
        {
            T value = a.isLoading() ? T{} : values[i];
            a % value;
            if (a.isLoading())
                values.push_back(value);
        }
    });
    arc % nested;
}

// used counts the bytes written; buffer grows in granules and may be longer.
struct Saved
{
    SerializeUtils::Bytes buffer;
    std::uint32_t used = 0;
};

// Saved after a prefix of 1000 bytes, so that the values cross a granule.
Saved saveBinary(const std::function<void(SerializeArchive&)>& body)
{
    Saved saved;
    SerializeArchiveBinVecSaving arc(saved.buffer, 1024, saved.used);
    // A string takes 8 bytes of tag and length, so 992 characters make 1000 bytes. Of the 24 left
    // in the first granule, the object's header and the count take 16, and the values run over the
    // edge.
    std::string prefix(1000 - 8, 'p');
    arc % prefix;
    body(arc);
    return saved;
}

std::string saveXml(const std::function<void(SerializeArchive&)>& body)
{
    TiXmlElement archive("archive");
    SerializeArchiveXmlSaving arc(&archive);
    body(arc);
    TiXmlPrinter printer;
    archive.Accept(&printer);
    return printer.Str();
}

template <class T>
void expectRunStoredAsOneByOne()
{
    using Limits = std::numeric_limits<T>;
    // For float and double, min() is the smallest positive normal number, not the lowest. The 300
    // values added below wrap in the 8-bit types: 256 becomes 0 again in std::uint8_t.
    std::vector<T> values{T(1), Limits::min(), Limits::max(), T(0), T(7)};
    for (int i = 0; i < 300; ++i)
        values.push_back(static_cast<T>(i));
    const char* type = typeid(T).name();

    const Saved run = saveBinary([&](SerializeArchive& arc) { serializePlainContainer(arc, values); });
    const Saved single = saveBinary([&](SerializeArchive& arc) { oneByOne(arc, values); });
    EXPECT_EQ(run.used, single.used) << type;
    EXPECT_EQ(run.buffer, single.buffer) << type; // the same bytes, grown to the same size
    EXPECT_EQ(saveXml([&](SerializeArchive& arc) { serializePlainContainer(arc, values); }),
              saveXml([&](SerializeArchive& arc) { oneByOne(arc, values); }))
        << type;

    SerializeArchiveBinVecLoading arc(run.buffer.data(), run.used);
    std::string prefix;
    // Starts with a stale 5, which loading has to remove.
    std::vector<T> loaded{T(5)};
    arc % prefix;
    serializePlainContainer(arc, loaded);
    EXPECT_EQ(loaded, values) << type;
    // Nothing is left over: reading the run moves the position exactly to the end of what was
    // written.
    EXPECT_EQ(arc.position(), run.used) << type;
}

TEST(ValueRuns, EveryNumberTypeIsStoredAsOneCallPerValueStoresIt)
{
    expectRunStoredAsOneByOne<std::uint8_t>();
    expectRunStoredAsOneByOne<std::int8_t>();
    expectRunStoredAsOneByOne<std::uint16_t>();
    expectRunStoredAsOneByOne<std::int16_t>();
    expectRunStoredAsOneByOne<std::uint32_t>();
    expectRunStoredAsOneByOne<std::int32_t>();
    expectRunStoredAsOneByOne<std::uint64_t>();
    expectRunStoredAsOneByOne<std::int64_t>();
    expectRunStoredAsOneByOne<float>();
    expectRunStoredAsOneByOne<double>();
}

// What reading a vector left: its values, whether it threw, the log lines.
struct Outcome
{
    std::vector<std::int32_t> values;
    bool threw = false;
    std::vector<std::string> log;

    // Compares the log too, so a run has to report the same errors in the same order as single
    // calls.
    bool operator==(const Outcome&) const = default;
};

// GoogleTest finds this by name and prints both outcomes readably when they differ.
void PrintTo(const Outcome& outcome, std::ostream* out)
{
    *out << testing::PrintToString(outcome.values) << (outcome.threw ? " threw" : "") << " log "
         << testing::PrintToString(outcome.log);
}

Outcome read(const std::function<SerializeArchivePtr()>& open,
             const std::function<void(SerializeArchive&, std::vector<std::int32_t>&)>& body)
{
    Outcome outcome;
    // Capturing starts before open(), so messages from opening the archive count as well.
    LogCapture log;
    SerializeArchivePtr arc = open();
    try
    {
        // body fills outcome.values directly, so what was read before a throw is kept.
        body(*arc, outcome.values);
    }
    catch (const TiXmlExt::Exception&)
    {
        outcome.threw = true;
    }
    outcome.log = log.lines();
    return outcome;
}

SerializeUtils::Bytes words(std::initializer_list<std::uint32_t> values)
{
    SerializeUtils::Bytes bytes(values.size() * 4);
    std::memcpy(bytes.data(), std::data(values), bytes.size());
    return bytes;
}

TEST(ValueRuns, DamagedRunsReadAsOneCallPerValueReadsThem)
{
    // The object of the count 3 and the ints 1, 2, 3: tag 15, length 32, then
    // tag 7 before each.
    const SerializeUtils::Bytes whole = words({15, 32, 7, 3, 7, 1, 7, 2, 7, 3});
    SerializeUtils::Bytes wrongTag = whole;
    // Byte 24 starts word 6 of whole, the 7 in front of the value 2.
    wrongTag[24] = 10; // the second value's tag: a float's
    struct Case
    {
        const char* what;
        SerializeUtils::Bytes bytes;
        // The first stored bytes are handed over as data; after them the archive reads zeroTail
        // zeros before it ends.
        std::size_t stored;
        std::size_t zeroTail;
        std::optional<Outcome> expected; // besides reading as one call per value does
    };
    // whole has 40 bytes. With 32 stored and a tail of 8, the third value has tag 0 and number 0;
    // with a tail of 4 it has a tag but no full number. With 36 stored and no tail, the tag 7 is
    // there but the number isn't, and the read throws after 1 and 2.
    const Case cases[] = {
        {"whole", whole, whole.size(), 0, Outcome{{1, 2, 3}, false, {}}},
        {"a wrong tag", wrongTag, wrongTag.size(), 0, std::nullopt},
        {"the last value in the zero tail", whole, whole.size() - 8, 8, std::nullopt},
        {"the tail ends in the last value", whole, whole.size() - 8, 4, std::nullopt},
        {"the data ends in the last value", whole, whole.size() - 4, 0, Outcome{{1, 2}, true, {}}},
    };
    for (const Case& c : cases)
    {
        // Called once per reading, as each needs an archive that starts at the beginning.
        const auto open = [&] {
            return SerializeArchivePtr(new SerializeArchiveBinVecLoading(c.bytes.data(), c.stored, c.zeroTail));
        };
        const Outcome run =
            read(open, [](SerializeArchive& arc, std::vector<std::int32_t>& v) { serializePlainContainer(arc, v); });
        EXPECT_EQ(run, read(open, [](SerializeArchive& arc, std::vector<std::int32_t>& v) { oneByOne(arc, v); }))
            << c.what;
        // The log in expected isn't compared here; the check above holds the run's log against
        // that of single calls.
        if (c.expected)
        {
            EXPECT_EQ(run.values, c.expected->values) << c.what;
            EXPECT_EQ(run.threw, c.expected->threw) << c.what;
        }
    }
}

TEST(ValueRuns, AValueThatDoesNotParseKeepsThoseBeforeIt)
{
    // The count is 3, but the third value is "x". The document has to outlive the archives, which
    // are given a pointer into it.
    TiXmlDocument document;
    document.Parse("<archive><serializable><int value=\"3\" /><int value=\"1\" /><int value=\"2\" />"
                   "<int value=\"x\" /></serializable></archive>");
    const auto open = [&] { return SerializeArchivePtr(new SerializeArchiveXmlLoading(document.RootElement())); };
    const Outcome run =
        read(open, [](SerializeArchive& arc, std::vector<std::int32_t>& v) { serializePlainContainer(arc, v); });
    EXPECT_EQ(run.values, (std::vector<std::int32_t>{1, 2}));
    EXPECT_TRUE(run.threw);
    EXPECT_EQ(run, read(open, [](SerializeArchive& arc, std::vector<std::int32_t>& v) { oneByOne(arc, v); }));
}
}
