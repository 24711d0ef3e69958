/*
 * Tests the TinyXML helpers on small documents parsed from memory and on files written to a
 * mounted folder. The fixtures build on LoggingTest, whose client collects log lines, so a test
 * can check both the result and what was logged on the way. A refused value is expected to leave a
 * line and throw, while an absent attribute with a default stays silent. Loops that check lines
 * clear the client first, because lines pile up otherwise.
 */
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include "engine/internals/logger/testing/logging_test.h"
#include "engine/internals/physfs_ext/tests/mounted_folder.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

// A document parsed from memory, with a few elements to read.
class TiXmlExtTest : public LoggingTest
{
protected:
    void SetUp() override
    {
        LoggingTest::SetUp();
        document_.Parse(R"(<config>
            <item name="lamp" scale="2.5" count="3" size="7" visible="Yes" bad="many"/>
            <item name="chair"/>
            <text/><other/><text/><text/>
            <position x="1" y="2.5" z="-3"/>
            <color r="0.1" g="0.2" b="0.3" a="1"/>
            <flat x="1" z="3"/>
        </config>)");
        // Stops here on a failed parse, because RootElement could then be null and the next lines
        // dereference it.
        ASSERT_FALSE(document_.Error()) << document_.ErrorDesc();
        config_ = document_.RootElement();
        item_ = config_->FirstChildElement("item");
    }

    // Owns the tree; config_ and item_ point into it and are valid only while it lives.
    TiXmlDocument document_;
    TiXmlElement* config_ = nullptr;
    TiXmlElement* item_ = nullptr;
};
}

// Each type converts its own text, and an absent attribute gives the default handed in. The
// closing check shows that this fallback logs nothing, unlike a value that fails to convert.
TEST_F(TiXmlExtTest, ReadAttrConvertsOrFallsBackToTheDefault)
{
    EXPECT_FLOAT_EQ(TiXmlExt::readAttr(item_, "scale", 1.0f), 2.5f);
    EXPECT_FLOAT_EQ(TiXmlExt::readAttr(item_, "absent", 1.0f), 1.0f);
    EXPECT_EQ(TiXmlExt::readAttr(item_, "count", 0), 3);
    EXPECT_EQ(TiXmlExt::readAttr(item_, "size", 0u), 7u);
    EXPECT_EQ(TiXmlExt::readAttr<std::string>(item_, "name", ""), "lamp");
    EXPECT_EQ(TiXmlExt::readAttr<std::string>(item_, "absent", "none"), "none");
    EXPECT_TRUE(TiXmlExt::readAttr(item_, "visible", false));
    EXPECT_TRUE(client().lines().empty());
}

// The second item has no count. The reader logs the full path, then throws an exception that
// carries just the element's own name and the attribute's.
TEST_F(TiXmlExtTest, ReadAttrCheckedReportsTheAbsentAttributeWithThePath)
{
    const TiXmlElement* chair = item_->NextSiblingElement("item");
    try
    {
        TiXmlExt::readAttrChecked<int>(chair, "count");
        FAIL() << "no exception";
    }
    catch (const TiXmlExt::AttributeException& e)
    {
        EXPECT_EQ(e.elementName, "item");
        EXPECT_EQ(e.attrName, "count");
    }
    ASSERT_EQ(client().lines().size(), 1u);
    EXPECT_EQ(client().lines()[0].level, LogLevel::Error);
    EXPECT_EQ(client().lines()[0].message, "<><config><item>: absent attribute \"count\"");
    EXPECT_EQ(TiXmlExt::readAttrChecked<std::string>(chair, "name"), "chair");
}

TEST_F(TiXmlExtTest, ExceptionsShareTheirBase)
{
    EXPECT_THROW(TiXmlExt::readAttrChecked<float>(config_, "missing"), TiXmlExt::Exception);
    EXPECT_THROW(TiXmlExt::getFirstChildChecked(config_, "missing"), TiXmlExt::Exception);
}

// Text that doesn't convert gives the default from readAttr and an exception from readAttrChecked.
// Both ways the text and the wanted type are logged; "2.5" isn't cut down to 2 for an unsigned
// int.
TEST_F(TiXmlExtTest, BadNumbersAreLoggedAndNeverInvented)
{
    EXPECT_EQ(TiXmlExt::readAttr(item_, "bad", 4), 4);
    EXPECT_FLOAT_EQ(TiXmlExt::readAttr(item_, "name", 0.5f), 0.5f);
    EXPECT_THROW(TiXmlExt::readAttrChecked<unsigned int>(item_, "scale"), TiXmlExt::AttributeException);
    EXPECT_EQ(client().messages(), (Lines{"Bad lexical cast 'many' -> 'int'", "Bad lexical cast 'lamp' -> 'float'",
                                          "Bad lexical cast '2.5' -> 'unsigned int'"}));
}

// Every way of writing a number reads as the C library reads it, rounded to
// the nearest float (ties to even), or is refused.
TEST_F(TiXmlExtTest, FloatsReadAsTheCLibraryRoundsThem)
{
    // 16777217 is 2^24 + 1, halfway between the floats 16777216 and 16777218; the tie goes to the
    // even significand, 16777216. For 16777219 it goes up to 16777220. Plain decimals and forms
    // left to the cast are mixed, so both paths of convert are measured against strtof.
    const char* const read[] = {
        "0",
        "-0",
        "2.5",
        "-1000000",
        "007.25",
        "0.1",
        "16777217",
        "16777219",
        "1.000000059604644775390625",                      // halfway to the next float: stays
        "1.000000059604644775390625000000000000000001",    // beyond halfway: up
        "340282356779733661637539395458142568447",         // just under where floats end
        "0.000000000000000000000000000000000000000000001", // below the normal floats
        "+1.5",
        "1.",
        ".5",
        "2.5e5",
        "1e-3",
        "inf",
        "-nan",
    };
    for (const char* text : read)
    {
        SCOPED_TRACE(text);
        float value = 42.0f;
        ASSERT_TRUE(TiXmlExt::convert(text, value));
        const float expected = std::strtof(text, nullptr);
        // NaN equals nothing, itself included, so it gets its own test. The rest compare by bits,
        // which tells -0 from 0.
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(value));
        else
            EXPECT_EQ(std::bit_cast<uint32_t>(value), std::bit_cast<uint32_t>(expected));
    }
    for (const char* text :
         {"", "-", "1.2.3", "1,5", "12a", " 1", "1 ", "--1", "1e", "0x10", "340282366920938463463374607431768211456"})
    {
        // strtof would take a number from several of these, such as 12 from "12a", 16 from "0x10"
        // and 1 from " 1"; convert refuses them and leaves the output alone. The long number is
        // 2^128, just past the largest float.
        SCOPED_TRACE(text);
        float value = 42.0f;
        EXPECT_FALSE(TiXmlExt::convert(text, value));
        EXPECT_EQ(value, 42.0f);
    }
}

// Only the first character counts, so "Yellow" is true. Unknown or empty text still converts, to
// false, with a line in the log.
TEST_F(TiXmlExtTest, BoolReadsTheFirstCharacter)
{
    struct Case
    {
        const char* text;
        bool value;
        bool logged;
    };
    const std::vector<Case> cases = {
        {"1", true, false},   {"true", true, false},   {"True", true, false}, {"yes", true, false},
        {"Yes", true, false}, {"Yellow", true, false}, {"0", false, false},   {"false", false, false},
        {"F", false, false},  {"no", false, false},    {"N", false, false},   {"maybe", false, true},
        {"", false, true},
    };
    for (const Case& c : cases)
    {
        client().clear();
        // Starts as the opposite of the expected value, so an output left unwritten would fail.
        bool value = !c.value;
        EXPECT_TRUE(TiXmlExt::convert<bool>(c.text, value));
        EXPECT_EQ(value, c.value) << c.text;
        if (c.logged)
            EXPECT_EQ(client().messages(),
                      Lines{"Bad bool value in XML attribute: \"" + std::string(c.text) + "\"! Defaulting to false."});
        else
            EXPECT_TRUE(client().lines().empty()) << c.text;
    }
}

TEST_F(TiXmlExtTest, GetFirstChildCheckedFindsOrThrows)
{
    EXPECT_EQ(TiXmlExt::getFirstChildChecked(config_, "item"), item_);
    try
    {
        TiXmlExt::getFirstChildChecked(config_, "missing");
        FAIL() << "no exception";
    }
    catch (const TiXmlExt::ElementException& e)
    {
        EXPECT_EQ(e.elementName, "config");
        EXPECT_EQ(e.childName, "missing");
    }
    EXPECT_EQ(client().messages(), Lines{"<><config>: absent tag \"missing\""});
}

// A null name ends like an absent one, after a failed debug check. That makes three lines: one
// check from readAttr, then a check and an absent-tag line from getFirstChildChecked.
TEST_F(TiXmlExtTest, NullNamesAreFailedChecks)
{
    EXPECT_EQ(TiXmlExt::readAttr(item_, nullptr, 5), 5);
    EXPECT_THROW(TiXmlExt::getFirstChildChecked(config_, nullptr), TiXmlExt::ElementException);
    ASSERT_EQ(client().lines().size(), 3u);
    EXPECT_NE(client().lines()[0].message.find("debug check (attrName) failed"), std::string::npos);
    EXPECT_NE(client().lines()[1].message.find("debug check (childName) failed"), std::string::npos);
}

// The path includes the document node, whose value is empty, and so begins with <> for an element
// in a document.
TEST_F(TiXmlExtTest, ElementPathRunsFromTheDocumentDown)
{
    EXPECT_EQ(TiXmlExt::getElementPath(config_), "<><config>");
    EXPECT_EQ(TiXmlExt::getElementPath(item_), "<><config><item>");
    EXPECT_EQ(TiXmlExt::getElementPath(&document_), "<>");
}

// The flat element has x and z but no y, so readVector3 gets past x and stops at y with a single
// line.
TEST_F(TiXmlExtTest, VectorsAndColoursReadTheirComponents)
{
    const Vector3 position = TiXmlExt::readVector3(config_->FirstChildElement("position"));
    EXPECT_FLOAT_EQ(position.x, 1.0f);
    EXPECT_FLOAT_EQ(position.y, 2.5f);
    EXPECT_FLOAT_EQ(position.z, -3.0f);
    const Vector4 color = TiXmlExt::readColor(config_->FirstChildElement("color"));
    EXPECT_FLOAT_EQ(color.x, 0.1f);
    EXPECT_FLOAT_EQ(color.w, 1.0f);
    EXPECT_THROW(TiXmlExt::readVector3(config_->FirstChildElement("flat")), TiXmlExt::AttributeException);
    EXPECT_EQ(client().messages(), Lines{"<><config><flat>: absent attribute \"y\""});
}

// The bound itself is allowed: -1000000 passes and -1000001 doesn't. The log shows the latter as
// -1e+06 because %g keeps six significant digits. Infinity and NaN are refused as not finite
// before the bound is looked at.
TEST_F(TiXmlExtTest, CheckedFloatsAreFiniteAndWithinTheirBound)
{
    const struct
    {
        const char* text;
        bool read;
        const char* logged;
    } cases[] = {
        {"-1000000", true, ""},
        {"2.5e5", true, ""},
        {"1e30", false, "<><config><number>: attribute \"value\" is beyond 1e+06 (1e+30)"},
        {"-1000001", false, "<><config><number>: attribute \"value\" is beyond 1e+06 (-1e+06)"},
        {"inf", false, "<><config><number>: attribute \"value\" is not a finite number (inf)"},
        {"nan", false, "<><config><number>: attribute \"value\" is not a finite number (nan)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        client().clear();
        // Hung under config_ so that the logged path starts at the document.
        TiXmlElement& number = *TiXmlExt::addChildElement(config_, "number");
        number.SetAttribute("value", c.text);
        if (c.read)
            EXPECT_FLOAT_EQ(TiXmlExt::readFloatChecked(number, "value"), std::stof(c.text));
        else
            EXPECT_THROW(TiXmlExt::readFloatChecked(number, "value"), TiXmlExt::AttributeException);
        EXPECT_EQ(client().messages(), c.read ? Lines{} : Lines{c.logged});
        // RemoveChild deletes the element, so number must not be used after it.
        config_->RemoveChild(&number);
    }
    // A bound passed in replaces the default: count is 3, within 3 but beyond 2.
    EXPECT_EQ(TiXmlExt::readIntChecked(*item_, "count", 3), 3);
    EXPECT_THROW(TiXmlExt::readIntChecked(*item_, "count", 2), TiXmlExt::AttributeException);
    EXPECT_FLOAT_EQ(TiXmlExt::readFloatChecked(*item_, "scale", 3.0f), 2.5f);
    EXPECT_THROW(TiXmlExt::readFloatChecked(*item_, "scale", 2.0f), TiXmlExt::AttributeException);

    const Vector3 position = TiXmlExt::readPositionChecked(config_->FirstChildElement("position"));
    EXPECT_FLOAT_EQ(position.z, -3.0f);
    config_->FirstChildElement("position")->SetAttribute("y", "1e30");
    EXPECT_THROW(TiXmlExt::readPositionChecked(config_->FirstChildElement("position")), TiXmlExt::AttributeException);
}

// Text that converts may still be no usable number: each reader refuses it
// with one line naming the element, or gives the value without a line.
TEST_F(TiXmlExtTest, NumberReadersRefuseWhatTheyCannotUse)
{
    enum Reader
    {
        Finite,
        FiniteOptional,
        Positive
    };
    struct Case
    {
        Reader reader;
        const char* text;
        // The value read; none when refused.
        std::optional<float> value;
    };
    // Zero separates the readers: Finite takes it, while Positive refuses both 0 and -0. Neither
    // sets an upper bound, so 1e30 passes.
    const Case cases[] = {
        {Finite, "-2.5", -2.5f},       {Finite, "0", 0.0f},         {Finite, "1e30", 1e30f},
        {Finite, "nan", {}},           {Finite, "inf", {}},         {Finite, "-inf", {}},
        {FiniteOptional, "0.5", 0.5f}, {FiniteOptional, "nan", {}}, {FiniteOptional, "-inf", {}},
        {Positive, "0.25", 0.25f},     {Positive, "1e30", 1e30f},   {Positive, "0", {}},
        {Positive, "-0", {}},          {Positive, "-1", {}},        {Positive, "nan", {}},
        {Positive, "inf", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.reader) + " " + c.text);
        client().clear();
        // Belongs to no document, so its path is just <speed>, without the leading <>.
        TiXmlElement speed("speed");
        speed.SetAttribute("value", c.text);
        const auto read = [&] {
            switch (c.reader)
            {
            case Finite:
                return TiXmlExt::readFiniteAttrChecked(speed, "value");
            case FiniteOptional:
                return TiXmlExt::readFiniteAttr(speed, "value", 1.0f);
            case Positive:
                return TiXmlExt::readPositiveAttrChecked(speed, "value");
            }
            return 0.0f;
        };
        if (c.value)
        {
            EXPECT_EQ(read(), *c.value);
            EXPECT_TRUE(client().lines().empty());
            continue;
        }
        EXPECT_THROW(read(), TiXmlExt::AttributeException);
        ASSERT_EQ(client().lines().size(), 1u);
        // Compared as a prefix, which leaves open how the value itself is printed.
        const std::string expected = c.reader == Positive
                                         ? "<speed>: attribute \"value\" is not a finite number above 0"
                                         : "<speed>: attribute \"value\" is not a finite number (";
        EXPECT_EQ(client().lines()[0].message.rfind(expected, 0), 0u) << client().lines()[0].message;
    }
    TiXmlElement none("speed");
    EXPECT_EQ(TiXmlExt::readFiniteAttr(none, "value", 2.0f), 2.0f);
    EXPECT_THROW(TiXmlExt::readPositiveAttrChecked(none, "value"), TiXmlExt::AttributeException);
}

// The three text elements are counted although another element stands among them, and an unknown
// name counts 0. The new element goes last among config_'s children.
TEST_F(TiXmlExtTest, ChildElementsAreCountedAndAppended)
{
    EXPECT_EQ(TiXmlExt::countChildElements(config_, "text"), 3);
    EXPECT_EQ(TiXmlExt::countChildElements(config_, "none"), 0);
    TiXmlElement* added = TiXmlExt::addChildElement(config_, "text");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(config_->LastChild(), added);
    EXPECT_EQ(TiXmlExt::countChildElements(config_, "text"), 4);
}

class LoadDocumentTest : public LoggingTest
{
protected:
    MountedFolder folder_;
};

// Written as config.xml and opened as Config.xml, so the lookup has to ignore case.
TEST_F(LoadDocumentTest, ParsesAFileOfTheVirtualFileSystem)
{
    folder_.write("config.xml", "<config><profiles auto_backups_quantity=\"3\"/></config>");
    const auto document = TiXmlExt::loadDocumentFromFile("Config.xml");
    ASSERT_NE(document, nullptr);
    const TiXmlElement* profiles = TiXmlExt::getFirstChildChecked(document->RootElement(), "profiles");
    EXPECT_EQ(TiXmlExt::readAttrChecked<int>(profiles, "auto_backups_quantity"), 3);
}

// The missing file leaves two lines, one from reading the file and one from the loader; the broken
// file leaves only the loader's.
TEST_F(LoadDocumentTest, UnreadableOrBrokenFilesAreLoggedAndGiveNothing)
{
    folder_.write("broken.xml", "<config><unclosed></config>");
    EXPECT_EQ(TiXmlExt::loadDocumentFromFile("missing.xml"), nullptr);
    EXPECT_EQ(TiXmlExt::loadDocumentFromFile("broken.xml"), nullptr);
    const Lines messages = client().messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[1], "TiXmlExt::loadDocumentFromFile(): Could not open file \"missing.xml\"!");
    EXPECT_EQ(messages[2].rfind("TiXmlExt::loadDocumentFromFile(): could not parse file \"broken.xml\": ", 0), 0u)
        << messages[2];
    EXPECT_GT(messages[2].size(),
              std::string("TiXmlExt::loadDocumentFromFile(): could not parse file \"broken.xml\": ").size());
}

// The first ten characters are exactly <a x="1"/>; <b/> lies in the same buffer beyond the view
// and must not show up as a sibling.
TEST(ParseDocumentTest, ReadsOnlyTheGivenBytes)
{
    const std::string buffer = "<a x=\"1\"/><b/>";
    TiXmlDocument document;
    ASSERT_TRUE(TiXmlExt::parseDocument(document, std::string_view(buffer).substr(0, 10)));
    EXPECT_STREQ(document.RootElement()->Value(), "a");
    EXPECT_EQ(document.RootElement()->NextSiblingElement(), nullptr);
}

TEST(ParseDocumentTest, TextCutInsideAMultiByteNameFailsWithinItsBuffer)
{
    // Under the sanitizers this also proves the parser stays inside the padded copy.
    for (const std::string_view text : {"<\xC3", "<a \xE2\x82", "<a b=\"\xF0\x9F\x98"})
    {
        // The lead bytes C3, E2 and F0 announce two, three and four bytes, and each text ends one
        // short.
        TiXmlDocument document;
        EXPECT_FALSE(TiXmlExt::parseDocument(document, text)) << text;
    }
}
