/*
 * Exercises widgets on a real manager: tree changes, picking by depth, the refresh flag, the copy
 * of geometry to scene nodes, default event answers and lookup by id. The tests build trees of 100
 * by 100 boxes under the root widget, then query them directly or after an update. Log output goes
 * to a shared capture, which the fixture empties before each test so that log checks see only
 * their own entries.
 */
#include "engine/internals/engine/gui/tests/gui_test_support.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_node.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace GuiTest;
using Gui::GuiManager;
using Gui::Widget;

namespace
{
// Exposes the refresh flag's lock, as derived updates use it.
class LockingWidget : public BoxWidget
{
public:
    using BoxWidget::BoxWidget;
    using Widget::setRefreshLock;
};

class WidgetTest : public ::testing::Test
{
protected:
    WidgetTest() : manager_("widgets") { LogCapture::instance().clear(); }

public:
    // Public because the case lambdas of the picking test call it through a plain WidgetTest
    // reference, which protected access would forbid. A null parent means the root. The returned
    // pointer is borrowed: the widget belongs to the tree until it is removed.
    BoxWidget* box(const char* id, int x, int y, float z, Widget* parent = nullptr)
    {
        auto* widget = new BoxWidget(manager_, CrcString(id));
        widget->setPosition(x, y, z);
        widget->setSize(100, 100);
        (parent ? *parent : manager_.getRootWidget()).addChild(widget);
        return widget;
    }

protected:
    static std::string pickedId(GuiManager& manager, int x, int y)
    {
        // The root itself is not tested, so a miss gives "-". A picked widget must have an id, as
        // the optional is dereferenced unchecked.
        Widget* picked = manager.getRootWidget().pickWidget(x, y, false);
        return picked ? picked->getId()->text : "-";
    }

    GuiManager manager_;
};

TEST_F(WidgetTest, AddingAContainerMovesItsChildrenInOrder)
{
    Widget& parent = *box("parent", 0, 0, 0.0f);
    auto* container = new Widget(manager_);
    for (const char* id : {"one", "two", "three"})
        container->addChild(new BoxWidget(manager_, CrcString(id)));
    // This call deletes the container, so its pointer must not be used afterwards.
    parent.addChild(container);

    ASSERT_EQ(parent.getNumChildren(), 3u);
    std::vector<std::string> ids;
    for (Widget* child : parent.getChildren())
    {
        ids.push_back(child->getId()->text);
        EXPECT_EQ(child->getParent(), &parent);
        EXPECT_EQ(child->getSceneNode().getParent(), &parent.getSceneNode());
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"one", "two", "three"}));
    // The container's own node went with it.
    size_t nodes = 0;
    // A node marked for destruction can still be listed among the children, so only unmarked ones
    // count.
    for (const SceneNode& node : parent.getSceneNode().getChildren())
        nodes += node.isMarkedForDestruction() ? 0 : 1;
    EXPECT_EQ(nodes, 3u);
}

TEST_F(WidgetTest, PickingTakesTheSmallestAbsoluteDepthAndTheLaterAtEqualDepth)
{
    // Boxes span 100 units from their position. In the last case the child starts at 300 + 100 =
    // 400, so the point 150, 150 misses it, although it would hit if the child's own 100, 100 were
    // taken as absolute.
    const struct
    {
        const char* what;
        std::function<void(WidgetTest&)> build;
        int x;
        int y;
        const char* expected;
    } cases[] = {
        {"later sibling at equal depth",
         [](WidgetTest& t) {
             t.box("first", 0, 0, 0.0f);
             t.box("second", 50, 50, 0.0f);
         },
         60, 60, "second"},
        {"nearer sibling although earlier",
         [](WidgetTest& t) {
             // Depth is compared with its sign: -1 beats 0, though its magnitude is larger.
             t.box("near", 0, 0, -1.0f);
             t.box("far", 50, 50, 0.0f);
         },
         60, 60, "near"},
        {"child at its parent's depth wins",
         [](WidgetTest& t) { t.box("child", 10, 10, 0.0f, t.box("parent", 0, 0, 0.0f)); }, 20, 20, "child"},
        {"depths add up along the ancestors",
         [](WidgetTest& t) {
             // The child's depth is 5 - 1 = 4, so the box at 2 wins. Compared by its own -1 alone,
             // the child would have won.
             t.box("deep child", 0, 0, -1.0f, t.box("far parent", 0, 0, 5.0f));
             t.box("middle", 0, 0, 2.0f);
         },
         20, 20, "middle"},
        {"an invisible parent hides its subtree",
         [](WidgetTest& t) {
             BoxWidget* parent = t.box("hidden", 0, 0, -5.0f);
             // Its depth is -5 + 0 = -5, ahead of the box at 1, so only the parent's invisibility
             // can keep it from being picked.
             t.box("under hidden", 0, 0, 0.0f, parent);
             t.box("behind", 0, 0, 1.0f);
             parent->setVisible(false);
         },
         20, 20, "behind"},
        {"a transparent parent hides its subtree",
         [](WidgetTest& t) {
             BoxWidget* parent = t.box("glass", 0, 0, -5.0f);
             t.box("under glass", 0, 0, 0.0f, parent);
             t.box("behind", 0, 0, 1.0f);
             parent->setTransparent(true);
         },
         20, 20, "behind"},
        {"children stand relative to their parent",
         [](WidgetTest& t) { t.box("child", 100, 100, 0.0f, t.box("parent", 300, 300, 0.0f)); }, 150, 150, "-"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Boxes left from the previous case would otherwise compete for the same point.
        manager_.getRootWidget().clearChildren();
        c.build(*this);
        EXPECT_EQ(pickedId(manager_, c.x, c.y), c.expected);
    }
}

TEST_F(WidgetTest, SettersRaiseTheRefreshFlagOnlyOnChange)
{
    auto* widget = new LockingWidget(manager_, CrcString("w"));
    manager_.getRootWidget().addChild(widget);
    widget->setPosition(5, 6, 1.0f);
    // A new widget starts with the flag raised, so an update has to clear it before the setters
    // can be judged.
    manager_.update(0.0f);
    EXPECT_FALSE(widget->needsRefresh());

    widget->setPosition(5, 6, 1.0f);
    // Scale 1, rotation 0 and visible are the starting values, so none of these calls is a change.
    widget->setScale(1.0f);
    widget->setRotation(0.0f);
    widget->setVisible(true);
    EXPECT_FALSE(widget->needsRefresh());
    widget->setRefreshLock(true);
    widget->setPosition(7, 6, 1.0f);
    EXPECT_FALSE(widget->needsRefresh());
    widget->setRefreshLock(false);
    widget->setScale(2.0f);
    EXPECT_TRUE(widget->needsRefresh());

    // A size equal to the current one still fixes it.
    EXPECT_TRUE(widget->isAutoWidth());
    // Clears the flag raised by the scale change, so the last check judges setWidth alone.
    manager_.update(0.0f);
    widget->setWidth(widget->getWidthField());
    EXPECT_FALSE(widget->isAutoWidth());
    EXPECT_TRUE(widget->isAutoHeight());
    EXPECT_FALSE(widget->needsRefresh());
}

TEST_F(WidgetTest, UpdatePutsTheGeometryOnTheNode)
{
    BoxWidget* parent = box("parent", 100, 50, 0.5f);
    BoxWidget* child = box("child", 10, 20, 0.0f, parent);
    parent->setRotation(float(M_PI / 2));
    child->setScale(2.0f);
    manager_.update(0.0f);

    const SceneNode& node = parent->getSceneNode();
    EXPECT_EQ(node.getPosition().x, 100.0f);
    EXPECT_EQ(node.getPosition().y, 50.0f);
    EXPECT_EQ(node.getPosition().z, 0.5f);
    // A turn by an angle about z is stored as a quaternion with half that angle: for 90 degrees, z
    // and w are the sine and cosine of 45 degrees, both about 0.7071.
    EXPECT_NEAR(node.getRotation().z, std::sin(M_PI / 4), 1e-6);
    EXPECT_NEAR(node.getRotation().w, std::cos(M_PI / 4), 1e-6);
    EXPECT_EQ(child->getSceneNode().getScale(), 2.0f);
    EXPECT_EQ(child->getSceneNode().getName(), CrcString("child"));
}

TEST_F(WidgetTest, DefaultHandlersTakeTheMouseButNotKeys)
{
    Widget plain(manager_, CrcString("plain"));
    // The loop relies on the event types having consecutive values between these two.
    for (int type = Gui::MET_LeftButtonDown; type <= Gui::MET_MouseEvent8; ++type)
        EXPECT_TRUE(plain.onMouseEvent(type, 1, 2, 3)) << type;
    EXPECT_FALSE(plain.onMouseEvent(Gui::MET_MouseLeftWindow, 1, 2, 0));
    EXPECT_FALSE(LogCapture::instance().hasNoEntry());
    // An unknown type is refused and logged; the check before this call proves that the entry
    // comes from it.
    EXPECT_FALSE(plain.onMouseEvent(42, 1, 2, 0));
    EXPECT_TRUE(LogCapture::instance().hasNoEntry());
    for (int type = Gui::KET_KeyDown; type <= Gui::KET_Char; ++type)
        EXPECT_FALSE(plain.onKeyEvent(type, 'a')) << type;
    EXPECT_FALSE(plain.isPointInside(0, 0));
}

TEST_F(WidgetTest, FindAndCollectByIdWalkTheSubtree)
{
    BoxWidget* top = box("same", 0, 0, 0.0f);
    BoxWidget* middle = box("other", 0, 0, 0.0f, top);
    BoxWidget* deep = box("same", 0, 0, 0.0f, middle);
    // Both "same" boxes lie below the root; the search returns the outer one, whereas
    // collectWidgets below lists the deeper one first.
    EXPECT_EQ(manager_.getRootWidget().findWidget(CrcString("same"), false), top);
    EXPECT_EQ(middle->findWidget(CrcString("same"), true), deep);
    EXPECT_EQ(middle->findWidget(CrcString("other"), false), nullptr);
    std::vector<Widget*> found;
    EXPECT_EQ(Gui::collectWidgets(*top, CrcString("same"), found), 2u);
    EXPECT_EQ(found, (std::vector<Widget*>{deep, top}));
}

TEST_F(WidgetTest, RemovedChildrenKeepLivingAndLeaveTheNodeTree)
{
    BoxWidget* parent = box("parent", 0, 0, 0.0f);
    BoxWidget* child = box("child", 0, 0, 0.0f, parent);
    // Removal passes ownership to the caller, and the smart pointer keeps the child alive for the
    // checks that follow.
    std::unique_ptr<Widget> removed(parent->removeChild(0));
    EXPECT_EQ(removed.get(), child);
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->getSceneNode().getParent(), nullptr);
    // With no children left, index 0 is out of range: the call logs a failed check and returns
    // null.
    EXPECT_EQ(parent->removeChild(0), nullptr);
    EXPECT_TRUE(LogCapture::instance().hasFailedCheck("index < children_.size()"));
}
} // namespace
