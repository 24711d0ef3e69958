#include "platform/gpu/fixed_function_program.h"

#include <epoxy/gl.h>

#include <string>

namespace Platform::Gpu
{
namespace
{
const char* const vertexSource = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aDiffuse;
layout(location = 3) in vec4 aTex0;
layout(location = 4) in vec4 aTex1;
layout(location = 5) in vec4 aTex2;
layout(location = 6) in vec4 aTex3;
layout(location = 7) in vec4 aTex4;
layout(location = 8) in vec4 aTex5;
layout(location = 9) in vec4 aTex6;
layout(location = 10) in vec4 aTex7;

// Row-vector matrix uploaded as is, so OpenGL sees its transpose.
uniform mat4 uWorldViewProjection;
// x, y: half a pixel in clip units; z: 1 or -1 for the row order; w: depth bias.
uniform vec4 uScreenAdjust;
uniform int uTexCoordIndex[8];

out vec4 vDiffuse;
out vec4 vTex[8];

void main()
{
    vec4 sets[8] = vec4[8](aTex0, aTex1, aTex2, aTex3, aTex4, aTex5, aTex6, aTex7);
    for (int i = 0; i < 8; ++i)
        vTex[i] = sets[uTexCoordIndex[i] & 7];
    vDiffuse = aDiffuse;
    vec4 p = uWorldViewProjection * vec4(aPosition, 1.0);
    p.z = 2.0 * p.z - p.w + 2.0 * uScreenAdjust.w * p.w;
    p.y *= uScreenAdjust.z;
    p.xy += uScreenAdjust.xy * p.w;
    gl_Position = p;
}
)";

const char* const fragmentHead = R"(#version 330 core
in vec4 vDiffuse;
in vec4 vTex[8];
out vec4 fragColor;

uniform ivec4 uStage[8];      // colour op, alpha op, texture kind, result argument
uniform ivec4 uColorArgs[8];  // argument 0, 1, 2
uniform ivec4 uAlphaArgs[8];
uniform vec4 uStageConstant[8];
uniform vec4 uTextureFactor;
uniform ivec2 uAlphaTest;     // compare function, reference 0..255

vec4 argument(int arg, vec4 diffuse, vec4 current, vec4 tex, vec4 temp, vec4 constant)
{
    int source = arg & 15;
    vec4 v = vec4(0.0);
    if (source == 0) v = diffuse;
    else if (source == 1) v = current;
    else if (source == 2) v = tex;
    else if (source == 3) v = uTextureFactor;
    else if (source == 5) v = temp;
    else if (source == 6) v = constant;
    if ((arg & 16) != 0) v = vec4(1.0) - v;
    if ((arg & 32) != 0) v = vec4(v.a);
    return v;
}

vec4 combine(int op, vec4 a0, vec4 a1, vec4 a2, vec4 diffuse, vec4 tex, vec4 current)
{
    if (op == 2) return a1;
    if (op == 3) return a2;
    if (op == 4) return a1 * a2;
    if (op == 5) return a1 * a2 * 2.0;
    if (op == 6) return a1 * a2 * 4.0;
    if (op == 7) return a1 + a2;
    if (op == 8) return a1 + a2 - 0.5;
    if (op == 9) return (a1 + a2 - 0.5) * 2.0;
    if (op == 10) return a1 - a2;
    if (op == 11) return a1 + a2 - a1 * a2;
    if (op == 12) return mix(a2, a1, diffuse.a);
    if (op == 13) return mix(a2, a1, tex.a);
    if (op == 14) return mix(a2, a1, uTextureFactor.a);
    if (op == 15) return a1 + a2 * (1.0 - tex.a);
    if (op == 16) return mix(a2, a1, current.a);
    if (op == 18) return vec4(a1.rgb + a1.a * a2.rgb, a1.a);
    if (op == 19) return vec4(a1.rgb * a2.rgb + a1.a, a1.a);
    if (op == 20) return vec4((1.0 - a1.a) * a2.rgb + a1.rgb, a1.a);
    if (op == 21) return vec4((1.0 - a1.rgb) * a2.rgb + a1.a, a1.a);
    if (op == 24) return vec4(clamp(dot((a1.rgb - 0.5) * 2.0, (a2.rgb - 0.5) * 2.0), 0.0, 1.0));
    if (op == 25) return a0 + a1 * a2;
    if (op == 26) return a0 * a1 + (1.0 - a0) * a2;
    return a1;
}

void runStage(int i, vec4 tex, vec4 diffuse, inout vec4 current, inout vec4 temp)
{
    ivec4 stage = uStage[i];
    ivec4 ca = uColorArgs[i];
    ivec4 aa = uAlphaArgs[i];
    vec4 k = uStageConstant[i];
    vec4 colour = combine(stage.x, argument(ca.x, diffuse, current, tex, temp, k),
                          argument(ca.y, diffuse, current, tex, temp, k),
                          argument(ca.z, diffuse, current, tex, temp, k), diffuse, tex, current);
    float alpha = current.a;
    if (stage.x == 24)
        alpha = colour.a;
    else if (stage.y != 1)
        alpha = combine(stage.y, argument(aa.x, diffuse, current, tex, temp, k),
                        argument(aa.y, diffuse, current, tex, temp, k),
                        argument(aa.z, diffuse, current, tex, temp, k), diffuse, tex, current).a;
    vec4 result = clamp(vec4(colour.rgb, alpha), 0.0, 1.0);
    if (stage.w == 5) temp = result; else current = result;
}

bool passes(int func, float alpha, int reference)
{
    int a = int(floor(clamp(alpha, 0.0, 1.0) * 255.0 + 0.5));
    if (func == 1) return false;
    if (func == 2) return a < reference;
    if (func == 3) return a == reference;
    if (func == 4) return a <= reference;
    if (func == 5) return a > reference;
    if (func == 6) return a != reference;
    if (func == 7) return a >= reference;
    return true;
}
)";

// Samplers may only be indexed by constants, so each stage is written out.
std::string fragmentSource()
{
    std::string source = fragmentHead;
    for (int i = 0; i < 8; ++i)
        source += "uniform sampler2D uTex2d" + std::to_string(i) + ";\nuniform samplerCube uTexCube" +
                  std::to_string(i) + ";\n";
    source += "void main()\n{\n    vec4 diffuse = vDiffuse;\n    vec4 current = diffuse;\n"
              "    vec4 temp = vec4(0.0);\n    bool running = true;\n";
    for (int i = 0; i < 8; ++i)
    {
        std::string n = std::to_string(i);
        source += "    if (running && uStage[" + n + "].x == 1) running = false;\n"
                  "    if (running)\n    {\n        vec4 tex = vec4(1.0);\n"
                  "        if (uStage[" + n + "].z == 1) tex = texture(uTex2d" + n + ", vTex[" + n + "].xy);\n"
                  "        else if (uStage[" + n + "].z == 2) tex = texture(uTexCube" + n + ", vTex[" + n + "].xyz);\n"
                  "        runStage(" + n + ", tex, diffuse, current, temp);\n    }\n";
    }
    source += "    if (!passes(uAlphaTest.x, current.a, uAlphaTest.y)) discard;\n"
              "    fragColor = current;\n}\n";
    return source;
}

GLuint compile(GLenum kind, const char* source, std::string* error)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE)
        return shader;
    if (error != nullptr)
    {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        *error = log;
    }
    glDeleteShader(shader);
    return 0;
}
}

std::unique_ptr<FixedFunctionProgram> FixedFunctionProgram::create(std::string* error)
{
    GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource, error);
    if (vertex == 0)
        return nullptr;
    const std::string fragmentText = fragmentSource();
    GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentText.c_str(), error);
    if (fragment == 0)
    {
        glDeleteShader(vertex);
        return nullptr;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE)
    {
        if (error != nullptr)
        {
            char log[2048] = {};
            glGetProgramInfoLog(program, sizeof(log), nullptr, log);
            *error = log;
        }
        glDeleteProgram(program);
        return nullptr;
    }
    return std::unique_ptr<FixedFunctionProgram>(new FixedFunctionProgram(program));
}

FixedFunctionProgram::FixedFunctionProgram(uint32_t program) : program_(program)
{
    worldViewProjection_ = glGetUniformLocation(program, "uWorldViewProjection");
    screenAdjust_ = glGetUniformLocation(program, "uScreenAdjust");
    texCoordIndex_ = glGetUniformLocation(program, "uTexCoordIndex");
    stage_ = glGetUniformLocation(program, "uStage");
    colorArgs_ = glGetUniformLocation(program, "uColorArgs");
    alphaArgs_ = glGetUniformLocation(program, "uAlphaArgs");
    stageConstant_ = glGetUniformLocation(program, "uStageConstant");
    textureFactor_ = glGetUniformLocation(program, "uTextureFactor");
    alphaTest_ = glGetUniformLocation(program, "uAlphaTest");
    glUseProgram(program);
    for (GLint i = 0; i < 8; ++i)
    {
        std::string n = std::to_string(i);
        glUniform1i(glGetUniformLocation(program, ("uTex2d" + n).c_str()), i);
        glUniform1i(glGetUniformLocation(program, ("uTexCube" + n).c_str()), static_cast<GLint>(CubeUnitBase) + i);
    }
}

FixedFunctionProgram::~FixedFunctionProgram()
{
    glDeleteProgram(program_);
}

void FixedFunctionProgram::use()
{
    glUseProgram(program_);
}

namespace
{
void argbToFloats(uint32_t argb, GLfloat* out)
{
    out[0] = static_cast<GLfloat>((argb >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<GLfloat>((argb >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<GLfloat>(argb & 0xFF) / 255.0f;
    out[3] = static_cast<GLfloat>((argb >> 24) & 0xFF) / 255.0f;
}
}

void FixedFunctionProgram::setStages(const StateTables& states,
                                     const std::array<StageTexture, TextureStageCount>& textures)
{
    GLint texCoordIndex[TextureStageCount];
    GLint stage[TextureStageCount * 4];
    GLint colorArgs[TextureStageCount * 4];
    GLint alphaArgs[TextureStageCount * 4];
    GLfloat constants[TextureStageCount * 4];
    for (uint32_t i = 0; i < TextureStageCount; ++i)
    {
        auto get = [&](TextureStageState state) { return static_cast<GLint>(states.get(i, state)); };
        texCoordIndex[i] = get(TextureStageState::TexCoordIndex) & 0xFFFF;
        stage[i * 4] = get(TextureStageState::ColorOp);
        stage[i * 4 + 1] = get(TextureStageState::AlphaOp);
        stage[i * 4 + 2] = static_cast<GLint>(textures[i]);
        stage[i * 4 + 3] = get(TextureStageState::ResultArg) & static_cast<GLint>(TextureArg::SelectMask);
        colorArgs[i * 4] = get(TextureStageState::ColorArg0);
        colorArgs[i * 4 + 1] = get(TextureStageState::ColorArg1);
        colorArgs[i * 4 + 2] = get(TextureStageState::ColorArg2);
        colorArgs[i * 4 + 3] = 0;
        alphaArgs[i * 4] = get(TextureStageState::AlphaArg0);
        alphaArgs[i * 4 + 1] = get(TextureStageState::AlphaArg1);
        alphaArgs[i * 4 + 2] = get(TextureStageState::AlphaArg2);
        alphaArgs[i * 4 + 3] = 0;
        argbToFloats(states.get(i, TextureStageState::Constant), constants + i * 4);
    }
    glUniform1iv(texCoordIndex_, TextureStageCount, texCoordIndex);
    glUniform4iv(stage_, TextureStageCount, stage);
    glUniform4iv(colorArgs_, TextureStageCount, colorArgs);
    glUniform4iv(alphaArgs_, TextureStageCount, alphaArgs);
    glUniform4fv(stageConstant_, TextureStageCount, constants);
    GLfloat factor[4];
    argbToFloats(states.get(RenderState::TextureFactor), factor);
    glUniform4fv(textureFactor_, 1, factor);
    const bool alphaTest = states.get(RenderState::AlphaTestEnable) != 0;
    glUniform2i(alphaTest_,
                alphaTest ? static_cast<GLint>(states.get(RenderState::AlphaFunc))
                          : static_cast<GLint>(Compare::Always),
                static_cast<GLint>(states.get(RenderState::AlphaRef) & 0xFF));
}

void FixedFunctionProgram::setWorldViewProjection(const Matrix& matrix)
{
    glUniformMatrix4fv(worldViewProjection_, 1, GL_FALSE, &matrix.m[0][0]);
}

void FixedFunctionProgram::setScreen(uint32_t viewportWidth, uint32_t viewportHeight, float depthBias)
{
    const float width = viewportWidth > 0 ? static_cast<float>(viewportWidth) : 1.0f;
    const float height = viewportHeight > 0 ? static_cast<float>(viewportHeight) : 1.0f;
    // Pixel centres sit on whole coordinates: move everything half a pixel
    // right and down (down is +y in clip space once the rows are flipped).
    glUniform4f(screenAdjust_, 1.0f / width, 1.0f / height, -1.0f, depthBias);
}
}
