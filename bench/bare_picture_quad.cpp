/*
 * Draws a texture as a four-vertex strip whose corners the vertex shader works out from the vertex
 * index, so there is no vertex buffer. The constructor links the program and makes the sampler and
 * vertex array; draw() sets its program, uniforms and bindings anew on each call, so other
 * programs may draw in between. Framebuffer, viewport and blending stay as the caller set them.
 */
#include "bench/bare_picture_quad.h"

#include "bench/bare_gl_program.h"

namespace
{
const char* const vertexSource = R"(#version 330 core
uniform vec4 rect;
uniform vec2 target;
uniform float scale;
uniform float alpha;
out vec2 uv;
out vec4 tint;
void main()
{
    vec2 corner = vec2(gl_VertexID & 1, gl_VertexID >> 1);
    uv = corner;
    tint = vec4(1.0, 1.0, 1.0, alpha);
    vec2 middle = rect.xy + rect.zw * 0.5;
    vec2 pixel = middle + (corner - 0.5) * rect.zw * scale;
    gl_Position = vec4(pixel.x / target.x * 2.0 - 1.0, 1.0 - pixel.y / target.y * 2.0, 0.0, 1.0);
}
)";

const char* const fragmentSource = R"(#version 330 core
uniform sampler2D picture;
uniform float grayShare;
in vec2 uv;
in vec4 tint;
out vec4 colour;
void main()
{
    vec4 texel = texture(picture, uv);
    float luminance = dot(texel.rgb, vec3(0.299, 0.587, 0.114));
    colour = vec4(mix(texel.rgb, vec3(luminance), grayShare), texel.a) * tint;
}
)";
}

BarePictureQuad::BarePictureQuad()
{
    program_ = linkBareProgram(vertexSource, fragmentSource, error_);
    if (!program_)
        return;
    rect_ = glGetUniformLocation(program_, "rect");
    target_ = glGetUniformLocation(program_, "target");
    scale_ = glGetUniformLocation(program_, "scale");
    alpha_ = glGetUniformLocation(program_, "alpha");
    grayShare_ = glGetUniformLocation(program_, "grayShare");
    // Needs the program bound, as linkBareProgram leaves it; 0 matches the texture unit draw()
    // uses.
    glUniform1i(glGetUniformLocation(program_, "picture"), 0);
    glGenVertexArrays(1, &vertexArray_);
    glGenSamplers(1, &sampler_);
    glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

BarePictureQuad::~BarePictureQuad()
{
    glDeleteSamplers(1, &sampler_);
    glDeleteVertexArrays(1, &vertexArray_);
    glDeleteProgram(program_);
}

void BarePictureQuad::draw(GLuint texture, const Placement& placement, float alpha, float grayShare) const
{
    glUseProgram(program_);
    glUniform4f(rect_, placement.x, placement.y, placement.width, placement.height);
    glUniform2f(target_, placement.targetWidth, placement.targetHeight);
    glUniform1f(scale_, placement.scale);
    glUniform1f(alpha_, alpha);
    glUniform1f(grayShare_, grayShare);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Overrides the texture's own filter and wrap settings, and stays bound to unit 0 after the
    // draw.
    glBindSampler(0, sampler_);
    glBindVertexArray(vertexArray_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}
