#include "bench/bare_inset_frame.h"

#include "bench/bare_gl_attributes.h"
#include "bench/bare_gl_program.h"
#include "bench/bare_png.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

namespace
{
constexpr int kSceneWidth = 1024;
constexpr int kSceneHeight = 768;
// The well's inset rectangle on the screen (scenes/yard/well.xml).
constexpr int kInsetLeft = 312;
constexpr int kInsetTop = 184;
constexpr int kInsetSize = 400;
// The yard's name (yard.scn): "Velto's yard" in the 16-pixel system font.
constexpr int kNameGlyphs = 12;
constexpr int kGlyphAtlasSide = 512;

// Pixel rectangles with the origin at the top left, as the game places its
// pictures; the target flips them for OpenGL. Instances repeat the quad
// "advance" pixels to the right, as glyphs of a line.
const char* const vertexSource = R"(#version 330 core
uniform vec4 rect;
uniform vec4 uvRect;
uniform float advance;
uniform vec2 target;
out vec2 uv;
void main()
{
    vec2 corner = vec2(gl_VertexID & 1, gl_VertexID >> 1);
    uv = uvRect.xy + corner * uvRect.zw;
    vec2 pixel = rect.xy + vec2(float(gl_InstanceID) * advance, 0.0) + corner * rect.zw;
    gl_Position = vec4(pixel.x / target.x * 2.0 - 1.0, 1.0 - pixel.y / target.y * 2.0, 0.0, 1.0);
}
)";

const char* const fragmentSource = R"(#version 330 core
uniform sampler2D picture;
uniform float alpha;
uniform float alphaRef;
in vec2 uv;
out vec4 colour;
void main()
{
    vec4 texel = texture(picture, uv);
    texel.a *= alpha;
    if (texel.a < alphaRef)
        discard;
    colour = texel;
}
)";

} // namespace

BareInsetFrame::BareInsetFrame(const std::filesystem::path& resources, Content content) : content_(content)
{
    if (!openWindow() || !buildProgram() || !makeRenderTarget())
        return;
    makeGlyphAtlas();
    const std::filesystem::path yard = resources / "scenes/yard";
    const std::pair<PictureId, std::filesystem::path> files[] = {
        {YardBack, yard / "yard_back.png"},
        {Well, yard / "well.png"},
        {GateClosed, yard / "gate_closed.png"},
        {Rope, yard / "rope.png"},
        {SignWorkshop, yard / "sign_workshop.png"},
        {Black, resources / "common/black.png"},
        {WellStencil, yard / "well_stencil.png"},
        {WellInside, yard / "well_inside.png"},
        {Hook, yard / "hook.png"},
    };
    for (const auto& [id, file] : files)
        if (!loadPicture(id, file))
            return;
}

BareInsetFrame::~BareInsetFrame()
{
    if (context_)
    {
        for (const Picture& picture : pictures_)
            glDeleteTextures(1, &picture.texture);
        glDeleteFramebuffers(1, &targetFramebuffer_);
        glDeleteRenderbuffers(1, &targetDepthStencil_);
        glDeleteTextures(1, &targetTexture_);
        glDeleteTextures(1, &glyphAtlas_);
        glDeleteVertexArrays(1, &vertexArray_);
        glDeleteProgram(program_);
        SDL_GL_DeleteContext(context_);
    }
    if (window_)
        SDL_DestroyWindow(window_);
}

bool BareInsetFrame::openWindow()
{
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0)
    {
        error_ = SDL_GetError();
        return false;
    }
    requestBareGlAttributes();
    window_ = SDL_CreateWindow("bare inset", 0, 0, desktop.w, desktop.h,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_FULLSCREEN_DESKTOP);
    context_ = window_ ? SDL_GL_CreateContext(window_) : nullptr;
    if (!context_)
    {
        error_ = SDL_GetError();
        return false;
    }
    SDL_GL_SetSwapInterval(0);
    SDL_GL_GetDrawableSize(window_, &windowWidth_, &windowHeight_);
    return true;
}

bool BareInsetFrame::buildProgram()
{
    program_ = linkBareProgram(vertexSource, fragmentSource, error_);
    if (!program_)
        return false;
    glUniform1i(glGetUniformLocation(program_, "picture"), 0);
    rectLocation_ = glGetUniformLocation(program_, "rect");
    targetLocation_ = glGetUniformLocation(program_, "target");
    uvRectLocation_ = glGetUniformLocation(program_, "uvRect");
    advanceLocation_ = glGetUniformLocation(program_, "advance");
    alphaLocation_ = glGetUniformLocation(program_, "alpha");
    alphaRefLocation_ = glGetUniformLocation(program_, "alphaRef");
    // The quad's corners come from the vertex index; core profile still wants a vertex array bound.
    glGenVertexArrays(1, &vertexArray_);
    glBindVertexArray(vertexArray_);
    glActiveTexture(GL_TEXTURE0);
    return true;
}

bool BareInsetFrame::loadPicture(PictureId id, const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    BarePng::Image image;
    if (data.empty() || !BarePng::decodeBgra(data.data(), data.size(), image))
    {
        error_ = "cannot read " + file.string();
        return false;
    }
    Picture& picture = pictures_[id];
    picture.width = image.width;
    picture.height = image.height;
    glGenTextures(1, &picture.texture);
    glBindTexture(GL_TEXTURE_2D, picture.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 image.pixels.data());
    return true;
}

bool BareInsetFrame::makeRenderTarget()
{
    glGenTextures(1, &targetTexture_);
    glBindTexture(GL_TEXTURE_2D, targetTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSceneWidth, kSceneHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glGenRenderbuffers(1, &targetDepthStencil_);
    glBindRenderbuffer(GL_RENDERBUFFER, targetDepthStencil_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kSceneWidth, kSceneHeight);
    glGenFramebuffers(1, &targetFramebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, targetTexture_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, targetDepthStencil_);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete)
        error_ = "the render target is incomplete";
    return complete;
}

void BareInsetFrame::makeGlyphAtlas()
{
    // What the glyphs look like does not change what drawing them costs: an
    // opaque white atlas of the engine's size stands for the font's.
    const std::vector<std::uint8_t> white(std::size_t(kGlyphAtlasSide) * kGlyphAtlasSide * 4, 0xff);
    glGenTextures(1, &glyphAtlas_);
    glBindTexture(GL_TEXTURE_2D, glyphAtlas_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kGlyphAtlasSide, kGlyphAtlasSide, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 white.data());
}

void BareInsetFrame::setTarget(int width, int height)
{
    glUniform2f(targetLocation_, float(width), float(height));
}

void BareInsetFrame::drawQuad(GLuint texture, float x, float y, float width, float height, float alpha)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform4f(rectLocation_, x, y, width, height);
    glUniform1f(alphaLocation_, alpha);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void BareInsetFrame::drawLine(float x, float y)
{
    constexpr float glyphWidth = 12.0f;
    constexpr float glyphHeight = 22.0f;
    glBindTexture(GL_TEXTURE_2D, glyphAtlas_);
    glUniform4f(rectLocation_, x, y, glyphWidth, glyphHeight);
    glUniform4f(uvRectLocation_, 0.0f, 0.0f, glyphWidth / kGlyphAtlasSide, glyphHeight / kGlyphAtlasSide);
    glUniform1f(advanceLocation_, glyphWidth - 2.0f);
    glUniform1f(alphaLocation_, 1.0f);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, kNameGlyphs);
    glUniform4f(uvRectLocation_, 0.0f, 0.0f, 1.0f, 1.0f);
    glUniform1f(advanceLocation_, 0.0f);
}

void BareInsetFrame::drawPicture(PictureId id, float x, float y, float alpha)
{
    const Picture& picture = pictures_[id];
    drawQuad(picture.texture, x, y, float(picture.width), float(picture.height), alpha);
}

void BareInsetFrame::frame()
{
    // The game's picture, 1024 x 768, into the render target.
    glBindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer_);
    glViewport(0, 0, kSceneWidth, kSceneHeight);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    setTarget(kSceneWidth, kSceneHeight);
    glUniform4f(uvRectLocation_, 0.0f, 0.0f, 1.0f, 1.0f);
    glUniform1f(advanceLocation_, 0.0f);
    glUniform1f(alphaRefLocation_, -1.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    if (content_ == Content::Inset)
        drawInset();
    else
        drawFullScreen();
    // The location clears the depth once its regions have drawn.
    glClear(GL_DEPTH_BUFFER_BIT);

    // The target stretched over the window, 4:3 and centred, as the game shows
    // itself full screen. Straight into the window's buffer: the engine's
    // device draws into a back buffer of its own and copies that at present,
    // a cost the ratio is meant to show.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, windowWidth_, windowHeight_);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_BLEND);
    const int areaWidth = std::min(windowWidth_, windowHeight_ * 4 / 3);
    const int areaHeight = std::min(windowHeight_, windowWidth_ * 3 / 4);
    setTarget(windowWidth_, windowHeight_);
    // The target's rows run from the bottom.
    glUniform4f(uvRectLocation_, 0.0f, 1.0f, 1.0f, -1.0f);
    drawQuad(targetTexture_, float((windowWidth_ - areaWidth) / 2), float((windowHeight_ - areaHeight) / 2),
             float(areaWidth), float(areaHeight));
    SDL_GL_SwapWindow(window_);

    SDL_Event event;
    while (SDL_PollEvent(&event) != 0)
    {
    }
}

void BareInsetFrame::drawInset()
{
    // The yard's main view (yard.scn, yard.xml) in the order the engine draws
    // it. The well is placed by its centre.
    drawPicture(YardBack, 0.0f, 0.0f);
    drawPicture(Well, 260.0f - 60.0f, 560.0f - 50.0f);
    drawPicture(GateClosed, 700.0f, 330.0f);
    // The yard's name: its border, then its letters, a quad a glyph.
    drawLine(39.0f, 39.0f);
    drawLine(40.0f, 40.0f);
    drawPicture(Rope, 480.0f, 620.0f);
    drawPicture(SignWorkshop, 920.0f, 600.0f);

    // The dimmed back scene over it (hud/inset_back.xml).
    drawQuad(pictures_[Black].texture, 0.0f, 0.0f, float(kSceneWidth), float(kSceneHeight), 0.5f);

    // The round mask into the stencil where it is at least half opaque; it
    // also brightens the colour below, added by its alpha.
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 0xff);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glUniform1f(alphaRefLocation_, 128.0f / 255.0f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    drawPicture(WellStencil, float(kInsetLeft), float(kInsetTop));
    glUniform1f(alphaRefLocation_, -1.0f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // The well's close-up in its own 400 x 400 viewport, only where the mask wrote.
    glStencilFunc(GL_EQUAL, 1, 0xff);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glViewport(kInsetLeft, kSceneHeight - kInsetTop - kInsetSize, kInsetSize, kInsetSize);
    setTarget(kInsetSize, kInsetSize);
    drawPicture(WellInside, 0.0f, 0.0f);
    drawPicture(Hook, 180.0f, 240.0f);
    glDisable(GL_STENCIL_TEST);
    glViewport(0, 0, kSceneWidth, kSceneHeight);
}

void BareInsetFrame::drawFullScreen()
{
    // The well's close-up alone, in a viewport of the whole picture.
    drawPicture(WellInside, 0.0f, 0.0f);
    drawPicture(Hook, 180.0f, 240.0f);
}
