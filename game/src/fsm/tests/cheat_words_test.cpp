// The cheat file reader on texts of its own: what it keeps, what it logs,
// and which word a typed tail fires.
#include "game/src/fsm/cheat_words.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/logger/testing/log_capture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace
{
using FsmStates::CheatWords;
using Strings = std::vector<std::string>;

// The texts are passed in directly, so this path serves to name the file in messages and to give
// the folder against which scripts resolve: "openup.lua" becomes "/cheats/openup.lua".
constexpr const char* path = "/cheats/cheats.xml";
// Starts the reader's own messages, as in "Owner: empty cheat word".
constexpr const char* owner = "Owner";

// One text with everything a read should leave behind. Words and scripts run in parallel: the
// script at an index belongs to the word at that index.
struct ReadCase
{
    const char* what;
    const char* text;
    Strings words;
    Strings scripts;
    // Length of the longest word kept, 0 when there is none; "allshards" makes it 9 in the first
    // case.
    std::uint32_t maxWordLength;
    // Fragments, one for each error in logged order, whereas the warnings below are complete
    // messages.
    Strings errors;
    Strings warnings;
};

// Runs each text through a fresh reader and compares words, scripts, longest length and log. The
// cases separate faults that lose everything, such as a syntax error or another root, from a
// missing attribute, which ends the reading but keeps the earlier pairs, and an empty word, which
// costs only itself.
TEST(CheatWordsTest, ReadsWordsScriptsAndReportsFaults)
{
    // In the first case "..\tools\x.lua" has its backslashes turned and steps out of "/cheats" to
    // "/tools/x.lua", and a function name after "#" survives the path's clean-up. In the last,
    // "Gate" is lowered and so counts as a second "gate", which is why the pair with "gates" is
    // reported twice; "pu" begins no other word.
    const ReadCase cases[] = {
        {"words in lower case, scripts against the file's folder",
         R"(<cheats>
              <cheat word="OpenUp" script="openup.lua"/>
              <cheat word="allShards" script="/scripts/give.lua#giveShards"/>
              <cheat word="x" script="..\tools\x.lua"/>
              <cheat word="dot" script="./sub/../dot.lua#f"/>
            </cheats>)",
         {"openup", "allshards", "x", "dot"},
         {"/cheats/openup.lua", "/scripts/give.lua#giveShards", "/tools/x.lua", "/cheats/dot.lua#f"},
         9,
         {},
         {}},
        {"other elements between the cheats are passed over",
         R"(<cheats><note/><cheat word="a" script="a.lua"/><!-- c --><cheat word="bb" script="b.lua"/></cheats>)",
         {"a", "bb"},
         {"/cheats/a.lua", "/cheats/b.lua"},
         2,
         {},
         {}},
        {"an empty file of cheats", "<cheats/>", {}, {}, 0, {}, {}},
        {"a syntax error keeps nothing",
         R"(<cheats><cheat word="a" script="a.lua"/>)",
         {},
         {},
         0,
         {"Owner: could not parse file \"/cheats/cheats.xml\": Error reading"},
         {}},
        {"another root keeps nothing",
         R"(<cheat word="a" script="a.lua"/>)",
         {},
         {},
         0,
         {": absent tag \"cheats\"",
          "Owner: could not parse file \"/cheats/cheats.xml\": TiXmlExt::ElementException caught"},
         {}},
        // The pairs before the fault stay; the conflict check is not reached.
        {"a missing attribute keeps the words before it",
         R"(<cheats><cheat word="gate" script="a.lua"/><cheat word="gates" script="b.lua"/>
                    <cheat word="c"/><cheat word="d" script="d.lua"/></cheats>)",
         {"gate", "gates"},
         {"/cheats/a.lua", "/cheats/b.lua"},
         5,
         {"<cheats><cheat>: absent attribute \"script\"",
          "Owner: could not parse file \"/cheats/cheats.xml\": TiXmlExt::AttributeException caught"},
         {}},
        {"a missing word",
         R"(<cheats><cheat script="a.lua"/></cheats>)",
         {},
         {},
         0,
         {"<cheats><cheat>: absent attribute \"word\"",
          "Owner: could not parse file \"/cheats/cheats.xml\": TiXmlExt::AttributeException caught"},
         {}},
        {"an empty word is skipped",
         R"(<cheats><cheat word="" script="e.lua"/><cheat word="a" script="a.lua"/></cheats>)",
         {"a"},
         {"/cheats/a.lua"},
         1,
         {"Owner: empty cheat word in \"/cheats/cheats.xml\" skipped"},
         {}},
        // Sorted: gate, gate, gates, up, upper; every pair where one begins the other.
        {"words that begin others are reported in sorted order",
         R"(<cheats><cheat word="upper" script="1.lua"/><cheat word="gates" script="2.lua"/>
                    <cheat word="Gate" script="3.lua"/><cheat word="up" script="4.lua"/>
                    <cheat word="gate" script="5.lua"/><cheat word="pu" script="6.lua"/></cheats>)",
         {"upper", "gates", "gate", "up", "gate", "pu"},
         {"/cheats/1.lua", "/cheats/2.lua", "/cheats/3.lua", "/cheats/4.lua", "/cheats/5.lua", "/cheats/6.lua"},
         5,
         {},
         {"Owner: conflicting words found! \"gate\" and \"gate\"",
          "Owner: conflicting words found! \"gate\" and \"gates\"",
          "Owner: conflicting words found! \"gate\" and \"gates\"",
          "Owner: conflicting words found! \"up\" and \"upper\""}},
    };
    for (const ReadCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Created anew for each case and before the parse, so that it holds the messages of this
        // text alone.
        LogCapture log;
        CheatWords cheats;
        cheats.parse(c.text, path, owner);
        EXPECT_EQ(cheats.getWords(), c.words);
        EXPECT_EQ(cheats.getScripts(), c.scripts);
        EXPECT_EQ(cheats.getMaxWordLength(), c.maxWordLength);
        const Strings errors = log.messagesAtLevel(LogLevel::Error);
        // An assertion, because the loop below uses the same index for both lists. A mismatch ends
        // the whole test, so the cases after it do not run.
        ASSERT_EQ(errors.size(), c.errors.size()) << ::testing::PrintToString(errors);
        for (std::size_t i = 0; i < errors.size(); ++i)
            EXPECT_NE(errors[i].find(c.errors[i]), std::string::npos) << errors[i];
        // Compared as a whole, so an unexpected, missing or reordered warning fails too.
        EXPECT_EQ(log.messagesAtLevel(LogLevel::Warning), c.warnings);
    }
}

// Reads three texts with one reader to show that nothing carries over from one to the next.
TEST(CheatWordsTest, AReadStartsAfreshAndAFailedOneLeavesNothingOfTheLast)
{
    LogCapture log;
    CheatWords cheats;
    cheats.parse(R"(<cheats><cheat word="longword" script="a.lua"/></cheats>)", path, owner);
    // Shorter than the word before it on purpose: a longest length that was only ever raised would
    // stay at 8 instead of falling to 2.
    cheats.parse(R"(<cheats><cheat word="ab" script="b.lua"/></cheats>)", path, owner);
    EXPECT_EQ(cheats.getWords(), Strings{"ab"});
    EXPECT_EQ(cheats.getMaxWordLength(), 2u);
    // The root is never closed, so this is a syntax error. The "ab" of the last good read must be
    // gone all the same.
    cheats.parse("<cheats>", path, owner);
    EXPECT_TRUE(cheats.getWords().empty());
    EXPECT_TRUE(cheats.getScripts().empty());
    EXPECT_EQ(cheats.getMaxWordLength(), 0u);
}

// The words of a cheat file, what the player has typed, and which of the words should answer.
struct MatchCase
{
    Strings words;
    const char* typed;
    std::optional<std::size_t> fired; // index of the word whose script runs
};

// A word fires when the typed text ends with it, whatever comes before. When several words fit,
// their place in the file decides and not their length.
TEST(CheatWordsTest, TheFirstWordInFileOrderThatEndsTheTailFires)
{
    // "openup" ends with both "up" and "openup", so index 0 fires in either order, while "xup"
    // ends with "up" alone and fires index 1. In "openupx" the word is no longer at the end, so
    // nothing fires.
    const MatchCase cases[] = {
        {{"openup"}, "openup", 0},
        {{"openup"}, "qwopenup", 0},
        {{"openup"}, "openu", std::nullopt},
        {{"openup"}, "openupx", std::nullopt},
        {{"openup"}, "", std::nullopt},
        {{"up", "openup"}, "openup", 0},
        {{"openup", "up"}, "openup", 0},
        {{"openup", "up"}, "xup", 1},
        // The reader knows no history: in play "gate" fires first and empties the tail.
        {{"gate", "gates"}, "gates", 1},
        {{"gate", "gates"}, "gate", 0},
        {{}, "anything", std::nullopt},
    };
    for (const MatchCase& c : cases)
    {
        // Each script is named after its word's index, so the path returned tells which word
        // fired: index 1 gives "/cheats/1.lua".
        std::string text = "<cheats>";
        for (std::size_t i = 0; i < c.words.size(); ++i)
            text += "<cheat word=\"" + c.words[i] + "\" script=\"" + std::to_string(i) + ".lua\"/>";
        text += "</cheats>";
        // Takes the conflict warnings that pairs such as "gate" and "gates" cause; they are not
        // compared here.
        LogCapture log;
        CheatWords cheats;
        cheats.parse(text, path, owner);
        // Null when no word fits, otherwise the script of the word that does.
        const std::string* fired = cheats.findEndingOf(c.typed);
        // In the branch without an expected word, the message that dereferences the pointer is
        // built only on failure, when the pointer is not null.
        if (c.fired)
        {
            // Must stop the test on null, as the next line dereferences the pointer.
            ASSERT_NE(fired, nullptr) << c.typed;
            EXPECT_EQ(*fired, "/cheats/" + std::to_string(*c.fired) + ".lua") << c.typed;
        }
        else
            EXPECT_EQ(fired, nullptr) << c.typed << " fired " << *fired;
    }
}
}
