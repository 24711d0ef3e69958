// The dependence table of the turning-disc games: its reader and its carry rule.
#include "game/src/spec/minigames/discs/disc_dependences.h"

#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <gtest/gtest.h>

#include <tinyxml.h>

#include <string>
#include <utility>
#include <vector>

namespace DiscDependencesTests
{
using Gamecore::Puzzles::Discs::Dependences;
using Gamecore::Puzzles::Discs::readDependences;

// Wraps the text in a root element and reads it for four discs, so ids 0 to 3 are the valid ones
// in these tests. The document may go at the end, as the table holds plain numbers and no pointers
// into it.
Dependences read(const std::string& text)
{
    TiXmlDocument document;
    document.Parse(("<config>" + text + "</config>").c_str());
    return readDependences(*document.FirstChildElement("config"), 4);
}

TEST(DiscDependences, KeepTheFileOrderAndCarryToDirectFollowersOnly)
{
    // Disc 1 is listed twice, on either side of disc 2, and its second list makes it follow
    // itself.
    const Dependences table = read("<dependences><disc id='1'><dependence id='2' multiplier='-0.5'/>"
                                   "<dependence id='0' multiplier='2'/></disc><disc id='2'>"
                                   "<dependence id='3' multiplier='1'/></disc><disc id='1'>"
                                   "<dependence id='1' multiplier='1'/></disc></dependences>");
    std::vector<std::pair<std::uint32_t, float>> moved;
    const auto note = [&](std::uint32_t disc, float turn) { moved.emplace_back(disc, turn); };
    // A disc named twice gathers both lists; disc 2's own follower stays.
    Gamecore::Puzzles::Discs::carryTurn(table, 1, 4.0f, note);
    // A turn of 4 gives disc 2 4 * -0.5 = -2, disc 0 4 * 2 = 8 and disc 1 4 * 1 = 4. These
    // products are exact in a float, so plain equality will do.
    EXPECT_EQ(moved, (std::vector<std::pair<std::uint32_t, float>>{{2, -2.0f}, {0, 8.0f}, {1, 4.0f}}));
    moved.clear();
    // Disc 3 only follows and has no entry of its own, so carryTurn finds no list and calls
    // nothing.
    Gamecore::Puzzles::Discs::carryTurn(table, 3, 4.0f, note);
    EXPECT_TRUE(moved.empty());
}

TEST(DiscDependences, ADiscThatIsNotThereOrAnAbsurdMultiplierIsRejected)
{
    const struct
    {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"a driving disc above 3", "<dependences><disc id='4'/></dependences>", "disc 4 does not exist"},
        {"a follower above 3", "<dependences><disc id='0'><dependence id='9' multiplier='1'/></disc></dependences>",
         "disc 9 does not exist"},
        {"a negative id", "<dependences><disc id='-1'/></dependences>", "does not exist"},
        {"a multiplier that is no number",
         "<dependences><disc id='0'><dependence id='1' multiplier='nan'/>"
         "</disc></dependences>",
         "is not a finite number"},
        {"no multiplier", "<dependences><disc id='0'><dependence id='1'/></disc></dependences>", "multiplier"},
        {"no table", "", "dependences"},
    };
    for (const auto& c : cases)
    {
        // A fresh capture for each case, made before the read, so that a message from an earlier
        // case cannot satisfy this one.
        LogCapture log;
        EXPECT_THROW(read(c.text), TiXmlExt::Exception) << c.name;
        EXPECT_TRUE(log.contains(c.message)) << c.name << ": " << ::testing::PrintToString(log.lines());
    }
    // Only the element itself is required; without any disc in it the table is simply empty.
    EXPECT_TRUE(read("<dependences/>").empty());
}
}
