/*
 * Tests textured widgets end to end: small layouts, pictures and animation sets are written as
 * files and loaded into a GuiManager, and the drawn pixels, hover results, event logs and sizes
 * are compared with worked values. A minimal widget registered as "pic" gives the layouts
 * something concrete to create. The fixture writes the common files in its constructor, so they
 * exist before a test loads a layout that names them. Sizes and animated positions show up only
 * after manager updates, so tests call update before they read them.
 */
#include "engine/internals/engine/gui/tests/gui_drawing_world.h"
#include "engine/internals/engine/gui/tests/gui_test_support.h"

#include "engine/internals/engine/animation_man.h"
#include "engine/internals/engine/animation_set_man.h"
#include "engine/internals/engine/gui/renderable_resource.h"
#include "engine/internals/engine/gui/renderable_widget.h"
#include "engine/internals/engine/gui/renderable_widget_core.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/tests/drawing_test_support.h"
#include "engine/internals/engine/tests/image_encoders.h"
#include "engine/internals/engine/tests/render_test_world.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/physfs_ext/resource_path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace DrawingTest;
using namespace GuiTest;
using Gui::GuiManager;
using Gui::RenderableWidget;

namespace
{
// GoogleTest takes ownership of the environment, so nothing here deletes it. Registering it during
// static initialisation puts it in place before the tests run.
const auto* const world = ::testing::AddGlobalTestEnvironment(new GuiDrawingWorld);

// A drawn widget showing the texture its "src" names, as picture widgets do.
class Picture : public RenderableWidget
{
public:
    using RenderableWidget::RenderableWidget;

    void load(const TiXmlElement& element, const std::string& layoutPath) override
    {
        Gui::loadTemplate(*this, element, layoutPath);
        loadCommonXml(element, layoutPath);
        loadXml(element, layoutPath);
        // An element without "src" is valid and starts with no picture, which the texture
        // replacement test relies on. The source is resolved against the layout's path.
        if (const char* source = TiXmlExt::attributeText(&element, "src"))
            Gui::RenderableResource::create(makeAbsoluteResourcePath(source, layoutPath))->applyTo(*this);
        if (TiXmlExt::readAttr<bool>(&element, "draggable", false))
            setDragAndDropEnabled(true);
    }
};

// One uniformly coloured rectangle of the expected picture.
struct Quad
{
    // Screen pixels with exclusive far edges: left 100 and width 32 cover columns 100 to 131.
    int left;
    int top;
    int width;
    int height;
    uint32_t rgb;
    float alpha;
};

class RenderableWidgetTest : public LayoutTest
{
protected:
    // GoogleTest builds a new fixture for each test, so the files are written and the "pic"
    // creator is set again every time.
    RenderableWidgetTest()
    {
        Gui::WidgetFactory::set("pic", &Gui::WidgetFactory::create<Picture>);
        picture("pics/red.tga", 32, 32, [](int, int) { return 0xFFFF0000u; });
        picture("pics/green.tga", 32, 32, [](int, int) { return 0xFF00FF00u; });
        picture("pics/white.tga", 32, 32, [](int, int) { return 0xFFFFFFFFu; });
        // Opaque only in its right half; never drawn when used as a mask.
        picture("pics/right_half.tga", 32, 32, [](int x, int) { return x >= 16 ? 0xFFFF00FFu : 0x00FF00FFu; });
        write("anims/drop.animset", shiftSet(0, 40));
        write("anims/right.animset", shiftSet(30, 0));
    }

    // A set that moves its node by (x, y) for ten seconds.
    static std::string shiftSet(int x, int y)
    {
        // Both keys hold the same value, so the offset is constant and tests need no time to pass:
        // shiftSet(0, 40) gives "0 40 0" from 0 to 10 seconds.
        const std::string value = std::to_string(x) + " " + std::to_string(y) + " 0";
        return R"(<animation_set><animation applier="position" priority="1" weight="1" start="0" looped="0"
            type="keys"><keys type="vector3"><vector3><key time="0">)" +
               value + R"(</key><key time="10">)" + value + R"(</key></vector3></keys></animation></animation_set>)";
    }

    // Asks argb for the colour at each column and row. Building the string from iterators keeps
    // zero bytes, which a plain C string would end at.
    void picture(const std::string& name, uint16_t width, uint16_t height,
                 const std::function<uint32_t(int, int)>& argb)
    {
        const std::vector<uint8_t> bytes = TestImages::encodeArgbTga(width, height, argb);
        write(name, std::string(bytes.begin(), bytes.end()));
    }

    // Returns the id of the widget hovered after the move, or "-" for none, so that misses fit in
    // the same table as hits.
    static std::string hovered(GuiManager& manager, int x, int y)
    {
        manager.onMouseEvent(Gui::MET_MouseMove, x, y, 0);
        const Gui::Widget* hover = manager.getHoverWidget();
        return hover ? hover->getId()->text : "-";
    }
};

TEST_F(RenderableWidgetTest, NestedLayoutIsDrawnAndHitTestedThroughItsMask)
{
    write("screen.gui", R"(<gui>
        <pic id="panel" src="pics/red.tga">
            <position x="100" y="100"/>
            <pic id="child" src="pics/green.tga">
                <position x="24" y="8"/>
                <pivot x="8" y="8"/>
                <alpha value="0.5"/>
            </pic>
        </pic>
        <pic id="masked" src="pics/white.tga">
            <position x="300" y="100"/>
            <mask src="pics/right_half.tga" offset_x="8"/>
        </pic>
        <pic id="over_full" src="pics/white.tga"><position x="400" y="100"/><alpha value="1.5"/></pic>
        <pic id="under_zero" src="pics/white.tga"><position x="450" y="100"/><alpha value="-1"/></pic>
        <pic id="wide" src="pics/white.tga"><position x="500" y="100"/><size width="64"/></pic>
        <pic id="hidden" src="pics/white.tga" visible="false"><position x="600" y="100"/></pic>
        <pic id="shifted" src="pics/white.tga"><position x="700" y="100"/><pivot/></pic>
        <pic id="animated" src="pics/white.tga"><position x="800" y="100"/><animset src="anims/drop.animset"/></pic>
    </gui>)");
    const std::unique_ptr<GuiManager> manager = load("/screen.gui");
    // The streamed text is evaluated only on failure, so front() is not called on an empty list.
    ASSERT_TRUE(errors().empty()) << errors().front();
    // The first update sizes the quads, the second copies the sizes back.
    manager->update(0.0f);
    manager->update(0.0f);

    auto& wide = find<RenderableWidget>(*manager, "wide");
    // Only the width is given, so 64 is kept while the height comes from the 32 pixel texture and
    // still counts as automatic after the sizes are copied back.
    EXPECT_EQ(wide.getWidthField(), 64);
    EXPECT_EQ(wide.getHeightField(), 32);
    EXPECT_TRUE(wide.isAutoHeight());
    EXPECT_EQ(find<RenderableWidget>(*manager, "over_full").getAlpha(), 1.0f);
    EXPECT_EQ(find<RenderableWidget>(*manager, "under_zero").getAlpha(), 0.0f);
    EXPECT_EQ(find<RenderableWidget>(*manager, "panel").getWidthField(), 32);

    // Listed in drawing order, as each quad is blended over those before it. The child covers
    // columns 116 to 147 and the panel ends at 131, so the child mixes with red in its left half
    // and with black in the rest. "under_zero" and "hidden" have no entry, so black is expected in
    // their places.
    const Quad quads[] = {
        {100, 100, 32, 32, 0xFF0000u, 1.0f}, // panel
        {116, 100, 32, 32, 0x00FF00u, 0.5f}, // child: (124, 108) less its pivot, half opaque
        {300, 100, 32, 32, 0xFFFFFFu, 1.0f}, // masked: the picture, not the mask
        {400, 100, 32, 32, 0xFFFFFFu, 1.0f}, // alpha clamped to 1
        {500, 100, 64, 32, 0xFFFFFFu, 1.0f}, // fixed width, height of the texture
        {700, 100, 32, 32, 0xFFFFFFu, 1.0f}, // an empty pivot element changes nothing
        {800, 140, 32, 32, 0xFFFFFFu, 1.0f}, // moved down by its animation set
    };
    const std::shared_ptr<SceneCaptureStage> frame = drawFrame(manager->getScene());
    int wrong = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < GuiManager::kWidth; ++x)
        {
            uint32_t expected = 0;
            for (const Quad& q : quads)
                if (x >= q.left && x < q.left + q.width && y >= q.top && y < q.top + q.height)
                    expected = blendRgb(q.rgb, expected, q.alpha);
            // Each wrong pixel is counted but only the first ten are reported. The colour test
            // must stay first, or correct pixels would raise the counter too.
            if (!closeRgb(frame->rgbAt(x, y), expected) && wrong++ < 10)
                ADD_FAILURE() << "pixel (" << x << ", " << y << "): got " << std::hex << frame->rgbAt(x, y)
                              << ", expected " << expected;
        }
    EXPECT_EQ(wrong, 0);

    // The mask's opaque texels, 24 to 40 across the widget, decide the hits.
    const struct
    {
        int x;
        int y;
        const char* expected;
    } hits[] = {
        {105, 105, "panel"},  {120, 110, "child"},   {140, 110, "child"},     {310, 110, "-"},    {330, 110, "masked"},
        {336, 110, "masked"}, {342, 110, "-"},       {410, 110, "over_full"}, {560, 110, "wide"}, {560, 134, "-"},
        {610, 110, "-"},      {705, 105, "shifted"}, {805, 145, "animated"},  {805, 105, "-"},
    };
    // The masked widget starts at 300: 310 is 10 across and misses, 330 is 30 across and hits, 336
    // hits although the drawn picture ends at 331, and 342 is past the mask. The child is hit at
    // 140, outside its parent. The animated widget is hit where it is drawn, not at its layout
    // position.
    for (const auto& hit : hits)
        EXPECT_EQ(hovered(*manager, hit.x, hit.y), hit.expected) << hit.x << ", " << hit.y;
    // Widgets without a mask are hit-tested by their picture, without asking the empty mask.
    const std::vector<std::string> failedChecks = LogCapture::instance().messagesAtLevel(1);
    EXPECT_TRUE(failedChecks.empty()) << failedChecks.front();
}

// The cases share one manager. Each ends with a release, so no press or drag is carried into the
// next.
TEST_F(RenderableWidgetTest, ClicksAndPressAndHoldDrags)
{
    write("buttons.gui", R"(<gui>
        <pic id="plain" src="pics/white.tga"><position x="0" y="0"/></pic>
        <pic id="drag" src="pics/white.tga" draggable="1"><position x="100" y="0"/></pic>
    </gui>)");
    const std::unique_ptr<GuiManager> manager = load("/buttons.gui");
    manager->update(0.0f);
    RecordingCallback callback(log_);
    manager->addWidgetEventCallback(CrcString("plain"), callback, false);
    manager->addWidgetEventCallback(CrcString("drag"), callback, false);
    using Step = std::pair<int, float>; // mouse type at (x + 10, 10), or -1 to update by seconds
    const struct
    {
        const char* what;
        int x;
        // Type 0 presses and 1 releases. The hold cases bracket the delay: 0.05 seconds is still a
        // click, while 0.05 + 0.06 = 0.11 is a drag.
        std::vector<Step> steps;
        EventLog expected;
    } cases[] = {
        {"a release clicks", 0, {{0, 0}, {1, 0}}, {"cb click plain"}},
        {"a release without a press clicks too", 0, {{1, 0}}, {"cb click plain"}},
        {"a short press clicks", 100, {{0, 0}, {-1, 0.05f}, {1, 0}}, {"cb click drag"}},
        {"a release without a press does not click a draggable widget", 100, {{1, 0}}, {}},
        {"holding starts a drag that the release drops",
         100,
         {{0, 0}, {-1, 0.05f}, {-1, 0.06f}, {1, 0}},
         {"cb drag drag", "cb drop drag(110,10)"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Puts the mouse over the widget before the steps. The log is cleared afterwards so that
        // lines caused by this move do not count.
        manager->onMouseEvent(Gui::MET_MouseMove, c.x + 10, 10, 0);
        log_.clear();
        for (const Step& step : c.steps)
        {
            if (step.first < 0)
                manager->update(step.second);
            else
                manager->onMouseEvent(step.first, c.x + 10, 10, 0);
        }
        // Drops the lines that begin with "cb event", leaving clicks, drags and drops to be
        // compared in order.
        std::erase_if(log_, [](const std::string& line) { return line.rfind("cb event", 0) == 0; });
        EXPECT_EQ(log_, c.expected);
    }
}

TEST_F(RenderableWidgetTest, SizesFollowTheCoreUntilSet)
{
    write("sizes.gui", R"(<gui>
        <pic id="auto" src="pics/white.tga"/>
        <pic id="height_only" src="pics/white.tga"><size height="10"/></pic>
    </gui>)");
    const std::unique_ptr<GuiManager> manager = load("/sizes.gui");
    manager->update(0.0f);
    manager->update(0.0f);
    auto& automatic = find<RenderableWidget>(*manager, "auto");
    auto& heightOnly = find<RenderableWidget>(*manager, "height_only");
    EXPECT_EQ(automatic.getWidthField(), 32);
    EXPECT_EQ(automatic.getHeightField(), 32);
    EXPECT_EQ(heightOnly.getWidthField(), 32);
    EXPECT_EQ(heightOnly.getHeightField(), 10);

    // A new picture is followed; the fixed height stays.
    picture("pics/big.tga", 48, 40, [](int, int) { return 0xFFFFFFFFu; });
    Gui::RenderableResource::create("/pics/big")->applyTo(automatic);
    Gui::RenderableResource::create("/pics/big")->applyTo(heightOnly);
    manager->update(0.0f);
    manager->update(0.0f);
    EXPECT_EQ(automatic.getWidthField(), 48);
    EXPECT_EQ(automatic.getHeightField(), 40);
    EXPECT_EQ(heightOnly.getWidthField(), 48);
    EXPECT_EQ(heightOnly.getHeightField(), 10);

    // All zeros stand for an empty rectangle: the first call replaces it instead of stretching it
    // from the origin, as the expected left of 6 shows.
    int left = 0, top = 0, right = 0, bottom = 0;
    heightOnly.setPivot(4, 2);
    heightOnly.setPosition(10, 20);
    heightOnly.extendBoundingRect(left, top, right, bottom);
    // Left is 10 - 4 = 6 and top is 20 - 2 = 18; the size of 48 by 10 then gives 54 and 28. The
    // new pivot and position count without an update.
    EXPECT_EQ((std::vector<int>{left, top, right, bottom}), (std::vector<int>{6, 18, 54, 28}));
    automatic.extendBoundingRect(left, top, right, bottom);
    // This widget covers (0, 0) to (48, 40), so left and top drop to 0, right stays 54 and bottom
    // grows to 40.
    EXPECT_EQ((std::vector<int>{left, top, right, bottom}), (std::vector<int>{0, 0, 54, 40}));
}

TEST_F(RenderableWidgetTest, TextureResourcesPutFreshInstancesOnAndTakeThemOff)
{
    write("one.gui", R"(<gui><pic id="target"/></gui>)");
    const std::unique_ptr<GuiManager> manager = load("/one.gui");
    auto& target = find<RenderableWidget>(*manager, "target");
    const Gui::RenderableResourcePtr red = Gui::RenderableResource::create("/pics/red");
    EXPECT_EQ(red->getKind(), Gui::RenderableResource::TextureKind);

    target.replaceResource(nullptr, red.get());
    // The counting pointer keeps the first instance alive after its replacement. Otherwise a new
    // one could get the same address and the comparison below would fail by chance.
    const boost::intrusive_ptr<TextureInst> first = target.getCore().getTexture();
    ASSERT_TRUE(first);
    // Replacing a resource by itself still makes a new instance, but of the same texture resource.
    target.replaceResource(red.get(), red.get());
    EXPECT_NE(target.getCore().getTexture(), first.get());
    EXPECT_EQ(&target.getCore().getTexture()->getTextureResource(), &red->getTexture());
    target.replaceResource(red.get(), nullptr);
    EXPECT_EQ(target.getCore().getTexture(), nullptr);
}
TEST_F(RenderableWidgetTest, AnimationSetsFromTheLayoutAndAsResources)
{
    write("anim.gui", R"(<gui>
        <pic id="both" src="pics/white.tga"><animset src="anims/drop.animset"/><animset src="anims/right.animset" disp="2"/></pic>
        <pic id="target" src="pics/white.tga"/>
    </gui>)");
    const std::unique_ptr<GuiManager> manager = load("/anim.gui");
    // The updates in this test pass no time, so the times read back are those set by the layout or
    // by the skip.
    manager->update(0.0f);
    auto& both = find<RenderableWidget>(*manager, "both");
    const auto& slots = both.getSceneNode().getAnimationController().getSlots();
    ASSERT_EQ(slots.size(), 2u);
    for (const auto& slot : slots)
        EXPECT_TRUE(slot && slot->instance->isPlaying());
    // The "disp" of 2 is the second set's starting time in seconds.
    EXPECT_FLOAT_EQ(slots[1]->instance->getTime(), 2.0f);
    // Both play: two sets of one priority mix by their weights.
    EXPECT_EQ(both.getSceneNode().getWorldPosition().x, 15.0f);
    // With weight 1 each, x is (0 + 30) / 2 = 15 and y is (40 + 0) / 2 = 20.
    EXPECT_EQ(both.getSceneNode().getWorldPosition().y, 20.0f);
    // The set is addressed by its resource name, without the extension. Its end is the last key's
    // time, 10 seconds, and is reached without an update.
    both.skipAnimationToEnd(CrcString("/anims/right"));
    EXPECT_FLOAT_EQ(slots[1]->instance->getTime(), 10.0f);

    // A loaded set's name gives a set resource; others a texture.
    const Gui::RenderableResourcePtr set = Gui::RenderableResource::create("/anims/drop");
    ASSERT_EQ(set->getKind(), Gui::RenderableResource::AnimationSetKind);
    // Asking for the wrong kind throws instead of returning null, so a caller unsure of the kind
    // must check getKind first.
    EXPECT_THROW(set->getTexture(), std::bad_cast);
    EXPECT_THROW(Gui::RenderableResource::create("/pics/red")->getAnimationSet(), std::bad_cast);
    auto& target = find<RenderableWidget>(*manager, "target");
    // The set shifts the node at the next update; once it is taken off, the update after that
    // returns the node to 0.
    target.replaceResource(nullptr, set.get());
    manager->update(0.0f);
    EXPECT_EQ(target.getSceneNode().getWorldPosition().y, 40.0f);
    target.replaceResource(set.get(), nullptr);
    manager->update(0.0f);
    EXPECT_EQ(target.getSceneNode().getWorldPosition().y, 0.0f);
}
} // namespace
