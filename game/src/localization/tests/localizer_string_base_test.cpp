#include "game/src/localization/localizer_string_base.h"
#include "game/src/localization/tests/string_table_test.h"

#include "engine/internals/logger/logger.h"

#include <unistd.h>

#include <vector>

namespace
{
class LocalizerStringBaseTest : public StringTableTest
{
protected:
    LocalizerStringBaseTest()
    {
        load(R"(<strings>
            <keys><space text="Space"/></keys>
            <greeting text="café"/>
            <nested><outer text="[$(nested/inner)$]"/><inner text="in $(keys/space)$"/></nested>
            <paren text="(keys/space)$"/>
            <open text="$(keys"/>
            <lines cyclic_text1="first" cyclic_text2="second"/>
            <cycle>
                <a text="A $(cycle/b)$"/>
                <b text="B $(cycle/a)$"/>
                <self text="x $(cycle/self)$ y"/>
                <reopen text="$(cycle/reopen"/>
            </cycle>
            <empty text=""/>
        </strings>)");
        log().clear();
    }

    std::wstring localize(const std::string& text) { return localizer_.localize(text); }

    LocalizerStringBase localizer_;
};

struct ExpansionCase
{
    const char* text;
    const wchar_t* shown;
    std::vector<std::string> errors;
};

TEST_F(LocalizerStringBaseTest, ReferencesAreReplacedByTheirTexts)
{
    const ExpansionCase cases[] = {
        {"Press $(keys/space)$ to jump", L"Press Space to jump", {}},
        {"no reference", L"no reference", {}},
        {"caf\xc3\xa9 $(greeting)$", L"caf\u00e9 caf\u00e9", {}},
        {"$(keys/space)$, $(keys/space)$", L"Space, Space", {}},
        {"$(lines)$ $(lines)$ $(lines)$", L"first second first", {}},
        // Brought-in texts are expanded as well, also where they end a reference begun in front of them.
        {"$(nested/outer)$", L"[in Space]", {}},
        {"$(open)$/space)$", L"Space", {}},
        {"$(empty)$$(keys/space)$", L"Space", {}},
        // Without a closing delimiter the rest stays; the id runs to the first one.
        {"$(keys/space", L"$(keys/space", {}},
        {"a )$ b $(keys/space)", L"a )$ b $(keys/space)", {}},
        {"$(one $(keys/space)$",
         L"<one $(keys/space>",
         {"StringBase::getString(): string \"one $(keys/space\" not found!!!"}},
        {"[$()$]", L"[<>]", {"StringBase::getString(): string \"\" not found!!!"}},
        {"$(missing)$ id", L"<missing> id", {"StringBase::getString(): string \"missing\" not found!!!"}},
    };
    for (const ExpansionCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        log().clear();
        EXPECT_EQ(localize(c.text), c.shown);
        EXPECT_EQ(log().messagesAtLevel(LogLevel::Error), c.errors);
    }
}

// Texts that refer to each other once cut the expansion off at the reference
// that would start over; each reference met so is left as it stands.
TEST_F(LocalizerStringBaseTest, AReferenceInsideItsOwnExpansionIsLeftAsItStands)
{
    const ExpansionCase cases[] = {
        {"$(cycle/a)$",
         L"A B $(cycle/a)$",
         {"LocalizerStringBase: string \"cycle/a\" refers back to itself, the reference is left as it stands"}},
        {"<$(cycle/self)$> $(cycle/b)$",
         L"<x $(cycle/self)$ y> B A $(cycle/b)$",
         {"LocalizerStringBase: string \"cycle/self\" refers back to itself, the reference is left as it stands",
          "LocalizerStringBase: string \"cycle/b\" refers back to itself, the reference is left as it stands"}},
        // A reference begun inside the expansion and closed behind it.
        {"$(cycle/reopen)$)$",
         L"$(cycle/reopen)$",
         {"LocalizerStringBase: string \"cycle/reopen\" refers back to itself, the reference is left as it stands"}},
    };
    for (const ExpansionCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        // A cycle that is not cut runs for ever: the child ends after a few seconds.
        ASSERT_EXIT(
            {
                alarm(5);
                localize(c.text);
                std::_Exit(0);
            },
            testing::ExitedWithCode(0), "");
        log().clear();
        EXPECT_EQ(localize(c.text), c.shown);
        EXPECT_EQ(log().messagesAtLevel(LogLevel::Error), c.errors);
    }
}

using RunawayExpansionTest = StringTableTest;

// Each level refers to the one below twice: the full text would double with each.
TEST_F(RunawayExpansionTest, TextsReferringToOthersManyTimesOverStopGrowing)
{
    StringBase& table = load("<strings/>");
    for (const std::size_t leafLength : {std::size_t(2), std::size_t(2000)})
    {
        SCOPED_TRACE(leafLength);
        std::string strings = "<strings><l0 text=\"" + std::string(leafLength, 'x') + "\"/>";
        for (int level = 1; level <= 16; ++level)
            strings += "<l" + std::to_string(level) + " text=\"$(l" + std::to_string(level - 1) + ")$$(l" +
                       std::to_string(level - 1) + ")$\"/>";
        writeStrings(strings + "</strings>");
        table.resourceChanged(StringBase::fileName);
        log().clear();
        const std::string shown = LocalizerStringBase::expandReferences("$(l16)$");
        EXPECT_LE(shown.size(), LocalizerStringBase::maxExpandedLength);
        EXPECT_NE(shown.find(")$"), std::string::npos);
        EXPECT_EQ(log().lines().size(), 1u);
        EXPECT_EQ(log().count("goes past 1000 references or 65536 bytes, the rest is left as it stands"), 1u);
    }
}
}
