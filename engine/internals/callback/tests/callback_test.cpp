/*
 * Checks which observers a walk calls, in what order, and when links and managed observers are
 * freed. Listeners append "name:value" to a shared journal when called and "~name" when destroyed,
 * so one vector shows calls and deletions in their real order. A NamedListener's action runs
 * inside the walk, which lets a test add, destroy or notify at that point. Each test declares the
 * journal before its listeners, because their destructors still write to it.
 */
#include "engine/internals/callback/callback.h"

#include "engine/internals/logger/testing/logging_test.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
class Listener : public Callback<Listener>
{
public:
    virtual void onEvent(int value) = 0;
};

using Journal = std::vector<std::string>;

class NamedListener : public Listener
{
public:
    NamedListener(std::string name, Journal& journal) : name_(std::move(name)), journal_(journal) {}
    ~NamedListener() override { journal_.push_back("~" + name_); }

    void onEvent(int value) override
    {
        journal_.push_back(name_ + ":" + std::to_string(value));
        if (action)
            action();
    }

    std::function<void()> action;

private:
    std::string name_;
    Journal& journal_;
};

class Subject;

// Deletes itself when told, then notifies its subject again from inside the walk.
class SelfDeletingListener : public Listener
{
public:
    SelfDeletingListener(Subject& subject, Journal& journal) : subject_(subject), journal_(journal) {}
    ~SelfDeletingListener() override { journal_.push_back("~self"); }

    void onEvent(int value) override;

private:
    Subject& subject_;
    Journal& journal_;
};

// The tag makes the second list a distinct base type; a class cannot derive directly from the same
// base twice.
struct SecondListTag
{
};

class Subject : public CallbackSystem<Listener>, public CallbackSystem<Listener, SecondListTag>
{
public:
    using First = CallbackSystem<Listener>;
    using Second = CallbackSystem<Listener, SecondListTag>;
    using First::addCallback;
    using First::hasCallbacks;

    void notify(int value) { First::processCallbacks(&Listener::onEvent, value); }
    void notifySecond(int value) { Second::processCallbacks(&Listener::onEvent, value); }
};

void SelfDeletingListener::onEvent(int value)
{
    journal_.push_back("self:" + std::to_string(value));
    // The reference is a member of this object, so it is copied to a local before the delete; no
    // member may be touched afterwards.
    Subject& subject = subject_;
    delete this;
    subject.notify(value + 1);
}
}

using CallbackTest = LoggingTest;

TEST_F(CallbackTest, ObserversAreCalledInTheOrderTheyWereAdded)
{
    Journal journal;
    NamedListener a("a", journal), b("b", journal);
    Subject subject;
    subject.addCallback(b);
    subject.addCallback(a);
    subject.notify(1);
    subject.notify(2);
    EXPECT_EQ(journal, (Journal{"b:1", "a:1", "b:2", "a:2"}));
    EXPECT_TRUE(client().lines().empty());
}

TEST_F(CallbackTest, TaggedListsOfOneClassAreSeparate)
{
    Journal journal;
    NamedListener a("a", journal), b("b", journal);
    Subject subject;
    subject.Subject::First::addCallback(a);
    // Plain addCallback reaches just the first list, through the using declaration in Subject, so
    // the second list is named in full.
    subject.Subject::Second::addCallback(b);
    subject.notify(1);
    subject.notifySecond(2);
    EXPECT_EQ(journal, (Journal{"a:1", "b:2"}));
}

TEST_F(CallbackTest, DestroyedObserverIsSkippedByEverySubject)
{
    Journal journal;
    Subject first, second;
    NamedListener stays("stays", journal);
    {
        NamedListener gone("gone", journal);
        first.addCallback(gone);
        second.addCallback(gone);
        second.addCallback(stays);
        EXPECT_TRUE(first.hasCallbacks());
    }
    EXPECT_FALSE(first.hasCallbacks()) << "only a dead link is left";
    EXPECT_TRUE(second.hasCallbacks());
    first.notify(1);
    second.notify(2);
    second.notify(3);
    EXPECT_EQ(journal, (Journal{"~gone", "stays:2", "stays:3"}));
}

TEST_F(CallbackTest, SubjectGoingFirstLeavesTheObserverUsable)
{
    Journal journal;
    NamedListener listener("l", journal);
    {
        Subject shortLived;
        shortLived.addCallback(listener);
    }
    Subject later;
    // The destroyed subject deleted its link, whose hook left the observer's list by itself, so
    // the observer can be linked again.
    later.addCallback(listener);
    later.notify(5);
    EXPECT_EQ(journal, (Journal{"l:5"}));
}

TEST_F(CallbackTest, ManagedObserverDiesWithItsLastManagingSubject)
{
    Journal journal;
    auto first = std::make_unique<Subject>();
    auto second = std::make_unique<Subject>();
    auto* managed = new NamedListener("managed", journal);
    first->addCallback(*managed, true);
    second->addCallback(*managed, true);
    // Two managed links give a count of 2; this drops it to 1, and second.reset() to 0, which
    // deletes the observer.
    first.reset();
    EXPECT_EQ(journal, Journal{});
    second->notify(1);
    second.reset();
    EXPECT_EQ(journal, (Journal{"managed:1", "~managed"}));
    EXPECT_TRUE(client().lines().empty());
}

TEST_F(CallbackTest, UnmanagedLinkNeverDeletesTheObserver)
{
    Journal journal;
    NamedListener owned("owned", journal);
    {
        Subject subject;
        subject.addCallback(owned, false);
    }
    EXPECT_EQ(journal, Journal{});
}

TEST_F(CallbackTest, ObserverAddedDuringAWalkIsCalledInThatWalk)
{
    Journal journal;
    Subject subject;
    NamedListener late("late", journal);
    NamedListener adder("adder", journal);
    adder.action = [&] {
        subject.addCallback(late);
        adder.action = nullptr;
    };
    subject.addCallback(adder);
    // The new link goes to the end of the list and the loop compares with end() at each step, so
    // the walk reaches late after adder returns.
    subject.notify(1);
    EXPECT_EQ(journal, (Journal{"adder:1", "late:1"}));
}

TEST_F(CallbackTest, ObserverDestroyedDuringAWalkIsNotCalled)
{
    Journal journal;
    Subject subject;
    auto victim = std::make_unique<NamedListener>("victim", journal);
    NamedListener killer("killer", journal);
    killer.action = [&] { victim.reset(); };
    subject.addCallback(killer);
    subject.addCallback(*victim);
    // Destroying the victim clears the link's observer pointer but leaves the link in the list;
    // the walk meets it next and frees it. In the second walk the killer's reset does nothing.
    subject.notify(1);
    subject.notify(2);
    EXPECT_EQ(journal, (Journal{"killer:1", "~victim", "killer:2"}));
}

TEST_F(CallbackTest, NestedWalkLeavesDeadLinksToTheOuterWalk)
{
    Journal journal;
    Subject subject;
    // On the heap because onEvent runs delete this; the link is unmanaged, so it does not delete
    // the listener as well.
    auto* selfDeleting = new SelfDeletingListener(subject, journal);
    NamedListener last("last", journal);
    subject.addCallback(*selfDeleting);
    subject.addCallback(last);
    // The outer walk stands on the self-deleting link while the inner walk passes it.
    subject.notify(1);
    // Only now is the dead link freed: the outer walk of notify(1) had already stepped past it,
    // and the inner one, not being outermost, left it alone.
    subject.notify(3);
    EXPECT_EQ(journal, (Journal{"self:1", "~self", "last:2", "last:1", "last:3"}));
}

TEST_F(CallbackTest, ObserverCopyHasNoLinks)
{
    Journal journal;
    Subject subject;
    NamedListener original("original", journal);
    subject.addCallback(original);
    // The copy starts with an empty link list but has the same name and journal, so a copied link
    // would show up as a second "original:1".
    NamedListener copy(original);
    copy.action = [] {};
    subject.notify(1);
    EXPECT_EQ(journal, (Journal{"original:1"}));
}

TEST_F(CallbackTest, ObserverThatDestroysTheSubjectEndsTheWalk)
{
    Journal journal;
    auto subject = std::make_unique<Subject>();
    NamedListener destroyer("destroyer", journal);
    destroyer.action = [&] {
        // The subject's destructor finds a running walk, marks it and hands over its links. The
        // walk returns right after destroyer, and its own end deletes those links and with them
        // the managed observer, so "~owned" comes after "destroyer returns".
        subject.reset();
        journal.push_back("destroyer returns");
    };
    NamedListener after("after", journal);
    subject->addCallback(destroyer);
    subject->addCallback(*new NamedListener("owned", journal), true);
    subject->addCallback(after);
    subject->notify(1);
    // The owned observer outlives the call that destroyed its subject.
    EXPECT_EQ(journal, (Journal{"destroyer:1", "destroyer returns", "~owned"}));
    EXPECT_TRUE(client().lines().empty());
}

TEST_F(CallbackTest, SubjectDestroyedInANestedWalkEndsTheOuterWalkToo)
{
    Journal journal;
    auto subject = std::make_unique<Subject>();
    NamedListener outer("outer", journal);
    outer.action = [&] {
        outer.action = nullptr;
        subject->notify(2);
    };
    NamedListener destroyer("destroyer", journal);
    destroyer.action = [&] {
        if (subject)
            subject.reset();
    };
    NamedListener last("last", journal);
    subject->addCallback(outer);
    subject->addCallback(destroyer);
    subject->addCallback(last);
    // This walk calls outer, which starts notify(2); there destroyer destroys the subject. The
    // destructor marks both walks, so the inner one stops before last, and the outer one stops
    // before destroyer and last.
    subject->notify(1);
    EXPECT_EQ(journal, (Journal{"outer:1", "outer:2", "destroyer:2"}));
}
