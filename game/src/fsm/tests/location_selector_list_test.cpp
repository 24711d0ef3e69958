/*
 * Checks how the list orders, pages and marks locations, without running a game. One test builds a
 * list from 85 shuffled names and probes the starts 0, 40 and 80. The other builds lists of a
 * single entry and compares the displayed text, where "(*) " goes before the location the player
 * is in.
 */
#include "game/src/fsm/location_selector_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace
{
using FsmStates::LocationSelectorList;

std::string name(int i)
{
    // Two digits keep text order equal to number order: "loc02" sorts before "loc10", where "loc2"
    // would not.
    char text[16];
    std::snprintf(text, sizeof text, "loc%02d.loc", i);
    return text;
}

TEST(LocationSelectorList, EightyFiveLocationsMakeThreePagesInOrder)
{
    std::vector<std::string> entries;
    entries.reserve(85);
    for (int i = 0; i < 85; ++i)
        entries.push_back(name(i));
    std::shuffle(entries.begin(), entries.end(), std::mt19937(7));
    const LocationSelectorList list(entries, "");

    struct Page
    {
        std::size_t start;
        bool before;
        bool after;
        std::size_t shown;
    };
    for (const Page& page : {Page{0, false, true, 40}, Page{40, true, true, 40}, Page{80, true, false, 5}})
    {
        SCOPED_TRACE(page.start);
        EXPECT_EQ(LocationSelectorList::hasPageBefore(page.start), page.before);
        EXPECT_EQ(list.hasPageAfter(page.start), page.after);
        // The last page is the short one: 85 - 80 leaves 5, below the page size of 40. The sizes
        // are unsigned, so a start past the end would wrap round.
        EXPECT_EQ(std::min(list.size() - page.start, LocationSelectorList::pageSize), page.shown);
        EXPECT_EQ(list.entry(page.start), name(int(page.start)));
    }
    EXPECT_FALSE(LocationSelectorList(std::vector<std::string>(40, "x.loc"), "").hasPageAfter(0))
        << "forty entries fit one page";
}

TEST(LocationSelectorList, OnlyThePlayersLocationIsMarkedWhicheverSlashItIsStoredWith)
{
    struct Case
    {
        const char* entry;
        const char* current;
        const char* text;
    };
    // Slashes of either kind match, but the entry is shown as stored. A name that is only the
    // beginning of the other does not match, in either direction, nor does "_" in place of a
    // slash, and an empty current location marks nothing.
    const Case cases[] = {
        {"lower/cellar.loc", "lower/cellar.loc", "(*) lower/cellar.loc"},
        {"lower/cellar.loc", "lower\\cellar.loc", "(*) lower/cellar.loc"},
        {"lower\\cellar.loc", "lower/cellar.loc", "(*) lower\\cellar.loc"},
        {"lower/cellar.loc", "lower/cellar.lo", "lower/cellar.loc"},
        {"lower/cellar.lo", "lower/cellar.loc", "lower/cellar.lo"},
        {"lower/cellar.loc", "lower_cellar.loc", "lower/cellar.loc"},
        {"yard.loc", "", "yard.loc"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.entry) + " | " + c.current);
        EXPECT_EQ(LocationSelectorList({c.entry}, c.current).text(0), c.text);
    }
}
}
