/*
 * Checks how a bubble lays out its nine background parts and its pointer, and how it reacts to bad
 * input and later changes. The tests build a bubble element from a shared sample, sometimes patch
 * its text, load it through a GUI manager and read the parts back from the bubble core. Logged
 * errors are part of the expected result, so tests that look at several messages clear the capture
 * in between. The sample textures give borders of 10, a middle tile of 4 by 4 and a pointer of 12
 * by 8, and the numbers in the tables follow from these.
 */
#include "engine/internals/engine/gui/tests/bubble_test_support.h"
#include "engine/internals/engine/gui/tests/gui_drawing_world.h"

#include "engine/internals/engine/gui/gui_exceptions.h"

#include <gtest/gtest.h>

#include <boost/core/demangle.hpp>

using namespace GuiTest;
using Gui::Bubble;
using Core = Gui::RenderableWidgetCoreBubble;

namespace
{
// The variable exists so that the registration runs during static initialisation, before the tests
// start. The test framework takes ownership of the environment.
const auto* const world = ::testing::AddGlobalTestEnvironment(new GuiDrawingWorld);

// Lists the anchors whose pointer part is visible, in ascending order, so a test can see both a
// missing pointer and one too many.
std::vector<unsigned> visiblePointers(const Core& core)
{
    std::vector<unsigned> anchors;
    for (unsigned anchor = 0; anchor < Core::BPA_Count; ++anchor)
        if (core.getPart(Core::BTT_FirstPointer + anchor).isVisible())
            anchors.push_back(anchor);
    return anchors;
}

// Without a size the middle is one tile, so both directions come to 10 + 4 + 10 = 24.
TEST_F(BubbleTest, AutomaticSizeIsOneTileBetweenTheBorders)
{
    // With the origin at left_top the first corner sits at zero, and part positions can be read as
    // plain offsets.
    const auto manager = loadBubble(bubble(R"(<origin at="left_top"/>)"));
    ASSERT_TRUE(errors().empty()) << errors().front();
    auto& widget = find<Bubble>(*manager, "bubble");
    const Core& core = widget.getBubbleCore();
    EXPECT_EQ(widget.getWidth(), 24);
    EXPECT_EQ(core.getWidth(), 24);
    EXPECT_EQ(core.getHeight(), 24);
    // Type, position and size of the nine parts. The right column and the bottom row start at 14,
    // which is the border of 10 plus the tile of 4.
    const struct
    {
        unsigned type;
        Vector2 position;
        float width, height;
    } parts[] = {
        {Core::BTT_LeftTopCorner, {0, 0}, 10, 10},       {Core::BTT_TopTile, {10, 0}, 4, 10},
        {Core::BTT_RightTopCorner, {14, 0}, 10, 10},     {Core::BTT_LeftTile, {0, 10}, 10, 4},
        {Core::BTT_CenterTile, {10, 10}, 4, 4},          {Core::BTT_RightTile, {14, 10}, 10, 4},
        {Core::BTT_LeftBottomCorner, {0, 14}, 10, 10},   {Core::BTT_BottomTile, {10, 14}, 4, 10},
        {Core::BTT_RightBottomCorner, {14, 14}, 10, 10},
    };
    for (const auto& p : parts)
    {
        SCOPED_TRACE(p.type);
        const SceneObject2d& part = core.getPart(p.type);
        EXPECT_EQ(at(part), p.position);
        EXPECT_EQ(part.getWidth(), p.width);
        EXPECT_EQ(part.getHeight(), p.height);
        EXPECT_TRUE(part.isVisible());
    }
    // The tile is shown exactly once, so its coordinates end at 1.
    EXPECT_EQ(core.getPart(Core::BTT_CenterTile).getTexCoords(), Vector4(0, 0, 1, 1));
}

// Below 20, the sum of both borders, the borders share the size and the middle disappears; from 20
// on the borders stay at 10 and the middle takes the rest.
TEST_F(BubbleTest, NarrowSizesSplitTheBordersAndWideOnesRepeatTheMiddle)
{
    const struct
    {
        unsigned size;
        float first, last, middle; // sizes of the first, last and middle strip
        float middleAt, lastAt;
        bool middleShown;
        float repeats;
    } cases[] = {
        {15, 8, 7, 0, 8, 8, false, 0},    {0, 0, 0, 0, 0, 0, false, 0},      {19, 10, 9, 0, 10, 10, false, 0},
        {20, 10, 10, 0, 10, 10, true, 0}, {30, 10, 10, 10, 10, 20, true, 3}, {32, 10, 10, 12, 10, 22, true, 3},
    };
    // The same table serves both directions, as borders and tiles measure the same across and
    // down.
    for (const bool columns : {true, false})
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << (columns ? "width " : "height ") << c.size);
            const std::string size =
                std::string("<size ") + (columns ? "width" : "height") + "=\"" + std::to_string(c.size) + "\"/>";
            const auto manager = loadBubble(bubble(size + R"(<origin at="left_top"/>)"));
            ASSERT_TRUE(errors().empty()) << errors().front();
            const Core& core = find<Bubble>(*manager, "bubble").getBubbleCore();
            // Strips across the size, from the first border to the last.
            const unsigned first = columns ? Core::BTT_LeftTile : Core::BTT_TopTile;
            const unsigned middle = columns ? Core::BTT_TopTile : Core::BTT_LeftTile;
            const unsigned last = columns ? Core::BTT_RightTile : Core::BTT_BottomTile;
            const auto along = [&](unsigned type) {
                const SceneObject2d& part = core.getPart(type);
                return columns ? part.getWidth() : part.getHeight();
            };
            const auto start = [&](unsigned type) {
                const SceneObject2d& part = core.getPart(type);
                return columns ? part.getPosition().x : part.getPosition().y;
            };
            EXPECT_EQ(along(first), c.first);
            EXPECT_EQ(along(last), c.last);
            EXPECT_EQ(along(middle), c.middle);
            EXPECT_EQ(start(middle), c.middleAt);
            EXPECT_EQ(start(last), c.lastAt);
            EXPECT_EQ(core.getPart(middle).isVisible(), c.middleShown);
            // The other direction keeps its automatic size.
            EXPECT_EQ(columns ? core.getHeight() : core.getWidth(), 24);
            if (c.middleShown)
            {
                // The end coordinate, z across and w down, equals the number of repeats when the
                // start is 0.
                const Vector4 coords = core.getPart(middle).getTexCoords();
                EXPECT_EQ(columns ? coords.z : coords.w, c.repeats);
                EXPECT_EQ(columns ? coords.x : coords.y, 0.0f);
            }
        }
    }
}

// In the direction the pointer sticks out, it begins at the part's middle by default, or at the
// edge named by the alignment. In the other direction it is centred on the part or flush with an
// edge.
TEST_F(BubbleTest, PointerHangsOnItsPartByAlignmentOffsetAndSize)
{
    // For the left anchor the tile is at (0, 10), 10 by 4. The pointer's right edge meets the
    // tile's middle, so x is 5 - 12 = -7, and it is centred vertically, so y is 12 - 4 = 8. For
    // the bottom anchor with align_hor right, x is 14 - 12 + 2 = 4 with its offset. An offset_z
    // replaces the usual 0.01 and is not added to it.
    const struct
    {
        const char* anchor;
        const char* settings;
        Vector3 position; // with the left_top corner at the origin
    } cases[] = {
        // The bottom tile is at (10, 14), 4 by 10: centred on it, below it or on its middle.
        {"bottom", R"(align_hor="center" align_vert="bottom")", {6, 24, 0.01f}},
        {"bottom", "", {6, 19, 0.01f}},
        {"bottom", R"(align_hor="right" align_vert="top" offset_x="2" offset_y="-3" offset_z="0.5")", {4, 11, 0.5f}},
        {"top", R"(align_hor="left")", {10, -3, 0.01f}},
        {"left", "", {-7, 8, 0.01f}},
        {"left", R"(align_vert="bottom")", {-7, 6, 0.01f}},
        {"right", R"(align_hor="right" offset_x="3")", {27, 8, 0.01f}},
        {"left_top", "", {-7, -3, 0.01f}},
        {"right_top", R"(align_vert="top")", {19, -8, 0.01f}},
        {"left_bottom", R"(align_hor="left" align_vert="bottom")", {-12, 24, 0.01f}},
        {"right_bottom", "", {19, 19, 0.01f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.anchor << " " << c.settings);
        std::string element = bubble(std::string(R"(<pointer anchor=")") + c.anchor + R"("/><origin at="left_top"/>)");
        // The settings go on the anchor's own pointer texture.
        const std::string pointer = std::string("<") + c.anchor + R"( src="b/pointer.tga")";
        // Depends on the sample containing exactly this text. If it were missing, find() would
        // give npos and replace() would throw.
        element.replace(element.find(pointer), pointer.size(), pointer + " " + c.settings);
        const auto manager = loadBubble(element);
        ASSERT_TRUE(errors().empty()) << errors().front();
        const Core& core = find<Bubble>(*manager, "bubble").getBubbleCore();
        const std::vector<unsigned> shown = visiblePointers(core);
        // Must be an assertion that ends the test, because front() below needs an element.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(core.getPart(Core::BTT_FirstPointer + shown.front()).getPosition(), c.position);
    }
}

// The chosen origin point must land on the position minus the pivot: (200, 100) less (3, -5) is
// (197, 105) for each origin.
TEST_F(BubbleTest, OriginPointLandsOnTheWidgetPositionLessItsPivot)
{
    const struct
    {
        const char* origin;
        Vector2 point; // in the unshifted layout
    } cases[] = {
        {"left_top", {0, 0}},
        {"right_top", {24, 0}},
        {"left_bottom", {0, 24}},
        {"right_bottom", {24, 24}},
        {"center", {12, 12}},
        // The bottom pointer at (6, 24) with its tip at (6, 8) inside it.
        {"pointer", {12, 32}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.origin);
        std::string element = bubble(std::string(R"(<position x="200" y="100"/><pivot x="3" y="-5"/>
            <pointer anchor="bottom"/><origin at=")") +
                                     c.origin + R"("/>)");
        const std::string pointer = R"(<bottom src="b/pointer.tga")";
        // The pointer's own pivot matters just for the pointer origin; the other cases must come
        // out the same with it present.
        element.replace(element.find(pointer), pointer.size(),
                        pointer + R"( align_vert="bottom" pivot_x="6" pivot_y="8")");
        const auto manager = loadBubble(element);
        ASSERT_TRUE(errors().empty()) << errors().front();
        auto& widget = find<Bubble>(*manager, "bubble");
        const Core& core = widget.getBubbleCore();
        const SceneObject2d& leftTop = core.getPart(Core::BTT_LeftTopCorner);
        // For the center origin the corner is at (-12 - 3, -12 + 5) = (-15, -7) relative to the
        // widget.
        EXPECT_EQ(at(leftTop), Vector2(-c.point.x - 3, -c.point.y + 5));
        const Vector3 corner = leftTop.getWorldPosition();
        // Adding the origin point to the corner's world position leads back to the anchor spot:
        // for center, (185, 93) plus (12, 12) is (197, 105).
        EXPECT_EQ(Vector2(corner.x + c.point.x, corner.y + c.point.y), Vector2(197, 105));
        // The bounding rectangle starts at the leftmost, topmost part.
        int left = 0, top = 0, right = 0, bottom = 0;
        // The rectangle starts as all zeros, and the expected left and top show that such an empty
        // rectangle is replaced, not joined with the point (0, 0).
        widget.extendBoundingRect(left, top, right, bottom);
        EXPECT_EQ(left, 197 - int(c.point.x));
        EXPECT_EQ(top, 105 - int(c.point.y));
    }
}

// Keywords are case-sensitive: "Left_top", "Pointer" and "Top" fail by their capital alone. "top"
// is a valid anchor but not a valid origin.
TEST_F(BubbleTest, UnknownKeywordsAreLoggedAndIgnored)
{
    const struct
    {
        const char* change;
        const char* message;
    } cases[] = {
        {R"(<pointer anchor="Left_top"/>)", "Invalid bubble anchor: \"Left_top\""},
        {R"(<pointer anchor="middle"/>)", "Invalid bubble anchor: \"middle\""},
        {R"(<origin at="top"/>)", "Invalid bubble origin: \"top\""},
        {R"(<origin at="Pointer"/>)", "Invalid bubble origin: \"Pointer\""},
        {"align_hor=\"middle\"", "Invalid bubble pointer horizontal alignment: \"middle\""},
        {"align_vert=\"Top\"", "Invalid bubble pointer vertical alignment: \"Top\""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.change);
        // Drops messages from the previous case, as the comparison below expects exactly one
        // error.
        LogCapture::instance().clear();
        std::string element = bubble(c.change[0] == '<' ? c.change : "");
        // A change that starts with an angle bracket is an element for the bubble; anything else
        // is an attribute that goes on the left pointer's texture.
        if (c.change[0] != '<')
        {
            const std::string pointer = R"(<left src="b/pointer.tga")";
            element.replace(element.find(pointer), pointer.size(), pointer + " " + c.change);
        }
        const auto manager = loadBubble(element);
        ASSERT_EQ(errors(), std::vector<std::string>{c.message});
        const Core& core = find<Bubble>(*manager, "bubble").getBubbleCore();
        // Everything as before: the left pointer, centred, is the origin.
        EXPECT_EQ(visiblePointers(core), std::vector<unsigned>{Core::BPA_Left});
        EXPECT_EQ(core.getOrigin(), unsigned(Core::BO_Pointer));
        EXPECT_EQ(at(core.getPart(unsigned(Core::BTT_FirstPointer) + Core::BPA_Left)), Vector2(0, 0));
    }
}

// Takes each broken layout down two paths: privateLoadFromXml() lets the exception out, while
// load() turns it into a logged error and still returns a manager.
TEST_F(BubbleTest, MissingRequiredAttributeFailsTheLayout)
{
    const struct
    {
        std::string element;
        const char* missing;
    } cases[] = {
        {bubble(R"(<pointer/>)"), "anchor in pointer"},
        {bubble(R"(<origin/>)"), "at in origin"},
        {R"(<bubble><textures><tiles><center/></tiles></textures></bubble>)", "src in center"},
        {R"(<bubble><textures><pointers><top align_hor="left"/></pointers></textures></bubble>)", "src in top"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.missing);
        // The box in front of the broken element shows later that widgets loaded before the
        // failure are kept.
        write("broken.gui", "<gui><box id=\"before\"/>" + c.element + "</gui>");
        Gui::GuiManager manager("broken");
        try
        {
            manager.privateLoadFromXml("/broken.gui");
            ADD_FAILURE() << "loaded";
        }
        catch (const Gui::ExceptionXml_RequiredAttributeMissing& e)
        {
            // The exception must name both the attribute and the element that lacks it.
            EXPECT_EQ(e.name + " in " + e.context, c.missing);
        }
        LogCapture::instance().clear();
        const auto loaded = load("/broken.gui");
        // The load failure has to be the last error logged; earlier lines are not examined.
        EXPECT_EQ(errors().back(),
                  "GuiManager::loadLayout(): load failed (Gui::ExceptionXml_RequiredAttributeMissing caught)");
        EXPECT_TRUE(loaded->getRootWidget().findWidget(CrcString("before"), false));
    }
}

// One wider corner must not move anything: the left column stays 10 wide, the top tile still
// starts at 10 and the total remains 24. The mismatch gives a single warning and no error.
TEST_F(BubbleTest, TexturesOfDifferentSizesUseTheSmallestWithAWarning)
{
    const auto manager = loadBubble(bubble(R"(<origin at="left_top"/>)", "b/corner_wide.tga"));
    EXPECT_TRUE(errors().empty());
    const std::vector<std::string> warnings = LogCapture::instance().messagesAtLevel(4);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings.front().find("textures have different widths, using min!"), std::string::npos);
    EXPECT_NE(warnings.front().find("leftWidth_"), std::string::npos);
    const Core& core = find<Bubble>(*manager, "bubble").getBubbleCore();
    EXPECT_EQ(core.getWidth(), 24);
    EXPECT_EQ(core.getPart(Core::BTT_LeftTopCorner).getWidth(), 10.0f);
    EXPECT_EQ(core.getPart(Core::BTT_TopTile).getPosition().x, 10.0f);
}

// setAnchor() just marks the widget, so the old pointer stays visible until update() applies the
// change.
TEST_F(BubbleTest, ChangedAnchorShowsExactlyItsPointerAfterTheNextRefresh)
{
    const auto manager = loadBubble(bubble(""));
    auto& widget = find<Bubble>(*manager, "bubble");
    const Core& core = widget.getBubbleCore();
    EXPECT_EQ(visiblePointers(core), std::vector<unsigned>{Core::BPA_Left});
    widget.setAnchor(Core::BPA_Top);
    EXPECT_TRUE(widget.needsRefresh());
    EXPECT_EQ(visiblePointers(core), std::vector<unsigned>{Core::BPA_Left});
    manager->update(0.0f);
    EXPECT_EQ(visiblePointers(core), std::vector<unsigned>{Core::BPA_Top});
    // Setting the current anchor again must not ask for a refresh.
    widget.setAnchor(Core::BPA_Top);
    EXPECT_FALSE(widget.needsRefresh());
    // The origin was the pointer until now, so this is a real change and raises the flag.
    widget.setOrigin(Core::BO_Center);
    EXPECT_TRUE(widget.needsRefresh());
}

// A bubble takes a texture per part, so the general setters report an error and change nothing.
// Clearing with null is accepted without a message.
TEST_F(BubbleTest, GenericTextureAndCoordinateSettersAreRefused)
{
    const auto manager = loadBubble(bubble(R"(<tex_coords left="0.5"/>)"));
    EXPECT_EQ(errors(),
              std::vector<std::string>{"RenderableWidgetCoreBubble: setting texture coords is not supported!"});
    auto& widget = find<Bubble>(*manager, "bubble");
    Core& core = widget.getBubbleCore();
    LogCapture::instance().clear();
    core.setTexture(nullptr);
    EXPECT_TRUE(errors().empty());
    // Borrows the centre tile's texture to have a valid non-null one for the refused call.
    TextureInst* texture = core.getPart(Core::BTT_CenterTile).getTexture();
    widget.setTexture(texture);
    EXPECT_EQ(errors(),
              std::vector<std::string>{"RenderableWidgetCoreBubble: can't set a non-null texture on bubble node!"});
    EXPECT_EQ(core.getTexture(), nullptr);
    // The same instance again changes nothing.
    EXPECT_FALSE(core.setPartTexture(Core::BTT_CenterTile, texture));
    EXPECT_EQ(core.getPart(Core::BTT_CenterTile).getTexCoords(), Vector4(0, 0, 1, 1));
}
}
