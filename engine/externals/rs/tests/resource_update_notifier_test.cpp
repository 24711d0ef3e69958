/*
 * Checks who hears about a changed file. Each test subscribes listeners that record the paths they
 * are given, reports a change through the shared notifier, then compares the records.
 */
#include "engine/externals/rs/resource_update_notifier.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
struct Listener : ResourceUpdateCallback
{
    void resourceChanged(const std::string& path) override { heard.push_back(path); }
    std::vector<std::string> heard;
};

// The notifier is process-wide: each case uses files of its own.
TEST(ResourceUpdateNotifierTest, ListenersHearTheirFileUnderAnySpellingOfItsPath)
{
    struct Case
    {
        const char* subscribed;
        const char* changed;
        bool heard;
    };
    // Matching ignores letter case, slash direction, a missing leading slash and dot segments:
    // "/notifier/x/../d.xml" reduces to "/notifier/d.xml". The "e.xm" row shows that a mere prefix
    // is no match.
    const Case cases[] = {
        {"/notifier/a.xml", "/notifier/a.xml", true}, {"notifier/b.xml", "/notifier/b.xml", true},
        {"/Notifier/C.XML", "notifier\\c.xml", true}, {"/notifier/./d.xml", "/notifier/x/../d.xml", true},
        {"/notifier/e.xml", "/notifier/e.xm", false}, {"/notifier/f.xml", "/other/f.xml", false},
    };
    for (const Case& c : cases)
    {
        Listener listener;
        Rs::ResourceUpdateNotifier::instance().subscribe(c.subscribed, listener);
        Rs::ResourceUpdateNotifier::instance().notifyChanged(c.changed);
        // A listener receives the path as the reporter spelled it, so the one subscribed to
        // "/Notifier/C.XML" records "notifier\c.xml".
        EXPECT_EQ(listener.heard, c.heard ? std::vector<std::string>{c.changed} : std::vector<std::string>{})
            << c.subscribed << " told of " << c.changed;
    }
}

TEST(ResourceUpdateNotifierTest, EveryLiveListenerHearsAndAGoneOneIsSkipped)
{
    Listener first;
    auto gone = std::make_unique<Listener>();
    Listener last;
    for (Listener* listener : {&first, gone.get(), &last})
        Rs::ResourceUpdateNotifier::instance().subscribe("/notifier/shared.xml", *listener);
    // Destroyed without an unsubscribe call, between two listeners that must still be reached.
    gone.reset();

    Rs::ResourceUpdateNotifier::instance().notifyChanged("/notifier/shared.xml");
    // The second report shows that a subscription outlasts its first delivery, hence two entries
    // each.
    Rs::ResourceUpdateNotifier::instance().notifyChanged("/notifier/shared.xml");

    EXPECT_EQ(first.heard.size(), 2u);
    EXPECT_EQ(last.heard.size(), 2u);
}
}
