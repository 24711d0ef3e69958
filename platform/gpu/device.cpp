/*
 * Turns drawing by render, stage and sampler states into OpenGL calls, and leaves out work that
 * would change no pixel. Setters store a value and mark what hangs on it dirty; prepareDraw sends
 * the dirty parts in a set order before a draw. With frame reuse on, clears and draws are recorded
 * and held back as long as the frame follows the last one, and present() then keeps the old
 * picture, redraws its damaged areas or sends what is held. Hooks on the shared object report
 * changes to textures and buffers, so that held work still sees the contents it was recorded with.
 */
#include "platform/gpu/device.h"

#include "platform/gpu/back_buffer_copy.h"
#include "platform/gpu/blend_shortcut.h"
#include "platform/gpu/device_shared.h"
#include "platform/gpu/draw_bounds.h"
#include "platform/gpu/fixed_function_source.h"
#include "platform/gpu/gl_context.h"
#include "platform/gpu/gl_formats.h"
#include "platform/gpu/vertex_layout.h"
#include "platform/window/window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace Platform::Gpu
{
namespace
{
// Uploads and reads bind textures on a unit no stage uses, so the stages'
// bindings stay as the last draw left them.
constexpr GLuint UploadUnit = FixedFunctionProgram::CubeUnitBase + TextureStageCount;
// Bit n belongs to stage n, as in the dirty masks and in the mask of stages switched to nearest
// filtering.
constexpr uint32_t AllStages = (1u << TextureStageCount) - 1;

// Render states the program reads as uniforms at every draw.
bool isProgramValue(RenderState state)
{
    // setRenderState looks for DepthBias before it asks here, as that value reaches the program
    // through setScreen and not through setValues.
    return state == RenderState::TextureFactor || state == RenderState::AlphaRef || state == RenderState::DepthBias;
}

// Render states that choose the program.
bool isProgramKey(RenderState state)
{
    return state == RenderState::AlphaTestEnable || state == RenderState::AlphaFunc;
}

// Always and values outside the list both end in GL_ALWAYS, a test that passes.
GLenum glCompare(uint32_t value)
{
    switch (static_cast<Compare>(value))
    {
    case Compare::Never:
        return GL_NEVER;
    case Compare::Less:
        return GL_LESS;
    case Compare::Equal:
        return GL_EQUAL;
    case Compare::LessEqual:
        return GL_LEQUAL;
    case Compare::Greater:
        return GL_GREATER;
    case Compare::NotEqual:
        return GL_NOTEQUAL;
    case Compare::GreaterEqual:
        return GL_GEQUAL;
    default:
        return GL_ALWAYS;
    }
}

// Gives the source side of the two "both" factors; glDestBlend adds their destination side. A
// value outside the list counts as one.
GLenum glBlend(uint32_t value)
{
    switch (static_cast<Blend>(value))
    {
    case Blend::Zero:
        return GL_ZERO;
    case Blend::One:
        return GL_ONE;
    case Blend::SrcColor:
        return GL_SRC_COLOR;
    case Blend::InvSrcColor:
        return GL_ONE_MINUS_SRC_COLOR;
    case Blend::SrcAlpha:
    case Blend::BothSrcAlpha:
        return GL_SRC_ALPHA;
    case Blend::InvSrcAlpha:
    case Blend::BothInvSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case Blend::DestAlpha:
        return GL_DST_ALPHA;
    case Blend::InvDestAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    case Blend::DestColor:
        return GL_DST_COLOR;
    case Blend::InvDestColor:
        return GL_ONE_MINUS_DST_COLOR;
    case Blend::SrcAlphaSat:
        return GL_SRC_ALPHA_SATURATE;
    case Blend::BlendFactor:
        return GL_CONSTANT_COLOR;
    case Blend::InvBlendFactor:
        return GL_ONE_MINUS_CONSTANT_COLOR;
    }
    return GL_ONE;
}

// The "both" factors set the destination factor too.
GLenum glDestBlend(uint32_t source, uint32_t destination)
{
    if (static_cast<Blend>(source) == Blend::BothSrcAlpha)
        return GL_ONE_MINUS_SRC_ALPHA;
    if (static_cast<Blend>(source) == Blend::BothInvSrcAlpha)
        return GL_SRC_ALPHA;
    return glBlend(destination);
}

GLenum glBlendEquation(uint32_t value)
{
    switch (static_cast<BlendOp>(value))
    {
    case BlendOp::Subtract:
        return GL_FUNC_SUBTRACT;
    case BlendOp::RevSubtract:
        return GL_FUNC_REVERSE_SUBTRACT;
    case BlendOp::Min:
        return GL_MIN;
    case BlendOp::Max:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

// The saturating operations stop at the ends and the plain ones wrap: from 255 in an eight-bit
// stencil, IncrSat stays at 255 and Incr goes to 0. Unknown values keep the stencil as it is.
GLenum glStencilOperation(uint32_t value)
{
    switch (static_cast<StencilOp>(value))
    {
    case StencilOp::Zero:
        return GL_ZERO;
    case StencilOp::Replace:
        return GL_REPLACE;
    case StencilOp::IncrSat:
        return GL_INCR;
    case StencilOp::DecrSat:
        return GL_DECR;
    case StencilOp::Invert:
        return GL_INVERT;
    case StencilOp::Incr:
        return GL_INCR_WRAP;
    case StencilOp::Decr:
        return GL_DECR_WRAP;
    default:
        return GL_KEEP;
    }
}

GLint glAddress(uint32_t value)
{
    switch (static_cast<TextureAddress>(value))
    {
    case TextureAddress::Mirror:
    case TextureAddress::MirrorOnce:
        return GL_MIRRORED_REPEAT;
    case TextureAddress::Clamp:
        return GL_CLAMP_TO_EDGE;
    case TextureAddress::Border:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

// OpenGL folds the minifying and the mip filter into one value. Filters above Linear count as
// linear, and a mip filter of None picks a value that reads the base level alone.
GLint glMinFilter(uint32_t minFilter, uint32_t mipFilter)
{
    const bool linear = static_cast<TextureFilter>(minFilter) >= TextureFilter::Linear;
    switch (static_cast<TextureFilter>(mipFilter))
    {
    case TextureFilter::None:
        return linear ? GL_LINEAR : GL_NEAREST;
    case TextureFilter::Point:
        return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    default:
        return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    }
}

GLenum glPrimitive(PrimitiveType type)
{
    switch (type)
    {
    case PrimitiveType::PointList:
        return GL_POINTS;
    case PrimitiveType::LineList:
        return GL_LINES;
    case PrimitiveType::LineStrip:
        return GL_LINE_STRIP;
    case PrimitiveType::TriangleStrip:
        return GL_TRIANGLE_STRIP;
    case PrimitiveType::TriangleFan:
        return GL_TRIANGLE_FAN;
    default:
        return GL_TRIANGLES;
    }
}

// Ten triangles take 30 vertices as a list but 12 as a strip or fan, where each one after the
// first adds a single vertex.
uint32_t vertexCount(PrimitiveType type, uint32_t primitives)
{
    switch (type)
    {
    case PrimitiveType::PointList:
        return primitives;
    case PrimitiveType::LineList:
        return primitives * 2;
    case PrimitiveType::LineStrip:
        return primitives + 1;
    case PrimitiveType::TriangleStrip:
    case PrimitiveType::TriangleFan:
        return primitives + 2;
    default:
        return primitives * 3;
    }
}

// Binds the vertex attributes for a vertex format; false when the format has
// no plain position.
bool bindVertexFormat(uint32_t fvf, uint32_t vertexStride, uint32_t offset)
{
    const std::optional<VertexLayout> layout = VertexLayout::of(fvf);
    if (!layout)
        return false;
    // A vertex is a few dozen bytes: its size always fits the signed stride.
    const auto stride = static_cast<GLsizei>(vertexStride);
    // With a buffer bound to GL_ARRAY_BUFFER the pointer argument is a byte offset into it, so the
    // stream offset and the field's place in the vertex are added and passed as an address.
    auto pointer = [&](uint32_t at) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(offset + at)); };
    glEnableVertexAttribArray(FixedFunctionSource::PositionLocation);
    glVertexAttribPointer(FixedFunctionSource::PositionLocation, 3, GL_FLOAT, GL_FALSE, stride,
                          pointer(layout->position));
    if (layout->diffuse)
    {
        // The colour is a packed ARGB value, which lies in memory as blue, green, red, alpha on a
        // little-endian machine. GL_BGRA reads it in that order, and normalising brings 255 to
        // 1.0.
        glEnableVertexAttribArray(FixedFunctionSource::DiffuseLocation);
        glVertexAttribPointer(FixedFunctionSource::DiffuseLocation, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              pointer(*layout->diffuse));
    }
    else
        glDisableVertexAttribArray(FixedFunctionSource::DiffuseLocation);
    // A set the format lacks is disabled, so the shader gets the attribute's constant value. It
    // has to be done for each set, since the vertex array may still hold an earlier format's
    // layout.
    for (uint32_t set = 0; set < TextureStageCount; ++set)
    {
        const GLuint location = FixedFunctionSource::FirstTexCoordLocation + set;
        const VertexLayout::TexCoords& coords = layout->texCoords[set];
        if (coords.size == 0)
        {
            glDisableVertexAttribArray(location);
            continue;
        }
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, static_cast<GLint>(coords.size), GL_FLOAT, GL_FALSE, stride,
                              pointer(coords.offset));
    }
    // A matrix carried in the vertex fills four attributes of four floats each, 16 bytes apart:
    // row 2 lies 32 bytes after the matrix begins.
    for (uint32_t row = 0; row < 4; ++row)
    {
        const GLuint location = FixedFunctionSource::FirstTransformRowLocation + row;
        if (!layout->worldViewProjection)
        {
            glDisableVertexAttribArray(location);
            continue;
        }
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, stride,
                              pointer(*layout->worldViewProjection + row * 16));
    }
    return true;
}

// A colour packed as ARGB bytes, as the red, green, blue and alpha OpenGL takes.
std::array<GLfloat, 4> rgbaOf(uint32_t argb)
{
    // 0x80FF0000 gives red 1, green 0, blue 0 and alpha 128/255, about 0.5.
    return {static_cast<GLfloat>((argb >> 16) & 0xFF) / 255.0f, static_cast<GLfloat>((argb >> 8) & 0xFF) / 255.0f,
            static_cast<GLfloat>(argb & 0xFF) / 255.0f, static_cast<GLfloat>(argb >> 24) / 255.0f};
}

// A back buffer of no size takes the window's client size.
void sizeBackBufferToWindow(PresentParameters& parameters, const Window& window)
{
    // One missing side replaces both, so 640 by 0 becomes the client size and not a mix of the
    // two.
    if (parameters.backBufferWidth == 0 || parameters.backBufferHeight == 0)
    {
        Window::Size size = window.clientSize();
        parameters.backBufferWidth = size.width;
        parameters.backBufferHeight = size.height;
    }
}

// Points read-back of the bound window framebuffer at the picture being
// drawn (some drivers start reading the one shown); then whether the back
// buffer can be drawn there: the window stores what the back buffer holds,
// bit for bit, and its rows can be flipped by the projection (clip control).
bool readyWindowFramebuffer()
{
    // Clip control is part of OpenGL from 4.5, which epoxy reports as 45; older contexts need the
    // extension.
    if (epoxy_gl_version() < 45 && !epoxy_has_gl_extension("GL_ARB_clip_control"))
        return false;
    // Errors left from earlier calls are dropped first, so that the check at the end speaks for
    // the queries here alone.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    glReadBuffer(GL_BACK);
    auto size = [](GLenum attachment, GLenum property) {
        GLint bits = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, property, &bits);
        return bits;
    };
    // Eight bits are asked of alpha too, as the window has to keep the back buffer's alpha as well
    // as its colour.
    const bool colour = size(GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE) == 8 &&
                        size(GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE) == 8 &&
                        size(GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE) == 8 &&
                        size(GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE) == 8;
    return glGetError() == GL_NO_ERROR && colour;
}

// A texture of one level on a 2D or cube target, each face width by height;
// 0 when the driver refuses it.
GLuint makeTextureObject(GLenum target, Format format, uint32_t width, uint32_t height)
{
    GlFormat gl;
    glFormatOf(format, gl);
    // Old errors are cleared away, or one of them would make a good texture look refused below.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(target, name);
    // There is a single level. With OpenGL's default maximum a mipmap filter would find the
    // texture incomplete and sample it as black.
    glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteriv(target, GL_TEXTURE_SWIZZLE_RGBA, gl.swizzle);
    const bool cube = target == GL_TEXTURE_CUBE_MAP;
    // The six cube face targets are consecutive values, so the face number is added to the first
    // one.
    for (GLenum face = 0; face < (cube ? 6u : 1u); ++face)
        glTexImage2D(cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : target, 0, static_cast<GLint>(gl.internalFormat),
                     static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, gl.format, gl.type, nullptr);
    if (glGetError() != GL_NO_ERROR)
    {
        glDeleteTextures(1, &name);
        return 0;
    }
    return name;
}

// On unless ORB_FRAME_REUSE is "off" (to measure the drawing itself).
bool frameReuseFromEnvironment()
{
    const char* value = std::getenv("ORB_FRAME_REUSE");
    return value == nullptr || std::strcmp(value, "off") != 0;
}

bool viewportCovers(const Viewport& viewport, const Surface& surface)
{
    // A viewport larger than the surface covers it too; one that starts away from the corner does
    // not.
    return viewport.x == 0 && viewport.y == 0 && viewport.width >= surface.width() &&
           viewport.height >= surface.height();
}

GLuint makeBufferObject(uint32_t size, uint32_t usage)
{
    GLuint name = 0;
    glGenBuffers(1, &name);
    glBindBuffer(GL_COPY_WRITE_BUFFER, name);
    // Zeros, as the buffer's own copy holds: an unlock that leaves them so uploads nothing.
    const std::vector<uint8_t> zeros(size);
    glBufferData(GL_COPY_WRITE_BUFFER, size, zeros.data(), (usage & Usage::Dynamic) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    return name;
}
}

std::unique_ptr<Device> Device::create(Window& window, const PresentParameters& parameters, std::string* error)
{
    auto context = GlContext::create(window.sdlWindow(), error);
    if (!context)
        return nullptr;
    // The window stays the caller's here: the device gets a plain pointer and no owned window, so
    // the window has to outlive it.
    return readyForUse(std::unique_ptr<Device>(new Device(&window, nullptr, std::move(context), parameters)), error);
}

std::unique_ptr<Device> Device::createHeadless(uint32_t width, uint32_t height, std::string* error)
{
    // The hint has to come before the window is made, and it yields to a driver named in the
    // environment.
    if (std::getenv("SDL_VIDEODRIVER") == nullptr)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    Window::Options options;
    options.title = "headless";
    options.width = width;
    options.height = height;
    options.hidden = true;
    auto window = Window::create(options, error);
    if (!window)
        return nullptr;
    auto context = GlContext::create(window->sdlWindow(), error);
    if (!context)
        return nullptr;
    PresentParameters parameters;
    parameters.backBufferWidth = width;
    parameters.backBufferHeight = height;
    // The plain pointer is taken first because the owner is moved away within the same argument
    // list, whose order of evaluation C++ leaves open.
    Window* raw = window.get();
    return readyForUse(std::unique_ptr<Device>(new Device(raw, std::move(window), std::move(context), parameters)),
                       error);
}

// Builds what can fail before the device is handed out, so that a shader problem comes back as
// null with its text in error and not as a failed draw later. On failure the device is destroyed
// on the way out.
std::unique_ptr<Device> Device::readyForUse(std::unique_ptr<Device> device, std::string* error)
{
    if (!device->buildDefaultProgram(error))
        return nullptr;
    device->backBufferCopy_ = BackBufferCopy::create(error);
    if (!device->backBufferCopy_)
        return nullptr;
    device->applyDefaults();
    return device;
}

Device::Device(Window* window, std::unique_ptr<Window> ownedWindow, std::unique_ptr<GlContext> context,
               const PresentParameters& parameters)
    : ownedWindow_(std::move(ownedWindow)), window_(window), context_(std::move(context)),
      shared_(std::make_shared<DeviceShared>()), presentParameters_(parameters), world_(Matrix::identity()),
      view_(Matrix::identity()), projection_(Matrix::identity())
{
    // The size is settled before applyDefaults makes the back buffer and the automatic depth
    // surface from these parameters.
    sizeBackBufferToWindow(presentParameters_, *window_);
    // This reads the framebuffer that is bound, so it has to run while the new context still has
    // the window's own.
    windowFitsBackBuffer_ = readyWindowFramebuffer();
    // The context's drawable is made at the window's size.
    SDL_GL_GetDrawableSize(window_->sdlWindow(), &swappedWindowSize_.first, &swappedWindowSize_.second);
    reuse_ = frameReuseFromEnvironment();
    // The hooks capture this device, while the shared object is also held by resources that may
    // outlive it. The destructor takes them off again for that reason.
    shared_->contentsChanging = [this](const void* resource) { beforeContentsChange(resource); };
    shared_->contentsRead = [this](const void* resource) { beforeContentsRead(resource); };
    shared_->bufferRewritten = [this](Buffer& buffer, uint32_t offset, std::span<const uint8_t> before,
                                      std::span<const uint8_t> after) {
        bufferRewritten(buffer, offset, before, after);
    };
    // Each stage has one sampler object, bound to its 2D unit and its cube unit alike, so
    // applySamplers changes one object whatever kind of texture the stage holds.
    glGenSamplers(static_cast<GLsizei>(samplerObjects_.size()), samplerObjects_.data());
    for (uint32_t stage = 0; stage < TextureStageCount; ++stage)
    {
        glBindSampler(stage, samplerObjects_[stage]);
        glBindSampler(FixedFunctionProgram::CubeUnitBase + stage, samplerObjects_[stage]);
    }
    glActiveTexture(GL_TEXTURE0 + UploadUnit);
    // Rows are packed without padding: a row of three one-byte texels takes three bytes, where the
    // default alignment of four would skip one.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Fields a vertex lacks: opaque white colour, coordinates (0, 0, 0, 1).
    glVertexAttrib4f(FixedFunctionSource::DiffuseLocation, 1.0f, 1.0f, 1.0f, 1.0f);
}

Device::~Device()
{
    // The hooks go first, as the resources released below could otherwise call back into a device
    // half taken down.
    shared_->contentsChanging = nullptr;
    shared_->contentsRead = nullptr;
    shared_->bufferRewritten = nullptr;
    // The records hold shared pointers to textures, buffers and surfaces, and are emptied while
    // the context still lives.
    screen_.record.clear();
    heldTextures_.clear();
    for (const auto& pool : vertexBlockPools_)
        pool->detach();
    vertexBlockPools_.clear();
    textures_ = {};
    streamSource_.reset();
    indices_.reset();
    renderTarget_.reset();
    depthStencil_.reset();
    backBuffer_.reset();
    autoDepthStencil_.reset();
    backBufferCopy_.reset();
    program_ = nullptr;
    programs_.clear();
    glDeleteSamplers(static_cast<GLsizei>(samplerObjects_.size()), samplerObjects_.data());
    // Resources the caller still holds keep the shared object, so it is cut loose before the
    // context goes.
    shared_->detach();
    context_.reset();
}

void Device::applyDefaults()
{
    // One value of the interval switches off waiting for the display; all others wait for one
    // refresh.
    context_->setSwapInterval(presentParameters_.presentationInterval == 0x80000000u ? 0 : 1);
    states_.reset();
    textures_ = {};
    // The flags below are all raised so that the next draw sends the whole state, whatever the
    // context holds by then.
    renderStatesDirty_ = true;
    viewportDirty_ = true;
    programDirty_ = true;
    vertexFormatDirty_ = true;
    viewProjectionDirty_ = true;
    transformDirty_ = true;
    valuesDirty_ = true;
    screenDirty_ = true;
    dirtySamplers_ = AllStages;
    dirtyTextures_ = AllStages;
    streamSource_.reset();
    indices_.reset();
    fvf_ = 0;
    world_ = view_ = projection_ = Matrix::identity();
    // What was held back was meant for the old back buffer; what is held for
    // textures is theirs still.
    for (const auto& held : heldTextures_)
        if (auto texture = held->texture.lock())
            sendHeldDraws(held->frame, texture->getSurfaceLevel(0));
    heldTextures_.clear();
    // Holding ends before the record is cleared, so forgetLastPicture has nothing of the old
    // screen to send. On the first call there is no back buffer yet that it could be sent to.
    screen_.holding = false;
    screen_.record.clear();
    forgetLastPicture();
    // The order matters: the surface is made, then placed on the window or offscreen, and made the
    // render target last, which also sets the viewport from its size.
    backBuffer_ = makeBackBufferSizedSurface(Surface::Kind::BackBuffer, Format::X8R8G8B8);
    placeBackBuffer();
    autoDepthStencil_ =
        presentParameters_.enableAutoDepthStencil
            ? makeBackBufferSizedSurface(Surface::Kind::AutoDepthStencil, presentParameters_.autoDepthStencilFormat)
            : nullptr;
    depthStencil_ = autoDepthStencil_;
    setRenderTarget(0, backBuffer_);
}

bool Device::buildDefaultProgram(std::string* error)
{
    // The program of the untouched states: if it builds, the shaders build here.
    return programs_.get(FixedFunctionKey(states_, {}), error) != nullptr;
}

std::shared_ptr<Texture> Device::createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                               Format format, Pool pool)
{
    // Levels may be 0 or 1, both meaning a single level. A render target has to be in the default
    // pool.
    if (width == 0 || height == 0 || levels > 1 || !checkFormat(usage, format) ||
        ((usage & Usage::RenderTarget) != 0 && pool != Pool::Default))
        return nullptr;
    // A system memory texture has no OpenGL object and so the name 0. setTexture turns it away;
    // its texels reach the device through updateTexture.
    if (pool == Pool::SystemMem)
        return std::make_shared<Texture>(shared_, width, height, format, usage, pool, 0);
    const GLuint name = makeTextureObject(GL_TEXTURE_2D, format, width, height);
    if (name == 0)
        return nullptr;
    return std::make_shared<Texture>(shared_, width, height, format, usage, pool, name);
}

std::shared_ptr<CubeTexture> Device::createCubeTexture(uint32_t edgeLength, uint32_t levels, uint32_t usage,
                                                       Format format, Pool pool)
{
    if (edgeLength == 0 || levels > 1 || pool == Pool::SystemMem || !checkFormat(usage, format))
        return nullptr;
    const GLuint name = makeTextureObject(GL_TEXTURE_CUBE_MAP, format, edgeLength, edgeLength);
    if (name == 0)
        return nullptr;
    return std::make_shared<CubeTexture>(shared_, edgeLength, format, usage, pool, name);
}

std::shared_ptr<Surface> Device::createDepthStencilSurface(uint32_t width, uint32_t height, Format format)
{
    if (width == 0 || height == 0 || (format != Format::D24S8 && format != Format::D16))
        return nullptr;
    return makeSurface(Surface::Kind::DepthStencil, width, height, format);
}

std::shared_ptr<Surface> Device::makeBackBufferSizedSurface(Surface::Kind kind, Format format)
{
    return makeSurface(kind, presentParameters_.backBufferWidth, presentParameters_.backBufferHeight, format);
}

std::shared_ptr<Surface> Device::makeSurface(Surface::Kind kind, uint32_t width, uint32_t height, Format format)
{
    return std::make_shared<Surface>(shared_, kind, width, height, format, nullptr, 0);
}

std::shared_ptr<VertexBuffer> Device::createVertexBuffer(uint32_t size, uint32_t usage, uint32_t fvf, Pool pool)
{
    if (size == 0 || pool == Pool::SystemMem)
        return nullptr;
    return std::make_shared<VertexBuffer>(shared_, BufferDescription{size, usage, pool, fvf, Format::Unknown},
                                          makeBufferObject(size, usage));
}

std::shared_ptr<IndexBuffer> Device::createIndexBuffer(uint32_t size, uint32_t usage, Format format, Pool pool)
{
    if (size == 0 || pool == Pool::SystemMem || (format != Format::Index16 && format != Format::Index32))
        return nullptr;
    return std::make_shared<IndexBuffer>(shared_, BufferDescription{size, usage, pool, 0, format},
                                         makeBufferObject(size, usage));
}

std::shared_ptr<VertexBlockPool> Device::vertexBlockPool(uint32_t fvf, uint32_t stride, uint32_t blockVertices)
{
    // Callers asking for the same format, stride and block size share one pool. The list keeps a
    // reference, so a pool lives until the device ends even when no caller holds it.
    for (const auto& pool : vertexBlockPools_)
        if (pool->fvf() == fvf && pool->stride() == stride && pool->blockVertices() == blockVertices)
            return pool;
    return vertexBlockPools_.emplace_back(std::make_shared<VertexBlockPool>(*this, fvf, stride, blockVertices));
}

std::shared_ptr<Query> Device::createQuery()
{
    return std::make_shared<Query>(shared_);
}

Result Device::updateTexture(Texture& source, Texture& destination)
{
    // Copies from system memory to a device texture of the same format and size; nothing is
    // converted or scaled.
    if (source.pool() != Pool::SystemMem || destination.pool() == Pool::SystemMem ||
        source.format() != destination.format() || source.width() != destination.width() ||
        source.height() != destination.height())
        return Result::Failed;
    PixelRect dirty;
    // Without a change since the last update there is nothing to send, and that is a success.
    if (!source.takeDirtyRect(dirty))
        return Result::Ok;
    GlFormat gl;
    glFormatOf(source.format(), gl);
    const uint32_t pixelSize = bytesPerElement(source.format());
    const size_t pitch = static_cast<size_t>(source.width()) * pixelSize;
    // With a texture 256 texels wide of 4 bytes each, a dirty area from column 8 and row 2 starts
    // at 2 * 1024 + 32 = 2080 bytes.
    const uint8_t* bits = source.systemMemory().data() + dirty.top * pitch + size_t(dirty.left) * pixelSize;
    // Announced before the upload, so that held draws which read the old texels are sent while
    // those are still there.
    destination.contentsChanging();
    glBindTexture(GL_TEXTURE_2D, destination.glName());
    // The rows of the area lie a whole texture width apart. The value is set back to 0 below,
    // since other uploads count on closely packed rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(source.width()));
    glTexSubImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(dirty.left), static_cast<GLint>(dirty.top),
                    static_cast<GLsizei>(dirty.width()), static_cast<GLsizei>(dirty.height()), gl.format, gl.type,
                    bits);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (glGetError() != GL_NO_ERROR)
    {
        destination.texels().drawnInto();
        return Result::Failed;
    }
    destination.texels().uploaded(dirty, destination.width(), destination.height(), bits, pitch);
    return Result::Ok;
}

bool Device::checkFormat(uint32_t usage, Format format) const
{
    GlFormat gl;
    if (!glFormatOf(format, gl))
        return false;
    // Single-channel and three-byte targets cannot hold what the stages write.
    if ((usage & Usage::RenderTarget) != 0)
        return format == Format::X8R8G8B8 || format == Format::A8R8G8B8;
    return true;
}

uint64_t Device::availableTextureMemory() const
{
    // Both extensions answer in kilobytes, hence the factor of 1024 in each case.
    if (epoxy_has_gl_extension("GL_NVX_gpu_memory_info"))
    {
        GLint kilobytes = 0;
        glGetIntegerv(0x9049, &kilobytes); // current available video memory
        return static_cast<uint64_t>(kilobytes) * 1024;
    }
    if (epoxy_has_gl_extension("GL_ATI_meminfo"))
    {
        GLint free[4] = {};
        glGetIntegerv(0x87FC, free); // texture free memory
        return static_cast<uint64_t>(free[0]) * 1024;
    }
    // Software and unified-memory drivers draw from main memory.
    return static_cast<uint64_t>(sysconf(_SC_AVPHYS_PAGES)) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

std::shared_ptr<Surface> Device::getBackBuffer()
{
    return backBuffer_;
}

std::shared_ptr<Surface> Device::getDepthStencilSurface()
{
    return autoDepthStencil_;
}

Result Device::setRenderTarget(uint32_t index, std::shared_ptr<Surface> surface)
{
    // There is one render target, number 0, and it cannot be taken away: a null surface fails and
    // leaves the old one in place.
    if (index != 0 || !surface || surface->isDepth())
        return Result::Failed;
    renderTarget_ = std::move(surface);
    targetDirty_ = true;
    viewportDirty_ = true;
    screenDirty_ = true;
    // A new target resets the viewport to its whole area and full depth range, so a caller wanting
    // another viewport sets it after the target.
    viewport_ = {0, 0, renderTarget_->width(), renderTarget_->height(), 0.0f, 1.0f};
    return Result::Ok;
}

Result Device::setDepthStencilSurface(std::shared_ptr<Surface> surface)
{
    // Null is allowed here and means drawing without depth or stencil.
    if (surface && !surface->isDepth())
        return Result::Failed;
    depthStencil_ = std::move(surface);
    targetDirty_ = true;
    return Result::Ok;
}

bool Device::windowHoldsBackBuffer() const
{
    // Where parts of the window can be shown alone, the picture stays
    // offscreen, so that a frame changing a little is drawn and shown there only.
    if (!windowFitsBackBuffer_ || !drawsOnWindow_ || context_->presentsAreas())
        return false;
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(window_->sdlWindow(), &width, &height);
    // The sizes have to match exactly, as drawing straight to the window leaves no step that could
    // stretch the picture.
    return static_cast<uint32_t>(width) == backBuffer_->width() &&
           static_cast<uint32_t>(height) == backBuffer_->height();
}

void Device::placeBackBuffer()
{
    // Called at the start of a scene and after a reset, so that a window resized in between is
    // noticed before new drawing begins.
    const bool onWindow = windowHoldsBackBuffer();
    if (onWindow == backBuffer_->isOnWindow())
        return;
    backBuffer_->setOnWindow(onWindow);
    backBufferKeepsPicture_ = false; // its offscreen storage is given up or new
    if (renderTarget_ == backBuffer_)
        targetDirty_ = true;
}

void Device::moveBackBufferOffscreen()
{
    // The window has no depth-stencil buffer of its own (a software rasteriser
    // draws a window without one far faster): a frame that needs a depth
    // surface there goes on offscreen with what the window holds so far, and
    // present() copies it back.
    backBuffer_->setOnWindow(false);
    // The blit below leaves other framebuffers bound, and the clip control is still the window's.
    // bindRenderTarget sets both right when it finds the target dirty.
    targetDirty_ = true;
    const auto width = static_cast<GLint>(backBuffer_->width());
    const auto height = static_cast<GLint>(backBuffer_->height());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, backBuffer_->framebuffer());
    // A scissor left on would cut the blit short.
    glDisable(GL_SCISSOR_TEST);
    // The destination rows run from height down to 0, which turns the window's bottom-up rows into
    // the top-down order of offscreen storage.
    glBlitFramebuffer(0, 0, width, height, 0, height, width, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    renderStatesDirty_ = true;
}

bool Device::statesTestDepth() const
{
    // A depth test that always passes and writes nothing changes no pixel;
    // the rasteriser is spared it (the stencil sees a pass either way).
    auto state = [this](RenderState s) { return states_.get(s); };
    return depthStencil_ && state(RenderState::ZEnable) != 0 &&
           (static_cast<Compare>(state(RenderState::ZFunc)) != Compare::Always ||
            state(RenderState::ZWriteEnable) != 0);
}

bool Device::statesTestStencil() const
{
    // Without a stencil buffer in the depth surface the test has nothing to test.
    return states_.get(RenderState::StencilEnable) != 0 && depthStencil_ && depthStencil_->format() == Format::D24S8;
}

bool Device::statesUseDepthSurface() const
{
    return statesTestDepth() || statesTestStencil();
}

void Device::bindRenderTarget()
{
    if (!targetDirty_)
        return;
    targetDirty_ = false;
    // Whether pixels are discarded may hang on the target being the back buffer, so it is worked
    // out again with each change of target.
    applyRasterizing();
    const bool onWindow = renderTarget_->isOnWindow();
    // The depth and stencil tests depend on the depth surface bound, which may have changed along
    // with the target.
    renderStatesDirty_ = true;
    if (onWindow != targetOnWindow_)
    {
        // Programs draw every picture upside down in OpenGL's terms, top row
        // first, as offscreen targets store it; on the window the projection
        // turns it back, with the culling and the pixel-centre tie rules
        // turned along with it.
        glClipControl(onWindow ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
        viewportDirty_ = true;
        targetOnWindow_ = onWindow;
    }
    GLuint framebuffer = renderTarget_->framebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // Noted in the shared object so that present() can bind it again after the window's
    // framebuffer has been in use.
    shared_->boundFramebuffer = framebuffer;
    if (onWindow)
        return; // only while no depth surface is used
    GLuint depth = depthStencil_ ? depthStencil_->renderbuffer() : 0;
    // The 16-bit depth format has no stencil part. Attaching 0 takes off one left there by an
    // earlier surface.
    const bool hasStencil = depth != 0 && depthStencil_->format() == Format::D24S8;
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, hasStencil ? depth : 0);
}

void Device::applyViewport()
{
    if (!viewportDirty_)
        return;
    // On a window target 768 rows high, a viewport at row 100 and 200 high starts at 768 - 100 -
    // 200 = 468 from the bottom.
    viewportDirty_ = false;
    // Offscreen targets store the top row as OpenGL's row 0; the window's
    // row 0 is its bottom.
    const GLint y = targetOnWindow_ ? static_cast<GLint>(renderTarget_->height()) - static_cast<GLint>(viewport_.y) -
                                          static_cast<GLint>(viewport_.height)
                                    : static_cast<GLint>(viewport_.y);
    glViewport(static_cast<GLint>(viewport_.x), y, static_cast<GLsizei>(viewport_.width),
               static_cast<GLsizei>(viewport_.height));
    // The scissor follows the viewport here but is not switched on; clearLive does that, since a
    // clear ignores the viewport.
    glScissor(static_cast<GLint>(viewport_.x), y, static_cast<GLsizei>(viewport_.width),
              static_cast<GLsizei>(viewport_.height));
    glDepthRange(viewport_.minZ, viewport_.maxZ);
}

void Device::applyRenderStates()
{
    auto state = [this](RenderState s) { return states_.get(s); };
    // The content remembers the one value a depth surface is known to hold all over, which lets
    // clearLive leave out a clear to the same value. The draws set up here can spoil that, so it
    // is forgotten below where they write. It is null only without a depth surface, and then
    // neither test is on.
    Surface::Content* content = boundDepthContent();
    if (statesTestDepth())
    {
        glEnable(GL_DEPTH_TEST);
        if (state(RenderState::ZWriteEnable) != 0)
            content->depth.reset();
    }
    else
        glDisable(GL_DEPTH_TEST);
    glDepthFunc(glCompare(state(RenderState::ZFunc)));
    glDepthMask(state(RenderState::ZWriteEnable) != 0 ? GL_TRUE : GL_FALSE);

    // The real blend state is set anew here, so a shortcut taken for an earlier draw is over.
    // takeShortcuts relies on the flag matching what OpenGL has enabled.
    blendingSkipped_ = false;
    if (state(RenderState::AlphaBlendEnable) != 0)
    {
        glEnable(GL_BLEND);
        const uint32_t source = state(RenderState::SrcBlend);
        const uint32_t destination = state(RenderState::DestBlend);
        // Without separate alpha blending the colour factors and operation are used for alpha as
        // well.
        const bool separate = state(RenderState::SeparateAlphaBlendEnable) != 0;
        const uint32_t sourceAlpha = separate ? state(RenderState::SrcBlendAlpha) : source;
        const uint32_t destinationAlpha = separate ? state(RenderState::DestBlendAlpha) : destination;
        glBlendFuncSeparate(glBlend(source), glDestBlend(source, destination), glBlend(sourceAlpha),
                            glDestBlend(sourceAlpha, destinationAlpha));
        glBlendEquationSeparate(
            glBlendEquation(state(RenderState::BlendOp)),
            glBlendEquation(separate ? state(RenderState::BlendOpAlpha) : state(RenderState::BlendOp)));
        const std::array<GLfloat, 4> factor = rgbaOf(state(RenderState::BlendFactor));
        glBlendColor(factor[0], factor[1], factor[2], factor[3]);
    }
    else
        glDisable(GL_BLEND);

    const auto cull = static_cast<Cull>(state(RenderState::CullMode));
    if (cull == Cull::Cw || cull == Cull::Ccw)
    {
        // Culling is named as seen on screen; targets are drawn with their rows
        // flipped, which mirrors every winding.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(cull == Cull::Ccw ? GL_CCW : GL_CW);
    }
    else
        glDisable(GL_CULL_FACE);

    if (statesTestStencil())
    {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(glCompare(state(RenderState::StencilFunc)), static_cast<GLint>(state(RenderState::StencilRef)),
                      state(RenderState::StencilMask));
        glStencilOp(glStencilOperation(state(RenderState::StencilFail)),
                    glStencilOperation(state(RenderState::StencilZFail)),
                    glStencilOperation(state(RenderState::StencilPass)));
        glStencilMask(state(RenderState::StencilWriteMask));
        // The known stencil value is lost only when some bit may be written and one of the three
        // operations does more than keep it.
        const auto writes = [&](RenderState operation) {
            return static_cast<StencilOp>(state(operation)) != StencilOp::Keep;
        };
        if (state(RenderState::StencilWriteMask) != 0 &&
            (writes(RenderState::StencilFail) || writes(RenderState::StencilZFail) || writes(RenderState::StencilPass)))
            content->stencil.reset();
    }
    else
        glDisable(GL_STENCIL_TEST);

    // Bits 0 to 3 stand for red, green, blue and alpha: 7 writes the colour and leaves alpha
    // alone.
    const uint32_t writeMask = state(RenderState::ColorWriteEnable);
    glColorMask((writeMask & 1) != 0, (writeMask & 2) != 0, (writeMask & 4) != 0, (writeMask & 8) != 0);

    // Only the slope part goes through polygon offset; the constant depth bias reaches the program
    // through setScreen.
    const float slopeBias = stateFloat(state(RenderState::SlopeScaleDepthBias));
    if (slopeBias != 0.0f)
    {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(slopeBias, 0.0f);
    }
    else
        glDisable(GL_POLYGON_OFFSET_FILL);

    switch (static_cast<FillMode>(state(RenderState::FillMode)))
    {
    case FillMode::Point:
        glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
        break;
    case FillMode::Wireframe:
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        break;
    default:
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        break;
    }
    // Sizes below one pixel are raised to one, as OpenGL rejects a size of zero or less.
    glPointSize(std::max(stateFloat(state(RenderState::PointSize)), 1.0f));
}

void Device::applySamplers()
{
    for (uint32_t stage = 0; stage < TextureStageCount; ++stage)
    {
        if ((dirtySamplers_ & (1u << stage)) == 0)
            continue;
        auto value = [&](SamplerState s) { return states_.get(stage, s); };
        const GLuint sampler = samplerObjects_[stage];
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, glAddress(value(SamplerState::AddressU)));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, glAddress(value(SamplerState::AddressV)));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, glAddress(value(SamplerState::AddressW)));
        // As in glMinFilter, any filter from Linear upwards counts as linear.
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                            static_cast<TextureFilter>(value(SamplerState::MagFilter)) >= TextureFilter::Linear
                                ? GL_LINEAR
                                : GL_NEAREST);
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER,
                            glMinFilter(value(SamplerState::MinFilter), value(SamplerState::MipFilter)));
        const std::array<GLfloat, 4> borderColor = rgbaOf(value(SamplerState::BorderColor));
        glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, borderColor.data());
    }
    // The real filters have just been written to these samplers, so takeShortcuts may no longer
    // count them as switched to nearest.
    nearestStages_ &= ~dirtySamplers_;
    dirtySamplers_ = 0;
}

void Device::bindTextures()
{
    for (uint32_t stage = 0; stage < TextureStageCount; ++stage)
    {
        if ((dirtyTextures_ & (1u << stage)) == 0)
            continue;
        // Each stage has a 2D unit and a cube unit. The one that does not fit the texture gets 0,
        // so that no earlier texture stays bound there.
        const auto& texture = textures_[stage];
        glActiveTexture(GL_TEXTURE0 + stage);
        glBindTexture(GL_TEXTURE_2D, texture && !texture->isCube() ? texture->glName() : 0);
        glActiveTexture(GL_TEXTURE0 + FixedFunctionProgram::CubeUnitBase + stage);
        glBindTexture(GL_TEXTURE_CUBE_MAP, texture && texture->isCube() ? texture->glName() : 0);
    }
    // Back to the spare unit, so that a later upload does not replace a stage's texture.
    glActiveTexture(GL_TEXTURE0 + UploadUnit);
    dirtyTextures_ = 0;
}

bool Device::selectProgram()
{
    if (programDirty_)
    {
        // The program depends on the kind of texture in each stage and not on which one it is, so
        // trading one plain texture for another finds the same key.
        FixedFunctionKey::StageTextures kinds{};
        for (uint32_t stage = 0; stage < TextureStageCount; ++stage)
            if (const auto& texture = textures_[stage])
                kinds[stage] =
                    texture->isCube() ? FixedFunctionKey::StageTexture::Cube : FixedFunctionKey::StageTexture::Plain;
        const FixedFunctionKey key(states_, kinds, (fvf_ & Fvf::WorldViewProjection) != 0);
        // An equal key spares the lookup; the dirty flag says only that something which could
        // matter was touched.
        if (program_ == nullptr || !(key == programKey_))
        {
            // On failure the flag stays up, so the next draw tries again and fails the same way
            // instead of drawing with the old program.
            FixedFunctionProgram* program = programs_.get(key, nullptr);
            if (program == nullptr)
                return false;
            // Different keys may lead to the same program, which then is in use already and keeps
            // its uniforms.
            if (program != program_)
            {
                program->use();
                // The uniforms of this program hold what it was last given.
                valuesDirty_ = transformDirty_ = screenDirty_ = true;
            }
            program_ = program;
            programKey_ = key;
        }
        programDirty_ = false;
    }
    // These come after the program has been chosen, as a change of program raises all three flags.
    if (valuesDirty_)
    {
        program_->setValues(states_);
        valuesDirty_ = false;
    }
    if (transformDirty_)
    {
        program_->setWorldViewProjection(worldViewProjection(world_));
        transformDirty_ = false;
    }
    if (screenDirty_)
    {
        program_->setScreen(viewport_.width, viewport_.height, stateFloat(states_.get(RenderState::DepthBias)));
        screenDirty_ = false;
    }
    return true;
}

void Device::setRenderState(RenderState state, uint32_t value)
{
    // Setting a value again raises no flag. adoptState counts on this, as it passes the whole
    // state through the setters for each draw it replays.
    if (static_cast<uint32_t>(state) >= RenderStateCount || states_.get(state) == value)
        return;
    // Each state raises the flag of the one step that reads it: the choice of program, the screen
    // values, the other uniforms, or OpenGL's own state.
    states_.set(state, value);
    if (isProgramKey(state))
        programDirty_ = true;
    else if (state == RenderState::DepthBias)
        screenDirty_ = true;
    else if (isProgramValue(state))
        valuesDirty_ = true;
    else
        renderStatesDirty_ = true;
}

uint32_t Device::getRenderState(RenderState state) const
{
    return static_cast<uint32_t>(state) < RenderStateCount ? states_.get(state) : 0;
}

void Device::setTextureStageState(uint32_t stage, TextureStageState state, uint32_t value)
{
    if (stage >= TextureStageCount || static_cast<uint32_t>(state) >= TextureStageStateCount ||
        states_.get(stage, state) == value)
        return;
    states_.set(stage, state, value);
    // The constant colour is a uniform; the other stage states go into the program key.
    if (state != TextureStageState::Constant)
        programDirty_ = true;
    else
        valuesDirty_ = true;
}

uint32_t Device::getTextureStageState(uint32_t stage, TextureStageState state) const
{
    if (stage >= TextureStageCount || static_cast<uint32_t>(state) >= TextureStageStateCount)
        return 0;
    return states_.get(stage, state);
}

void Device::setSamplerState(uint32_t sampler, SamplerState state, uint32_t value)
{
    if (sampler >= TextureStageCount || static_cast<uint32_t>(state) >= SamplerStateCount ||
        states_.get(sampler, state) == value)
        return;
    states_.set(sampler, state, value);
    dirtySamplers_ |= 1u << sampler;
}

uint32_t Device::getSamplerState(uint32_t sampler, SamplerState state) const
{
    if (sampler >= TextureStageCount || static_cast<uint32_t>(state) >= SamplerStateCount)
        return 0;
    return states_.get(sampler, state);
}

void Device::setTexture(uint32_t stage, const std::shared_ptr<BaseTexture>& texture)
{
    // Besides an unknown stage and a texture set already, a system memory texture is turned away,
    // having no OpenGL object to bind.
    if (stage >= TextureStageCount || (texture && texture->pool() == Pool::SystemMem) || textures_[stage] == texture)
        return;
    textures_[stage] = texture;
    dirtyTextures_ |= 1u << stage;
    // The new texture may be of another kind, or the stage may have been empty, and both choose
    // another program.
    programDirty_ = true;
}

const std::shared_ptr<BaseTexture>& Device::getTexture(uint32_t stage) const
{
    // The result is a reference, so an unknown stage needs an empty pointer that outlives the
    // call.
    static const std::shared_ptr<BaseTexture> none;
    return stage < TextureStageCount ? textures_[stage] : none;
}

void Device::setTransform(TransformState state, const Matrix& matrix)
{
    switch (state)
    {
    case TransformState::World:
        // The world matrix is not part of the cached product, so a new one costs a single
        // multiplication at the next draw.
        world_ = matrix;
        break;
    case TransformState::View:
        view_ = matrix;
        viewProjectionDirty_ = true;
        break;
    case TransformState::Projection:
        projection_ = matrix;
        viewProjectionDirty_ = true;
        break;
    }
    transformDirty_ = true;
}

Matrix Device::worldViewProjection(const Matrix& world)
{
    if (viewProjectionDirty_)
    {
        viewProjection_ = view_ * projection_;
        viewProjectionDirty_ = false;
    }
    // The factors stand in the order in which a row vector passes them: world, then view, then
    // projection.
    return world * viewProjection_;
}

void Device::setViewport(const Viewport& viewport)
{
    viewport_ = viewport;
    viewportDirty_ = true;
    // The program is given the viewport's size, so the screen values have to go out again too.
    screenDirty_ = true;
}

void Device::setFvf(uint32_t fvf)
{
    vertexFormatDirty_ = vertexFormatDirty_ || fvf != fvf_;
    // Of the vertex format the program key takes this one bit; the exclusive or shows whether it
    // has changed.
    programDirty_ = programDirty_ || ((fvf ^ fvf_) & Fvf::WorldViewProjection) != 0;
    fvf_ = fvf;
}

void Device::setStreamSource(const std::shared_ptr<VertexBuffer>& buffer, uint32_t offset, uint32_t stride)
{
    if (buffer != streamSource_)
    {
        streamSource_ = buffer;
        vertexFormatDirty_ = true;
    }
    // A pending flag is kept: setting the old values again after a change must not hide that the
    // vertex array bound may be another.
    vertexFormatDirty_ = vertexFormatDirty_ || offset != streamOffset_ || stride != streamStride_;
    streamOffset_ = offset;
    streamStride_ = stride;
}

void Device::setIndices(const std::shared_ptr<IndexBuffer>& buffer)
{
    if (buffer != indices_)
        indices_ = buffer;
}

Result Device::beginScene()
{
    if (isLost())
        return Result::DeviceLost;
    // The place of the back buffer is looked at again here, before the frame's first draw goes to
    // it.
    shared_->collect();
    placeBackBuffer();
    return Result::Ok;
}

Result Device::endScene()
{
    return isLost() ? Result::DeviceLost : Result::Ok;
}

Result Device::clear(uint32_t flags, uint32_t color, float z, uint32_t stencil)
{
    if (isLost())
        return Result::DeviceLost;
    // True means that the clear is held in the record, to be sent later or not at all; it must not
    // be done now as well.
    if (recordWork({.kind = RecordedDraw::Kind::Clear, .flags = flags, .color = color, .z = z, .stencil = stencil}))
        return Result::Ok;
    return clearLive(flags, color, z, stencil);
}

Result Device::clearLive(uint32_t flags, uint32_t color, float z, uint32_t stencil)
{
    // Before anything is bound, because held draws may be sent here and would change the bindings.
    if ((flags & ClearFlag::Target) != 0)
        targetDrawnInto();
    GLbitfield mask = 0;
    if (flags & ClearFlag::Target)
    {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        const std::array<GLfloat, 4> rgba = rgbaOf(color);
        glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    // Without a depth surface there is nothing to clear.
    Surface::Content* content = boundDepthContent();
    const bool hasStencil = content != nullptr && depthStencil_->format() == Format::D24S8;
    // A depth surface known to hold this very value throughout is left alone. A known value is
    // forgotten as soon as a draw may write depth.
    if ((flags & ClearFlag::ZBuffer) && content != nullptr && content->depth != z)
    {
        glDepthMask(GL_TRUE);
        glClearDepth(z);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    std::optional<uint32_t> stencilValue;
    if ((flags & ClearFlag::Stencil) && hasStencil && content->stencil != stencil)
        stencilValue = stencil;
    else if ((mask & GL_DEPTH_BUFFER_BIT) && hasStencil && content->stencil)
        stencilValue = content->stencil; // the same value, written along with the depth
    if (stencilValue)
    {
        glStencilMask(0xFFFFFFFF);
        glClearStencil(static_cast<GLint>(*stencilValue));
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    // With nothing left to clear the target is not even bound, and the back buffer is not moved
    // offscreen for it.
    if (mask == 0)
        return Result::Ok;
    if ((mask & (GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT)) != 0)
        beforeDepthUse();
    // The window has no depth buffer to clear, so the frame goes on offscreen from here.
    if ((mask & (GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT)) != 0 && renderTarget_->isOnWindow())
        moveBackBufferOffscreen();
    // The target comes before the viewport, whose rows depend on whether the target is the window.
    bindRenderTarget();
    applyViewport();
    // Clearing covers the viewport only, whatever the states say.
    glEnable(GL_SCISSOR_TEST);
    // In a partial redraw the clear is cut down further, to the part of the viewport inside the
    // damaged area.
    if (damage_)
        scissorToDamage(true);
    glClear(mask);
    glDisable(GL_SCISSOR_TEST);
    // The write masks set above are not what the render states ask for, so those are sent again
    // before the next draw.
    renderStatesDirty_ = true;
    // While the rasteriser discards, the clear has written nothing and the known values stay as
    // they were.
    if (content != nullptr && !discarding_)
    {
        // A clear within damage leaves the rest as it was.
        const bool whole = viewportCoversDepth() && !damage_;
        // A clear of part of the surface leaves two values in it, so that no single one is known
        // any more.
        if (mask & GL_DEPTH_BUFFER_BIT)
            content->depth = whole ? std::optional<float>(z) : std::nullopt;
        // Unlike depth, a stencil cleared in part to the value it held already stays known.
        if (mask & GL_STENCIL_BUFFER_BIT)
            content->stencil = whole || content->stencil == stencilValue ? stencilValue : std::nullopt;
    }
    return Result::Ok;
}

Surface::Content* Device::boundDepthContent()
{
    return depthStencil_ ? &depthStencil_->content() : nullptr;
}

bool Device::viewportCoversDepth() const
{
    // Needs a depth surface; clearLive asks only when it has found one.
    return viewport_.x == 0 && viewport_.y == 0 && viewport_.width >= depthStencil_->width() &&
           viewport_.height >= depthStencil_->height();
}

void Device::bindVertexArray()
{
    // The vertex array belongs to the vertex buffer, made at its first draw. The shared object
    // remembers which one is bound, so drawing on from the same buffer binds nothing.
    VertexBuffer::VertexArray& array = streamSource_->vertexArray();
    if (array.name == 0)
        glGenVertexArrays(1, &array.name);
    if (array.name != shared_->boundVertexArray)
    {
        glBindVertexArray(array.name);
        shared_->boundVertexArray = array.name;
    }
}

// Sends what is dirty and reports whether a draw can follow. The target comes first, as binding it
// marks render states and perhaps the viewport dirty; the program comes last. False means that the
// device is lost, a stream is missing, the vertex format has no plain position or the program does
// not build.
bool Device::prepareDraw()
{
    if (isLost() || !streamSource_ || streamStride_ == 0)
        return false;
    // First, as they may send held draws, which bind the back buffer.
    targetDrawnInto();
    const bool usesDepth = statesUseDepthSurface();
    if (usesDepth)
        beforeDepthUse();
    // A window target cannot serve depth or stencil tests, so the picture moves offscreen before
    // it is bound.
    if (renderTarget_->isOnWindow() && usesDepth)
        moveBackBufferOffscreen();
    bindRenderTarget();
    applyViewport();
    // After applyViewport, which would set the scissor back to the viewport.
    if (damage_)
        scissorToDamage(false);
    if (vertexFormatDirty_)
    {
        bindVertexArray();
        VertexBuffer::VertexArray& array = streamSource_->vertexArray();
        // The array keeps its attribute layout between draws, so coming back to a buffer with the
        // same format, stride and offset specifies nothing.
        if (!array.specified || array.fvf != fvf_ || array.stride != streamStride_ || array.offset != streamOffset_)
        {
            // The attribute pointers take the buffer bound at the time they are set, so it has to
            // be bound before them.
            glBindBuffer(GL_ARRAY_BUFFER, streamSource_->glName());
            array.specified = bindVertexFormat(fvf_, streamStride_, streamOffset_);
            if (!array.specified)
                return false;
            array.fvf = fvf_;
            array.stride = streamStride_;
            array.offset = streamOffset_;
        }
        vertexFormatDirty_ = false;
    }
    if (dirtyTextures_ != 0)
        bindTextures();
    // This follows bindRenderTarget, which raises the flag when the depth surface or the target
    // changes.
    if (renderStatesDirty_)
    {
        applyRenderStates();
        renderStatesDirty_ = false;
    }
    if (dirtySamplers_ != 0)
        applySamplers();
    return selectProgram();
}

void Device::targetDrawnInto()
{
    if (const auto& container = renderTarget_->container())
    {
        // The hook reaches beforeContentsChange, which would take the change for one from outside
        // and end the texture's recorded frame. The marker tells it that this one is the device's
        // own drawing.
        textureDrawnInto_ = container.get();
        container->contentsChanging();
        textureDrawnInto_ = nullptr;
    }
    // Only a texture level's container is a plain Texture; a cube face has a container too, and
    // the cast would be wrong for it.
    if (renderTarget_->kind() == Surface::Kind::TextureLevel)
        static_cast<Texture&>(*renderTarget_->container()).texels().drawnInto();
}

// Switches off blending and linear filtering for one draw where the pixels come out the same. It
// changes OpenGL's state behind the stored states, so blendingSkipped_ and nearestStages_ remember
// what has to be set back for the next draw.
void Device::takeShortcuts(PrimitiveType type, const std::optional<DrawGeometry::Indices>& indices, uint32_t first,
                           uint32_t primitiveCount)
{
    // Only triangle lists are looked into; prepareDraw has checked that the
    // vertex format has a plain position.
    std::optional<DrawGeometry> geometry;
    if (type == PrimitiveType::TriangleList && !discarding_)
    {
        geometry.emplace(
            DrawGeometry::Vertices{streamSource_->contents(), streamOffset_, streamStride_, *VertexLayout::of(fvf_)},
            indices, first, primitiveCount, worldViewProjection(world_), viewport_);
        // A draw that covers few pixels saves less than the checks cost. Dropping the geometry
        // then turns both shortcuts off for it.
        if (const auto covered = geometry->coveredPixels(); covered && *covered < ShortcutLeastPixels)
            geometry.reset();
    }
    const bool skipBlending =
        geometry && states_.get(RenderState::AlphaBlendEnable) != 0 && blendingNeedless(*geometry);
    // Blending is switched only when the answer changes. The flag can be set only while the states
    // ask for blending, as applyRenderStates lowers it at each change, so enabling it here is
    // right.
    if (skipBlending != blendingSkipped_)
    {
        if (skipBlending)
            glDisable(GL_BLEND);
        else
            glEnable(GL_BLEND);
        blendingSkipped_ = skipBlending;
    }
    const uint32_t nearest = geometry ? stagesFilteringNeedlessly(*geometry) : 0;
    // Stages on nearest which this draw needs filtered get their real filters back: with 011
    // switched and 010 still allowed, stage 0 is restored.
    if (const uint32_t restored = nearestStages_ & ~nearest)
    {
        dirtySamplers_ |= restored;
        applySamplers();
    }
    for (uint32_t stage = 0; stage < TextureStageCount; ++stage)
    {
        const uint32_t bit = 1u << stage;
        // Skips stages that need their filter, and those on nearest already.
        if ((nearest & bit) == 0 || (nearestStages_ & bit) != 0)
            continue;
        glSamplerParameteri(samplerObjects_[stage], GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glSamplerParameteri(samplerObjects_[stage], GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        nearestStages_ |= bit;
    }
}

bool Device::blendingNeedless(const DrawGeometry& geometry) const
{
    // The states are asked first, being cheaper to check than the textures and vertex colours.
    if (!BlendShortcut::keepsWholeAlphaSource(states_))
        return false;
    uint32_t wholeAlphaTextures = 0;
    // A Plain stage in the key means a texture that is set and not a cube, which makes the pointer
    // and the cast valid. The key is the one prepareDraw has just chosen.
    for (uint32_t stage = 0; stage < programKey_.stageCount(); ++stage)
        if (programKey_.texture(stage) == FixedFunctionKey::StageTexture::Plain &&
            static_cast<const Texture&>(*textures_[stage]).texels().everyAlphaWhole())
            wholeAlphaTextures |= 1u << stage;
    // The vertex colours are read only when the answer hangs on them.
    return BlendShortcut::alphaAlwaysWhole(programKey_, states_, wholeAlphaTextures, false) ||
           (BlendShortcut::alphaAlwaysWhole(programKey_, states_, wholeAlphaTextures, true) &&
            geometry.everyDiffuseOpaque());
}

// Returns a bit for each stage where linear filtering reads the same colours as nearest would:
// texels that are all alike, or texels that fall exactly on pixel centres.
uint32_t Device::stagesFilteringNeedlessly(const DrawGeometry& geometry) const
{
    uint32_t stages = 0;
    for (uint32_t stage = 0; stage < programKey_.stageCount(); ++stage)
    {
        const auto sampler = [&](SamplerState s) { return states_.get(stage, s); };
        const auto filters = [&](SamplerState s) {
            return static_cast<TextureFilter>(sampler(s)) >= TextureFilter::Linear;
        };
        // Looks at plain textures read from one level alone, and passes over stages that filter
        // nothing already.
        if (programKey_.texture(stage) != FixedFunctionKey::StageTexture::Plain ||
            static_cast<TextureFilter>(sampler(SamplerState::MipFilter)) != TextureFilter::None ||
            !(filters(SamplerState::MagFilter) || filters(SamplerState::MinFilter)))
            continue;
        const auto& texture = static_cast<const Texture&>(*textures_[stage]);
        // Texels alike mix to themselves, unless a border colour joins in.
        const auto bordered = [&](SamplerState s) {
            return static_cast<TextureAddress>(sampler(s)) == TextureAddress::Border;
        };
        const bool alike =
            texture.texels().allTexelsAlike() && !bordered(SamplerState::AddressU) && !bordered(SamplerState::AddressV);
        if (alike || geometry.texelsOnPixelCentres(programKey_.texCoordSet(stage), texture.width(), texture.height()))
            stages |= 1u << stage;
    }
    return stages;
}

Result Device::drawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount)
{
    if (isLost())
        return Result::DeviceLost;
    if (primitiveCount == 0)
        return Result::Ok;
    // Before recording, since what is held for a texture read here has to be drawn first;
    // captureState then notes the version the texture has after that.
    closeSampledTextures();
    // A draw without a usable stream is not recorded; drawLive then reports the failure.
    if (streamSource_ && streamStride_ != 0 &&
        recordWork(
            {.kind = RecordedDraw::Kind::Draw, .type = type, .start = startVertex, .primitiveCount = primitiveCount}))
        return Result::Ok;
    return drawLive(type, startVertex, primitiveCount);
}

Result Device::drawLive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount)
{
    if (!prepareDraw())
        return Result::Failed;
    // After prepareDraw, which puts the real blending and filters in place and chooses the program
    // key these checks read.
    takeShortcuts(type, std::nullopt, startVertex, primitiveCount);
    glDrawArrays(glPrimitive(type), static_cast<GLint>(startVertex),
                 static_cast<GLsizei>(vertexCount(type, primitiveCount)));
    return Result::Ok;
}

Result Device::drawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t minIndex, uint32_t numVertices,
                                    uint32_t startIndex, uint32_t primitiveCount)
{
    if (isLost())
        return Result::DeviceLost;
    if (primitiveCount == 0)
        return Result::Ok;
    closeSampledTextures();
    if (indices_ && streamSource_ && streamStride_ != 0 &&
        recordWork({.kind = RecordedDraw::Kind::DrawIndexed,
                    .type = type,
                    .baseVertex = baseVertex,
                    .minIndex = minIndex,
                    .numVertices = numVertices,
                    .start = startIndex,
                    .primitiveCount = primitiveCount}))
        return Result::Ok;
    return drawIndexedLive(type, baseVertex, minIndex, numVertices, startIndex, primitiveCount);
}

Result Device::drawIndexedLive(PrimitiveType type, int32_t baseVertex, uint32_t minIndex, uint32_t numVertices,
                               uint32_t startIndex, uint32_t primitiveCount)
{
    if (!indices_ || !prepareDraw())
        return Result::Failed;
    // The vertex array keeps the index buffer it was last drawn with.
    std::weak_ptr<IndexBuffer>& bound = streamSource_->vertexArray().indices;
    // Two owners of which neither comes before the other are the same buffer. A new buffer at the
    // address of a freed one is told apart, which a comparison of plain pointers would miss.
    if (bound.owner_before(indices_) || indices_.owner_before(bound) || bound.expired())
    {
        // OpenGL stores the index buffer in the vertex array bound, so this has to come after
        // prepareDraw has bound the stream's own.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_->glName());
        bound = indices_;
    }
    const bool wide = indices_->description().format == Format::Index32;
    // The draw call takes a byte offset into the index buffer: index 6 lies at byte 12 with 16-bit
    // indices and at byte 24 with 32-bit ones.
    const uintptr_t offset = static_cast<uintptr_t>(startIndex) * (wide ? 4 : 2);
    const auto count = static_cast<GLsizei>(vertexCount(type, primitiveCount));
    const GLenum indexType = wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    const auto* first = reinterpret_cast<const void*>(offset);
    takeShortcuts(type, DrawGeometry::Indices{indices_->contents(), wide, baseVertex}, startIndex, primitiveCount);
    // The range spares the driver a look through the indices.
    if (numVertices > 0)
        glDrawRangeElementsBaseVertex(glPrimitive(type), minIndex, minIndex + numVertices - 1, count, indexType, first,
                                      baseVertex);
    else
        glDrawElementsBaseVertex(glPrimitive(type), count, indexType, first, baseVertex);
    return Result::Ok;
}

// Ends the frame in the cheapest way that shows the right picture: leave the window alone, send it
// the changed areas, or copy and swap the whole. Each way out ends in frameShown, which readies
// the record for the next frame.
Result Device::present()
{
    if (isLost())
        return Result::DeviceLost;
    shared_->collect();
    // Texture frames end first, so that their held work is settled before the screen's is judged.
    endTextureFrames();
    if (rasterizing_ != Rasterizing::Everything)
    {
        // Nothing of this frame reached the back buffer, so the window has
        // nothing new to show: a swap would only send the X server a stale
        // picture and make the next draw ask the window's size again.
        sendHeldDraws(screen_, backBuffer_);
        context_->keep();
        frameShown(true);
        return Result::Ok;
    }
    const bool repeated = screen_.holding && screen_.record.repeatsLast();
    // A change in the exposure count since the last picture means that parts of the window may
    // have been lost, so it cannot be trusted to show that picture.
    const bool shown = windowShowsPicture_ && window_->exposures() == exposuresSeen_;
    if (repeated && shown)
    {
        // The window shows this picture already.
        context_->keep();
        ++reuseCounts_.untouchedWindows;
        frameShown(false);
        return Result::Ok;
    }
    // Else the offscreen back buffer holds the picture still, for the window to
    // show again, or holds it but where this frame's changed draws go.
    const bool pictureHeld = backBufferKeepsPicture_ && !backBuffer_->isOnWindow();
    // A partial redraw needs the old picture in the offscreen back buffer, a frame that differs
    // from the last only in known places, and a start that clears everything. Without that clear
    // the areas would be drawn over old pixels instead of a fresh ground. smallDamage then has the
    // last word.
    const std::optional<std::vector<PixelRect>> damage = screen_.holding && !repeated && pictureHeld &&
                                                                 screen_.record.matchesLast() &&
                                                                 frameStandsAlone(screen_, *backBuffer_)
                                                             ? smallDamage(screen_, *backBuffer_)
                                                             : std::nullopt;
    if (damage)
    {
        ++reuseCounts_.partialFrames;
        // The areas are summed as 64-bit numbers, so that the count can run over many frames.
        for (const PixelRect& area : *damage)
            reuseCounts_.damagedPixels += uint64_t{area.width()} * area.height();
        sendHeldDraws(screen_, backBuffer_, *damage);
    }
    else if (!(repeated && pictureHeld))
        sendHeldDraws(screen_, backBuffer_);
    // sendHeldDraws lowers the flag, so it is still up here only when nothing was sent and the
    // back buffer's old picture is shown again.
    const bool kept = screen_.holding;
    // Where the window shows the last picture, only what changed goes to it.
    if (damage && shown && backBufferFitsWindow())
    {
        // The areas go into the window's back buffer first and are shown from there. If they
        // cannot be shown alone, the whole copy and swap below take over.
        copyBackBufferToWindow(*damage);
        if (context_->presentAreas(*damage, backBuffer_->height()))
        {
            ++reuseCounts_.partialWindows;
            // The copy has left the window's framebuffer bound; the one noted before is bound
            // again.
            glBindFramebuffer(GL_FRAMEBUFFER, shared_->boundFramebuffer);
            frameShown(true);
            return Result::Ok;
        }
    }
    if (!backBuffer_->isOnWindow())
        copyBackBufferToWindow();
    // Asked before the swap, since it compares with the size at the swap before and notes the
    // present one.
    const bool sizeSettled = windowSizeSettled();
    context_->swap();
    if (!backBuffer_->isOnWindow())
        glBindFramebuffer(GL_FRAMEBUFFER, shared_->boundFramebuffer);
    frameShown(!kept);
    // The driver learns the window's new size only at a swap: the first one
    // after a size change may have shown the picture at the old size.
    if (!sizeSettled)
        windowShowsPicture_ = false;
    return Result::Ok;
}

bool Device::windowSizeSettled()
{
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(window_->sdlWindow(), &width, &height);
    // The first swap after a change from 800 by 600 to 1024 by 768 answers false; the next, at the
    // same size, answers true.
    const std::pair<int, int> size{width, height};
    const bool settled = size == swappedWindowSize_;
    swappedWindowSize_ = size;
    return settled;
}

// Closes the frame's record. A frame not drawn is dropped, and the last one stays to compare with;
// a drawn frame takes its place, and is known only if reuse is on, all of it was recorded and it
// stands alone.
void Device::frameShown(bool drawn)
{
    // Noted with each frame shown, so that present() sees only exposures that came after it.
    exposuresSeen_ = window_->exposures();
    if (!drawn)
    {
        ++reuseCounts_.keptPictures;
        screen_.record.dropFrame();
        screen_.holding = true;
        windowShowsPicture_ = true;
        return;
    }
    // Asked before endFrame, while the frame is still this one. The count is checked first because
    // frameStandsAlone reads the first entry.
    screen_.lastPictureKnown =
        reuse_ && screen_.recorded && screen_.record.count() > 0 && frameStandsAlone(screen_, *backBuffer_);
    screen_.record.endFrame();
    backBufferKeepsPicture_ = screen_.lastPictureKnown && !backBuffer_->isOnWindow();
    windowShowsPicture_ = screen_.lastPictureKnown;
    // The next frame begins held back only if there is a known picture it could repeat.
    screen_.holding = screen_.lastPictureKnown;
    // Taken as recorded until something drawn past the record, such as a frame without
    // rasterising, says otherwise.
    screen_.recorded = true;
    screen_.testsDepth = false;
    screen_.testsStencil = false;
}

void Device::endTextureFrames()
{
    // Textures whose last owner is gone are dropped with their records.
    std::erase_if(heldTextures_, [](const auto& held) { return held->texture.expired(); });
    for (const auto& held : heldTextures_)
    {
        const std::shared_ptr<Texture> texture = held->texture.lock();
        // A texture not drawn into this frame keeps its record, so it can still be matched when it
        // is drawn again some frames later.
        if (!held->drawn || !texture)
            continue;
        closeTextureFrame(*held);
        HeldFrame& frame = held->frame;
        // A repeated frame is dropped and the earlier record kept, just as frameShown does for the
        // screen.
        if (held->kept && frame.record.repeatsLast())
        {
            ++reuseCounts_.keptTextureFrames;
            frame.record.dropFrame();
        }
        else
        {
            frame.lastPictureKnown = reuse_ && frame.recorded && frame.record.count() > 0 &&
                                     frameStandsAlone(frame, *texture->getSurfaceLevel(0));
            frame.record.endFrame();
        }
        // heldTextureOf compares this at the texture's next frame to find out whether something
        // else has changed it meanwhile.
        held->versionAfter = texture->version();
        held->drawn = false;
        held->kept = false;
        // Other than for the screen, whether to hold is decided at the texture's next draw, when
        // its version can be checked.
        frame.holding = false;
        frame.recorded = true;
        frame.testsDepth = false;
        frame.testsStencil = false;
    }
}

// True when the picture depends on nothing from before the frame: it begins with a clear of the
// whole target, which also clears depth and stencil if some draw tests them. The record must not
// be empty.
bool Device::frameStandsAlone(const HeldFrame& frame, const Surface& target)
{
    const RecordedDraw& first = frame.record.first();
    const uint32_t flags = first.operation.flags;
    return first.operation.kind == RecordedDraw::Kind::Clear && (flags & ClearFlag::Target) != 0 &&
           viewportCovers(first.state.viewport, target) && (!frame.testsDepth || (flags & ClearFlag::ZBuffer) != 0) &&
           (!frame.testsStencil || (flags & ClearFlag::Stencil) != 0);
}

Device::HeldTexture* Device::heldTextureOf(const Surface& target)
{
    if (target.kind() != Surface::Kind::TextureLevel)
        return nullptr;
    const auto& container = target.container();
    HeldTexture* held = nullptr;
    // The address alone is not enough, as a new texture may lie where a freed one did; the expired
    // check rules out the old entry.
    for (const auto& each : heldTextures_)
        if (each->key == container.get() && !each->texture.expired())
            held = each.get();
    if (held == nullptr)
    {
        held = heldTextures_.emplace_back(std::make_unique<HeldTexture>()).get();
        held->texture = std::static_pointer_cast<Texture>(container);
        held->key = container.get();
    }
    if (!held->drawn)
    {
        // The texture holds the last frame's picture unless changed since.
        held->drawn = true;
        HeldFrame& frame = held->frame;
        // Another version means that the last recorded frame no longer gives the texture's
        // contents, so this frame is drawn as it comes.
        frame.lastPictureKnown = frame.lastPictureKnown && container->version() == held->versionAfter;
        frame.holding = frame.lastPictureKnown;
    }
    return held;
}

// Settles what is held for a texture before it is read, changed or ended: nothing is drawn for a
// repeat, the changed areas alone if they are small, and all of it otherwise.
void Device::closeTextureFrame(HeldTexture& held)
{
    HeldFrame& frame = held.frame;
    if (!frame.holding)
        return;
    if (frame.record.repeatsLast())
    {
        // The texture holds this frame's picture already.
        frame.holding = false;
        held.kept = true;
        return;
    }
    const std::shared_ptr<Texture> texture = held.texture.lock();
    if (!texture)
    {
        // Nobody can see what was held for it.
        frame.holding = false;
        return;
    }
    const std::shared_ptr<Surface> target = texture->getSurfaceLevel(0);
    const std::optional<std::vector<PixelRect>> damage =
        frame.record.matchesLast() && frameStandsAlone(frame, *target) ? smallDamage(frame, *target) : std::nullopt;
    // Read before sending, as the drawing counts the version up. The pair of versions names
    // exactly this step.
    const uint64_t from = texture->version();
    sendHeldDraws(frame, target, damage ? std::span<const PixelRect>(*damage) : std::span<const PixelRect>());
    // Areas of an earlier step are dropped, so that after a whole redraw pixelsChangedBy finds
    // none and does not narrow anything down.
    held.changedAreas.clear();
    if (damage)
    {
        ++reuseCounts_.partialTextureFrames;
        held.changedFrom = from;
        held.changedTo = texture->version();
        held.changedAreas = *damage;
    }
}

void Device::closeSampledTextures()
{
    // Looks through the textures set in any stage, whether or not the program will read them;
    // drawing held work early does no harm to the picture.
    for (const auto& held : heldTextures_)
        if (held->frame.holding && std::any_of(textures_.begin(), textures_.end(),
                                               [&](const auto& texture) { return texture.get() == held->key; }))
            closeTextureFrame(*held);
}

// Records work for the back buffer and for single texture levels. For other targets, such as cube
// faces, it answers false, and the caller draws at once.
bool Device::recordWork(const RecordedDraw::Operation& operation)
{
    if (!reuse_)
        return false;
    if (renderTarget_ == backBuffer_)
        return recordInto(screen_, false, operation);
    if (HeldTexture* held = heldTextureOf(*renderTarget_))
        return recordInto(held->frame, true, operation);
    return false;
}

// Writes the operation with all it depends on into the record's next entry and compares it with
// the entry at the same place in the last frame. True tells the caller that it is held; false,
// that it has to be drawn now.
bool Device::recordInto(HeldFrame& frame, bool intoTexture, const RecordedDraw::Operation& operation)
{
    if (rasterizing_ != Rasterizing::Everything)
    {
        // A picture not drawn is not one to keep.
        frame.recorded = false;
        sendHeldDraws(frame, renderTarget_);
        return false;
    }
    FrameRecord& record = frame.record;
    RecordedDraw& draw = record.next();
    draw.operation = operation;
    bool usesDepth = false;
    if (operation.kind == RecordedDraw::Kind::Clear)
    {
        // A clear reads the viewport and the depth surface alone.
        draw.state = {};
        draw.state.viewport = viewport_;
        draw.state.depthStencil = depthStencil_;
        usesDepth = clearChangesDepth(operation);
    }
    else
    {
        captureState(draw.state);
        // The earlier entry is passed along so that bytes which have not changed need not be taken
        // again.
        takeBytesRead(draw, record.lastAtNext());
        frame.testsDepth = frame.testsDepth || statesTestDepth();
        frame.testsStencil = frame.testsStencil || statesTestStencil();
        usesDepth = statesUseDepthSurface();
    }
    const RecordedDraw* last = record.lastAtNext();
    // The comparison covers operation, state, texture versions and the bytes read, so an equal
    // entry draws the same pixels.
    const bool repeats = last != nullptr && draw == *last;
    // Equal draws have equal bounds, which saves going through the vertices again.
    draw.bounds = repeats ? last->bounds : boundsOf(draw);
    // A texture's depth surface may serve other targets between its draws,
    // so what reads or changes it goes out as it comes.
    const bool live = intoTexture && usesDepth;
    // A repeated draw stays held. A different one of the same kind stays held too, with its
    // changed pixels noted, while one of another kind, or past the last frame's end, makes all
    // that is held go out.
    if (frame.holding && (!repeats || live))
    {
        // In the last frame's place a draw may differ, to be drawn again
        // where it goes; past it the frame is drawn whole.
        if (last != nullptr && last->operation.kind == operation.kind && !live)
            record.nextDiffers(pixelsChangedBy(draw, *last));
        else
            sendHeldDraws(frame, renderTarget_);
    }
    // Added after the sending above, so that the new entry is not replayed there; with holding
    // over, the caller draws it live. It is recorded either way, to be compared in the next frame.
    record.add();
    return frame.holding;
}

// Narrows down where a draw differs when nothing but the contents of its textures has changed, and
// those through a partial redraw with known areas. Gives no areas where it cannot tell. It reads
// the device's present state, so it has to be asked while the draw is being recorded.
std::vector<PixelRect> Device::pixelsChangedBy(const RecordedDraw& draw, const RecordedDraw& last)
{
    if (draw.operation.kind == RecordedDraw::Kind::Clear || draw.operation.type != PrimitiveType::TriangleList)
        return {};
    // A copy with the old texture versions put in equals the last draw only if the versions are
    // the one difference.
    RecordedDraw alike = draw;
    alike.state.textureVersions = last.state.textureVersions;
    if (!(alike == last))
        return {};
    std::vector<PixelRect> pixels;
    for (uint32_t stage = 0; stage < TextureStageCount; ++stage)
    {
        if (draw.state.textureVersions[stage] == last.state.textureVersions[stage])
            continue;
        // Both versions have to match the noted step. If the texture has changed more than once
        // since the last draw read it, the areas cover only part of the change.
        const auto found = std::find_if(heldTextures_.begin(), heldTextures_.end(), [&](const auto& held) {
            return held->key == draw.state.textures[stage].get() && !held->changedAreas.empty() &&
                   held->changedFrom == last.state.textureVersions[stage] &&
                   held->changedTo == draw.state.textureVersions[stage];
        });
        const auto state = [&](TextureStageState s) { return states_.get(stage, s); };
        const auto filter = [&](SamplerState s) { return static_cast<TextureFilter>(states_.get(stage, s)); };
        // Coordinates read as they come, one level filtered at most between two texels.
        if (found == heldTextures_.end() || state(TextureStageState::TextureTransformFlags) != 0 ||
            state(TextureStageState::TexCoordIndex) >= TextureStageCount ||
            filter(SamplerState::MagFilter) > TextureFilter::Linear ||
            filter(SamplerState::MinFilter) > TextureFilter::Linear)
            return {};
        const HeldTexture& held = **found;
        const std::shared_ptr<Texture> texture = held.texture.lock();
        const std::optional<VertexLayout> layout = VertexLayout::of(fvf_);
        if (!layout)
            return {};
        std::optional<DrawGeometry::Indices> indices;
        if (draw.operation.kind == RecordedDraw::Kind::DrawIndexed)
            indices = DrawGeometry::Indices{indices_->contents(), indices_->description().format == Format::Index32,
                                            draw.operation.baseVertex};
        const DrawGeometry geometry(
            DrawGeometry::Vertices{streamSource_->contents(), streamOffset_, streamStride_, *layout}, indices,
            draw.operation.start, draw.operation.primitiveCount, worldViewProjection(world_), viewport_);
        // Clamped coordinates, or a border colour, read no texel past the other edge.
        const auto wraps = [&](SamplerState s) {
            const auto address = static_cast<TextureAddress>(states_.get(stage, s));
            return address != TextureAddress::Clamp && address != TextureAddress::Border;
        };
        const auto reading =
            geometry.pixelsReading(state(TextureStageState::TexCoordIndex), texture->width(), texture->height(),
                                   held.changedAreas, wraps(SamplerState::AddressU), wraps(SamplerState::AddressV));
        if (!reading)
            return {};
        for (const PixelRect& area : *reading)
        {
            // Pixels outside the draw's own bounds are not touched by it, and areas left empty are
            // skipped.
            const PixelRect within = intersect(area, draw.bounds);
            if (within.width() > 0)
                pixels.push_back(within);
        }
    }
    return pixels;
}

bool Device::clearChangesDepth(const RecordedDraw::Operation& clear)
{
    Surface::Content* content = boundDepthContent();
    if (content == nullptr)
        return false;
    const bool hasStencil = depthStencil_->format() == Format::D24S8;
    // A clear to the value the surface is known to hold counts as no change, the same test by
    // which clearLive leaves it out.
    return ((clear.flags & ClearFlag::ZBuffer) != 0 && content->depth != clear.z) ||
           ((clear.flags & ClearFlag::Stencil) != 0 && hasStencil && content->stencil != clear.stencil);
}

void Device::beforeDepthUse()
{
    // Held draws into the back buffer may share the depth surface.
    if (renderTarget_ != backBuffer_ && screen_.holding && screen_.record.usesDepth(depthStencil_.get()))
        sendHeldDraws(screen_, backBuffer_);
}

void Device::captureState(RecordedDraw::State& state) const
{
    state.states = states_;
    for (uint32_t stage = 0; stage < TextureStageCount; ++stage)
    {
        state.textures[stage] = textures_[stage];
        // The version stands in for the texels: the same texture drawn into or uploaded again
        // compares as different. An empty stage counts as 0.
        state.textureVersions[stage] = textures_[stage] ? textures_[stage]->version() : 0;
    }
    state.world = world_;
    state.view = view_;
    state.projection = projection_;
    state.viewport = viewport_;
    state.fvf = fvf_;
    state.streamSource = streamSource_;
    state.streamOffset = streamOffset_;
    state.streamStride = streamStride_;
    state.indices = indices_;
    state.depthStencil = depthStencil_;
}

// Takes the index and vertex bytes a draw will read, so that equal draws are known by their data
// and not just by their buffers. The ranges are worked out in 64 bits, since offset plus start
// times stride can pass 32.
void Device::takeBytesRead(RecordedDraw& draw, const RecordedDraw* earlier) const
{
    const RecordedDraw::Operation& operation = draw.operation;
    RecordedDraw::State& state = draw.state;
    const uint32_t vertices = vertexCount(operation.type, operation.primitiveCount);
    const uint64_t stride = streamStride_;
    uint64_t first = operation.start;
    uint64_t count = vertices;
    if (operation.kind == RecordedDraw::Kind::DrawIndexed)
    {
        const bool wide = indices_->description().format == Format::Index32;
        // Six 16-bit indices from index 30 are 12 bytes from byte 60. The earlier bytes are
        // offered only when they come from the same buffer, as the versions of two buffers say
        // nothing about each other.
        state.indexBytes.take(indices_->contents(), operation.start * (wide ? 4u : 2u), vertices * (wide ? 4u : 2u),
                              indices_->version(),
                              earlier && earlier->state.indices == indices_ ? &earlier->state.indexBytes : nullptr);
        // A negative base vertex may bring the sum below zero, which is taken as the buffer's
        // start.
        first = static_cast<uint64_t>(std::max<int64_t>(int64_t{operation.baseVertex} + operation.minIndex, 0));
        count = operation.numVertices;
    }
    else
    {
        // Indices are not read.
        state.indices.reset();
        state.indexBytes = {};
    }
    const std::span<const uint8_t> contents = streamSource_->contents();
    // Without a range given, the whole buffer may be read.
    const bool whole = operation.kind == RecordedDraw::Kind::DrawIndexed && count == 0;
    // Values too large for 32 bits stop at the largest one instead of wrapping round to a small,
    // wrong range.
    const auto clamp = [](uint64_t value) { return static_cast<uint32_t>(std::min<uint64_t>(value, UINT32_MAX)); };
    state.vertices.take(contents, whole ? 0 : clamp(streamOffset_ + first * stride),
                        whole ? static_cast<uint32_t>(contents.size()) : clamp(count * stride),
                        streamSource_->version(),
                        earlier && earlier->state.streamSource == streamSource_ ? &earlier->state.vertices : nullptr);
}

void Device::adoptState(const RecordedDraw::State& state)
{
    // Through the setters, which mark what a draw has to send again.
    for (uint32_t i = 0; i < RenderStateCount; ++i)
        setRenderState(static_cast<RenderState>(i), state.states.get(static_cast<RenderState>(i)));
    for (uint32_t stage = 0; stage < TextureStageCount; ++stage)
    {
        for (uint32_t i = 0; i < TextureStageStateCount; ++i)
            setTextureStageState(stage, static_cast<TextureStageState>(i),
                                 state.states.get(stage, static_cast<TextureStageState>(i)));
        for (uint32_t i = 0; i < SamplerStateCount; ++i)
            setSamplerState(stage, static_cast<SamplerState>(i), state.states.get(stage, static_cast<SamplerState>(i)));
        setTexture(stage, state.textures[stage]);
    }
    // The render target is not part of the recorded state; sendHeldDraws sets it itself.
    setTransform(TransformState::World, state.world);
    setTransform(TransformState::View, state.view);
    setTransform(TransformState::Projection, state.projection);
    setViewport(state.viewport);
    setFvf(state.fvf);
    setStreamSource(state.streamSource, state.streamOffset, state.streamStride);
    setIndices(state.indices);
    // This setter marks the target dirty even for the same surface, so it is called only for
    // another one.
    if (depthStencil_ != state.depthStencil)
        setDepthStencilSurface(state.depthStencil);
}

// Goes to the live functions, past the recording, so that a replayed operation is not recorded a
// second time.
Result Device::send(const RecordedDraw::Operation& operation)
{
    switch (operation.kind)
    {
    case RecordedDraw::Kind::Clear:
        return clearLive(operation.flags, operation.color, operation.z, operation.stencil);
    case RecordedDraw::Kind::Draw:
        return drawLive(operation.type, operation.start, operation.primitiveCount);
    case RecordedDraw::Kind::DrawIndexed:
        break;
    }
    return drawIndexedLive(operation.type, operation.baseVertex, operation.minIndex, operation.numVertices,
                           operation.start, operation.primitiveCount);
}

// Finds the pixels a draw can touch from its vertices, and those of a clear from its viewport.
// Like takeBytesRead it reads the device's present buffers and matrices, so it is right only for
// the draw just being recorded.
PixelRect Device::boundsOf(const RecordedDraw& draw)
{
    const Viewport& viewport = draw.state.viewport;
    const uint32_t width = renderTarget_->width();
    const uint32_t height = renderTarget_->height();
    const RecordedDraw::Operation& operation = draw.operation;
    if (operation.kind == RecordedDraw::Kind::Clear)
        return viewportRect(viewport, width, height);
    // The vertices read, found as takeBytesRead found their bytes.
    const uint64_t stride = streamStride_;
    DrawnVertices vertices{
        .bytes = streamSource_->contents(), .stride = streamStride_, .layout = VertexLayout::of(fvf_)};
    vertices.count = vertexCount(operation.type, operation.primitiveCount);
    uint64_t first = operation.start;
    if (operation.kind == RecordedDraw::Kind::DrawIndexed)
    {
        first = static_cast<uint64_t>(std::max<int64_t>(int64_t{operation.baseVertex} + operation.minIndex, 0));
        vertices.count = operation.numVertices;
        // Without a vertex range the whole buffer from the stream offset on is taken, which gives
        // bounds that may be too large but not too small.
        if (vertices.count == 0)
        {
            first = 0;
            vertices.count = (vertices.bytes.size() - std::min<size_t>(streamOffset_, vertices.bytes.size())) / stride;
        }
    }
    vertices.firstByte = streamOffset_ + first * stride;
    // A line is a pixel wide, a point as wide as its size; a pixel more for rounding.
    const auto points = operation.type == PrimitiveType::PointList ||
                        static_cast<FillMode>(states_.get(RenderState::FillMode)) == FillMode::Point;
    // A point of size 5 reaches 2.5 pixels from its centre, which gives 1 + 3 = 4; triangles and
    // lines get 1. Sizes count as at least 1 and at most 4096.
    const uint32_t margin =
        1 + (points ? static_cast<uint32_t>(std::ceil(
                          std::min(std::max(stateFloat(states_.get(RenderState::PointSize)), 1.0f), 4096.0f) / 2))
                    : 0u);
    return drawBounds(vertices, worldViewProjection(world_), viewport, margin, width, height);
}

std::optional<std::vector<PixelRect>> Device::smallDamage(const HeldFrame& frame, const Surface& target)
{
    // At 1024 by 768 the picture has 786432 pixels, so up to 393216 damaged ones are drawn in
    // parts. No damage at all gives no answer either, and the caller draws the whole.
    std::vector<PixelRect> damage = frame.record.damage();
    uint64_t damaged = 0;
    for (const PixelRect& area : damage)
        damaged += uint64_t{area.width()} * area.height();
    // Past half the picture, drawing it whole costs little more.
    if (damage.empty() || damaged * 2 > uint64_t{target.width()} * target.height())
        return std::nullopt;
    return damage;
}

void Device::scissorToDamage(bool withinViewport)
{
    // A clear ignores the viewport and needs it worked into the scissor; a draw is clipped to it
    // anyway and takes the damaged area as it is.
    const PixelRect rect =
        withinViewport ? intersect(*damage_, viewportRect(viewport_, renderTarget_->width(), renderTarget_->height()))
                       : *damage_;
    // As in applyViewport, rows are counted from the bottom on the window: an area ending at row
    // 150 of 768 starts at 618.
    const GLint y = targetOnWindow_ ? static_cast<GLint>(renderTarget_->height()) - static_cast<GLint>(rect.bottom)
                                    : static_cast<GLint>(rect.top);
    glScissor(static_cast<GLint>(rect.left), y, static_cast<GLsizei>(rect.width()),
              static_cast<GLsizei>(rect.height()));
    glEnable(GL_SCISSOR_TEST);
    // The viewport's own scissor, for clears, is set again after.
    viewportDirty_ = true;
}

// Draws what a frame holds back into its target, whole or within the damaged areas, and then puts
// the device back as the caller had set it. Afterwards the frame is no longer held and its further
// draws go out live.
void Device::sendHeldDraws(HeldFrame& frame, const std::shared_ptr<Surface>& target, std::span<const PixelRect> damage)
{
    if (!frame.holding)
        return;
    // Lowered before anything is sent, because sending reaches the hooks, which may ask for the
    // same frame again; that call then returns at once.
    frame.holding = false;
    if (frame.record.count() == 0)
        return;
    // Sending may make other held draws go out first, into their own targets.
    const std::optional<PixelRect> outerDamage = damage_;
    const bool intoTexture = &frame != &screen_;
    // The caller may be in the middle of setting up a draw, so the whole state is saved here and
    // adopted again at the end.
    RecordedDraw::State now;
    captureState(now);
    const std::shared_ptr<Surface> current = renderTarget_;
    // Assigned directly and not through setRenderTarget, which would reset the viewport.
    if (current != target)
    {
        renderTarget_ = target;
        targetDirty_ = true;
    }
    frame.record.replay(damage, [&](const PixelRect* area, const RecordedDraw& draw) {
        // Without an area the operation is replayed for the whole target. clearLive and
        // prepareDraw read this member to set the scissor.
        damage_ = area != nullptr ? std::optional<PixelRect>(*area) : std::nullopt;
        if (draw.operation.kind != RecordedDraw::Kind::Clear)
        {
            adoptState(draw.state);
            send(draw.operation);
            return;
        }
        // A clear was recorded with its viewport and depth surface alone; adopting the rest of its
        // empty state would undo real settings.
        setViewport(draw.state.viewport);
        if (depthStencil_ != draw.state.depthStencil)
            setDepthStencilSurface(draw.state.depthStencil);
        RecordedDraw::Operation clear = draw.operation;
        // A texture's depth surface was cleared as the clear came.
        if (intoTexture)
            clear.flags &= ClearFlag::Target;
        send(clear);
    });
    if (!damage.empty())
    {
        // Live draws rely on the scissor test being off, and its rectangle is set from the
        // viewport again.
        glDisable(GL_SCISSOR_TEST);
        viewportDirty_ = true;
    }
    damage_ = outerDamage;
    if (current != target)
    {
        renderTarget_ = current;
        targetDirty_ = true;
    }
    adoptState(now);
}

void Device::beforeContentsChange(const void* resource)
{
    // Without a named resource only the work held for the back buffer is sent.
    if (resource == nullptr)
    {
        if (screen_.record.count() > 0)
            sendHeldDraws(screen_, backBuffer_);
        return;
    }
    for (const auto& held : heldTextures_)
    {
        if (held->key != resource || held->texture.expired())
            continue;
        // Changed otherwise than by this frame's draws: what is held comes
        // first, and the frame no longer gives the texture's picture.
        if (resource != textureDrawnInto_)
        {
            // Closing draws what is held or keeps a repeated picture. Clearing the recorded mark
            // makes endTextureFrames treat the picture as unknown.
            closeTextureFrame(*held);
            held->frame.recorded = false;
        }
    }
    // A held draw that reads the resource has to be sent while the old contents are still there.
    if (screen_.holding && screen_.record.count() > 0 && screen_.record.uses(resource))
        sendHeldDraws(screen_, backBuffer_);
    // Frames held for other textures may read the resource too, and go into their own targets.
    for (const auto& held : heldTextures_)
        if (held->frame.holding && held->frame.record.uses(resource))
            if (auto texture = held->texture.lock())
                sendHeldDraws(held->frame, texture->getSurfaceLevel(0));
}

void Device::beforeContentsRead(const void* resource)
{
    // The reader needs the texture's real contents, so what is held for it is settled first. Work
    // held for other targets is not touched by a read.
    for (const auto& held : heldTextures_)
        if (held->key == resource && !held->texture.expired())
            closeTextureFrame(*held);
}

void Device::bufferRewritten(Buffer& buffer, uint32_t offset, std::span<const uint8_t> before,
                             std::span<const uint8_t> after)
{
    // A rewritten buffer does not end the holding. The record is told the bytes before and after,
    // so that held draws can still be made from the contents they were recorded with.
    if (screen_.holding && screen_.record.uses(&buffer))
        screen_.record.rewritten(buffer, offset, before, after);
    for (const auto& held : heldTextures_)
        if (held->frame.holding && held->frame.record.uses(&buffer))
            held->frame.record.rewritten(buffer, offset, before, after);
}

void Device::forgetLastPicture()
{
    // Held work is sent first, as it is the only source of the present picture once the last one
    // is forgotten.
    sendHeldDraws(screen_, backBuffer_);
    screen_.lastPictureKnown = false;
    backBufferKeepsPicture_ = false;
    windowShowsPicture_ = false;
    screen_.record.forgetLast();
    for (const auto& held : heldTextures_)
    {
        if (auto texture = held->texture.lock())
            sendHeldDraws(held->frame, texture->getSurfaceLevel(0));
        held->frame.lastPictureKnown = false;
        held->kept = false;
        held->frame.record.forgetLast();
    }
}

void Device::setFrameReuse(bool reuse)
{
    if (reuse == reuse_)
        return;
    // Done before the flag changes, so that nothing stays held when recording stops and no old
    // record is compared when it starts again.
    forgetLastPicture();
    reuse_ = reuse;
}

void Device::setDrawsOnWindow(bool drawsOnWindow)
{
    if (drawsOnWindow != drawsOnWindow_)
        forgetLastPicture();
    drawsOnWindow_ = drawsOnWindow;
}

bool Device::backBufferFitsWindow() const
{
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GL_GetDrawableSize(window_->sdlWindow(), &windowWidth, &windowHeight);
    return static_cast<uint32_t>(windowWidth) == backBuffer_->width() &&
           static_cast<uint32_t>(windowHeight) == backBuffer_->height();
}

// The colour of the back buffer if this frame did nothing but clear it, else none. A whole clear
// to black followed by a partial one to black is still black; a partial one to red gives none, as
// does a frame whose first clear is partial.
std::optional<uint32_t> Device::uniformBackBufferColour() const
{
    if (!reuse_ || !screen_.recorded)
        return std::nullopt;
    std::optional<uint32_t> colour;
    for (const RecordedDraw& work : screen_.record.thisFrame())
    {
        if (work.operation.kind != RecordedDraw::Kind::Clear)
            return std::nullopt;
        if ((work.operation.flags & ClearFlag::Target) == 0)
            continue;
        if (viewportCovers(work.state.viewport, *backBuffer_))
            colour = work.operation.color;
        else if (colour != work.operation.color)
            return std::nullopt;
    }
    return colour;
}

// Copies the given areas, or the whole picture if there are none, into the window's framebuffer.
// It leaves that framebuffer bound and the device's cached state marked for sending again.
void Device::copyBackBufferToWindow(std::span<const PixelRect> areas)
{
    // An offscreen back buffer holds its top row first; the window wants it
    // last. One of another size than the window is stretched over it.
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GL_GetDrawableSize(window_->sdlWindow(), &windowWidth, &windowHeight);
    const bool sameSize = backBufferFitsWindow();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    // The copy counts rows in OpenGL's usual way, so a projection turned for the window is turned
    // back first.
    if (targetOnWindow_)
    {
        glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
        targetOnWindow_ = false;
    }
    glViewport(0, 0, windowWidth, windowHeight);
    // A colour mask left by the last draw would hold back channels of the clear and the copy.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    renderStatesDirty_ = true;
    viewportDirty_ = true;
    targetDirty_ = true;
    // A picture of one colour (a frame that only cleared) is the window
    // cleared to it, stretched or not: no copy, whose shaders a software
    // rasteriser would build at the first frame.
    if (areas.empty())
        if (const std::optional<uint32_t> colour = uniformBackBufferColour())
        {
            const std::array<GLfloat, 4> rgba = rgbaOf(*colour);
            glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
            glClear(GL_COLOR_BUFFER_BIT);
            ++reuseCounts_.clearedWindows;
            return;
        }
    if (sameSize)
    {
        // Texel for pixel, rows turned over: a blit, which a software
        // rasteriser does without building the copy's shaders.
        const auto height = static_cast<GLint>(backBuffer_->height());
        const PixelRect whole{0, 0, backBuffer_->width(), backBuffer_->height()};
        glBindFramebuffer(GL_READ_FRAMEBUFFER, backBuffer_->framebuffer());
        // Without areas the whole picture is the single one.
        for (const PixelRect& area : areas.empty() ? std::span<const PixelRect>(&whole, 1) : areas)
        {
            const auto left = static_cast<GLint>(area.left);
            const auto right = static_cast<GLint>(area.right);
            // The destination rows are given in reverse: rows 100 to 150 of 768 go to 668 down to
            // 618.
            glBlitFramebuffer(left, static_cast<GLint>(area.top), right, static_cast<GLint>(area.bottom), left,
                              height - static_cast<GLint>(area.top), right, height - static_cast<GLint>(area.bottom),
                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    // The quad has to reach the window as it is, untouched by tests or blending of the last draw.
    // The render states, marked dirty above, bring them back.
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    if (areas.empty())
        backBufferCopy_->draw(backBuffer_->colourTexture(), UploadUnit, !sameSize);
    for (const PixelRect& area : areas)
    {
        glEnable(GL_SCISSOR_TEST);
        glScissor(static_cast<GLint>(area.left), windowHeight - static_cast<GLint>(area.bottom),
                  static_cast<GLsizei>(area.width()), static_cast<GLsizei>(area.height()));
        backBufferCopy_->draw(backBuffer_->colourTexture(), UploadUnit, !sameSize);
    }
    glDisable(GL_SCISSOR_TEST);
    glActiveTexture(GL_TEXTURE0 + UploadUnit);
    glBindTexture(GL_TEXTURE_2D, 0);
    // What the device had bound is bound again before its next draw.
    shared_->boundVertexArray = 0;
    glBindVertexArray(0);
    vertexFormatDirty_ = true;
    // The copy has put its own program to use. The key may still be the same, so it is the null
    // pointer that makes selectProgram use the device's program again.
    program_ = nullptr;
    programDirty_ = true;
}

// Reads an area of the present render target as four bytes a pixel, row after row without gaps. A
// lost device or a failed lock gives an empty result, so callers check the size.
std::vector<uint8_t> Device::readPixels(const PixelRect& area)
{
    std::vector<uint8_t> pixels;
    if (!renderTarget_ || isLost())
        return pixels;
    bindRenderTarget();
    LockedRect locked;
    if (!succeeded(renderTarget_->lockRect(locked, &area, Lock::ReadOnly)))
        return pixels;
    const auto* bytes = static_cast<const uint8_t*>(locked.bits);
    pixels.assign(bytes, bytes + static_cast<size_t>(area.width()) * area.height() * 4);
    renderTarget_->unlockRect();
    return pixels;
}

void Device::setRasterizing(Rasterizing what)
{
    rasterizing_ = what;
    // Applied at once for the target in use; bindRenderTarget works it out again for later ones.
    applyRasterizing();
}

void Device::applyRasterizing()
{
    // Offscreen draws into textures and other targets but discards what goes to the back buffer.
    const bool discard = rasterizing_ == Rasterizing::Nothing ||
                         (rasterizing_ == Rasterizing::Offscreen && renderTarget_ == backBuffer_);
    if (discard == discarding_)
        return;
    discarding_ = discard;
    if (discard)
        glEnable(GL_RASTERIZER_DISCARD);
    else
        glDisable(GL_RASTERIZER_DISCARD);
}

// Plays through a loss: after simulateDeviceLoss(2) two calls answer DeviceLost, and later ones
// DeviceNotReset until reset() succeeds.
Result Device::testCooperativeLevel()
{
    switch (lostState_)
    {
    case LostState::Usable:
        return Result::Ok;
    case LostState::Lost:
        if (lostReportsLeft_ > 0)
        {
            --lostReportsLeft_;
            return Result::DeviceLost;
        }
        lostState_ = LostState::NotReset;
        return Result::DeviceNotReset;
    case LostState::NotReset:
        break;
    }
    return Result::DeviceNotReset;
}

Result Device::reset(const PresentParameters& parameters)
{
    // Refused while the loss is still being reported; a reset is accepted once
    // testCooperativeLevel has answered DeviceNotReset, or on a device not lost at all.
    if (lostState_ == LostState::Lost)
        return Result::DeviceLost;
    presentParameters_ = parameters;
    sizeBackBufferToWindow(presentParameters_, *window_);
    // Set before applyDefaults, which sends draws held for textures, and a lost device would
    // refuse those.
    lostState_ = LostState::Usable;
    applyDefaults();
    return Result::Ok;
}

void Device::simulateDeviceLoss(uint32_t lostReports)
{
    lostState_ = LostState::Lost;
    lostReportsLeft_ = lostReports;
}
}
