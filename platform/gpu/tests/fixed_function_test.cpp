/*
 * Checks the fixed-function pipeline at three levels. Keys built from the state tables and stage
 * textures must be equal exactly when two setups can share a program; the program cache must build
 * one program per key and share vertex and fragment halves; and real draws must give the expected
 * pixels. A draw test resets the device, sets its states, draws a quad over one known texel and
 * reads a pixel back. The later tests switch programs between draws, where a value left over from
 * an earlier use would show.
 */
#include "platform/gpu/tests/gpu_test_support.h"

#include "platform/gpu/fixed_function_key.h"
#include "platform/gpu/fixed_function_program_cache.h"
#include "platform/gpu/gl_program.h"

namespace Platform::Gpu::Testing
{
namespace
{
using StageTexture = FixedFunctionKey::StageTexture;

uint32_t op(TextureOp value)
{
    return static_cast<uint32_t>(value);
}

uint32_t compare(Compare value)
{
    return static_cast<uint32_t>(value);
}

// Two setups of the tables and stage textures, and whether they must share a program.
TEST(FixedFunctionKeyTest, OnlyWhatChangesThePictureTellsKeysApart)
{
    using SetUp = std::function<void(StateTables&, FixedFunctionKey::StageTextures&)>;
    const SetUp untouched = [](StateTables&, FixedFunctionKey::StageTextures&) {};
    const SetUp plainTexture = [](StateTables&, FixedFunctionKey::StageTextures& t) { t[0] = StageTexture::Plain; };
    struct Case
    {
        const char* name;
        SetUp first;
        SetUp second;
        bool same;
    };
    const Case cases[] = {
        {"an argument the operation does not read", untouched,
         [](StateTables& s, auto&) {
             // By default the colour operation multiplies arguments 1 and 2 and the alpha
             // operation takes argument 1 alone, so neither of these is read.
             s.set(0, TextureStageState::ColorArg0, TextureArg::TFactor);
             s.set(0, TextureStageState::AlphaArg2, TextureArg::Diffuse);
         },
         true},
        {"stages after the first disabled one", untouched,
         [](StateTables& s, auto& t) {
             // Stage 1 is disabled by default, which ends the chain: nothing set on stage 2 may
             // reach the key.
             s.set(2, TextureStageState::ColorOp, op(TextureOp::Add));
             t[2] = StageTexture::Cube;
         },
         true},
        {"the texture of a stage that never samples it",
         [](StateTables& s, auto&) {
             s.set(0, TextureStageState::ColorArg1, TextureArg::Diffuse);
             // Alpha reads the texture by default too, so both arguments have to move to diffuse
             // before the stage stops sampling.
             s.set(0, TextureStageState::AlphaArg1, TextureArg::Diffuse);
         },
         [](StateTables& s, auto& t) {
             s.set(0, TextureStageState::ColorArg1, TextureArg::Diffuse);
             s.set(0, TextureStageState::AlphaArg1, TextureArg::Diffuse);
             s.set(0, TextureStageState::TexCoordIndex, 3);
             t[0] = StageTexture::Cube;
         },
         true},
        {"values read as uniforms", plainTexture,
         [](StateTables& s, auto& t) {
             // The texture matches the first setup, leaving only values that programs take as
             // uniforms. If they entered the key, each new factor or reference would cost another
             // program.
             t[0] = StageTexture::Plain;
             s.set(RenderState::TextureFactor, 0x12345678);
             s.set(RenderState::AlphaRef, 99);
             s.set(RenderState::DepthBias, floatState(0.5f));
             s.set(0, TextureStageState::Constant, 0xFF00FF00);
         },
         true},
        {"an alpha function with the test off", untouched,
         [](StateTables& s, auto&) { s.set(RenderState::AlphaFunc, compare(Compare::Less)); }, true},
        {"an alpha test that passes everything", untouched,
         [](StateTables& s, auto&) { s.set(RenderState::AlphaTestEnable, 1); }, true},
        {"an operation the stages do not play and SelectArg1",
         [](StateTables& s, auto&) { s.set(0, TextureStageState::ColorOp, op(TextureOp::SelectArg1)); },
         [](StateTables& s, auto&) { s.set(0, TextureStageState::ColorOp, op(TextureOp::BumpEnvMap)); }, true},
        {"the alpha operation beside a dot product",
         [](StateTables& s, auto&) { s.set(0, TextureStageState::ColorOp, op(TextureOp::DotProduct3)); },
         [](StateTables& s, auto&) {
             // The dot product writes its result to alpha as well, so the alpha operation beside
             // it has no effect.
             s.set(0, TextureStageState::ColorOp, op(TextureOp::DotProduct3));
             s.set(0, TextureStageState::AlphaOp, op(TextureOp::Add));
         },
         true},
        {"the colour operation", untouched,
         [](StateTables& s, auto&) { s.set(0, TextureStageState::ColorOp, op(TextureOp::Modulate2x)); }, false},
        {"a complemented argument", untouched,
         [](StateTables& s, auto&) {
             s.set(0, TextureStageState::AlphaArg1, TextureArg::Texture | TextureArg::Complement);
         },
         false},
        {"a second stage", untouched,
         [](StateTables& s, auto&) { s.set(1, TextureStageState::ColorOp, op(TextureOp::SelectArg2)); }, false},
        {"a plain and a cube texture", plainTexture, [](StateTables&, auto& t) { t[0] = StageTexture::Cube; }, false},
        {"the coordinate set of a sampled texture", plainTexture,
         [](StateTables& s, auto& t) {
             t[0] = StageTexture::Plain;
             // Here the texture is sampled, so unlike in the unsampled case above the coordinate
             // set has to count.
             s.set(0, TextureStageState::TexCoordIndex, 1);
         },
         false},
        {"the result written to the temporary register", untouched,
         [](StateTables& s, auto&) { s.set(0, TextureStageState::ResultArg, TextureArg::Temp); }, false},
        {"the alpha function",
         [](StateTables& s, auto&) {
             // The test is on in both setups: with it off, the function would not count and the
             // keys would be equal.
             s.set(RenderState::AlphaTestEnable, 1);
             s.set(RenderState::AlphaFunc, compare(Compare::Greater));
         },
         [](StateTables& s, auto&) {
             s.set(RenderState::AlphaTestEnable, 1);
             s.set(RenderState::AlphaFunc, compare(Compare::GreaterEqual));
         },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // New tables for each case, so every difference between the two keys comes from the case's
        // own setups.
        StateTables firstStates;
        StateTables secondStates;
        FixedFunctionKey::StageTextures firstTextures{};
        FixedFunctionKey::StageTextures secondTextures{};
        c.first(firstStates, firstTextures);
        c.second(secondStates, secondTextures);
        const FixedFunctionKey first(firstStates, firstTextures);
        const FixedFunctionKey second(secondStates, secondTextures);
        EXPECT_EQ(first == second, c.same);
        // Equal keys must hash alike or a hashed lookup would miss. Different keys may collide, so
        // their hashes are not compared.
        if (c.same)
        {
            EXPECT_EQ(first.hash(), second.hash());
        }
    }
}

// Draws one quad with a known texel and a known diffuse colour and checks a single pixel. A case
// calls startCase first, then sets its own states, then draws; the reset in startCase would wipe
// states set before it.
class FixedFunctionDrawTest : public DeviceFixture
{
protected:
    static constexpr uint32_t TexelArgb = 0x80FF4000;
    static constexpr uint32_t DiffuseArgb = 0xC0008040;
    static constexpr uint32_t ClearArgb = 0xFF000000;

    void SetUp() override
    {
        DeviceFixture::SetUp();
        // With a single texel, coordinates and filtering cannot change the colour read, so
        // expected values follow from the texel alone.
        texture_ = device_->createTexture(1, 1, 1, Usage::None, Format::A8R8G8B8, Pool::Managed);
        ASSERT_TRUE(texture_);
        LockedRect locked;
        ASSERT_EQ(texture_->lockRect(0, locked, nullptr, 0), Result::Ok);
        std::memcpy(locked.bits, &TexelArgb, 4); // little-endian: blue, green, red, alpha
        ASSERT_EQ(texture_->unlockRect(0), Result::Ok);
    }

    // Fresh states with the texel on stage 0, then the case's own.
    void startCase()
    {
        // The reset takes the states back to their defaults, so nothing carries over from the last
        // case. The texture and projection are set after it for that reason.
        ASSERT_EQ(device_->reset(device_->presentParameters()), Result::Ok);
        device_->setTexture(0, texture_);
        device_->setTransform(TransformState::Projection, pixelProjection(Width, Height));
        device_->clear(ClearFlag::Target, ClearArgb, 1.0f, 0);
    }

    // batched: the vertices carry their own world-view-projection, as a batch
    // of quads draws them.
    uint32_t drawAndReadCentre(bool batched = false)
    {
        const std::vector<Vertex> corners = quad(0, 0, Width, Height, DiffuseArgb);
        if (batched)
        {
            // The matrix follows the vertex, as the format with WorldViewProjection passed below
            // expects.
            struct BatchedVertex
            {
                Vertex vertex;
                Matrix transform;
            };
            std::vector<BatchedVertex> vertices;
            vertices.reserve(corners.size());
            for (const Vertex& corner : corners)
                vertices.push_back({corner, pixelProjection(Width, Height)});
            drawTriangles(vertices, vertexFvf | Fvf::WorldViewProjection);
        }
        else
            drawTriangles(corners);
        // Reads back a rectangle of one pixel, hence width 1 and position (0, 0).
        return pixelAt(device_->readPixels({Width / 2, Height / 2, Width / 2 + 1, Height / 2 + 1}), 1, 0, 0);
    }

    static void expectNear(uint32_t pixel, uint32_t expected)
    {
        // Compares channel by channel, allowing one step for rounding: 64 * 128 / 255 is 32.1,
        // stored as 32. Comparing whole words would not tell a rounding step from a wrong colour.
        for (int shift : {0, 8, 16, 24})
            EXPECT_NEAR(double((pixel >> shift) & 0xFF), double((expected >> shift) & 0xFF), 1.0)
                << std::hex << pixel << " instead of " << expected << ", channel " << std::dec << shift;
    }

    std::shared_ptr<Texture> texture_;
};

// Texel: alpha 128, red 255, green 64, blue 0. Diffuse: alpha 192, red 0, green 128, blue 64.
TEST_F(FixedFunctionDrawTest, OperationsCombineTheirArguments)
{
    auto cube = device_->createCubeTexture(4, 1, Usage::RenderTarget, Format::A8R8G8B8, Pool::Default);
    ASSERT_TRUE(cube);
    // All six faces get the same colour, so it does not matter which one the quad's coordinates
    // select.
    for (uint32_t face = 0; face < 6; ++face)
    {
        // The last face stays bound after the loop; the reset in startCase comes before the first
        // draw.
        ASSERT_EQ(device_->setRenderTarget(0, cube->getCubeMapSurface(static_cast<CubeFace>(face), 0)), Result::Ok);
        device_->clear(ClearFlag::Target, 0xFF3060C0, 1.0f, 0);
    }
    auto stage = [](Device& d, uint32_t s, TextureStageState state, uint32_t value) {
        d.setTextureStageState(s, state, value);
    };
    using S = TextureStageState;
    struct Case
    {
        const char* name;
        std::function<void(Device&)> setUp;
        uint32_t expected;
    };
    // Each case starts from the defaults, which give texture times diffuse with the texture's
    // alpha: green is 64 * 128 / 255 = 32, or 0x20. Cases that leave alpha alone therefore expect
    // 0x80.
    const Case cases[] = {
        {"texture times diffuse", [](Device&) {}, 0x80002000},
        {"doubled product", [&](Device& d) { stage(d, 0, S::ColorOp, op(TextureOp::Modulate2x)); }, 0x80004000},
        {"difference clamped at zero",
         [&](Device& d) {
             // Diffuse minus texture: red 0 - 255 stops at 0, green is 128 - 64 = 64 and blue 64 -
             // 0 = 64. The arguments are swapped because the default order would subtract the
             // other way.
             stage(d, 0, S::ColorOp, op(TextureOp::Subtract));
             stage(d, 0, S::ColorArg1, TextureArg::Diffuse);
             stage(d, 0, S::ColorArg2, TextureArg::Texture);
         },
         0x80004040},
        {"factor over diffuse by the texture's alpha",
         [&](Device& d) {
             d.setRenderState(RenderState::TextureFactor, 0xFF0000FF);
             // The weight is the texture's alpha, 128 / 255, about a half. Blue is 255 * 0.502 +
             // 64 * 0.498 = 160, or 0xA0; green is half of the diffuse 128, or 0x40.
             stage(d, 0, S::ColorOp, op(TextureOp::BlendTextureAlpha));
             stage(d, 0, S::ColorArg1, TextureArg::TFactor);
             stage(d, 0, S::ColorArg2, TextureArg::Diffuse);
         },
         0x800040A0},
        {"three-argument interpolation",
         [&](Device& d) {
             d.setRenderState(RenderState::TextureFactor, 0xFF0000FF);
             stage(d, 0, S::ColorOp, op(TextureOp::Lerp));
             // Argument 0 is the weight, channel by channel. Green has weight 64 / 255, so 128 *
             // 0.749 = 96, or 0x60; blue has weight 0 and keeps the diffuse 64.
             stage(d, 0, S::ColorArg0, TextureArg::Texture);
             stage(d, 0, S::ColorArg1, TextureArg::TFactor);
             stage(d, 0, S::ColorArg2, TextureArg::Diffuse);
         },
         0x80006040},
        {"multiply-add with the texture's alpha replicated",
         [&](Device& d) {
             d.setRenderState(RenderState::TextureFactor, 0xFF0000FF);
             stage(d, 0, S::ColorOp, op(TextureOp::MultiplyAdd));
             // Argument 0 is the term added: blue is 64 + 0.502 * 255 = 192, or 0xC0. Green stays
             // at 128 because the factor has no green.
             stage(d, 0, S::ColorArg0, TextureArg::Diffuse);
             stage(d, 0, S::ColorArg1, TextureArg::Texture | TextureArg::AlphaReplicate);
             stage(d, 0, S::ColorArg2, TextureArg::TFactor);
         },
         0x800080C0},
        {"dot product, alpha included",
         [&](Device& d) {
             d.setRenderState(RenderState::TextureFactor, 0xFFFF8000);
             // Channels count as signed around a half: 4 * (0.5 * 0.5 - 0.249 * 0.002 + 0.5 * 0.5)
             // is just under 2, which clamps to 1 and fills all four channels.
             stage(d, 0, S::ColorOp, op(TextureOp::DotProduct3));
             stage(d, 0, S::ColorArg2, TextureArg::TFactor);
         },
         0xFFFFFFFF},
        {"black source complemented",
         [&](Device& d) {
             stage(d, 0, S::ColorOp, op(TextureOp::SelectArg1));
             // The vertices carry no specular colour and it reads as zero: complemented it gives
             // white, while the plain alpha argument gives 0.
             stage(d, 0, S::ColorArg1, TextureArg::Specular | TextureArg::Complement);
             stage(d, 0, S::AlphaArg1, TextureArg::Specular);
         },
         0x00FFFFFF},
        {"texture kept aside, added to diffuse by the next stage",
         [&](Device& d) {
             stage(d, 0, S::ColorOp, op(TextureOp::SelectArg1));
             // Stage 0 writes to the temporary register, so Current is still the diffuse colour in
             // stage 1. Green is 64 + 128 = 192, and alpha is the diffuse 0xC0, not the texel's
             // 0x80.
             stage(d, 0, S::ResultArg, TextureArg::Temp);
             stage(d, 1, S::ColorOp, op(TextureOp::Add));
             stage(d, 1, S::ColorArg1, TextureArg::Temp);
             stage(d, 1, S::ColorArg2, TextureArg::Current);
         },
         0xC0FFC040},
        {"a sum over one clamped before the next stage takes it",
         [&](Device& d) {
             d.setRenderState(RenderState::TextureFactor, 0xFFC0C0C0);
             // 192 + 192 = 384 must be cut to 255 before stage 1 multiplies by 192 / 255, giving
             // 192. Carried on uncut, the product would be 289 and end as 255.
             stage(d, 0, S::ColorOp, op(TextureOp::Add));
             stage(d, 0, S::ColorArg1, TextureArg::TFactor);
             stage(d, 0, S::ColorArg2, TextureArg::TFactor);
             stage(d, 1, S::ColorOp, op(TextureOp::Modulate));
             stage(d, 1, S::ColorArg1, TextureArg::Current);
             stage(d, 1, S::ColorArg2, TextureArg::TFactor);
         },
         0x80C0C0C0},
        {"complemented constant of the second stage",
         [&](Device& d) {
             stage(d, 1, S::Constant, 0xFF00FF00);
             stage(d, 1, S::ColorOp, op(TextureOp::SelectArg1));
             // Only the colour is complemented, 00FF00 to FF00FF; the alpha argument lacks the
             // flag and keeps 0xFF.
             stage(d, 1, S::ColorArg1, TextureArg::Constant | TextureArg::Complement);
             stage(d, 1, S::AlphaOp, op(TextureOp::SelectArg1));
             stage(d, 1, S::AlphaArg1, TextureArg::Constant);
         },
         0xFFFF00FF},
        {"cube texture on the second stage through the first coordinate set",
         [&](Device& d) {
             d.setTexture(1, cube);
             stage(d, 1, S::ColorOp, op(TextureOp::SelectArg1));
             // The vertices have one coordinate set, so stage 1 is pointed at set 0. Only its
             // colour operation is set, and alpha comes through from stage 0.
             stage(d, 1, S::TexCoordIndex, 0);
         },
         0x803060C0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        startCase();
        c.setUp(*device_);
        expectNear(drawAndReadCentre(), c.expected);
    }
}

// The fragment's alpha is the texel's, 128.
TEST_F(FixedFunctionDrawTest, AlphaTestComparesWholeSteps)
{
    struct Case
    {
        Compare func;
        uint32_t reference;
        bool drawn;
    };
    // References sit at 128 or one step beside it, where the outcome flips: Less passes against
    // 129 but not 128, Greater against 127 but not 128. An alpha compared without whole steps
    // could go wrong at equality.
    const Case cases[] = {
        {Compare::Never, 0, false},         {Compare::Less, 129, true},     {Compare::Less, 128, false},
        {Compare::Equal, 128, true},        {Compare::Equal, 127, false},   {Compare::LessEqual, 127, false},
        {Compare::Greater, 127, true},      {Compare::Greater, 128, false}, {Compare::NotEqual, 128, false},
        {Compare::GreaterEqual, 128, true}, {Compare::Always, 255, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "function " << compare(c.func) << " reference " << c.reference);
        startCase();
        device_->setRenderState(RenderState::AlphaTestEnable, 1);
        device_->setRenderState(RenderState::AlphaFunc, compare(c.func));
        device_->setRenderState(RenderState::AlphaRef, c.reference);
        expectNear(drawAndReadCentre(), c.drawn ? 0x80002000 : ClearArgb);
    }
}

// Each program keeps its own uniforms: values set while another program was
// in use must reach it when it comes back.
TEST_F(FixedFunctionDrawTest, ValuesFollowTheStatesAcrossProgramSwitches)
{
    // Called once, not per step: the steps depend on states and programs that stay in place
    // between draws.
    startCase();
    // Colour and alpha both come straight from the factor, so the pixel shows exactly which factor
    // the program in use has received.
    device_->setTextureStageState(0, TextureStageState::ColorOp, op(TextureOp::SelectArg1));
    device_->setTextureStageState(0, TextureStageState::ColorArg1, TextureArg::TFactor);
    device_->setTextureStageState(0, TextureStageState::AlphaArg1, TextureArg::TFactor);
    device_->setRenderState(RenderState::AlphaRef, 0x10);
    device_->setRenderState(RenderState::AlphaFunc, compare(Compare::Greater));
    struct Step
    {
        bool alphaTest;
        uint32_t factor;
        uint32_t expected;
        bool batched = false;
    };
    // The test flag picks between two programs and each step checks the factor in the current one.
    // In the fourth step the program without the test returns after last holding 0xFF102030 and
    // must show 0xFF405060. The last three steps do the same with the program for vertices that
    // carry their own transform.
    const Step steps[] = {
        {false, 0xFF102030, 0xFF102030},
        {true, 0xFF102030, 0xFF102030}, // set while the other program was in use
        {true, 0xFF405060, 0xFF405060},
        {false, 0xFF405060, 0xFF405060},
        {false, 0x08FFFFFF, 0x08FFFFFF},
        {true, 0x08FFFFFF, ClearArgb}, // alpha 8 fails the test against 16
        // Programs that differ only in how vertices are placed.
        {false, 0xFF102030, 0xFF102030},
        {false, 0xFF405060, 0xFF405060, true},
        {false, 0xFF102030, 0xFF102030},
    };
    for (size_t i = 0; i < std::size(steps); ++i)
    {
        SCOPED_TRACE(testing::Message() << "step " << i);
        // Clearing each time keeps a draw that was rejected from passing on the previous step's
        // colour.
        device_->clear(ClearFlag::Target, ClearArgb, 1.0f, 0);
        device_->setRenderState(RenderState::AlphaTestEnable, steps[i].alphaTest ? 1 : 0);
        device_->setRenderState(RenderState::TextureFactor, steps[i].factor);
        expectNear(drawAndReadCentre(steps[i].batched), steps[i].expected);
    }
}

TEST_F(FixedFunctionDrawTest, ProgramsAreBuiltOncePerKeyAndShareAlikeHalves)
{
    FixedFunctionProgramCache cache;
    StateTables states;
    const FixedFunctionKey plain(states, {StageTexture::Plain});
    // The table changes after the first key was built, so a key has to keep what it read at
    // construction: plain still means no alpha test.
    states.set(RenderState::AlphaTestEnable, 1);
    states.set(RenderState::AlphaFunc, compare(Compare::Less));
    const FixedFunctionKey tested(states, {StageTexture::Plain});
    const FixedFunctionKey batched(states, {StageTexture::Plain}, true);
    std::string error;
    FixedFunctionProgram* first = cache.get(plain, &error);
    ASSERT_NE(first, nullptr) << error;
    // The same key gives the same object. The pointers are also used after later calls to get, so
    // adding programs must not move the earlier ones.
    EXPECT_EQ(cache.get(plain, &error), first);
    FixedFunctionProgram* second = cache.get(tested, &error);
    ASSERT_NE(second, nullptr) << error;
    EXPECT_NE(second, first);
    FixedFunctionProgram* third = cache.get(batched, &error);
    ASSERT_NE(third, nullptr) << error;
    EXPECT_EQ(cache.size(), 3u);
    // Halves are shared only where separate programs are supported. There the three programs need
    // two vertex halves, with and without stored transforms, and two fragment halves, with and
    // without the alpha test.
    if (separateProgramsSupported())
    {
        EXPECT_EQ(&first->vertexProgram(), &second->vertexProgram());
        EXPECT_NE(&third->vertexProgram(), &first->vertexProgram()) << "vertices with their own transforms";
        EXPECT_EQ(cache.vertexProgramCount(), 2u);
        EXPECT_NE(&first->fragmentProgram(), &second->fragmentProgram());
        EXPECT_EQ(&third->fragmentProgram(), &second->fragmentProgram()) << "placed otherwise, coloured alike";
        EXPECT_EQ(cache.fragmentProgramCount(), 2u);
    }
    // This drops the programs, so the pointers from get are not used past this point.
    cache.clear();
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.vertexProgramCount(), 0u);
    EXPECT_EQ(cache.fragmentProgramCount(), 0u);
}

TEST_F(FixedFunctionDrawTest, EachDrawIsPlacedByItsOwnTransformWhateverProgramDrewLast)
{
    startCase();
    const auto movedBy = [](float x) {
        Matrix moved = Matrix::identity();
        moved.m[3][0] = x;
        return moved;
    };
    // Draws a quad half the target wide, moved by x, and returns one pixel from the middle of each
    // half: 0 covers the left half, Width / 2 the right.
    const auto drawAt = [&](float x, bool alphaTest) {
        device_->clear(ClearFlag::Target, ClearArgb, 1.0f, 0);
        // An alpha test every fragment passes, which only chooses another program.
        device_->setRenderState(RenderState::AlphaTestEnable, alphaTest ? 1 : 0);
        device_->setRenderState(RenderState::AlphaFunc, compare(Compare::Greater));
        device_->setTransform(TransformState::World, movedBy(x));
        drawTriangles(quad(0, 0, Width / 2, Height, DiffuseArgb));
        const std::vector<uint8_t> row = device_->readPixels({0, Height / 2, Width, Height / 2 + 1});
        return std::pair{pixelAt(row, Width, Width / 4, 0), pixelAt(row, Width, Width * 3 / 4, 0)};
    };
    // This first draw supplies the reference colour; the later steps compare with it exactly,
    // since only place and program differ.
    const auto [left, right] = drawAt(0, false);
    EXPECT_NE(left, ClearArgb);
    EXPECT_EQ(right, ClearArgb);
    struct Step
    {
        float x;
        bool alphaTest;
        bool onTheLeft;
    };
    // The first step changes transform and program together; the third changes only the transform,
    // with the program kept. In the last, the alpha test program returns after last drawing on the
    // right, so a transform it had kept would put the quad in the wrong half.
    const Step steps[] = {{Width / 2, true, false}, {0, false, true}, {Width / 2, false, false}, {0, true, true}};
    for (size_t i = 0; i < std::size(steps); ++i)
    {
        SCOPED_TRACE(testing::Message() << "step " << i);
        const auto [seenLeft, seenRight] = drawAt(steps[i].x, steps[i].alphaTest);
        // Both halves are checked, so a quad in the wrong place fails twice: missing where it
        // belongs and present where it does not.
        EXPECT_EQ(seenLeft, steps[i].onTheLeft ? left : ClearArgb);
        EXPECT_EQ(seenRight, steps[i].onTheLeft ? ClearArgb : left);
    }
}
}
}
