/*
 * Loads small menus whose boxes hold particles elements and checks which effects end up on each
 * box's scene node. A layout is written first and then loaded through the fixture, after which the
 * node's components and the logged errors are examined.
 */
#include "engine/internals/engine/gui/tests/gui_test_support.h"

#include "engine/internals/engine/scene_node.h"
#include "engine/internals/engine/scene_node_component.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"
#include "engine/internals/particle/particle_emitter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace GuiTest;

namespace
{
std::string sampleLayout()
{
    // The macro must be a string literal, since it is joined to the file name at compile time. A
    // file that cannot be opened yields an empty string here, not a failure.
    std::ifstream file(ORB_PARTICLE_LAYOUTS_DIR "/moving_sparks.psysl");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<ParticleMesh::Component*> particlesOf(const Gui::Widget& widget)
{
    std::vector<ParticleMesh::Component*> found;
    for (SceneNodeComponent* component : widget.getSceneNode().getComponents())
        if (ParticleMesh::Component* particles = ParticleMesh::asParticleComponent(*component))
            found.push_back(particles);
    return found;
}

using WidgetParticlesTest = LayoutTest;

TEST_F(WidgetParticlesTest, EachParticlesChildPutsItsEffectOnTheWidgetNode)
{
    write("fx/sparks.psysl", sampleLayout());
    write("menu.gui", R"(<gui>
  <box id="lit"><particles src="/fx/sparks.psysl"/><particles src="/fx/sparks.psysl" presim="0.35"/></box>
  <box id="broken"><particles src="/fx/missing.psysl"/></box>
  <box id="after"/>
</gui>)");
    std::unique_ptr<Gui::GuiManager> manager = load("/menu.gui");
    ASSERT_TRUE(manager);
    // Naming the same source twice gives two separate components; they are not merged.
    EXPECT_EQ(particlesOf(find(*manager, "lit")).size(), 2u);
    EXPECT_TRUE(particlesOf(find(*manager, "broken")).empty());
    // The failed effect costs neither its own box nor the sibling after it.
    EXPECT_EQ(childIds(manager->getRootWidget()), (std::vector<std::string>{"lit", "broken", "after"}));
    const std::vector<std::string> logged = errors();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("could not open file \"/fx/missing.psysl\""), std::string::npos) << logged[0];
}

TEST_F(WidgetParticlesTest, AParticlesChildWithoutSourceFailsTheLayout)
{
    write("menu.gui", R"(<gui><box id="a"><particles presim="1"/></box></gui>)");
    std::unique_ptr<Gui::GuiManager> manager = load("/menu.gui");
    EXPECT_FALSE(errors().empty());
}
}
