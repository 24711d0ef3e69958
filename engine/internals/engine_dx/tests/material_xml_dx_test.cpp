/*
 * Parses small material documents, applies them and reads the resulting render, stage and sampler
 * states back from the device, without drawing. Rejected documents come back as null, and
 * LogCapture counts the messages that go with them. The current material is shared static state,
 * which decides whether stage states are set again, so SetUp forgets it and clears the log. The
 * device itself is not reset between tests, so a test that relies on an earlier state sets that
 * state first.
 */
#include "engine/internals/engine/material_man.h"
#include "engine/internals/engine/material_params.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/engine/tests/render_test_world.h"
#include "engine/internals/engine_dx/material_xml_dx.h"
#include "engine/internals/engine_dx/tests/material_test_view.h"
#include "engine/internals/engine_dx/texture_frame_plain_dx.h"
#include "platform/gpu/device.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace Gpu = Platform::Gpu;

namespace
{

// Null when the document is rejected. The name ends up in the log messages, which some tests
// search for.
std::unique_ptr<MaterialXmlDX> parse(const std::string& xml, const char* name = "/materials/test")
{
    return MaterialXmlDX::create(CrcString(name), reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size());
}

Gpu::Device& device()
{
    return RenderTestWorld::device();
}

std::uint32_t renderState(Gpu::RenderState state)
{
    return device().getRenderState(state);
}

std::uint32_t stageState(std::uint32_t stage, Gpu::TextureStageState state)
{
    return device().getTextureStageState(stage, state);
}

class MaterialXmlDXTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MaterialXmlDX::forgetCurrentMaterial();
        LogCapture::instance().clear();
    }

    // preProcess alone sets the material's own states; textures of an object need setupObject. The
    // cast lets tests pass a const material to the non-const call.
    void apply(const MaterialXmlDX& material) { const_cast<MaterialXmlDX&>(material).preProcess(view_); }

    MaterialTestView view_;
};

} // namespace

TEST_F(MaterialXmlDXTest, EmptyMaterialIsOpaqueWithDepthAndNoStages)
{
    auto material = parse("<material/>");
    ASSERT_TRUE(material);
    // The queue kinds seen in these tests are 1 for opaque, 2 for blended and 3 for
    // aftertranslucent materials.
    EXPECT_EQ(material->getRenderQueueKind(), 1);
    EXPECT_EQ(material->getNumPasses(), 1u);
    EXPECT_TRUE(material->getSamplers().empty());

    // Planted beforehand, because a material without a culling element leaves the state alone, and
    // the check below needs a known value.
    device().setRenderState(Gpu::RenderState::CullMode, 1);
    apply(*material);
    EXPECT_EQ(renderState(Gpu::RenderState::AlphaBlendEnable), 0u);
    EXPECT_EQ(renderState(Gpu::RenderState::ZEnable), 1u);
    EXPECT_EQ(renderState(Gpu::RenderState::ZFunc), 4u);
    EXPECT_EQ(renderState(Gpu::RenderState::ZWriteEnable), 1u);
    EXPECT_EQ(renderState(Gpu::RenderState::AlphaTestEnable), 0u);
    EXPECT_EQ(Gpu::stateFloat(renderState(Gpu::RenderState::DepthBias)), 0.0f);
    EXPECT_EQ(renderState(Gpu::RenderState::CullMode), 1u) << "culling is left as it was";
    // Without a constant element the factor is opaque white.
    EXPECT_EQ(renderState(Gpu::RenderState::TextureFactor), 0xFFFFFFFFu);
}

TEST_F(MaterialXmlDXTest, ReadsWhatEveryElementSays)
{
    // Nearly every value differs from the default, so an element that was ignored would show in
    // the checks below.
    auto material = parse(R"(<material>
        <aftertranslucent/>
        <constant type="fixedrgb"><fixedrgb value="80FF4020"/></constant>
        <alphablend enabled="true" srcfactor="one" destfactor="zero" alpha_srcfactor="destcolor" alpha_destfactor="srccolor"/>
        <ztest enabled="false"/><zwrite enabled="0"/>
        <alphatest enabled="true" func="greater" ref="384"/>
        <zbias enabled="true" value="65536"/>
        <culling enabled="false"/>
        <samplers>
          <sampler channel="1">
            <texcoordindex channel="0"/>
            <combine color="interpolate" alpha="interpolate"/>
            <args><color arg0="inv_constant" arg1="texture" arg2="previous"/><alpha arg1="inv_color"/></args>
            <texture id="detail" src="ignored.png"><address u="clamp" v="wrap"/><filter min="point" max="linear" mip="none"/><framebias bias="2"/></texture>
          </sampler>
        </samplers>
    </material>)");
    ASSERT_TRUE(material);
    EXPECT_EQ(material->getRenderQueueKind(), 3);
    EXPECT_EQ(material->getConstant()->value, 0x80FF4020u);

    // Samplers are looked up by their channel, so the only one here is found under 1.
    const MaterialXml::Sampler& sampler = material->getSamplers().at(1);
    EXPECT_EQ(sampler.texture->id, "detail") << "an id wins over a source";
    // Because the id wins, the picture named in src is not loaded; the texture comes from the
    // object's parameters.
    EXPECT_FALSE(sampler.texture->textureInst);
    EXPECT_EQ(*sampler.texture->frameBias, 2u);

    apply(*material);
    EXPECT_EQ(renderState(Gpu::RenderState::AlphaBlendEnable), 1u);
    // one maps to 2 and zero to 1. The alpha factors are different on purpose, so that mixing up
    // the two pairs would be noticed.
    EXPECT_EQ(renderState(Gpu::RenderState::SrcBlend), 2u);
    EXPECT_EQ(renderState(Gpu::RenderState::DestBlend), 1u);
    EXPECT_EQ(renderState(Gpu::RenderState::SeparateAlphaBlendEnable), 1u);
    EXPECT_EQ(renderState(Gpu::RenderState::SrcBlendAlpha), 9u);
    EXPECT_EQ(renderState(Gpu::RenderState::DestBlendAlpha), 3u);
    // Switching the depth test off shows as a comparison that lets everything pass.
    EXPECT_EQ(renderState(Gpu::RenderState::ZFunc), 8u);
    EXPECT_EQ(renderState(Gpu::RenderState::ZWriteEnable), 0u);
    EXPECT_EQ(renderState(Gpu::RenderState::AlphaTestEnable), 1u);
    // 384 is 0x180, and its low byte is 0x80 = 128.
    EXPECT_EQ(renderState(Gpu::RenderState::AlphaRef), 128u) << "the low 8 bits of 384";
    EXPECT_EQ(renderState(Gpu::RenderState::AlphaFunc), 5u);
    // The bias is divided by 65536 and negated, so 65536 becomes -1.
    EXPECT_EQ(Gpu::stateFloat(renderState(Gpu::RenderState::DepthBias)), -1.0f);
    EXPECT_EQ(renderState(Gpu::RenderState::CullMode), 1u);
    EXPECT_EQ(renderState(Gpu::RenderState::TextureFactor), 0x80FF4020u);

    // The same word gives two operations: for colour a blend by the constant's alpha, for alpha
    // the three-argument interpolation.
    EXPECT_EQ(stageState(1, Gpu::TextureStageState::ColorOp), 14u);
    EXPECT_EQ(stageState(1, Gpu::TextureStageState::AlphaOp), 26u);
    // 0x10 is the flag that inverts an argument. Added to 3 for the constant it gives 0x13; the
    // vertex colour is 0, so inv_color is just 0x10.
    EXPECT_EQ(stageState(1, Gpu::TextureStageState::ColorArg0), 0x13u);
    EXPECT_EQ(stageState(1, Gpu::TextureStageState::ColorArg1), 2u);
    EXPECT_EQ(stageState(1, Gpu::TextureStageState::ColorArg2), 1u);
    EXPECT_EQ(stageState(1, Gpu::TextureStageState::AlphaArg1), 0x10u);
    // A stage reads the coordinate set of its own number by default, which would be 1 here.
    EXPECT_EQ(stageState(1, Gpu::TextureStageState::TexCoordIndex), 0u);
    EXPECT_EQ(device().getSamplerState(1, Gpu::SamplerState::AddressU), 3u);
    EXPECT_EQ(device().getSamplerState(1, Gpu::SamplerState::AddressV), 1u);
    EXPECT_EQ(device().getSamplerState(1, Gpu::SamplerState::MinFilter), 1u);
    EXPECT_EQ(device().getSamplerState(1, Gpu::SamplerState::MagFilter), 2u);
    EXPECT_EQ(device().getSamplerState(1, Gpu::SamplerState::MipFilter), 0u);
}

TEST_F(MaterialXmlDXTest, FilesThatAreNoMaterialFail)
{
    // logged is a piece of the expected message; null means that only the failure itself is
    // checked.
    struct Case
    {
        const char* what;
        const char* xml;
        const char* logged;
    };
    // Blending needs both colour factors, and alpha factors come as a pair or not at all. A dot
    // operation is valid for colour but not for alpha, and a constant's type must have an element
    // of that name beside it.
    const Case cases[] = {
        {"no root", "<materials/>", nullptr},
        {"not xml", "\x01\x02 garbage <", nullptr},
        {"blending without factors", R"(<material><alphablend enabled="true"/></material>)", "srcfactor"},
        {"one alpha factor",
         R"(<material><alphablend enabled="1" srcfactor="one" destfactor="one" alpha_destfactor="one"/></material>)",
         "alpha_srcfactor"},
        {"unknown factor", R"(<material><alphablend enabled="1" srcfactor="two" destfactor="one"/></material>)",
         nullptr},
        {"duplicated channel",
         R"(<material><samplers><sampler channel="0"/><sampler channel="0"/></samplers></material>)",
         "MaterialXml: duplicating sampler channels"},
        {"unknown constant", R"(<material><constant type="sparkle"><sparkle/></constant></material>)",
         "MaterialXml: unknown constant type"},
        {"constant without its element", R"(<material><constant type="objectalpha"/></material>)", "objectalpha"},
        {"colour without digits",
         R"(<material><constant type="fixedrgb"><fixedrgb value="xyz"/></constant></material>)", nullptr},
        {"dot as alpha operation",
         R"(<material><samplers><sampler channel="0"><combine alpha="dot"/></sampler></samplers></material>)", nullptr},
        {"unknown argument",
         R"(<material><samplers><sampler channel="0"><args><color arg1="texture9"/></args></sampler></samplers></material>)",
         nullptr},
        {"alpha test without a function", R"(<material><alphatest enabled="true" ref="3"/></material>)", "func"},
    };
    for (const Case& c : cases)
    {
        // Cleared for each case, so a message from an earlier one cannot satisfy the count.
        LogCapture::instance().clear();
        EXPECT_FALSE(parse(c.xml)) << c.what;
        if (c.logged)
        {
            EXPECT_GE(LogCapture::instance().count(c.logged), 1u) << c.what;
        }
    }

    EXPECT_TRUE(parse(R"(<material><alphablend enabled="false"/></material>)")) << "no factors needed when off";
    // Here parsing goes on: the sampler stays without a usable texture, and one message names the
    // material.
    auto noTexture = parse(R"(<material><samplers><sampler channel="0"><texture/></sampler></samplers></material>)");
    ASSERT_TRUE(noTexture) << "a texture without id or source is logged and kept empty";
    EXPECT_EQ(LogCapture::instance().count("MaterialXml::MaterialXml: can't read texture for material /materials/test"),
              1u);
}

TEST_F(MaterialXmlDXTest, BlendingMakesTheMaterialTranslucent)
{
    EXPECT_EQ(
        parse(R"(<material><alphablend enabled="true" srcfactor="srcalpha" destfactor="invsrcalpha"/></material>)")
            ->getRenderQueueKind(),
        2);
    // The aftertranslucent element takes precedence over blending: 3 instead of 2.
    EXPECT_EQ(
        parse(
            R"(<material><aftertranslucent/><alphablend enabled="true" srcfactor="srcalpha" destfactor="one"/></material>)")
            ->getRenderQueueKind(),
        3);
}

TEST_F(MaterialXmlDXTest, FrameBiasWrapsBothWays)
{
    boost::intrusive_ptr<Texture> texture = TextureMan::instance()->createTexture("three frames");
    std::vector<boost::intrusive_ptr<TextureFramePlain>> frames;
    // The vector holds its own references, so the frames can be compared with the device's texture
    // later.
    for (int i = 0; i < 3; ++i)
    {
        frames.push_back(RenderSystem::instance()->createTextureFramePlain("frame" + std::to_string(i)));
        std::uint8_t pixel[4] = {};
        frames.back()->updateCommon(TU_Default, 1, 1, TF_A8R8G8B8, pixel, 4);
        texture->getCore()->addFrame(frames.back().get(), 0.1f);
    }
    // The device's texture is reachable only through the DX class of the frame.
    const auto dx = [&](int i) { return dynamic_cast<TextureFramePlainDX*>(frames[i].get()); };

    struct Case
    {
        const char* bias;
        int frame;
    };
    // The bias is added to the current frame 0 and wraps at 3 frames: 4 gives 1. 4294967295 counts
    // as -1 and gives 2; as an unsigned number it would divide by 3 evenly and give 0.
    for (const Case& c : {Case{"4", 1}, Case{"4294967295", 2}, Case{"0", 0}})
    {
        auto material =
            parse(std::string(R"(<material><samplers><sampler channel="0"><texture id="t"><framebias bias=")") +
                  c.bias + R"("/></texture></sampler></samplers></material>)");
        ASSERT_TRUE(material);
        MaterialParams params;
        params.setTexture(MaterialParams::hashName("t"), texture->createInst().get());
        RenderParams renderParams;
        renderParams.params = &params;
        // setupObject is enough here, as it is the call that binds the sampler's texture.
        material->setupObject(renderParams);
        EXPECT_EQ(device().getTexture(0), dx(c.frame)->getDeviceTexture()) << "bias " << c.bias;
    }
}

TEST_F(MaterialXmlDXTest, QuadMaterialsShareTheirStageStates)
{
    boost::intrusive_ptr<Material> quad = MaterialMan::instance()->loadResource("/materials/quad_tex");
    boost::intrusive_ptr<Material> additive = MaterialMan::instance()->loadResource("/materials/quad_tex_additive");
    // A failed load would show the name of the default material instead, so these checks prove
    // that both files were read.
    ASSERT_EQ(quad->getCurrentCore()->getName().text, "/materials/quad_tex");
    ASSERT_EQ(additive->getCurrentCore()->getName().text, "/materials/quad_tex_additive");

    additive->getCurrentCore()->preProcess(view_);
    EXPECT_EQ(renderState(Gpu::RenderState::DestBlend), 2u);
    // A marker written behind the material's back. Had quad set its stage states again, the 7
    // would be gone.
    device().setTextureStageState(0, Gpu::TextureStageState::ColorOp, 7);
    quad->getCurrentCore()->preProcess(view_);
    // Blend states are still applied on each switch, from 2 for additive to 6 for quad; only the
    // stage states are shared.
    EXPECT_EQ(renderState(Gpu::RenderState::DestBlend), 6u);
    EXPECT_EQ(stageState(0, Gpu::TextureStageState::ColorOp), 7u) << "stage states are kept";
    // The current material changes even though the stage states were left alone.
    EXPECT_EQ(MaterialXmlDX::getCurrentMaterial(), quad->getCurrentCore());
}

TEST_F(MaterialXmlDXTest, SwitchingMaterialsResetsThePreviousStages)
{
    auto first = parse(
        R"(<material><samplers><sampler channel="2"><texcoordindex channel="0"/><combine color="add"/><texture id="x"/></sampler></samplers></material>)");
    auto second = parse("<material/>");
    // Changes stage 2 away from its defaults, so there is something for the next material to undo.
    apply(*first);
    EXPECT_EQ(stageState(2, Gpu::TextureStageState::ColorOp), 7u);
    EXPECT_EQ(stageState(2, Gpu::TextureStageState::TexCoordIndex), 0u);
    apply(*second);
    // 1 disables the stage, and the coordinate index returns to the stage's own number, 2. The
    // second material has no samplers, so these values can only come from undoing the first.
    EXPECT_EQ(stageState(2, Gpu::TextureStageState::ColorOp), 1u);
    EXPECT_EQ(stageState(2, Gpu::TextureStageState::AlphaOp), 1u);
    EXPECT_EQ(stageState(2, Gpu::TextureStageState::TexCoordIndex), 2u);
    EXPECT_EQ(device().getTexture(2), nullptr);

    // second is the current one at this point. Its destruction has to clear the shared pointer, or
    // a later comparison would use a dead material.
    second.reset();
    EXPECT_EQ(MaterialXmlDX::getCurrentMaterial(), nullptr) << "a destroyed material is not current";
}

TEST_F(MaterialXmlDXTest, BrokenMaterialFilesFailTheirLoadAndShowTheDefault)
{
    // The repository's data holds no such file; its load fails like a broken one.
    boost::intrusive_ptr<Material> missing = MaterialMan::instance()->loadResource("/materials/no_such_material");
    // The caller still gets a material, with the default's core in place of its own.
    ASSERT_NE(missing->getCurrentCore(), nullptr);
    EXPECT_EQ(missing->getCurrentCore()->getName().text, "engine/materials/default");
}

TEST_F(MaterialXmlDXTest, DefaultMaterialHasABuiltInFallback)
{
    // With the data directory out of the search path the default material's file cannot be read,
    // which forces the built-in one.
    PHYSFS_unmount(ORB_TEST_DATA_DIR "/../../../data/resources");
    std::unique_ptr<MaterialXmlDX> fallback = MaterialXmlDX::createDefault();
    // Mounted again before the first check, because a failing ASSERT_TRUE leaves the test at once
    // and later tests would run without their data. The 1 appends the directory to the end of the
    // search path.
    PHYSFS_mount(ORB_TEST_DATA_DIR "/../../../data/resources", nullptr, 1);
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->getName().text, "engine/materials/default");
    // The built-in material is a blended one, so it sorts with the translucent materials.
    EXPECT_EQ(fallback->getRenderQueueKind(), 2);
    EXPECT_EQ(LogCapture::instance().count("the default material"), 1u);
}
