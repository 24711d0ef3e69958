/*
 * Checks the lightning widget from layout text down to the bolt's mesh. The fixture registers the
 * element, writes a small layout, loads it and runs one update, after which the tests read the
 * bolt, the widget or the captured log. The widget table and the log are shared by the tests, so a
 * test that changes the table or counts messages has to set up its own starting point.
 */
#include "game/src/engine_ext/lightning_widget.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/tests/gui_drawing_world.h"
#include "engine/internals/engine/gui/tests/gui_test_support.h"
#include "engine/internals/engine/gui/widget_factory.h"
#include "engine/internals/engine/material.h"
#include "engine/internals/engine/material_man.h"
#include "engine/internals/engine/mesh.h"
#include "engine/internals/engine/mesh_component.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/particle/lightning.h"
#include "engine/internals/particle/tests/scripted_random.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace GuiTest;

namespace
{
// The environment must be added before the tests are run, hence the initialization of a global.
// GoogleTest takes ownership and deletes it.
const auto* const world = ::testing::AddGlobalTestEnvironment(new GuiDrawingWorld);

class LightningWidgetTest : public LayoutTest
{
protected:
    // Registering for every test restores the entry that the first test erases from the shared
    // table.
    LightningWidgetTest() { registerLightningWidget(); }

    // The layout of one "lightning" element with these children, loaded and updated once.
    std::unique_ptr<Gui::GuiManager> loadBolt(const std::string& children, const std::string& attributes = "")
    {
        // The attributes follow the closing quote of the id directly, so a non-empty string has to
        // begin with a space.
        write("bolt.gui", "<gui><lightning id=\"bolt\"" + attributes + ">" + children + "</lightning></gui>");
        std::unique_ptr<Gui::GuiManager> manager = load("/bolt.gui");
        // A step of zero brings the mesh and the opacity up to date without moving time on.
        manager->update(0.0f);
        return manager;
    }

    static GuiExt::Lightning& widget(Gui::GuiManager& manager) { return find<GuiExt::Lightning>(manager, "bolt"); }
    static Lightning& bolt(Gui::GuiManager& manager) { return widget(manager).getBolt(); }
};

TEST_F(LightningWidgetTest, TheElementIsSkippedUntilItIsRegistered)
{
    // The fixture's constructor has already registered the element, so it is taken out again to
    // show the unregistered case.
    Gui::WidgetFactory::table().erase("lightning");
    write("menu.gui", R"(<gui><lightning id="bolt"><target x="100" y="0"/></lightning><box id="after"/></gui>)");
    std::unique_ptr<Gui::GuiManager> before = load("/menu.gui");
    EXPECT_EQ(childIds(before->getRootWidget()), std::vector<std::string>{"after"});
    EXPECT_EQ(errors(),
              std::vector<std::string>{"GuiManager::privateLoadFromXml(): unknown or invalid widget <lightning>"});

    // Without this the error of the first load would still be in the list and the last check would
    // fail.
    LogCapture::instance().clear();
    registerLightningWidget();
    std::unique_ptr<Gui::GuiManager> after = load("/menu.gui");
    EXPECT_EQ(childIds(after->getRootWidget()), (std::vector<std::string>{"bolt", "after"}));
    EXPECT_EQ(bolt(*after).getTarget(), Vector2(100, 0));
    EXPECT_TRUE(errors().empty());
}

TEST_F(LightningWidgetTest, SourceAndTargetAloneGiveTheConstructorsBolt)
{
    // Has to be in place before loadBolt(), because the bolt draws its noise curve while it is
    // being constructed.
    ScriptedRandom random{0};
    std::unique_ptr<Gui::GuiManager> manager = loadBolt(R"(<source x="0" y="0"/><target x="100" y="0"/>)");
    ASSERT_TRUE(errors().empty()) << errors().front();
    Lightning& lightning = bolt(*manager);
    EXPECT_EQ(lightning.getName().text, "bolt");
    EXPECT_EQ(lightning.getSource(), Vector2(0, 0));
    EXPECT_EQ(lightning.getTarget(), Vector2(100, 0));
    EXPECT_EQ(lightning.getWidth(), 10.0f);
    EXPECT_EQ(lightning.getSectionLength(), 10.0f);
    EXPECT_EQ(lightning.getFlickerSpeed(), 1.0f);
    EXPECT_EQ(lightning.getNoise().getMin(), -0.1f);
    EXPECT_EQ(lightning.getNoise().getMax(), 0.1f);
    EXPECT_FLOAT_EQ(lightning.getNoise().getSamples()[49], 0.1f) << "the first step of amplitude 0.1";
    // The second step is the amplitude times the damping, 0.1 * 0.9 = 0.09, added to the 0.1
    // already reached at the midpoint.
    EXPECT_FLOAT_EQ(lightning.getNoise().getSamples()[24], 0.1f + 0.09f) << "damped by 0.9";
    // A length of 100 in sections of 10 gives 10 sections, so 11 cross-sections with two vertices
    // each: 22.
    EXPECT_EQ(lightning.getMesh()->getVertexData().getNumVertices(), 22u);
    EXPECT_EQ(widget(*manager).getWidth(), 0);
    EXPECT_EQ(widget(*manager).getHeight(), 0);
    EXPECT_FALSE(widget(*manager).isPointInside(50, 0)) << "clicks reach the widgets behind";
}

TEST_F(LightningWidgetTest, EveryChildOfTheElementReachesTheBolt)
{
    // The values differ from the defaults, so a child that was not read would show up as a default
    // in the checks below.
    std::unique_ptr<Gui::GuiManager> manager = loadBolt(R"(
        <source x="5" y="6"/><target x="205" y="6"/>
        <size width="20" section_length="25"/>
        <time mul="2.5"/>
        <init_settings><curve start="0.05" amp="0" dump="0.5" min="-1" max="1"/></init_settings>
        <alpha value="0.5"/>
        <texture src="/common/white.png"/>)");
    ASSERT_TRUE(errors().empty()) << errors().front();
    Lightning& lightning = bolt(*manager);
    EXPECT_EQ(lightning.getSource(), Vector2(5, 6));
    EXPECT_EQ(lightning.getTarget(), Vector2(205, 6));
    EXPECT_EQ(lightning.getWidth(), 20.0f);
    EXPECT_EQ(lightning.getSectionLength(), 25.0f);
    EXPECT_EQ(lightning.getFlickerSpeed(), 2.5f);
    EXPECT_EQ(lightning.getNoise().getMin(), -1.0f);
    // With an amplitude of 0 no step moves the curve, so the samples stay at the start value of
    // 0.05.
    for (const float sample : lightning.getNoise().getSamples())
        EXPECT_EQ(sample, 0.05f);
    ASSERT_TRUE(lightning.getTexture());
    EXPECT_EQ(lightning.getTexture()->getTextureResource().getName().text, "/common/white");
    // The width field holds what the layout says, while getWidth() answers from the core and stays
    // 0 for a bolt.
    EXPECT_EQ(widget(*manager).getWidthField(), 20) << "the common attributes read the size too";
    // Here 200 / 25 gives 8 sections, so 9 cross-sections and 18 vertices.
    EXPECT_EQ(lightning.getMesh()->getVertexData().getNumVertices(), 18u);
    EXPECT_FLOAT_EQ(lightning.getMeshComponent()->getOpacity(), 0.5f) << "from the first frame on";

    // The new alpha is checked on the mesh component after another update.
    widget(*manager).setAlpha(0.25f);
    manager->update(0.0f);
    EXPECT_FLOAT_EQ(lightning.getMeshComponent()->getOpacity(), 0.25f);
}

TEST_F(LightningWidgetTest, InitSettingsWithoutACurveApplyTheConstructorsSettingsAgain)
{
    ScriptedRandom random;
    // The element is present though empty, so the settings are applied and a second curve is drawn
    // even though its values are the same.
    std::unique_ptr<Gui::GuiManager> manager = loadBolt("<init_settings/>");
    // The widget's bolt: one offset and 98 curve draws; then the new curve's 98.
    EXPECT_EQ(random.drawn(), 1u + 98u + 98u);
    EXPECT_EQ(bolt(*manager).getNoise().getMax(), 0.1f);
}

TEST_F(LightningWidgetTest, ATemplateIsReadFirstAndTheElementOverridesIt)
{
    write("templates.gui", R"(<gui><wide><size width="30"/><target x="50" y="60"/></wide></gui>)");
    // The element has no size of its own, so the template's width of 30 stays, while its target of
    // (50, 60) gives way to (70, 80).
    std::unique_ptr<Gui::GuiManager> manager =
        loadBolt(R"(<target x="70" y="80"/>)", R"( template="/templates.gui#wide")");
    ASSERT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(bolt(*manager).getWidth(), 30.0f);
    EXPECT_EQ(bolt(*manager).getTarget(), Vector2(70, 80));
}

TEST_F(LightningWidgetTest, AMissingRequiredAttributeFailsTheLayout)
{
    // Pairs a child lacking its required attribute with the name the log must mention. The texture
    // does carry an attribute, just not the one that is needed.
    const struct
    {
        const char* child;
        const char* attribute;
    } cases[] = {{"<alpha/>", "value"}, {R"(<texture name="x"/>)", "src"}};
    for (const auto& c : cases)
    {
        // Clearing inside the loop keeps the "load failed" of the first case from satisfying the
        // second.
        LogCapture::instance().clear();
        write("bolt.gui", std::string("<gui><lightning id=\"bolt\">") + c.child + "</lightning></gui>");
        std::unique_ptr<Gui::GuiManager> manager = load("/bolt.gui");
        EXPECT_TRUE(LogCapture::instance().contains(std::string("absent attribute \"") + c.attribute + "\""))
            << c.child;
        EXPECT_TRUE(LogCapture::instance().contains("load failed")) << c.child;
    }
}

TEST_F(LightningWidgetTest, APivotIsReportedEveryFrameAndDoesNotMoveTheBolt)
{
    std::unique_ptr<Gui::GuiManager> manager = loadBolt(R"(<target x="100" y="0"/>)");
    GuiExt::Lightning& lightningWidget = widget(*manager);
    const Vector3 before = lightningWidget.getSceneNode().getWorldPosition();
    LogCapture::instance().clear();
    // The pivot is set once, yet three messages are expected: one for each update below and none
    // from this call.
    lightningWidget.setPivot(4, 5);
    for (int i = 0; i < 3; ++i)
        manager->update(0.0f);
    EXPECT_EQ(LogCapture::instance().count(
                  "Gui::RenderableWidgetCoreSpecial<Lightning>: non-zero pivot is not supported for this node type!"),
              3u);
    EXPECT_EQ(lightningWidget.getSceneNode().getWorldPosition(), before);
}

TEST_F(LightningWidgetTest, TheCoreTakesTexturesAndMaterialsButNotTextureCoordinates)
{
    std::unique_ptr<Gui::GuiManager> manager = loadBolt("");
    Gui::RenderableWidgetCore& core = widget(*manager).getCore();
    EXPECT_TRUE(core.isVisible());
    EXPECT_EQ(core.getTexture(), bolt(*manager).getTexture());
    EXPECT_EQ(core.getMaterial()->getName().text, "/materials/lightning");
    // Holding the pointer keeps the material alive for the comparison after it is handed to the
    // core.
    const boost::intrusive_ptr<Material> quad = MaterialMan::instance()->loadResource("/materials/quad_tex");
    core.setMaterial(*quad);
    EXPECT_EQ(core.getMaterial(), quad.get());
    // Null is accepted and takes the texture off the bolt.
    core.setTexture(nullptr);
    EXPECT_EQ(bolt(*manager).getTexture(), nullptr);

    LogCapture::instance().clear();
    core.setTexCoordsLeft(0.5f);
    core.setTexCoordsTop(0.5f);
    core.setTexCoordsRight(0.5f);
    core.setTexCoordsBottom(0.5f);
    // One message for each of the four setters above.
    EXPECT_EQ(LogCapture::instance().count("setting texture coords is not supported!"), 4u);
    // Starting from 7 shows that the zeros were really written by the call.
    int x = 7;
    int y = 7;
    core.getContentOffset(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}
} // namespace
