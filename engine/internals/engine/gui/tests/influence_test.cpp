/*
 * Tests how influences read from XML act on widgets: which widget they reach, what they change at
 * once, and which follow-ups run when an animation set ends. Each test loads the same screen,
 * parses influences from short strings and applies them with a button as the owner. Results are
 * read from visibility, textures and error lines. A tag that matches no widget, such as "first",
 * leaves a "not found" line, and trace() turns these lines into the order in which influences ran.
 * Time passes only through manager updates.
 */
#include "engine/internals/engine/gui/tests/interactive_test_world.h"

#include "engine/internals/engine/gui/button.h"
#include "engine/internals/engine/gui/influence.h"
#include "engine/internals/engine/gui/renderable_widget_core.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/engine/texture_inst.h"

#include <gtest/gtest.h>

using namespace GuiTest;
using Gui::Button;
using Gui::GuiManager;
using Gui::Influence;
using Gui::InfluencePtr;

namespace
{
class InfluenceTest : public InteractiveTest
{
protected:
    // The base constructors have already mounted the folder and written the file, so the set can
    // be loaded here; the member holds it as long as the fixture lives.
    InfluenceTest() { second_ = AnimationSetMan::instance()->loadAnimationSet("/anims/second.animset"); }

    // Only "inner" lies under "owner"; the other widgets are its siblings and are reached through
    // the root. The boxes are neither labels nor renderable, which the error cases rely on.
    std::unique_ptr<GuiManager> screen()
    {
        return loadScreen(R"(<gui>
            <button id="owner"><view><normal src="pics/red.tga"/></view>
                <button id="inner"><position x="40" y="0"/><view><normal src="pics/red.tga"/></view></button>
            </button>
            <box id="a"/><box id="b"/>
            <button id="pic"><position x="100" y="0"/><view><normal src="pics/green.tga"/></view></button>
        </gui>)");
    }

    // The tag of the root element is the id of the target. The layout path is the base for
    // relative names, so "pics/blue.tga" means "/pics/blue.tga".
    static InfluencePtr parse(const std::string& text)
    {
        TiXmlDocument document;
        document.Parse(text.c_str());
        return Influence::createFromXml(*document.RootElement(), "/screen.gui");
    }

    static bool visible(GuiManager& manager, const char* id) { return find<Gui::Widget>(manager, id).isVisible(); }

    AnimationSetMan::SetPtr second_;
};

TEST_F(InfluenceTest, TargetsAreFoundUnderTheOwnerThenTheLayout)
{
    const std::unique_ptr<GuiManager> manager = screen();
    Button& owner = find<Button>(*manager, "owner");
    Button& pic = find<Button>(*manager, "pic");
    // Called for its clearing alone: lines left by loading must not count below.
    trace();

    const struct
    {
        const char* xml;
        // Of the four ids checked, those listed must end up hidden and the others visible, so a
        // row also shows that no neighbour was touched. In the text_color row the box is hidden
        // although its colour is refused.
        std::vector<std::string> hidden;
        std::vector<std::string> errors; // substrings, in order
    } cases[] = {
        {R"(<inner visible="0"/>)", {"inner"}, {}},
        {R"(<owner visible="0"/>)", {"owner"}, {}}, // its own id, found under the root
        {R"(<a visible="false" text_color="FFFFCC00"/>)", {"a"}, {"is not a label"}},
        {R"(<b texture="pics/blue.tga"/>)", {}, {"is not renderable"}},
        {R"(<nowhere visible="0"/>)", {}, {"target widget (\"nowhere\") not found"}},
        {R"(<a/>)", {}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.xml);
        for (const char* id : {"owner", "inner", "a", "b"})
            find<Gui::Widget>(*manager, id).setVisible(true);
        // The errors counted below then come from this one influence.
        LogCapture::instance().clear();
        parse(c.xml)->apply(owner);
        for (const char* id : {"owner", "inner", "a", "b"})
        {
            const bool hidden = std::find(c.hidden.begin(), c.hidden.end(), id) != c.hidden.end();
            EXPECT_EQ(find<Gui::Widget>(*manager, id).isVisible(), !hidden) << id;
        }
        const std::vector<std::string> errors = LogCapture::instance().messagesAtLevel(3);
        // Stops the test on a different count, so the loop cannot index past the expected list.
        ASSERT_EQ(errors.size(), c.errors.size());
        for (size_t i = 0; i < errors.size(); ++i)
            EXPECT_NE(errors[i].find(c.errors[i]), std::string::npos) << errors[i];
    }

    // A given texture wins over remove_texture; remove_texture alone takes it away.
    parse(R"(<pic texture="pics/blue.tga" remove_texture="1"/>)")->apply(owner);
    // The addresses can be compared because the texture manager hands out the same resource for
    // the same path.
    ASSERT_TRUE(pic.getCore().getTexture());
    EXPECT_EQ(&pic.getCore().getTexture()->getTextureResource(),
              TextureMan::instance()->loadResource("/pics/blue.tga").get());
    parse(R"(<pic remove_texture="1"/>)")->apply(owner);
    EXPECT_FALSE(pic.getCore().getTexture());
}

TEST_F(InfluenceTest, OnFinishInfluencesRunInOrderWhenTheSetEnds)
{
    const std::unique_ptr<GuiManager> manager = screen();
    Button& owner = find<Button>(*manager, "owner");
    const InfluencePtr chain = parse(R"(<pic anim="anims/second.animset"><first/><a visible="0"/><second/></pic>)");
    // The children of the influence are its follow-ups, here "first", "a" and "second".
    ASSERT_TRUE(chain->getOnFinishInfluences().size() == 3);
    const InfluencePtr idle = parse(R"(<pic><first/><b visible="0"/></pic>)");
    trace();

    // Both influences aim at "pic", but only the chain names an animation. Half a second into the
    // one-second set no follow-up may have run.
    chain->apply(owner);
    idle->apply(owner);
    manager->update(0.5f);
    EXPECT_TRUE(trace().empty());
    EXPECT_TRUE(visible(*manager, "a"));
    // The set stops past its end; the finish is told on the next update.
    manager->update(0.6f);
    // The steps of 0.5 and 0.6 make 1.1 seconds, past the end of the set, so this one needs no
    // time of its own.
    manager->update(0.0f);
    // "a" exists and leaves no line, so its turn shows in its visibility. Had the follow-ups of
    // the idle influence run, "first" would be listed twice.
    EXPECT_EQ(trace(), (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(visible(*manager, "a"));
    EXPECT_TRUE(visible(*manager, "b")); // no animation, no follow-ups

    // reset_anim alone stops what plays and starts nothing.
    chain->apply(owner);
    Gui::RenderableWidget& pic = find<Gui::RenderableWidget>(*manager, "pic");
    // Sets are entered under their path without the extension. The check that it plays gives the
    // later check that it is gone its meaning.
    ASSERT_TRUE(pic.getSceneNode().findAnimationSetEntry(CrcString("/anims/second")));
    parse(R"(<pic reset_anim="1"><first/></pic>)")->apply(owner);
    EXPECT_FALSE(pic.getSceneNode().findAnimationSetEntry(CrcString("/anims/second")));
    // Long enough for the set to have ended, so the empty trace shows that neither the stopped
    // chain nor the reset itself ran its "first".
    manager->update(2.0f);
    manager->update(0.0f);
    EXPECT_TRUE(trace().empty());
}

TEST_F(InfluenceTest, AChainDoesNotActForAnOwnerThatIsGone)
{
    const std::unique_ptr<GuiManager> manager = screen();
    auto* owner = new Button(*manager, CrcString("short_lived"));
    // The root takes over the button; destroyChild below is what ends its life.
    manager->getRootWidget().addChild(owner);
    // Kept beyond the owner, as a shared list would keep it.
    const InfluencePtr chain = parse(R"(<pic anim="anims/second.animset"><a visible="0"/></pic>)");
    owner->addInfluence(Button::BS_Hover, Button::BSE_OnEnter, chain);
    // Entering the button starts the chain with this button as its owner. The set plays on "pic",
    // which stays alive and can still reach the end of the animation.
    owner->onMouseEnter();
    manager->getRootWidget().destroyChild(owner);

    manager->update(1.5f);
    manager->update(0.0f);
    EXPECT_TRUE(visible(*manager, "a"));

    // A living owner still gets its chain.
    chain->apply(find<Button>(*manager, "owner"));
    manager->update(1.5f);
    manager->update(0.0f);
    EXPECT_FALSE(visible(*manager, "a"));
}
} // namespace
