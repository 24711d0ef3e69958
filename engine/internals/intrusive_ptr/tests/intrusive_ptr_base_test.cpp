/*
 * Checks when a counted object dies and how many references it reports. The destructor of Tracked
 * adds to an int owned by the test, so destruction can be seen after the object is gone; that int
 * must outlive the object.
 */
#include "engine/internals/intrusive_ptr/intrusive_ptr_base.h"

#include "engine/internals/logger/testing/logging_test.h"

namespace
{
class Tracked : public virtual IntrusivePtrBase
{
public:
    explicit Tracked(int& destroyed) : destroyed_(destroyed) {}
    ~Tracked() override { ++destroyed_; }

private:
    int& destroyed_;
};

// Two bases sharing one count through the virtual base.
class Drawable : public virtual IntrusivePtrBase
{
};
class Node : public Tracked, public Drawable
{
public:
    using Tracked::Tracked;
};
}

using IntrusivePtrBaseTest = LoggingTest;

TEST_F(IntrusivePtrBaseTest, LastReleaseDestroysAtOnceWithoutComplaint)
{
    int destroyed = 0;
    {
        boost::intrusive_ptr<Tracked> only(new Tracked(destroyed));
        EXPECT_EQ(only->referenceCount(), 1);
    }
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(client().lines().empty());
}

TEST_F(IntrusivePtrBaseTest, BasesOfOneObjectShareOneCount)
{
    int destroyed = 0;
    boost::intrusive_ptr<Node> node(new Node(destroyed));
    // Each converted pointer adds to the same counter, so resetting two of the three leaves the
    // object alive.
    boost::intrusive_ptr<Tracked> asTracked = node;
    boost::intrusive_ptr<Drawable> asDrawable = node;
    EXPECT_EQ(node->referenceCount(), 3);
    node.reset();
    asTracked.reset();
    EXPECT_EQ(destroyed, 0);
    // The release deletes through a virtual destructor, so ~Tracked() runs although the pointer is
    // a Drawable.
    asDrawable.reset();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(IntrusivePtrBaseTest, CopyStartsWithNoReferences)
{
    int destroyed = 0;
    boost::intrusive_ptr<Tracked> original(new Tracked(destroyed));
    // A copied count of 1 would fail the destructor's check when this stack object leaves scope.
    Tracked copy(*original);
    EXPECT_EQ(copy.referenceCount(), 0);
    EXPECT_EQ(original->referenceCount(), 1);
}

TEST_F(IntrusivePtrBaseTest, DestroyingAReferencedObjectIsAFailedCheck)
{
    int destroyed = 0;
    auto* held = new Tracked(destroyed);
    // This reference is not released, so the destructor still finds a count of 1.
    intrusive_ptr_add_ref(held);
    delete held;
    ASSERT_EQ(client().lines().size(), 1u);
    EXPECT_NE(client().lines()[0].message.find("debug check (!numRefs_ && !numWeakRefs_) failed"), std::string::npos);
}
