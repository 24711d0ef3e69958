// The cursors' tooltip placements read from "cursors/cursors.xml" in a
// mounted folder: the alignment words, what a damaged file leaves, and the
// answers for cursors with and without an entry.
#include "game/src/spec/cursor_tooltip_settings.h"

#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/physfs_ext/tests/mounted_folder.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Lets GoogleTest print readable values when a comparison fails. It stands outside the unnamed
// namespace because GoogleTest finds PrintTo by the namespace of the argument's type.
void PrintTo(const CursorTooltipPlacement& p, std::ostream* out)
{
    *out << "(" << p.offsetX << ", " << p.offsetY << ", h" << p.alignH << ", v" << p.alignV << ")";
}

namespace
{
using FsmStates::CursorTooltipSettings;

constexpr std::int32_t start = CursorTooltipPlacement::alignStart;
constexpr std::int32_t center = CursorTooltipPlacement::alignCenter;
constexpr std::int32_t end = CursorTooltipPlacement::alignEnd;
// The default placement, expected wherever the file gives a cursor nothing: offsets of 0 and both
// alignments at start.
const CursorTooltipPlacement zero;

// One question to the loaded settings, with the placement expected from the tooltip element and
// the one from reactive_tooltip.
struct Query
{
    // Empty asks what holds when no cursor shows, which is not the same as an id without an entry:
    // only the former falls back to the idle cursor's reactive placement.
    std::optional<std::string> cursor;
    CursorTooltipPlacement automatic;
    CursorTooltipPlacement reactive;
};

// One file with its expected outcome. All the queries go to the same loaded settings, so they also
// show what survives next to a damaged part.
struct Case
{
    const char* name;
    // No file at all when empty.
    std::optional<std::string> file;
    std::vector<Query> queries;
    // Each error logged, in order, by a part of its text.
    std::vector<std::string> errors;
};

// Adds the root element the loader expects; the cases about another root or broken XML write out
// their whole text instead.
std::string cursors(const std::string& body)
{
    return "<cursors>" + body + "</cursors>";
}

// The part shared by the errors that stop the reading. Cases append the exception's name where
// they check it.
const std::string parseError = "FsmStates::Root::initCursor(): could not parse file \"/cursors/cursors.xml\": ";

TEST(CursorTooltipSettingsTest, EachCursorsPlacementsAreReadOnceAndDamageLeavesTheDefault)
{
    // Damage has two reaches here. A bad word or number costs only its own field: "Center" with a
    // capital is refused, yet x="4" of the same element is kept. A cursor without an id stops the
    // reading: "a" before it keeps its offset of 1, and "c" after it gets the default although the
    // file gives it 3.
    const Case cases[] = {
        {"every word, and the offsets as given",
         cursors(R"(<cursor id="idle"><tooltip x="1.5" y="-2" align_h="right" align_v="bottom"/>
                                      <reactive_tooltip align_h="center" align_v="center"/></cursor>
                    <cursor id="a"><tooltip align_h="left" align_v="top" x="7"/></cursor>
                    <cursor id="b"><reactive_tooltip y="9" align_h="right" align_v="top"/></cursor>
                    <cursor id="c" src="c.png"/>)"),
         {{"idle", {1.5f, -2.0f, end, end}, {0.0f, 0.0f, center, center}},
          {"a", {7.0f, 0.0f, start, start}, zero},
          {"b", zero, {0.0f, 9.0f, end, start}},
          {"c", zero, zero},
          {"not listed", zero, zero},
          // No cursor shows: nothing for the tooltip, the idle cursor's for the reactive text.
          {std::nullopt, zero, {0.0f, 0.0f, center, center}}},
         {}},
        {"the first of two cursors of one id keeps its entries",
         cursors(R"(<cursor id="a"><tooltip x="1"/></cursor>
                    <cursor id="a"><tooltip x="2"/><reactive_tooltip x="3"/></cursor>)"),
         {{"a", {1.0f, 0.0f, start, start}, {3.0f, 0.0f, start, start}}},
         {}},
        {"unknown words are logged and leave their field",
         cursors(R"(<cursor id="a"><tooltip x="4" align_h="Center" align_v="middle"/>
                                   <reactive_tooltip align_h="" align_v="bottom"/></cursor>)"),
         {{"a", {4.0f, 0.0f, start, start}, {0.0f, 0.0f, start, end}}},
         {"FsmStates::Root::loadCursorTooltipSettings(): unrecognized horizontal align type 'Center'",
          "FsmStates::Root::loadCursorTooltipSettings(): unrecognized vertical align type 'middle'",
          "FsmStates::Root::loadCursorTooltipSettings(): unrecognized horizontal align type ''"}},
        {"an offset that is no number is logged and left at 0",
         cursors(R"(<cursor id="a"><tooltip x="far" y="5"/></cursor>)"),
         {{"a", {0.0f, 5.0f, start, start}, zero}},
         {"far"}},
        {"a cursor without an id ends the reading, what came before stays",
         cursors(R"(<cursor id="a"><tooltip x="1"/></cursor>
                    <cursor><tooltip x="2"/></cursor>
                    <cursor id="c"><tooltip x="3"/></cursor>)"),
         {{"a", {1.0f, 0.0f, start, start}, zero}, {"c", zero, zero}},
         {"", parseError + "TiXmlExt::AttributeException caught"}},
        {"another root element",
         R"(<pointers><cursor id="idle"><tooltip x="1"/><reactive_tooltip x="1"/></cursor></pointers>)",
         {{"idle", zero, zero}, {std::nullopt, zero, zero}},
         {"absent tag", parseError + "TiXmlExt::ElementException caught"}},
        {"no XML", "<cursors><cursor id=\"idle\"><tooltip x=", {{"idle", zero, zero}}, {parseError}},
        {"no file",
         std::nullopt,
         {{"idle", zero, zero}, {std::nullopt, zero, zero}},
         {"FsmStates::Root::initCursor(): could not open file \"/cursors/cursors.xml\""}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so no case sees the file of the one before. Without a file
        // to write it is still mounted, but holds no cursors.xml.
        MountedFolder folder;
        if (c.file)
            folder.write("cursors/cursors.xml", *c.file);
        // Starts before the loading, whose errors it has to catch, and stays through the queries,
        // so an error logged by a lookup would count too.
        LogCapture log;
        // The name passed in is the one that opens the expected messages, as in
        // "FsmStates::Root::initCursor()".
        const CursorTooltipSettings settings = CursorTooltipSettings::loadSpecificCursorSettings("FsmStates::Root");
        for (const Query& q : c.queries)
        {
            SCOPED_TRACE(q.cursor.value_or("no cursor"));
            // The table keeps ids as text for the trace; the settings are asked by CrcString.
            const std::optional<CrcString> cursor = q.cursor ? std::optional<CrcString>(*q.cursor) : std::nullopt;
            EXPECT_EQ(settings.getCursorTooltipSettings(cursor), q.automatic);
            EXPECT_EQ(settings.getReactiveTooltipSettings(cursor), q.reactive);
        }
        const std::vector<std::string> errors = log.errors();
        // Has to be an ASSERT: the loop below uses one index for both lists and would read past
        // the shorter one. A mismatch therefore ends the test, and the remaining cases don't run.
        ASSERT_EQ(errors.size(), c.errors.size()) << testing::PrintToString(errors);
        for (std::size_t i = 0; i < errors.size(); ++i)
            EXPECT_NE(errors[i].find(c.errors[i]), std::string::npos) << errors[i];
    }
}
}
