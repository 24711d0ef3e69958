// Text nodes on the device: automatic size, the dirty rules, opacity,
// copies, and the character-wise fades of extended text.
#include "engine/internals/engine/material_inst.h"
#include "engine/internals/engine/mesh.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_text_ex.h"
#include "engine/internals/engine/tests/text_test_world.h"
#include "engine/internals/engine/texture_inst.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
// Registered while the program's globals are set up, so that the world exists before the first
// test runs. The test framework owns and deletes the object.
const ::testing::Environment* const world = ::testing::AddGlobalTestEnvironment(new TextTestWorld);

std::uint32_t alphaOf(std::uint32_t argb)
{
    return argb >> 24;
}

class SceneTextTest : public ::testing::Test
{
protected:
    // The log is cleared for each test, so a message searched for later can't stem from an earlier
    // one.
    SceneTextTest()
    {
        LogCapture::instance().clear();
        font_ = FontMan::instance()->getFont("/engine/fonts/system");
    }

    // Node must be SceneText or SceneTextEx. Any other type would be created as a plain SceneText,
    // and the cast at the end would then be wrong. Without a parent the node is attached to the
    // world of the chosen scene.
    template <class Node = SceneText>
    Node& addText(const char* name, const std::string& text, SceneNode* parent = nullptr, Scene2d* scene = nullptr)
    {
        Scene2d& target = scene ? *scene : scene_;
        SceneText* node = std::is_same_v<Node, SceneTextEx> ? target.createTextEx(name) : target.createText(name);
        (parent ? *parent : target.getWorld()).attachChild(*node);
        node->setFont(font_);
        node->setText(text);
        return static_cast<Node&>(*node);
    }

    // Null both when there is no material instance and when the instance has no diffuse texture.
    static Texture* diffuseTexture(MaterialInst* inst)
    {
        TextureInst* texture = inst ? inst->getParams().getTexture(MaterialParams::TextureDiffuse) : nullptr;
        return texture ? &texture->getTextureResource() : nullptr;
    }

    Scene2d scene_{"text", 1024, 768};
    FontPtr font_;
};

TEST_F(SceneTextTest, AutomaticSizeIsTheMeasuredTextUntilAWidthIsSet)
{
    SceneText& text = addText("t", "Hello wide world");
    const Vector2 measured = font_->measureText(L"Hello wide world", false);
    // Read before any update, so the size has to be right as soon as font and text are set.
    EXPECT_EQ(text.getWidth(), measured.x);
    EXPECT_EQ(text.getHeight(), measured.y);

    // Half the measured width forces the text to wrap, which is why the height must grow. Setting
    // a width also ends the automatic one.
    const float narrow = std::floor(measured.x / 2.0f);
    text.setWidth(narrow);
    EXPECT_FALSE(text.getAutoWidth());
    scene_.update(0.0f);
    EXPECT_EQ(text.getWidth(), narrow);
    EXPECT_EQ(text.getHeight(), font_->measureText(L"Hello wide world", false, nullptr, narrow).y);
    EXPECT_GT(text.getHeight(), measured.y);
    EXPECT_FALSE(text.isTextDirty());

    // Without a font nothing is drawn and the automatic size is 0.
    SceneText* bare = scene_.createText("bare");
    scene_.getWorld().attachChild(*bare);
    bare->setText("no font");
    scene_.update(0.0f);
    EXPECT_EQ(bare->getWidth(), 0.0f);
    EXPECT_EQ(bare->getHeight(), 0.0f);
    EXPECT_EQ(bare->getCharsMesh()->getIndexData().getNumIndices(), 0u);
}

// The steps run in order on one node and build on each other: the border colour counts only once
// borders are on, and a width is \"the same\" only after a first one was set.
TEST_F(SceneTextTest, OnlyChangesThatShowMakeTheNodeDirty)
{
    SceneText& text = addText("t", "abc");
    text.setFont(TextTestWorld::sampleFont("outlined", 16, 2.0f));
    // Set explicitly so that the \"same colour\" step doesn't depend on a default.
    text.setColor(0xFFFFFFFFu);
    struct Step
    {
        const char* what;
        std::function<void()> change;
        bool dirty;
    };
    const Step steps[] = {
        {"same text", [&] { text.setText("abc"); }, false},
        {"same colour", [&] { text.setColor(0xFFFFFFFFu); }, false},
        {"same interval", [&] { text.setInterval(1.0f); }, false},
        {"border colour while borders are off", [&] { text.setBorderColor(0xFF00FF00u); }, false},
        {"borders on", [&] { text.setDrawBorders(true); }, true},
        {"border colour while borders are on", [&] { text.setBorderColor(0xFF0000FFu); }, true},
        {"same pivot", [&] { text.setPivot(Vector2(0.0f, 0.0f)); }, false},
        {"other pivot", [&] { text.setPivot(Vector2(1.0f, 0.0f)); }, true},
        {"same alignment", [&] { text.setAlignment(TAH_Left, TAV_Top); }, false},
        {"first width", [&] { text.setWidth(text.getWidth()); }, true},
        {"same width", [&] { text.setWidth(text.getWidth()); }, false},
        {"same own opacity", [&] { text.setAlpha(1.0f); }, false},
        {"other text", [&] { text.setText("abd"); }, true},
    };
    for (const Step& step : steps)
    {
        // Brings the node to a clean state before each change, so a dirty flag seen afterwards
        // belongs to that step alone.
        text.updateBeforeRender();
        ASSERT_FALSE(text.isTextDirty());
        step.change();
        EXPECT_EQ(text.isTextDirty(), step.dirty) << step.what;
    }
    text.updateBeforeRender();
    const MeshVertexData& borders = text.getBordersMesh()->getVertexData();
    // Three characters with four corners each. The colour is the one set while borders were on,
    // not the earlier one.
    ASSERT_EQ(borders.getNumVertices(), 12u);
    EXPECT_EQ(borders.getColours()[0], 0xFF0000FFu);
}

// Opacities multiply and the result is cut, not rounded: 0.5 × 255 = 127.5 gives 127, and with the
// parent's 0.5 on top 0.25 × 255 = 63.75 gives 63. Both colours start with full alpha, so the two
// meshes must agree.
TEST_F(SceneTextTest, OwnAndInheritedOpacityRebuildBothMeshes)
{
    SceneNode* parent = scene_.createNode("parent");
    scene_.getWorld().attachChild(*parent);
    SceneText& text = addText("t", "ab", parent);
    text.setDrawBorders(true);
    text.setColor(0xFFFFFFFFu);
    text.setBorderColor(0xFF000000u);
    scene_.update(0.0f);

    text.setAlpha(0.5f);
    EXPECT_TRUE(text.isTextDirty());
    scene_.update(0.0f);
    EXPECT_EQ(alphaOf(text.getCharsMesh()->getVertexData().getColours()[0]), 127u);
    EXPECT_EQ(alphaOf(text.getBordersMesh()->getVertexData().getColours()[0]), 127u);

    // A parent's fade, written after the update as an animation does.
    parent->setRenderableOpacityAdditionRecursive(0.5f);
    // No scene update follows the parent's change, so the text has to notice the inherited opacity
    // by itself just before it is drawn.
    text.updateBeforeRender();
    EXPECT_EQ(alphaOf(text.getCharsMesh()->getVertexData().getColours()[0]), 63u);
    EXPECT_EQ(alphaOf(text.getBordersMesh()->getVertexData().getColours()[0]), 63u);
}

TEST_F(SceneTextTest, ACopyHasMaterialsOfItsOwnAndShowsNothingUntilGivenFontAndText)
{
    SceneText& source = addText("source", "original");
    scene_.update(0.0f);
    SceneText* copy = static_cast<SceneText*>(source.clone(scene_));
    scene_.getWorld().attachChild(*copy);
    EXPECT_TRUE(copy->getText().empty());
    scene_.update(0.0f);
    EXPECT_EQ(copy->getCharsMesh()->getIndexData().getNumIndices(), 0u);
    // The materials hold the font's textures. If the copy shared them, giving it another font
    // would change the source as well, which the texture checks below rule out.
    EXPECT_NE(copy->getCharsMaterialInst(), source.getCharsMaterialInst());
    EXPECT_NE(copy->getBordersMaterialInst(), source.getBordersMaterialInst());

    const FontPtr other = TextTestWorld::sampleFont("copy_font", 30, 0.0f);
    copy->setFont(other);
    copy->setText("copy");
    scene_.update(0.0f);
    EXPECT_EQ(diffuseTexture(source.getCharsMaterialInst()), font_->getCharsTexture());
    EXPECT_EQ(diffuseTexture(source.getBordersMaterialInst()), font_->getBordersTexture());
    EXPECT_EQ(diffuseTexture(copy->getCharsMaterialInst()), other->getCharsTexture());
    // The copy's font is made with a border of 0 and has no border texture to set.
    EXPECT_EQ(diffuseTexture(copy->getBordersMaterialInst()), nullptr);
    EXPECT_GT(copy->getCharsMesh()->getIndexData().getNumIndices(), 0u);
}

class SceneTextExTest : public SceneTextTest
{
protected:
    // The scene's own update drives the fade.
    static void run(Scene2d& scene, int frames, float dt)
    {
        for (int frame = 0; frame < frames; ++frame)
            scene.update(dt);
    }
};

TEST_F(SceneTextExTest, LongFramesFadeLikeShortOnes)
{
    // An update moves the fades of the whole scene, so two different frame lengths need two
    // scenes.
    Scene2d otherScene("other", 1024, 768);
    SceneTextEx& shortFrames = addText<SceneTextEx>("short", "Hello there");
    SceneTextEx& longFrames = addText<SceneTextEx>("long", "Hello there", nullptr, &otherScene);
    shortFrames.startCharacterwiseFadeIn(0.1f, 0.05f);
    longFrames.startCharacterwiseFadeIn(0.1f, 0.05f);
    for (int frame = 0; frame < 3; ++frame)
    {
        // Eight frames of 0.025 s and one of 0.2 s cover the same time. The long frame spans four
        // delays of 0.05 s, so several characters start within it, each of which must get its
        // share of the time left.
        run(scene_, 8, 0.025f);
        otherScene.update(0.2f);
        ASSERT_EQ(shortFrames.getCharacterAlphas().size(), 11u);
        for (std::size_t i = 0; i < 11; ++i)
            EXPECT_NEAR(longFrames.getCharacterAlphas()[i], shortFrames.getCharacterAlphas()[i], 1e-3f) << i;
    }
}

TEST_F(SceneTextExTest, CharactersStartOneDelayApartAndTheFadeEnds)
{
    // Spaces are characters of the sequence too.
    SceneTextEx& text = addText<SceneTextEx>("t", "ab de");
    scene_.update(0.0f);
    text.startCharacterwiseFadeIn(0.1f, 0.05f);
    // Character i has faded for (t - i × delay) at time t.
    const auto expected = [](float t, int i) { return std::clamp((t - float(i) * 0.05f) / 0.1f, 0.0f, 1.0f); };
    int frames = 0;
    for (const int until : {10, 19, 25})
    {
        // The limits count from the start of the fade, so just the frames still lacking are run.
        run(scene_, until - frames, 0.01f);
        frames = until;
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(text.getCharacterAlphas()[i], expected(float(frames) * 0.01f, i), 0.02f)
                << i << " after " << frames << " frames";
        if (frames == 19)
        {
            EXPECT_EQ(text.getCharacterAlphas()[4], 0.0f) << "the fifth starts 0.2 s in";
        }
    }
    // The last of the five characters starts at 4 × 0.05 = 0.2 s and ends at 0.3 s. The checks at
    // 0.25 s and 0.29 s are before that, the one at 0.32 s is after it, with some room for
    // rounding.
    EXPECT_TRUE(text.isFadingIn());
    run(scene_, 4, 0.01f);
    EXPECT_TRUE(text.isFadingIn());
    run(scene_, 3, 0.01f);
    EXPECT_FALSE(text.isFadingIn());
    for (const float alpha : text.getCharacterAlphas())
        EXPECT_EQ(alpha, 1.0f);
}

TEST_F(SceneTextExTest, FadesWithoutADelayOrTimeStillEnd)
{
    struct Case
    {
        float timePerChar;
        float delay;
        float endsWithin;
    };
    // With no delay all characters end together at 0.1 s; with no time per character the last one
    // appears at 4 × 0.05 = 0.2 s. One long frame covers either fade whole, and the alphas must
    // come out as exactly 1 even though the time per character is 0.
    for (const Case c : {Case{0.1f, 0.0f, 0.15f}, Case{0.0f, 0.05f, 0.35f}})
    {
        SCOPED_TRACE(std::to_string(c.timePerChar) + " " + std::to_string(c.delay));
        Scene2d scene("fade", 1024, 768);
        SceneTextEx& text = addText<SceneTextEx>("t", "abcde", nullptr, &scene);
        text.startCharacterwiseFadeIn(c.timePerChar, c.delay);
        scene.update(c.endsWithin);
        scene.update(0.01f);
        EXPECT_FALSE(text.isFadingIn());
        ASSERT_EQ(text.getCharacterAlphas().size(), 5u);
        for (const float alpha : text.getCharacterAlphas())
            EXPECT_EQ(alpha, 1.0f);
    }
}

TEST_F(SceneTextExTest, StartingFinishingAndPausing)
{
    SceneTextEx& text = addText<SceneTextEx>("t", "abc");
    // With no fade running there is nothing to finish, which the return value reports.
    EXPECT_FALSE(text.finishCharacterwiseFade());
    text.startCharacterwiseFadeIn(0.1f, 0.05f);
    run(scene_, 5, 0.01f);
    text.setCharacterwiseFadePaused(true);
    const std::vector<float> paused = text.getCharacterAlphas();
    run(scene_, 10, 0.01f);
    EXPECT_EQ(text.getCharacterAlphas(), paused);
    text.setCharacterwiseFadePaused(false);

    // A fade-out replacing a fade-in starts from full alpha.
    text.startCharacterwiseFadeOut(0.1f, 0.05f);
    EXPECT_TRUE(LogCapture::instance().contains(
        "SceneTextEx::startCharacterwiseFadeOut(): was fading in! replacing with fade out"));
    scene_.update(0.01f);
    // One frame takes 0.01 / 0.1 = 0.1 off the full alpha. Had the fade-out gone on from the half
    // finished fade-in, at about 0.5, the result would be near 0.4. The third character starts
    // after 0.1 s and is still at 1.
    EXPECT_NEAR(text.getCharacterAlphas()[0], 0.9f, 1e-4f);
    EXPECT_EQ(text.getCharacterAlphas()[2], 1.0f);

    // Finishing jumps to the end of the fade, which for a fade-out is alpha 0 for each character.
    // The mesh shows this after the next update.
    EXPECT_TRUE(text.finishCharacterwiseFade());
    EXPECT_FALSE(text.isFadingOut());
    scene_.update(0.01f);
    EXPECT_EQ(text.getCharacterAlphas(), std::vector<float>(3, 0.0f));
    EXPECT_EQ(alphaOf(text.getCharsMesh()->getVertexData().getColours()[0]), 0u);
}

TEST_F(SceneTextExTest, CharacterOffsetsMoveTheirQuadAndItsOutline)
{
    SceneTextEx& text = addText<SceneTextEx>("t", "ab");
    text.setDrawBorders(true);
    scene_.update(0.0f);
    // Each character has four vertices, so index 4 is the first corner of the second character, in
    // the outline's mesh too.
    const Vector3 before = text.getCharsMesh()->getVertexData().getPositions()[4];
    const Vector3 borderBefore = text.getBordersMesh()->getVertexData().getPositions()[4];
    text.setCharacterOffset(1, Vector3(5.0f, -2.0f, 0.0f));
    EXPECT_TRUE(text.isTextDirty());
    scene_.update(0.0f);
    const Vector3 after = text.getCharsMesh()->getVertexData().getPositions()[4];
    const Vector3 borderAfter = text.getBordersMesh()->getVertexData().getPositions()[4];
    EXPECT_EQ(after.x - before.x, 5.0f);
    EXPECT_EQ(after.y - before.y, -2.0f);
    EXPECT_EQ(borderAfter.x - borderBefore.x, 5.0f);
}
// A wave writes every offset each frame; those that stay put must not rebuild the mesh.
TEST_F(SceneTextExTest, AnUnchangedCharacterOffsetLeavesTheNodeClean)
{
    SceneTextEx& text = addText<SceneTextEx>("t", "ab");
    scene_.update(0.0f);
    text.setCharacterOffset(0, Vector3(0.0f, 3.0f, 0.0f));
    scene_.update(0.0f);
    ASSERT_FALSE(text.isTextDirty());
    text.setCharacterOffset(0, Vector3(0.0f, 3.0f, 0.0f));
    // The second character was never moved, so writing a zero offset changes nothing and must not
    // count as a change either.
    text.setCharacterOffset(1, Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(text.isTextDirty());
    EXPECT_EQ(text.getCharacterOffsets(), (std::vector<Vector3>{{0.0f, 3.0f, 0.0f}, {0.0f, 0.0f, 0.0f}}));
}
} // namespace
