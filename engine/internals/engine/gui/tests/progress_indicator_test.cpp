/*
 * Checks how a progress indicator picks a view for its state, how two views are blended, and how
 * the result reaches the drawn quad. Some tests build widgets directly in the fixture's manager,
 * others load them from a written layout. In both, setState changes the progress and the next
 * manager update applies the chosen view to the scene node. The captured log is shared, so tests
 * clear it before checking for messages that an earlier step could have left.
 */
#include "engine/internals/engine/gui/tests/gui_test_support.h"

#include "engine/internals/engine/gui/gui_exceptions.h"
#include "engine/internals/engine/gui/image.h"
#include "engine/internals/engine/gui/progress_indicator.h"
#include "engine/internals/engine/gui/renderable_resource.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/texture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace GuiTest;
using Gui::GuiManager;
using Gui::ProgressIndicator;
using Gui::ProgressIndicatorView;

namespace
{
// A view with nothing but its key. The other fields stay as a new view has them, so a test sets
// just those it is about.
ProgressIndicatorView keyed(uint32_t progress)
{
    ProgressIndicatorView view;
    view.progress_ = progress;
    return view;
}

// A picture that is never loaded: it only tells views apart.
Gui::RenderableResourcePtr marker()
{
    // Each call makes a new object, and comparing the pointers tells which view a picture came
    // from.
    return new Gui::RenderableResource(boost::intrusive_ptr<Texture>());
}

class ProgressIndicatorTest : public LayoutTest
{
protected:
    ProgressIndicatorTest() : manager_("progress") {}

    // Adds the views in the order given and hangs the widget in the manager's tree. The reference
    // stays usable as long as the widget remains there.
    ProgressIndicator& indicator(std::initializer_list<uint32_t> keys)
    {
        auto* widget = new ProgressIndicator(manager_, CrcString("bar"));
        for (uint32_t key : keys)
            widget->addProgressView(keyed(key));
        manager_.getRootWidget().addChild(widget);
        return *widget;
    }

    // Holds the widget tree that indicator() adds to, so it must live as long as the references
    // that method returns.
    GuiManager manager_;
};

TEST_F(ProgressIndicatorTest, EachViewChoiceBetweenBeyondAndOnTheKeys)
{
    using VC = ProgressIndicator::ViewChoice;
    // Stands for "no view chosen". Keys are unsigned, so no real view can have it.
    const int kNone = -1;
    // The keys are 100, 500 and 1000. Progress 300 is 200 away from both neighbours and gives 100,
    // while 301 is closer to 500. Lerp makes a view with the progress itself between two keys, but
    // returns the end view beyond them: 50 gives 100 and 4000 gives 1000. None and own accept
    // exact keys.
    const struct
    {
        VC choice;
        uint32_t progress;
        int expected; // key of the chosen view
    } cases[] = {
        {ProgressIndicator::VC_Nearest, 300, 100}, // a tie goes to the lower view
        {ProgressIndicator::VC_Nearest, 301, 500},       {ProgressIndicator::VC_Nearest, 0, 100},
        {ProgressIndicator::VC_Nearest, 1200, 1000},     {ProgressIndicator::VC_Nearest, 500, 500},
        {ProgressIndicator::VC_NearestBelow, 999, 500},  {ProgressIndicator::VC_NearestBelow, 1200, 1000},
        {ProgressIndicator::VC_NearestBelow, 50, kNone}, {ProgressIndicator::VC_NearestAbove, 101, 500},
        {ProgressIndicator::VC_NearestAbove, 50, 100},   {ProgressIndicator::VC_NearestAbove, 1001, kNone},
        {ProgressIndicator::VC_Lerp, 300, 300},          {ProgressIndicator::VC_Lerp, 50, 100},
        {ProgressIndicator::VC_Lerp, 4000, 1000},        {ProgressIndicator::VC_None, 500, 500},
        {ProgressIndicator::VC_None, 300, kNone},        {ProgressIndicator::VC_Own, 1000, 1000},
        {ProgressIndicator::VC_Own, 1200, kNone},
    };
    // Added out of order on purpose for the test: the choice must not depend on the order in which
    // views were added.
    ProgressIndicator& bar = indicator({1000, 100, 500});
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(int(c.choice)) + " at " + std::to_string(c.progress));
        LogCapture::instance().clear();
        bar.setViewChoice(c.choice);
        bar.setState(c.progress);
        const std::optional<ProgressIndicatorView> view = bar.chooseView();
        EXPECT_EQ(view ? int(view->progress_) : kNone, c.expected);
        // A choice without a result must log the missing entry, and a successful one must not;
        // hence the clearing at the top of the loop.
        EXPECT_EQ(LogCapture::instance().hasNoEntry(), c.expected == kNone);
    }

    // One view: chosen exactly on its key under none and own, always under nearest and lerp.
    ProgressIndicator& single = indicator({40});
    for (VC choice : {ProgressIndicator::VC_None, ProgressIndicator::VC_Own, ProgressIndicator::VC_Nearest,
                      ProgressIndicator::VC_Lerp})
    {
        single.setViewChoice(choice);
        for (uint32_t progress : {0u, 40u, 90u})
        {
            single.setState(progress);
            // Nearest and lerp need no second view: they fall back on the single one on either
            // side of its key.
            const bool always = choice == ProgressIndicator::VC_Nearest || choice == ProgressIndicator::VC_Lerp;
            EXPECT_EQ(single.chooseView().has_value(), always || progress == 40) << choice << " " << progress;
        }
    }
    // Without views the result is empty rather than an error.
    EXPECT_FALSE(indicator({}).chooseView());
}

TEST_F(ProgressIndicatorTest, BlendMixesFieldsBothViewsHaveAndSwitchesPictureHalfway)
{
    ProgressIndicatorView low = keyed(0);
    low.picture_ = marker();
    low.x_ = 0;
    low.y_ = -10;
    low.width_ = 10;
    low.alpha_ = 0.0f;
    // Set in this view alone, so the blend must leave it empty, as with the scale of the other
    // view.
    low.pivotX_ = 4.0f;
    low.texRight_ = 1.0f;
    ProgressIndicatorView high = keyed(1000);
    high.picture_ = marker();
    high.x_ = 100;
    high.y_ = -11;
    high.width_ = 11;
    high.alpha_ = 1.0f;
    high.scale_ = 2.0f; // only here: stays empty
    high.texRight_ = 3.0f;
    // The share of the second view is (progress - 0) / 1000. At 250, y is -10.25 and rounds to
    // -10; at 500 it is -10.5 and becomes -11, while the width of 10.5 becomes 11. At 499, x is
    // 49.9 and rounds to 50, but the picture is still the first one.
    const struct
    {
        uint32_t progress;
        int x;
        int y;
        uint32_t width;
        float alpha;
        bool firstPicture;
    } cases[] = {
        {250, 25, -10, 10, 0.25f, true},
        {499, 50, -10, 10, 0.499f, true},
        {500, 50, -11, 11, 0.5f, false}, // halves round away from zero
        {999, 100, -11, 11, 0.999f, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.progress);
        const ProgressIndicatorView blend = ProgressIndicatorView::lerp(c.progress, low, high);
        EXPECT_EQ(blend.progress_, c.progress);
        EXPECT_EQ(blend.x_, c.x);
        EXPECT_EQ(blend.y_, c.y);
        EXPECT_EQ(blend.width_, c.width);
        ASSERT_TRUE(blend.alpha_);
        EXPECT_FLOAT_EQ(*blend.alpha_, c.alpha);
        // Runs from 1 to 3, so at 250 it is 1 + 2 * 0.25 = 1.5. Unlike the position and width, it
        // is not rounded.
        EXPECT_FLOAT_EQ(*blend.texRight_, 1.0f + 2.0f * c.alpha);
        EXPECT_EQ(blend.picture_, c.firstPicture ? low.picture_ : high.picture_);
        EXPECT_FALSE(blend.scale_);
        EXPECT_FALSE(blend.pivotX_);
        EXPECT_FALSE(blend.height_);
    }
    LogCapture::instance().clear();
    // The progress must lie strictly between the two keys. 1000 equals the upper one, so the check
    // fails; the returned view is of no interest here.
    ProgressIndicatorView::lerp(1000, low, high);
    EXPECT_TRUE(LogCapture::instance().hasFailedCheck("(pv1.progress_ < progress) && (pv2.progress_ > progress)"));
}

TEST_F(ProgressIndicatorTest, RefreshesApplyTheChosenViewOverTheWidgetsOwnValues)
{
    // Every value a view can override is first given on the widget or left at its default, so the
    // checks can tell the two sources apart. The first view sets just width and rotation, the
    // second nearly everything else.
    write("bar.gui", R"(<gui>
        <progress id="bar">
            <position x="10" y="20" z="0.5"/>
            <size width="30"/>
            <pivot x="1" y="2"/>
            <alpha value="0.5"/>
            <views default="nearest_below">
                <view progress="0" width="5" rotationZ="90"/>
                <view progress="100" x="200" y="300" z="0.25" height="8" alpha="1" scale="2"
                      pivot_x="3.5" pivot_y="4.5" tex_left="0.25" tex_top="0.5" tex_right="2" tex_bottom="3"/>
            </views>
            <state progress="50"/>
        </progress>
    </gui>)");
    const std::unique_ptr<GuiManager> manager = load("/bar.gui");
    ASSERT_TRUE(errors().empty()) << errors().front();
    auto& bar = find<ProgressIndicator>(*manager, "bar");
    auto& quad = *bar.getSceneNode().asObject2d();
    manager->update(0.0f);
    EXPECT_EQ(bar.getCurrentView()->progress_, 0u);
    EXPECT_EQ(quad.getPosition(), Vector3(10.0f, 20.0f, 0.5f));
    EXPECT_EQ(quad.getWidth(), 5.0f);
    // The layout gives 90 degrees, and the widget keeps radians: pi / 2.
    EXPECT_FLOAT_EQ(bar.getRotation(), 1.5707963f);
    // The node's rotation is a quaternion, whose z for a turn about the z axis is the sine of half
    // the angle, here pi / 4.
    EXPECT_NEAR(quad.getRotation().z, std::sin(0.7853982f), 1e-6f);
    EXPECT_EQ(quad.getAlphaBase(), 0.5f);
    EXPECT_EQ(quad.getPivot(), Vector2(1.0f, 2.0f));

    // Under nearest_below, 150 lies beyond the last key and selects the view at 100.
    bar.setState(150);
    manager->update(0.0f);
    EXPECT_EQ(bar.getCurrentView()->progress_, 100u);
    // The view's position also shows in the widget's own getter, not just on the quad.
    EXPECT_EQ(bar.getX(), 200);
    EXPECT_EQ(quad.getPosition(), Vector3(200.0f, 300.0f, 0.25f));
    EXPECT_EQ(quad.getWidth(), 30.0f); // the widget's own width again
    EXPECT_EQ(quad.getHeight(), 8.0f);
    EXPECT_EQ(quad.getAlphaBase(), 1.0f);
    EXPECT_EQ(quad.getScale(), 2.0f);
    EXPECT_EQ(quad.getPivot(), Vector2(3.5f, 4.5f));
    EXPECT_EQ(quad.getTexCoords(), Vector4(0.25f, 0.5f, 2.0f, 3.0f));
    // The last view's rotation was stored as the widget's own.
    EXPECT_FLOAT_EQ(bar.getRotation(), 1.5707963f);

    manager->update(0.0f);
    EXPECT_FALSE(bar.needsRefresh());
    // Setting the same progress again asks for no refresh, while a different value does.
    bar.setState(150);
    EXPECT_FALSE(bar.needsRefresh());
    bar.setState(20);
    EXPECT_TRUE(bar.needsRefresh());
}

TEST_F(ProgressIndicatorTest, WithoutAViewTheOwnValuesShowAndTheChoiceIsRetried)
{
    ProgressIndicator& bar = indicator({0, 10});
    bar.setPosition(7, 8);
    // The view choice keeps its default, under which 5 matches neither key 0 nor key 10.
    bar.setState(5);
    LogCapture::instance().clear();
    manager_.update(0.0f);
    EXPECT_FALSE(bar.getCurrentView());
    EXPECT_TRUE(LogCapture::instance().hasNoEntry());
    // With no view chosen, the position set on the widget still reaches its scene node.
    EXPECT_EQ(bar.getSceneNode().getPosition(), Vector3(7.0f, 8.0f, 0.0f));

    bar.setState(10);
    // The earlier miss is not remembered: once the progress is on a key, the next update finds its
    // view.
    manager_.update(0.0f);
    ASSERT_TRUE(bar.getCurrentView());
    EXPECT_EQ(bar.getCurrentView()->progress_, 10u);

    LogCapture::instance().clear();
    bar.addProgressView(keyed(10));
    EXPECT_TRUE(LogCapture::instance().hasFailedCheck(
        "std::find(progressViews_.begin(), progressViews_.end(), view) == progressViews_.end()"));
    // The duplicate fails the check in the log but is added all the same, so the count goes from 2
    // to 3.
    EXPECT_EQ(bar.getProgressViews().size(), 3u);
}

TEST_F(ProgressIndicatorTest, BadImageAndProgressElementsFailTheLoadOnceAndKeepEarlierWidgets)
{
    // Covers values in the wrong format, absent attributes and an absent template. View choices
    // are case-sensitive: "Nearest" is refused, whereas "nearest" is valid.
    const struct
    {
        const char* element;
        const char* exception;
    } cases[] = {
        {R"(<progress><views default="Nearest"/></progress>)", "Gui::ExceptionXml_BadValueFormat"},
        {R"(<progress><views><view x="1"/></views></progress>)", "Gui::ExceptionXml_RequiredAttributeMissing"},
        {R"(<progress><views><view progress="1" alpha="half"/></views></progress>)",
         "Gui::ExceptionXml_BadValueFormat"},
        {R"(<progress><state/></progress>)", "Gui::ExceptionXml_RequiredAttributeMissing"},
        {R"(<progress><state progress="ten"/></progress>)", "Gui::ExceptionXml_BadValueFormat"},
        {R"(<progress><file/></progress>)", "Gui::ExceptionXml_RequiredAttributeMissing"},
        {R"(<image><file/></image>)", "Gui::ExceptionXml_RequiredAttributeMissing"},
        {R"(<image><tiling offset_x="4"/></image>)", "Gui::ExceptionXml_RequiredAttributeMissing"},
        {R"(<image><tiling enabled="1" offset_y="down"/></image>)", "Gui::ExceptionXml_BadValueFormat"},
        {R"(<image template="style.tgui#absent"/>)", "Gui::ExceptionXml_RequiredElementMissing"},
    };
    // The template file exists but has no entries, so the last case fails on the missing element
    // and not on a missing file.
    write("style.tgui", "<templates/>");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.element);
        write("bad.gui", std::string(R"(<gui><box id="kept"/>)") + c.element + R"(<box id="never"/></gui>)");
        LogCapture::instance().clear();
        const std::unique_ptr<GuiManager> manager = load("/bad.gui");
        EXPECT_EQ(LogCapture::instance().count("load failed"), 1u);
        // Guards the next line, since back() on an empty list is undefined.
        ASSERT_FALSE(errors().empty());
        EXPECT_EQ(errors().back(), std::string("GuiManager::loadLayout(): load failed (") + c.exception + " caught)");
        // Loading stops at the bad element: the box before it stays, the bad widget is not left in
        // the tree and the box after it is not created.
        EXPECT_EQ(childIds(manager->getRootWidget()), (std::vector<std::string>{"kept"}));
        // A manager whose load failed must still survive an update with the widgets it kept.
        manager->update(0.0f);
    }

    // An unknown automatic pivot is logged and the load goes on.
    write("words.gui", R"(<gui><image id="picture"><pivot auto="middle"/></image><box id="after"/></gui>)");
    // Needed because the failed loads above left errors that the exact comparison below would pick
    // up.
    LogCapture::instance().clear();
    const std::unique_ptr<GuiManager> manager = load("/words.gui");
    EXPECT_EQ(errors(), (std::vector<std::string>{"Image: unrecognized autopivot flags: \"middle\""}));
    EXPECT_EQ(childIds(manager->getRootWidget()), (std::vector<std::string>{"picture", "after"}));
    EXPECT_EQ(find<Gui::Image>(*manager, "picture").getAutoPivot(), Gui::Image::AP_None);
}

TEST_F(ProgressIndicatorTest, TemplateViewsAndValuesAreOverriddenByTheElement)
{
    // The template supplies a choice, a view at 0 and the state; the element replaces the choice
    // and adds a view at 10. Views therefore add up to 2, while the state of 7 remains because the
    // element gives none.
    write("style.tgui", R"(<templates>
        <styled><views default="lerp"><view progress="0" x="0"/></views><state progress="7"/></styled>
    </templates>)");
    write("bar.gui", R"(<gui><progress id="bar" template="style.tgui#styled">
        <views default="nearest"><view progress="10" x="100"/></views>
    </progress></gui>)");
    const std::unique_ptr<GuiManager> manager = load("/bar.gui");
    ASSERT_TRUE(errors().empty()) << errors().front();
    auto& bar = find<ProgressIndicator>(*manager, "bar");
    EXPECT_EQ(bar.getViewChoice(), ProgressIndicator::VC_Nearest);
    EXPECT_EQ(bar.getProgressViews().size(), 2u);
    EXPECT_EQ(bar.getState(), 7u);
    manager->update(0.0f);
    // From 7, key 10 is 3 away and key 0 is 7 away, so nearest gives x = 100. The template's lerp
    // would have given 70, so this also proves that the element's choice is in use.
    EXPECT_EQ(bar.getX(), 100);
}
} // namespace
