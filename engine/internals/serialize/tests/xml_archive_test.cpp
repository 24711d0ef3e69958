/*
 * Exercises the XML archives through small in-memory documents. The saving tests run a write
 * against a fresh "archive" element and compare its printed text; the loading tests parse a text,
 * read values from it in order and check the results, the log and the exceptions. Both directions
 * meet in the CRC string test, which loads from the very element it saved.
 */
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/serialize/tests/sample_objects.h"
#include "engine/internals/serialize/serialize_archive_xml_loading.h"
#include "engine/internals/serialize/serialize_archive_xml_saving.h"
#include "engine/internals/serialize/tests/stored_archive.h"
#include "engine/internals/serialize/tests/test_files.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <functional>

using SerializeTest::FunctionSerializable;

namespace
{
// Stream printing leaves out indentation and line breaks, so the expected texts can be written on
// one line.
std::string print(const TiXmlElement& element)
{
    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    element.Accept(&printer);
    return printer.Str();
}

// Whatever the body writes shows up as children of the "archive" element, in the order of writing.
std::string saved(const std::function<void(SerializeArchive&)>& body)
{
    TiXmlElement archive("archive");
    SerializeArchiveXmlSaving arc(&archive);
    body(arc);
    return print(archive);
}

// An archive element parsed from text, ready to load from.
class ParsedArchive
{
public:
    // The document owns the parsed elements, so this object must outlive an archive that loads
    // from element().
    explicit ParsedArchive(const std::string& text)
    {
        document_.Parse(text.c_str());
        EXPECT_FALSE(document_.Error()) << text;
    }
    TiXmlElement* element() { return document_.RootElement(); }

private:
    TiXmlDocument document_;
};

TEST(XmlArchive, ExampleObjectGivesTheDocumentedText)
{
    // The golden file pins the stored form of a whole object, so a change of format shows up here
    // even if loading and saving still agree with each other.
    ExampleObject example;
    EXPECT_EQ(saved([&](SerializeArchive& arc) { example.serialize(arc); }), readText(goldenFile("xml_example.xml")));
}

TEST(XmlArchive, ValuesAreWrittenInTheirTextForms)
{
    struct Case
    {
        std::function<void(SerializeArchive&)> write;
        const char* expected;
    };
    bool yes = true, no = false;
    // Values at or near the limits of their types show a wrong width or sign: -128 and 255 as
    // bytes must come out as numbers, not as characters.
    std::int8_t i8 = -128;
    std::uint8_t u8 = 255;
    std::int16_t i16 = -300;
    std::uint16_t u16 = 65535;
    std::int32_t i32 = -7;
    std::uint32_t u32 = 4000000000u;
    std::int64_t i64 = -9000000000;
    std::uint64_t u64 = 18446744073709551615ull;
    // 0.1 has no exact binary form, so it shows the digits written: nine significant ones for a
    // float and seventeen for a double, enough to read the same value back. 0.5 and 2 are exact
    // and stay short.
    float half = 0.5f, tenth = 0.1f, two = 2.0f;
    double dtenth = 0.1;
    // The markup characters must be escaped, or the value would break the document around it.
    std::string empty, markup = "a<b&\"c\"";
    std::wstring wide = L"\u00E9\U0001F600";
    const Case cases[] = {
        {[&](auto& a) { a % yes; }, "<bool value=\"1\" />"},
        {[&](auto& a) { a % no; }, "<bool value=\"0\" />"},
        {[&](auto& a) { a % i8; }, "<int8 value=\"-128\" />"},
        {[&](auto& a) { a % u8; }, "<uint8 value=\"255\" />"},
        {[&](auto& a) { a % i16; }, "<int16 value=\"-300\" />"},
        {[&](auto& a) { a % u16; }, "<uint16 value=\"65535\" />"},
        {[&](auto& a) { a % i32; }, "<int value=\"-7\" />"},
        {[&](auto& a) { a % u32; }, "<uint value=\"4000000000\" />"},
        {[&](auto& a) { a % i64; }, "<int64 value=\"-9000000000\" />"},
        {[&](auto& a) { a % u64; }, "<uint64 value=\"18446744073709551615\" />"},
        {[&](auto& a) { a % half; }, "<float value=\"0.5\" />"},
        {[&](auto& a) { a % tenth; }, "<float value=\"0.100000001\" />"},
        {[&](auto& a) { a % two; }, "<float value=\"2\" />"},
        {[&](auto& a) { a % dtenth; }, "<double value=\"0.10000000000000001\" />"},
        {[&](auto& a) { a % empty; }, "<string value=\"\" />"},
        // A value holding a double quote is put in single quotes.
        {[&](auto& a) { a % markup; }, "<string value='a&lt;b&amp;&quot;c&quot;' />"},
        {[&](auto& a) { a % wide; }, "<wstring value=\"\xC3\xA9\xF0\x9F\x98\x80\" />"},
    };
    for (const Case& c : cases)
    {
        const std::string expected = std::string("<archive>") + c.expected + "</archive>";
        EXPECT_EQ(saved(c.write), expected);
    }
}

TEST(XmlArchive, EmptyObjectAndEmptyVector)
{
    // An object that writes nothing still gets its element, so that loading finds something to
    // enter.
    FunctionSerializable nothing([](SerializeArchive&) {});
    EXPECT_EQ(saved([&](SerializeArchive& arc) { arc % nothing; }), "<archive><serializable /></archive>");

    // A container starts with its element count, so an empty one holds a zero and differs from an
    // empty object.
    std::vector<std::int32_t> none;
    EXPECT_EQ(saved([&](SerializeArchive& arc) { serializePlainContainer(arc, none); }),
              "<archive><serializable><int value=\"0\" /></serializable></archive>");

    ParsedArchive parsed("<archive><serializable /></archive>");
    SerializeArchiveXmlLoading arc(parsed.element());
    EXPECT_NO_THROW(arc % nothing);
}

TEST(XmlArchive, MapEntriesGoKeyThenValueInKeyOrder)
{
    // The entries are given out of order on purpose: the map sorts them, so key 1 is written
    // before key 7.
    std::map<std::uint32_t, float> weights{{7, 2.0f}, {1, 0.5f}};
    EXPECT_EQ(saved([&](SerializeArchive& arc) { serializeMapContainer(arc, weights); }),
              "<archive><serializable><int value=\"2\" /><uint value=\"1\" /><float value=\"0.5\" />"
              "<uint value=\"7\" /><float value=\"2\" /></serializable></archive>");
}

TEST(XmlArchive, MapKeepsTheFirstValueOfARepeatedKey)
{
    // The count of two covers both entries. The second is read in full, but its 9 does not replace
    // the 0.5 already held under key 1.
    ParsedArchive parsed("<archive><serializable><int value=\"2\" /><uint value=\"1\" /><float value=\"0.5\" />"
                         "<uint value=\"1\" /><float value=\"9\" /></serializable></archive>");
    SerializeArchiveXmlLoading arc(parsed.element());
    std::map<std::uint32_t, float> weights;
    serializeMapContainer(arc, weights);
    EXPECT_EQ(weights, (std::map<std::uint32_t, float>{{1, 0.5f}}));
}

TEST(XmlArchive, BytesReadAsNumbersKeepTheirLowBits)
{
    // 300 does not fit a byte and is not refused: 300 - 256 leaves 44.
    ParsedArchive parsed("<archive><int8 value=\"-5\" /><uint8 value=\"200\" /><uint8 value=\"300\" /></archive>");
    SerializeArchiveXmlLoading arc(parsed.element());
    std::int8_t a = 0;
    std::uint8_t b = 0, c = 0;
    arc % a % b % c;
    EXPECT_EQ(a, -5);
    EXPECT_EQ(b, 200);
    EXPECT_EQ(c, 44);
}

TEST(XmlArchive, BoolOtherThanZeroOrOneIsAFailedCheckAndFalse)
{
    LogCapture log;
    ParsedArchive parsed("<archive><bool value=\"true\" /><bool value=\"0\" /></archive>");
    SerializeArchiveXmlLoading arc(parsed.element());
    // Both start as true, so a false afterwards must come from loading.
    bool a = true, b = true;
    arc % a;
    EXPECT_FALSE(a);
    EXPECT_TRUE(log.hasFailedCheck("str == \"0\""));
    // A proper "0" logs nothing, so the single line counted below is the one from the failed
    // check.
    arc % b;
    EXPECT_FALSE(b);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(XmlArchive, LoadingErrorsAreLoggedAndThrownInOneFamily)
{
    // A document, the read tried on it and a part of the message expected in the log.
    struct Case
    {
        const char* text;
        std::function<void(SerializeArchive&)> read;
        const char* message;
    };
    std::int32_t i = 0;
    float f = 0.0f;
    std::uint32_t u = 0;
    double d = 0.0;
    FunctionSerializable nested([](SerializeArchive&) {});
    // The cases go from a missing or mismatched element, for plain values and for objects, to a
    // missing attribute and then to text that is not a whole number of the type: trailing
    // characters, overflow, a minus sign for an unsigned type, and nothing at all.
    const Case cases[] = {
        {"<archive />", [&](auto& a) { a % i; }, "Serialize: versioning error. Absent element in loaded data"},
        {"<archive><int value=\"1\" /></archive>", [&](auto& a) { a % f; },
         "Serialize: versioning error. Unexpected type 'int' (expecting 'float')"},
        {"<archive />", [&](auto& a) { a % nested; }, "Serialize: versioning error. element absent"},
        {"<archive><int value=\"1\" /></archive>", [&](auto& a) { a % nested; },
         "Serialize: versioning error. Types differs for element in loaded data"},
        {"<archive><int /></archive>", [&](auto& a) { a % i; }, "absent attribute \"value\""},
        {"<archive><int value=\"12x\" /></archive>", [&](auto& a) { a % i; }, "can't read '12x' as int"},
        {"<archive><int value=\"99999999999\" /></archive>", [&](auto& a) { a % i; }, "can't read"},
        {"<archive><uint value=\"-1\" /></archive>", [&](auto& a) { a % u; }, "can't read '-1' as uint"},
        {"<archive><double value=\"\" /></archive>", [&](auto& a) { a % d; }, "can't read '' as double"},
    };
    for (const Case& c : cases)
    {
        // A capture for each case keeps the message of one case from satisfying the next.
        LogCapture log;
        ParsedArchive parsed(c.text);
        SerializeArchiveXmlLoading arc(parsed.element());
        // One exception type covers all the cases, so a caller needs a single handler for bad
        // data.
        EXPECT_THROW(c.read(arc), TiXmlExt::Exception) << c.text;
        EXPECT_TRUE(log.contains(c.message)) << c.text;
    }
}

TEST(XmlArchive, ValuesNotReadArePassedOverSilently)
{
    ParsedArchive parsed("<archive><serializable><int value=\"1\" /><int value=\"2\" /></serializable>"
                         "<string value=\"after\" /><int value=\"3\" /></archive>");
    LogCapture log;
    SerializeArchiveXmlLoading arc(parsed.element());
    std::int32_t first = 0;
    // Reads one of the two numbers in its element. Loading must then carry on behind the whole
    // element, at the string, and not at the number left over inside.
    FunctionSerializable readsOne([&](SerializeArchive& a) { a % first; });
    std::string after;
    arc % readsOne % after;
    EXPECT_EQ(first, 1);
    EXPECT_EQ(after, "after");
    // Unread values are no error, neither the 2 inside the object nor the 3 at the end.
    EXPECT_TRUE(log.lines().empty());
}

TEST(XmlArchive, SkipPassesOneElementWhateverItIs)
{
    ParsedArchive parsed("<archive><serializable><int value=\"1\" /></serializable><float value=\"1\" />"
                         "<int value=\"7\" /></archive>");
    SerializeArchiveXmlLoading arc(parsed.element());
    // The first skip passes the object together with its content, the second the float, which
    // leaves the 7 as the next value.
    arc.skip();
    arc.skip();
    std::int32_t value = 0;
    arc % value;
    EXPECT_EQ(value, 7);

    // The archive is used up now. A skip past the end logs a failed check but does not throw, as
    // an exception here would fail the test.
    LogCapture log;
    arc.skip();
    EXPECT_TRUE(log.hasFailedCheck("xmlCurrent_"));
}

TEST(XmlArchive, HugeElementCountIsRefused)
{
    // The count promises a thousand million values while a single one follows.
    ParsedArchive parsed("<archive><serializable><int value=\"1000000000\" /><float value=\"1\" />"
                         "</serializable></archive>");
    SerializeArchiveXmlLoading arc(parsed.element());
    std::vector<float> values;
    EXPECT_THROW(serializePlainContainer(arc, values), TiXmlExt::Exception);
    // A capacity of zero shows that no memory was set aside on the word of the count.
    EXPECT_EQ(values.capacity(), 0u);
}

TEST(XmlArchive, InvalidUtf8InAWideStringBecomesReplacementCharacters)
{
    // FF is no lead byte and C3 lacks its second byte, so each becomes one replacement character
    // after the "a".
    ParsedArchive parsed("<archive><wstring value=\"a\xFF\xC3\" /></archive>");
    SerializeArchiveXmlLoading arc(parsed.element());
    std::wstring text;
    arc % text;
    EXPECT_EQ(text, L"a\uFFFD\uFFFD");
}

TEST(XmlArchive, CrcStringComesBackWithItsCrc)
{
    // Only the text is stored, so the CRC has to be made again from it on loading.
    CrcString name("Door_01");
    TiXmlElement archive("archive");
    SerializeArchiveXmlSaving saving(&archive);
    saving % name;
    EXPECT_EQ(print(archive), "<archive><string value=\"Door_01\" /></archive>");

    SerializeArchiveXmlLoading loading(&archive);
    // Starts with another name, so that both text and CRC must change to pass.
    CrcString loaded("other");
    loading % loaded;
    EXPECT_EQ(loaded.text, "Door_01");
    EXPECT_EQ(loaded.crc, name.crc);
}
}
