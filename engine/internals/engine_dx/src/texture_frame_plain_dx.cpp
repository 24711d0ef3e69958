/*
 * Keeps a plain texture on the device in three forms, chosen by usage: a managed texture, a render
 * target with its depth surface, or a dynamic texture with a system memory copy. Pixels arrive as
 * raw data through updateCommonImpl and updateContentImpl, or as a picture that goes through
 * validateFormat, create, matches and upload in that order. nativeFormat_ is the format callers
 * deliver pixels in and validatedFormat_ the one the texture is made with. Both outlive the device
 * objects, so that afterDeviceReset can rebuild what beforeDeviceReset released.
 */
#include "engine/internals/engine_dx/texture_frame_plain_dx.h"

#include "engine/internals/engine/image_loader.h"
#include "engine/internals/logger/logger.h"
#include "platform/gpu/device.h"

#include <cstring>

namespace Gpu = Platform::Gpu;

namespace
{

Gpu::Device& textureDevice()
{
    return *RenderSystemDX::instance()->getDevice();
}

Gpu::Format platformFormat(TextureFormat format)
{
    return Gpu::Format(RenderSystemDX::instance()->getPlatformFormat(format));
}

std::uint32_t platformUsage(TextureUsage usage)
{
    return RenderSystemDX::instance()->getPlatformUsage(usage);
}

// Copies rows of rowSize bytes, packed in the source, to rows pitch bytes apart.
void copyRows(std::uint8_t* destination, std::int32_t pitch, const std::uint8_t* source, std::size_t rowSize,
              std::uint32_t rows)
{
    // With equal sizes the rows lie without gaps and one copy does. Otherwise each row is placed
    // on its own: 3 pixels of 4 bytes make rows of 12, and with a pitch of 16 row 2 goes from
    // offset 24 to offset 32.
    if (std::size_t(pitch) == rowSize)
    {
        std::memcpy(destination, source, rowSize * rows);
        return;
    }
    for (std::uint32_t row = 0; row < rows; ++row)
        std::memcpy(destination + std::size_t(pitch) * row, source + rowSize * row, rowSize);
}

} // namespace

TextureFramePlainDX::TextureFramePlainDX(const CrcString& name) : TextureFramePlain(name)
{
    // Callbacks can come before there is any texture, so the reset methods have to cope with empty
    // members.
    RenderSystemDX::instance()->addCallback(*this);
}

TextureFramePlainDX::~TextureFramePlainDX()
{
    // First: frames go with their textures on loader threads too, and queued
    // changes and reset notices the main thread runs meanwhile call into
    // this part.
    leaveDeferredList();
    leaveDeviceResetNotices();
}

void TextureFramePlainDX::bind(std::uint32_t stage)
{
    textureDevice().setTexture(stage, tex_);
}

// Drops the device objects but leaves the size, nativeFormat_ and validatedFormat_ alone.
// afterDeviceReset rebuilds a render target from the size and nativeFormat_, and create relies on
// validatedFormat_ surviving this call.
void TextureFramePlainDX::releaseDeviceObjects()
{
    touchContent();
    tex_.reset();
    sysmemTex_.reset();
    setFormat(TF_Unknown);
    renderSurface_.reset();
    depthStencil_.reset();
}

void TextureFramePlainDX::updateCommonImpl(std::uint32_t width, std::uint32_t height, TextureFormat format,
                                           TextureUsage usage, const std::uint8_t* data, std::uint32_t dataSize)
{
    releaseDeviceObjects();

    std::unique_ptr<std::uint8_t[]> unused;
    TextureFormat creationFormat = format;
    std::uint32_t unusedSize = 0;
    // No pixels are passed: the call serves to find the format the texture can be created in, and
    // the buffer and size it could return are ignored.
    validateTextureData(unused, nullptr, 0, usage, format, width, height, creationFormat, unusedSize);
    nativeFormat_ = format;
    validatedFormat_ = creationFormat;
    setSize(width, height);

    // Managed textures survive a device reset. Default-pool ones do not, so the two usages
    // switched to that pool below are the ones beforeDeviceReset and afterDeviceReset handle.
    Gpu::Pool pool = Gpu::Pool::Managed;
    switch (usage)
    {
    case TU_Default:
        break;
    case TU_RenderTarget:
    case TU_Dynamic:
        pool = Gpu::Pool::Default;
        break;
    default:
        ORB_NOENTRY();
        break;
    }

    tex_ = textureDevice().createTexture(width, height, 1, platformUsage(usage), platformFormat(creationFormat), pool);
    if (!tex_)
        ORB_LOG_ERROR("Error while creating texture \"%s\" (%d x %d)", getName().text.c_str(), int(width), int(height));
    else
        setFormat(creationFormat);

    if (usage == TU_RenderTarget)
    {
        // The surface is level 0 of the texture itself, so what is drawn to it is what bind later
        // shows.
        if (tex_)
            renderSurface_ = tex_->getSurfaceLevel(0);
        depthStencil_ = textureDevice().createDepthStencilSurface(width, height, Gpu::Format::D24S8);
        if (!depthStencil_)
            ORB_LOG_ERROR("Error while creating depth stencil buffer for render target \"%s\" (%d x %d)",
                          getName().text.c_str(), int(width), int(height));
        // A render target is filled by drawing; data passed for one is ignored.
        return;
    }
    if (usage == TU_Dynamic)
    {
        // Content is written to this copy and reaches tex_ through synchronizeImpl. It also keeps
        // the pixels while a reset takes tex_ away.
        sysmemTex_ = textureDevice().createTexture(width, height, 1, Gpu::Usage::None, platformFormat(creationFormat),
                                                   Gpu::Pool::SystemMem);
        if (!sysmemTex_)
            ORB_LOG_ERROR("Error while system memory buffer for dynamic texture \"%s\" (%d x %d)",
                          getName().text.c_str(), int(width), int(height));
    }
    if (data && dataSize)
    {
        updateContentImpl(data, dataSize, std::nullopt);
        if (usage == TU_Dynamic)
            synchronizeImpl();
    }
}

void TextureFramePlainDX::updateFromDDSImpl(const std::uint8_t* data, std::uint32_t dataSize)
{
    // Any picture the image loader reads: PNG, JPEG or TGA.
    releaseDeviceObjects();
    ImageData image;
    // Only what starts like a PNG goes to the PNG decoder, which logs why it
    // refuses a file.
    static constexpr std::uint8_t pngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const bool png = dataSize >= sizeof pngSignature && std::memcmp(data, pngSignature, sizeof pngSignature) == 0;
    // TGA has no signature at its start to test for, so it comes last, after the JPEG decoder has
    // refused the data.
    const bool decoded = png ? ImageLoader::loadPNG(data, dataSize, image, getName().text.c_str())
                             : ImageLoader::loadJPEG(image, data, dataSize) ||
                                   ImageLoader::loadTGA(data, dataSize, image, getName().text.c_str());
    if (!decoded)
    {
        ORB_LOG_ERROR("DX Texture '%s' wasn't loaded for a some reason", getName().text.c_str());
        return;
    }
    // Has to come before create, which takes the format from the image, and before matches, which
    // compares that format with validatedFormat_. If a later step fails, the frame is left without
    // device objects.
    validateFormat(image);
    if (!create(image) || !matches(image) || !upload(image))
        releaseDeviceObjects();
}

// Replaces the whole texture or one rectangle with tightly packed pixels in nativeFormat_. The
// checks come before the lock, so a refused call leaves the old content in place. For a dynamic
// texture the change is not visible until synchronizeImpl runs.
bool TextureFramePlainDX::updateContentImpl(const std::uint8_t* data, std::uint32_t dataSize,
                                            const std::optional<Rect>& rect)
{
    ORB_CHECK(!!nativeFormat_);
    const std::shared_ptr<Gpu::Texture>& target = getUsage() == TU_Dynamic ? sysmemTex_ : tex_;
    // A texture that could not be created was reported then.
    if (!nativeFormat_ || !target)
        return false;
    if (!data)
    {
        ORB_LOG_ERROR("Content for texture \"%s\" has no pixels", getName().text.c_str());
        return false;
    }

    Gpu::PixelRect region{0, 0, getWidth(), getHeight()};
    if (rect)
    {
        // Right and bottom are exclusive, so 4, 2, 12, 6 is a region of 8 x 4 pixels. The signed
        // comparisons come first: once left is not negative and right is not less than left, the
        // casts to unsigned can't turn a negative number into a huge one.
        const bool inside = rect->left_ >= 0 && rect->top_ >= 0 && rect->left_ <= rect->right_ &&
                            rect->top_ <= rect->bottom_ && std::uint32_t(rect->right_) <= getWidth() &&
                            std::uint32_t(rect->bottom_) <= getHeight();
        ORB_CHECK(inside);
        if (!inside)
            return false;
        region = {std::uint32_t(rect->left_), std::uint32_t(rect->top_), std::uint32_t(rect->right_),
                  std::uint32_t(rect->bottom_)};
    }

    // Checked in the frame's own format: the fallback conversion pads short
    // pixels, so a check after it would always pass.
    const Gpu::PixelRect& r = region;
    const std::uint64_t pixelSize = getPixelSize(*nativeFormat_);
    // The size must match exactly: 8 x 4 pixels of 4 bytes take 128 bytes, and 127 or 129 are
    // refused. The 64-bit pixelSize comes first so that the product is formed in 64 bits.
    ORB_CHECK(pixelSize * (r.right - r.left) * (r.bottom - r.top) == dataSize);
    if (pixelSize * (r.right - r.left) * (r.bottom - r.top) != dataSize)
        return false;

    // Owns the converted pixels until copyRows has run, because data may point into it from here
    // on.
    std::unique_ptr<std::uint8_t[]> converted;
    TextureFormat format = *nativeFormat_;
    std::uint32_t convertedSize = dataSize;
    if (validateTextureData(converted, data, dataSize, getUsage(), *nativeFormat_, region.width(), region.height(),
                            format, convertedSize))
        data = converted.get();
    // Taken from the format after conversion, which can have another pixel size than
    // nativeFormat_.
    const std::size_t rowSize = std::size_t(getPixelSize(format)) * region.width();

    Gpu::LockedRect locked;
    if (!Gpu::succeeded(target->lockRect(0, locked, rect ? &region : nullptr, Gpu::Lock::NoSysLock)))
    {
        ORB_NOENTRY();
        return false;
    }
    // The locked bits begin at the region's upper left corner, so rows are counted from the region
    // and not from the texture. The pitch is the texture's and may exceed the row size.
    copyRows(static_cast<std::uint8_t*>(locked.bits), locked.pitch, data, rowSize, region.height());
    target->unlockRect(0);
    touchContent();
    return true;
}

// Moves written content from the system memory copy to the texture that is drawn with. For other
// usages there is nothing to copy and the content is just marked as touched.
void TextureFramePlainDX::synchronizeImpl()
{
    if (getUsage() == TU_Dynamic && sysmemTex_ && tex_)
        textureDevice().updateTexture(*sysmemTex_, *tex_);
    touchContent();
}

// Lets go of what lies in the default pool. A render target loses everything, a dynamic texture
// just tex_, as its system memory copy is the source for the refill; managed textures stay as they
// are.
void TextureFramePlainDX::beforeDeviceReset()
{
    touchContent();
    if (getUsage() == TU_RenderTarget)
        releaseDeviceObjects();
    else if (getUsage() == TU_Dynamic)
        tex_.reset();
}

void TextureFramePlainDX::afterDeviceReset()
{
    // A render target comes back without its pixels.
    touchContent();
    if (getUsage() == TU_RenderTarget && nativeFormat_)
    {
        // Goes through the full creation again, starting from the native format, so the creation
        // format is worked out anew.
        updateCommonImpl(getWidth(), getHeight(), *nativeFormat_, TU_RenderTarget, nullptr, 0);
        return;
    }
    if (getUsage() != TU_Dynamic || !validatedFormat_)
        return;
    tex_ = textureDevice().createTexture(getWidth(), getHeight(), 1, Gpu::Usage::Dynamic,
                                         platformFormat(*validatedFormat_), Gpu::Pool::Default);
    if (!tex_)
    {
        ORB_LOG_ERROR("Error while system memory buffer for dynamic texture \"%s\" (%d x %d)", getName().text.c_str(),
                      int(getWidth()), int(getHeight()));
        return;
    }
    if (sysmemTex_)
    {
        // An update copies just the parts marked dirty, and the copy may have none left since its
        // last synchronization. Marking all of it makes the new, empty texture receive the whole
        // picture.
        sysmemTex_->addDirtyRect(nullptr);
        synchronizeImpl();
    }
}

// Converts the picture in place where its format needs it and records the outcome. Both formats
// become the converted one, unlike in updateCommonImpl, so later calls to updateContentImpl must
// deliver pixels in that format. It makes no device objects, which lets the loader call it on a
// background thread.
void TextureFramePlainDX::validateFormat(ImageData& imageData)
{
    std::unique_ptr<std::uint8_t[]> converted;
    TextureFormat format = imageData.format;
    std::uint32_t convertedSize = imageData.dataSize;
    if (validateTextureData(converted, imageData.data.get(), imageData.dataSize, getUsage(), imageData.format,
                            imageData.width, imageData.height, format, convertedSize))
    {
        // Without a new buffer the old pixels are kept and just their format changes.
        if (converted)
        {
            imageData.data = std::move(converted);
            imageData.dataSize = convertedSize;
        }
        imageData.format = format;
    }
    nativeFormat_ = imageData.format;
    validatedFormat_ = imageData.format;
}

// Makes an empty managed texture in the picture's size and format; the pixels follow in upload.
// validateFormat must have run before, as the picture's format is used unchanged.
bool TextureFramePlainDX::create(const ImageData& imageData)
{
    releaseDeviceObjects();
    setSize(imageData.width, imageData.height);
    tex_ = textureDevice().createTexture(imageData.width, imageData.height, 1, Gpu::Usage::None,
                                         platformFormat(imageData.format), Gpu::Pool::Managed);
    if (!tex_)
    {
        ORB_LOG_ERROR("Error while creating texture \"%s\" (%d x %d)", getName().text.c_str(), int(imageData.width),
                      int(imageData.height));
        return false;
    }
    setFormat(imageData.format);
    return true;
}

// Guards upload, which takes a pointer and a row size but no total, so a short buffer would be
// read past its end.
bool TextureFramePlainDX::matches(const ImageData& imageData) const
{
    ORB_CHECK(tex_);
    ORB_CHECK(validatedFormat_);
    if (!tex_ || !validatedFormat_)
        return false;
    if (imageData.width != tex_->width() || imageData.height != tex_->height() || imageData.format != *validatedFormat_)
    {
        ORB_LOG_ERROR("Picture of %u x %u in format %d does not match texture \"%s\" (%u x %u in format %d)",
                      imageData.width, imageData.height, int(imageData.format), getName().text.c_str(), tex_->width(),
                      tex_->height(), int(*validatedFormat_));
        return false;
    }
    // For 256 x 64 pixels of 4 bytes this is 65536 bytes; a larger buffer passes. Starting in 64
    // bits matters for big pictures: 65536 x 4 x 65536 is 2^34 and would wrap to 0 in 32 bits.
    const std::uint64_t needed = std::uint64_t(imageData.width) * getPixelSize(imageData.format) * imageData.height;
    if (!imageData.data || imageData.dataSize < needed)
    {
        ORB_LOG_ERROR("Picture for texture \"%s\" holds %u bytes, its %u x %u pixels take %llu", getName().text.c_str(),
                      imageData.data ? imageData.dataSize : 0u, imageData.width, imageData.height,
                      static_cast<unsigned long long>(needed));
        return false;
    }
    return true;
}

bool TextureFramePlainDX::upload(const ImageData& imageData)
{
    ORB_CHECK(tex_);
    if (!tex_)
        return false;
    // The picture's rows are packed without padding, so the row size is also the distance between
    // rows.
    const std::size_t rowSize = std::size_t(imageData.width) * getPixelSize(imageData.format);
    if (!Gpu::succeeded(tex_->upload(imageData.data.get(), rowSize)))
    {
        ORB_LOG_ERROR("Error while uploading texture \"%s\" (%d x %d)", getName().text.c_str(), int(imageData.width),
                      int(imageData.height));
        releaseDeviceObjects();
        return false;
    }
    touchContent();
    return true;
}
