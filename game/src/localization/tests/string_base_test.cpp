/*
 * Checks the string table through its public interface: how ids are formed, how providers step
 * through their variants, and what duplicates, unreadable files, reloads and calls out of order
 * lead to. Tests write a small "strings.xml", load it and compare both the texts and the captured
 * log. Since messages accumulate, the log is cleared wherever a later expectation must see only
 * what one step wrote.
 */
#include "game/src/localization/tests/string_table_test.h"

#include "engine/internals/logger/logger.h"

#include <vector>

namespace
{
using StringBaseTest = StringTableTest;

// The parse starts with the children of the root, so neither the root's name nor its text gets
// into the table. An element can be a string and a parent at once, as "a" with "a/b" is.
TEST_F(StringBaseTest, IdsAreTheElementNamesBelowTheRoot)
{
    StringBase& table = load(R"(<?xml version="1.0" encoding="utf-8"?>
        <strings text="root's own">
            <!-- a comment between strings -->
            <a text="A"><b cyclic_text1="B1" cyclic_text2="B2"/></a>
            <group><inner text="Inner"><deeper text="Deeper"/></inner></group>
        </strings>)");
    EXPECT_EQ(table.getString("a"), "A");
    EXPECT_EQ(table.getString("a/b"), "B1");
    EXPECT_EQ(table.getString("group/inner"), "Inner");
    EXPECT_EQ(table.getString("group/inner/deeper"), "Deeper");
    EXPECT_TRUE(log().lines().empty());

    // Neither the root nor an element without a text is a string.
    for (const char* missing : {"strings", "strings/a", "group", "b", "inner"})
    {
        // Each lookup logs its own error, and the comparison below expects exactly one.
        log().clear();
        EXPECT_EQ(table.getString(missing), std::string("<") + missing + ">");
        EXPECT_EQ(
            log().messagesAtLevel(LogLevel::Error),
            std::vector<std::string>{std::string("StringBase::getString(): string \"") + missing + "\" not found!!!"});
    }
    log().clear();
    // 0 is also the index of a real first variant, so only the log tells a missing id apart.
    EXPECT_EQ(table.getStringNextIndex("menu/start"), 0);
    EXPECT_EQ(log().messagesAtLevel(LogLevel::Error),
              std::vector<std::string>{"StringBase::getStringNextIndex(): string \"menu/start\" not found!!!"});
}

// One round of asking for the index and then taking the text.
struct Step
{
    int nextIndex;
    const char* text;
};

// An id with the random numbers fed to it and the rounds they must produce.
struct SequenceCase
{
    const char* id;
    std::deque<int> draws;
    std::vector<Step> steps;
};

// A draw becomes an index by the remainder of dividing by the number of variants. For "two", the
// draws 1, 1, 0, 3, 2, 4, 5 give 1, then 1 again (refused) and 0, then 1, then 0, then 0 again
// (refused) and 1: seven draws for five texts.
TEST_F(StringBaseTest, ProvidersHandOutTheirVariantsInOrder)
{
    StringBase& table = load(R"(<strings>
        <fixed text="Only"/>
        <one random_text1="Alone"/>
        <two random_text1="A" random_text2="B"/>
        <gap random_text1="First" random_text2="Second" random_text4="Fourth"/>
        <three random_text1="R1" random_text2="R2" random_text3="R3"/>
        <cycle cyclic_text1="C1" cyclic_text2="C2" cyclic_text3="C3" cyclic_text5="C5"/>
        <both random_text1="X" random_text2="Y" cyclic_text1="P" cyclic_text2="Q"/>
        <breaks random_text1="a\nb" random_text2="c\nd\n"/>
        <fixed_break text="\nline\\n"/>
    </strings>)");
    const SequenceCase cases[] = {
        {"fixed", {}, {{0, "Only"}, {0, "Only"}, {0, "Only"}}},
        // One variant needs no draw.
        {"one", {}, {{0, "Alone"}, {0, "Alone"}}},
        // A draw equal to the last index is drawn again, so two variants alternate.
        {"two", {1, 1, 0, 3, 2, 4, 5}, {{1, "B"}, {0, "A"}, {1, "B"}, {0, "A"}, {1, "B"}}},
        // Numbering ends at the first gap: the list has two variants.
        {"gap", {2, 5, 4}, {{0, "First"}, {1, "Second"}, {0, "First"}}},
        {"three", {7, 4, 1, 6}, {{1, "R2"}, {0, "R1"}}},
        {"cycle", {}, {{0, "C1"}, {1, "C2"}, {2, "C3"}, {0, "C1"}, {1, "C2"}}},
        {"both", {0, 1}, {{0, "X"}, {1, "Y"}}},
        {"breaks", {1, 0}, {{1, "c\nd\n"}, {0, "a\nb"}}},
        {"fixed_break", {}, {{0, "\nline\\\n"}}},
    };
    for (const SequenceCase& c : cases)
    {
        SCOPED_TRACE(c.id);
        // Scripted per case, so that the refused draws can be counted as well.
        draws_.script(c.draws);
        for (const Step& step : c.steps)
        {
            // Asking again before the text is taken draws nothing new.
            EXPECT_EQ(table.getStringNextIndex(c.id), step.nextIndex);
            EXPECT_EQ(table.getStringNextIndex(c.id), step.nextIndex);
            EXPECT_EQ(table.getString(c.id), step.text);
        }
        // A leftover would mean that fewer draws were made than the case expects.
        EXPECT_EQ(draws_.left(), 0u);
    }
    // The element "both" causes no warning either: only a "text" attribute beside variants is
    // reported, not cyclic variants beside random ones.
    EXPECT_TRUE(log().lines().empty());
}

// The warnings come while the file is parsed, which is why they carry the prefix of parse(). The
// element "rc" has no "text" attribute and adds none.
TEST_F(StringBaseTest, TextIsLeftOutBesideVariantsWithAWarning)
{
    StringBase& table = load(R"(<strings>
        <r random_text1="R" text="plain r"/>
        <c cyclic_text1="C" text="plain c"/>
        <rc random_text1="R" cyclic_text1="C"/>
    </strings>)");
    EXPECT_EQ(log().messagesAtLevel(LogLevel::Warning),
              (std::vector<std::string>{
                  "StringBase::parse(\"strings.xml\") : strings.xml: \"text\" attribute is ignored when "
                  "\"random_text1\" is present! text:\n\nplain r\n\n",
                  "StringBase::parse(\"strings.xml\") : strings.xml: \"text\" attribute is ignored when "
                  "\"cyclic_text1\" is present! text:\n\nplain c\n\n"}));
    EXPECT_EQ(log().lines().size(), 2u);
    EXPECT_EQ(table.getString("r"), "R");
    EXPECT_EQ(table.getString("c"), "C");
    EXPECT_EQ(table.getString("rc"), "R");
}

// Equal ids may also come from separate parents: the two "g" elements share one prefix, so the
// second "x" is refused while "y" is still added. An element without a text does not occupy its
// id, so the later "empty" is no duplicate.
TEST_F(StringBaseTest, TheFirstOfTwoEqualIdsStays)
{
    StringBase& table = load(R"(<strings>
        <a text="first"/>
        <a text="second"/>
        <g><x text="one"/></g>
        <g><x cyclic_text1="two"/><y text="kept"/></g>
        <empty/><empty text="defined later"/>
    </strings>)");
    EXPECT_EQ(log().messagesAtLevel(LogLevel::Warning),
              (std::vector<std::string>{"StringBase::parse(\"strings.xml\") : duplicate string found! id: 'a'",
                                        "StringBase::parse(\"strings.xml\") : duplicate string found! id: 'g/x'"}));
    EXPECT_EQ(table.getString("a"), "first");
    EXPECT_EQ(table.getString("g/x"), "one");
    EXPECT_EQ(table.getString("g/y"), "kept");
    EXPECT_EQ(table.getString("empty"), "defined later");
}

// A state of the file and the beginning of the error it must cause.
struct BadFile
{
    const char* name;
    const char* text; // null: no file
    const char* message;
};

// The table object is created even when its file cannot be used; lookups then treat every id as
// missing.
TEST_F(StringBaseTest, UnreadableFilesLeaveAnEmptyTable)
{
    const BadFile cases[] = {
        {"missing", nullptr, "StringBase::parse(\"strings.xml\") : StringBase: could not open file \"strings.xml\""},
        {"broken", "<strings><a text=\"A\"></strings>",
         "StringBase::parse(\"strings.xml\") : StringBase: could not parse file \"strings.xml\": "},
        {"empty", "", "StringBase::parse(\"strings.xml\") : StringBase: could not parse file \"strings.xml\": "},
        {"no root", "<?xml version=\"1.0\"?><!-- nothing -->",
         "StringBase::parse(\"strings.xml\") : StringBase: root XML element not found in \"strings.xml\""},
    };
    for (const BadFile& c : cases)
    {
        SCOPED_TRACE(c.name);
        log().clear();
        removeStrings();
        if (c.text)
            writeStrings(c.text);
        // The constructor parses, so each case creates its own table and shuts it down at the end
        // of the round.
        StringBase::initialize();
        // Taken before the lookup below, which logs an error of its own.
        const std::vector<std::string> errors = log().messagesAtLevel(LogLevel::Error);
        // back() needs at least one element, so the test stops here if there is none.
        ASSERT_FALSE(errors.empty());
        // Compares the beginning only: the parse errors end with TinyXML's own description.
        EXPECT_EQ(errors.back().rfind(c.message, 0), 0u) << errors.back();
        EXPECT_EQ(StringBase::instance()->getString("a"), "<a>");
        StringBase::shutdown();
    }
}

TEST_F(StringBaseTest, AReloadStartsAfreshAndAFailedOneEmptiesTheTable)
{
    StringBase& table = load(R"(<strings><c cyclic_text1="1" cyclic_text2="2" cyclic_text3="3"/></strings>)");
    EXPECT_EQ(table.getString("c"), "1");
    EXPECT_EQ(table.getString("c"), "2");
    // getString() returns a copy, which must outlive the provider that the reload destroys.
    const std::string before = table.getString("c");

    writeStrings(R"(<strings><c cyclic_text1="one" cyclic_text2="two"/></strings>)");
    table.resourceChanged("strings.xml");
    EXPECT_EQ(before, "3");
    EXPECT_TRUE(log().contains("StringBase: \"strings.xml\" has changed, reloading!"));
    EXPECT_EQ(table.getStringNextIndex("c"), 0);
    EXPECT_EQ(table.getString("c"), "one");

    // The file breaks off inside an attribute. The old entries are gone before parsing fails, so
    // "c" is now missing.
    writeStrings("<strings><c cyclic_text1=");
    table.resourceChanged("strings.xml");
    EXPECT_EQ(table.getString("c"), "<c>");
}

// Calls out of order only fail a check: instance() gives null, shutdown() without a table does
// nothing more, and a second initialize() keeps the first table. The first part has to run before
// load() creates one.
TEST_F(StringBaseTest, TheTableExistsOnceBetweenInitializeAndShutdown)
{
    EXPECT_EQ(StringBase::instance(), nullptr);
    EXPECT_TRUE(log().hasFailedCheck("self_"));
    // Without this, the failed check of instance() would satisfy the next expectation too.
    log().clear();
    StringBase::shutdown();
    EXPECT_TRUE(log().hasFailedCheck("self_"));

    StringBase& table = load(R"(<strings><a text="A"/></strings>)");
    log().clear();
    StringBase::initialize();
    EXPECT_TRUE(log().hasFailedCheck("!self_"));
    EXPECT_EQ(StringBase::instance(), &table);
    EXPECT_EQ(table.getString("a"), "A");
}
}
