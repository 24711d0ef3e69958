/*
 * Checks the order in which update reaches a tree of handlers, that a destroyed child drops out,
 * and that instance gives one handler which can be updated repeatedly. RecordingHandler journals
 * its name and time step, so the vector shows the call order.
 */
#include "engine/internals/callback/update_handler.h"

#include "engine/internals/logger/testing/logging_test.h"

#include <string>
#include <vector>

namespace
{
using Journal = std::vector<std::string>;

class RecordingHandler : public UpdateHandler
{
public:
    RecordingHandler(std::string name, Journal& journal) : name_(std::move(name)), journal_(journal) {}

protected:
    // to_string prints six decimals, so keeping four characters turns "0.250000" into "0.25"; a
    // step of 10 or more would keep fewer decimals.
    void onUpdate(float dt) override { journal_.push_back(name_ + ":" + std::to_string(dt).substr(0, 4)); }

private:
    std::string name_;
    Journal& journal_;
};
}

using UpdateHandlerTest = LoggingTest;

TEST_F(UpdateHandlerTest, ChildrenRunBeforeAndAfterTheOwnStep)
{
    Journal journal;
    RecordingHandler root("root", journal);
    RecordingHandler before1("before1", journal), before2("before2", journal);
    RecordingHandler after("after", journal), nested("nested", journal);
    root.addBefore(before1);
    root.addBefore(before2);
    root.addAfter(after);
    // Being a child of after, nested runs just before after's own step, and so later than root's.
    after.addBefore(nested);
    root.update(0.25f);
    EXPECT_EQ(journal, (Journal{"before1:0.25", "before2:0.25", "root:0.25", "nested:0.25", "after:0.25"}));
}

TEST_F(UpdateHandlerTest, DestroyedChildIsDropped)
{
    Journal journal;
    RecordingHandler root("root", journal);
    {
        RecordingHandler child("child", journal);
        root.addAfter(child);
    }
    root.update(0.5f);
    EXPECT_EQ(journal, (Journal{"root:0.50"}));
}

TEST_F(UpdateHandlerTest, ProcessWideHandlerRunsAndCanBeRunAgain)
{
    UpdateHandler& handler = UpdateHandler::instance();
    EXPECT_EQ(&handler, &UpdateHandler::instance());
    handler.update(0.016f);
    handler.update(0.016f);
    EXPECT_TRUE(client().lines().empty());
}
