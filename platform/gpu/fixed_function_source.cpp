/*
 * Writes the GLSL text of both shaders for a key. The vertex shader transforms the position and
 * hands each sampling stage its coordinates; the fragment shader runs the stages in order over the
 * running values current and temp, then the alpha test. Both sides take their list of sampling
 * stages from the same key, so the vTex outputs of one match the inputs of the other. Equal keys
 * give equal text, and keys differing only in what one shader ignores give equal text for that
 * shader, which lets the program cache share halves by source.
 */
#include "platform/gpu/fixed_function_source.h"

namespace Platform::Gpu
{
namespace
{
using StageTexture = FixedFunctionKey::StageTexture;

std::string number(uint32_t value)
{
    return std::to_string(value);
}

// True only when the stage both reads a texture and has one bound, since the key records None
// otherwise.
bool samples(const FixedFunctionKey& key, uint32_t stage)
{
    return key.texture(stage) != StageTexture::None;
}

// The value of an argument inside stage `stage`.
std::string argument(uint32_t arg, uint32_t stage)
{
    std::string value;
    switch (arg & TextureArg::SelectMask)
    {
    case TextureArg::Diffuse:
        value = "diffuse";
        break;
    case TextureArg::Current:
        value = "current";
        break;
    case TextureArg::Texture:
        value = "tex";
        break;
    case TextureArg::TFactor:
        value = "uTextureFactor";
        break;
    case TextureArg::Temp:
        value = "temp";
        break;
    case TextureArg::Constant:
        value = "uStageConstant[" + number(stage) + "]";
        break;
    default:
        value = "vec4(0.0)";
        break;
    }
    // The complement has to come before the alpha replication. A texel with alpha 0.25 and both
    // modifiers gives vec4((vec4(1.0) - tex).a), which is 0.75 in each channel.
    if (arg & TextureArg::Complement)
        value = "(vec4(1.0) - " + value + ")";
    if (arg & TextureArg::AlphaReplicate)
        value = "vec4(" + value + ".a)";
    return value;
}

// The combination of arguments a0, a1 and a2 by an operation.
const char* combination(uint32_t op)
{
    // Each text is the whole right side of an assignment and names only the variables a0 to a2 and
    // values in scope in the stage block, so it needs no outer parentheses.
    switch (static_cast<TextureOp>(op))
    {
    case TextureOp::SelectArg2:
        return "a2";
    case TextureOp::Modulate:
        return "a1 * a2";
    case TextureOp::Modulate2x:
        return "a1 * a2 * 2.0";
    case TextureOp::Modulate4x:
        return "a1 * a2 * 4.0";
    case TextureOp::Add:
        return "a1 + a2";
    case TextureOp::AddSigned:
        return "a1 + a2 - 0.5";
    case TextureOp::AddSigned2x:
        return "(a1 + a2 - 0.5) * 2.0";
    case TextureOp::Subtract:
        return "a1 - a2";
    case TextureOp::AddSmooth:
        return "a1 + a2 - a1 * a2";
    // The GLSL mix(x, y, t) gives y at t = 1, so argument 1 shows fully at alpha 1 and argument 2
    // at alpha 0.
    case TextureOp::BlendDiffuseAlpha:
        return "mix(a2, a1, diffuse.a)";
    case TextureOp::BlendTextureAlpha:
        return "mix(a2, a1, tex.a)";
    case TextureOp::BlendFactorAlpha:
        return "mix(a2, a1, uTextureFactor.a)";
    // Argument 1 is added unscaled, as its colour is taken to be multiplied by alpha already; only
    // argument 2 is weighted.
    case TextureOp::BlendTextureAlphaPm:
        return "a1 + a2 * (1.0 - tex.a)";
    case TextureOp::BlendCurrentAlpha:
        return "mix(a2, a1, current.a)";
    case TextureOp::ModulateAlphaAddColor:
        return "vec4(a1.rgb + a1.a * a2.rgb, a1.a)";
    case TextureOp::ModulateColorAddAlpha:
        return "vec4(a1.rgb * a2.rgb + a1.a, a1.a)";
    case TextureOp::ModulateInvAlphaAddColor:
        return "vec4((1.0 - a1.a) * a2.rgb + a1.rgb, a1.a)";
    case TextureOp::ModulateInvColorAddAlpha:
        return "vec4((1.0 - a1.rgb) * a2.rgb + a1.a, a1.a)";
    // Channels of 0..1 stand for vector components of -1..1. For a1 = a2 = (0.5, 0.5, 1.0) both
    // become (0, 0, 1) and the result is 1 in all four channels, alpha included.
    case TextureOp::DotProduct3:
        return "vec4(clamp(dot((a1.rgb - 0.5) * 2.0, (a2.rgb - 0.5) * 2.0), 0.0, 1.0))";
    case TextureOp::MultiplyAdd:
        return "a0 + a1 * a2";
    // Argument 0 is the weight of argument 1: a0 = 0.25, a1 = 1 and a2 = 0 give 0.25.
    case TextureOp::Lerp:
        return "a0 * a1 + (1.0 - a0) * a2";
    default:
        return "a1";
    }
}

// Whether the operation passes one argument through unchanged. Every
// argument is a value of 0..1 (colours, texels and their complements), so
// clamping that result changes nothing; left out, a software rasteriser can
// take its fast path for plain copies of a picture, such as the full-screen
// stretch. Results of arithmetic keep the clamp: the fast path would round
// the edges of some quads otherwise than the general one.
bool passesArgumentThrough(uint32_t op)
{
    switch (static_cast<TextureOp>(op))
    {
    case TextureOp::Disable:
    case TextureOp::SelectArg1:
    case TextureOp::SelectArg2:
        return true;
    default:
        return false;
    }
}

// A block computing `result` from the operation and its arguments; the
// arguments the key left out are 0 and unread.
std::string combine(const char* result, uint32_t op, const uint32_t (&args)[3], uint32_t stage)
{
    // The inner braces give a0 to a2 a scope of their own, so the colour and the alpha block of a
    // stage can both declare them. The result variable must be declared before the block.
    std::string code = "        {\n";
    for (uint32_t i = 0; i < 3; ++i)
        code += "            vec4 a" + number(i) + " = " + argument(args[i], stage) + ";\n";
    code += "            " + std::string(result) + " = " + combination(op) + ";\n        }\n";
    return code;
}

// Writes one stage as a block of its own, so that tex, colour and alpha can be declared anew in
// each stage. Only current and temp outlive the block and carry values to later stages.
std::string stageCode(const FixedFunctionKey& key, uint32_t stage)
{
    const std::string n = number(stage);
    std::string code = "    {\n";
    switch (key.texture(stage))
    {
    case StageTexture::Plain:
        code += "        vec4 tex = texture(uTexture" + n + ", vTex" + n + ".xy);\n";
        break;
    case StageTexture::Cube:
        code += "        vec4 tex = texture(uTexture" + n + ", vTex" + n + ".xyz);\n";
        break;
    // White is neutral for Modulate: a stage multiplying by a texture that is not there leaves its
    // other argument as it was.
    case StageTexture::None:
        code += "        vec4 tex = vec4(1.0);\n";
        break;
    }
    code += "        vec4 colour;\n";
    const uint32_t colorArgs[3] = {key.colorArg(stage, 0), key.colorArg(stage, 1), key.colorArg(stage, 2)};
    code += combine("colour", key.colorOp(stage), colorArgs, stage);
    const uint32_t alphaOp = key.alphaOp(stage);
    // The key holds 0 only beside a DotProduct3 colour operation, whose result already has the dot
    // product in alpha.
    if (alphaOp == 0)
        code += "        float alpha = colour.a;\n";
    else if (alphaOp == static_cast<uint32_t>(TextureOp::Disable))
        code += "        float alpha = current.a;\n";
    else
    {
        const uint32_t alphaArgs[3] = {key.alphaArg(stage, 0), key.alphaArg(stage, 1), key.alphaArg(stage, 2)};
        code += "        vec4 alphaSource;\n";
        code += combine("alphaSource", alphaOp, alphaArgs, stage);
        code += "        float alpha = alphaSource.a;\n";
    }
    // With alphaOp 0 the colour operation is DotProduct3, which does not pass through, so that
    // case still gets the clamp.
    const bool passedThrough =
        passesArgumentThrough(key.colorOp(stage)) && (alphaOp == 0 || passesArgumentThrough(alphaOp));
    const std::string result = "vec4(colour.rgb, alpha)";
    // A stage that writes temp leaves current as it was for the next stage.
    code += std::string("        ") + (key.writesTemp(stage) ? "temp" : "current") + " = " +
            (passedThrough ? result : "clamp(" + result + ", 0.0, 1.0)") + ";\n    }\n";
    return code;
}

const char* comparison(uint32_t func)
{
    switch (static_cast<Compare>(func))
    {
    case Compare::Less:
        return "<";
    case Compare::Equal:
        return "==";
    case Compare::LessEqual:
        return "<=";
    case Compare::Greater:
        return ">";
    case Compare::NotEqual:
        return "!=";
    case Compare::GreaterEqual:
        return ">=";
    default:
        return nullptr;
    }
}

// Tests the value left in current by the last stage. An alpha of 0.5 becomes floor(127.5 + 0.5) =
// 128, so with GreaterEqual a reference of 128 keeps the fragment and 129 discards it.
std::string alphaTest(const FixedFunctionKey& key)
{
    if (key.alphaFunc() == 0)
        return {};
    const char* compare = comparison(key.alphaFunc());
    // Never has no operator to write; its fragments are all discarded.
    if (compare == nullptr)
        return "    discard;\n";
    // The test compares whole steps of 0..255, as the reference is one.
    return "    int alphaStep = int(floor(clamp(current.a, 0.0, 1.0) * 255.0 + 0.5));\n"
           "    if (!(alphaStep " +
           std::string(compare) + " uAlphaReference))\n        discard;\n";
}
}

std::string FixedFunctionSource::vertex(const FixedFunctionKey& key)
{
    std::string source = "#version 330 core\n"
                         "layout(location = " +
                         number(PositionLocation) +
                         ") in vec3 aPosition;\n"
                         "layout(location = " +
                         number(DiffuseLocation) + ") in vec4 aDiffuse;\n";
    // Bit n is set once coordinate set n is declared. When stages 0 and 1 both sample with set 0,
    // aTex0 must be declared only once, while vTex0 and vTex1 are still written separately.
    uint32_t setsDeclared = 0;
    for (uint32_t stage = 0; stage < key.stageCount(); ++stage)
    {
        const uint32_t set = key.texCoordSet(stage);
        if (!samples(key, stage) || (setsDeclared & (1u << set)) != 0)
            continue;
        setsDeclared |= 1u << set;
        source += "layout(location = " + number(FirstTexCoordLocation + set) + ") in vec4 aTex" + number(set) + ";\n";
    }
    // The mat4 constructor takes its vectors as columns, so passing the four rows yields the same
    // transposed matrix as the uniform.
    if (key.perVertexTransform())
        for (uint32_t row = 0; row < 4; ++row)
            source += "layout(location = " + number(FirstTransformRowLocation + row) +
                      ") in vec4 aWorldViewProjection" + number(row) + ";\n";
    source += "\n// Row-vector matrix uploaded as is, so OpenGL sees its transpose.\n"
              "uniform mat4 uWorldViewProjection;\n"
              "// x, y: half a pixel in clip units; z: 1 or -1 for the row order; w: depth bias.\n"
              "uniform vec4 uScreenAdjust;\n\n"
              "out vec4 vDiffuse;\n";
    for (uint32_t stage = 0; stage < key.stageCount(); ++stage)
        if (samples(key, stage))
            source += "out vec4 vTex" + number(stage) + ";\n";
    source += "\nvoid main()\n{\n    vDiffuse = aDiffuse;\n";
    for (uint32_t stage = 0; stage < key.stageCount(); ++stage)
        if (samples(key, stage))
            source += "    vTex" + number(stage) + " = aTex" + number(key.texCoordSet(stage)) + ";\n";
    // The same product either way, so a quad draws the same alone or in a batch.
    if (key.perVertexTransform())
        source += "    vec4 p = mat4(aWorldViewProjection0, aWorldViewProjection1, aWorldViewProjection2,\n"
                  "                  aWorldViewProjection3) * vec4(aPosition, 1.0);\n";
    else
        source += "    vec4 p = uWorldViewProjection * vec4(aPosition, 1.0);\n";
    // Depth 0..w becomes -w..w as OpenGL clips it: z = 0 gives -w and z = w gives w. The bias is
    // doubled because that range is twice as long, and like the half-pixel shift it is multiplied
    // by w to survive the perspective divide. The row order is applied before the shift, so the
    // shift itself is not flipped.
    source += "    p.z = 2.0 * p.z - p.w + 2.0 * uScreenAdjust.w * p.w;\n"
              "    p.y *= uScreenAdjust.z;\n"
              "    p.xy += uScreenAdjust.xy * p.w;\n"
              "    gl_Position = p;\n}\n";
    return source;
}

std::string FixedFunctionSource::fragment(const FixedFunctionKey& key)
{
    // These uniforms are declared for every key, used or not. The array length must cover each
    // stage index, as argument() indexes it by stage.
    std::string source = "#version 330 core\n"
                         "in vec4 vDiffuse;\n"
                         "out vec4 fragColor;\n\n"
                         "uniform vec4 uTextureFactor;\n"
                         "uniform vec4 uStageConstant[8];\n"
                         "uniform int uAlphaReference; // 0..255\n";
    // The sampler type follows the texture kind in the key and must agree with the coordinates
    // stageCode() passes: three for a cube, two otherwise.
    for (uint32_t stage = 0; stage < key.stageCount(); ++stage)
    {
        if (!samples(key, stage))
            continue;
        const std::string n = number(stage);
        source += "in vec4 vTex" + n + ";\n";
        source +=
            (key.texture(stage) == StageTexture::Cube ? "uniform samplerCube uTexture" : "uniform sampler2D uTexture") +
            n + ";\n";
    }
    // The first stage finds the diffuse colour in current, so a key without stages draws just
    // that.
    source += "\nvoid main()\n{\n"
              "    vec4 diffuse = vDiffuse;\n"
              "    vec4 current = diffuse;\n"
              "    vec4 temp = vec4(0.0);\n";
    for (uint32_t stage = 0; stage < key.stageCount(); ++stage)
        source += stageCode(key, stage);
    // Has to follow the stages, because it judges their final alpha.
    source += alphaTest(key);
    source += "    fragColor = current;\n}\n";
    return source;
}
}
