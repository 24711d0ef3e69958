/*
 * Records texture frame changes so they can be applied to a frame later. Each change owns a copy
 * of its pixels, so the caller's buffer may go away once the change is made. A full change carries
 * size, format and usage, and later content can be merged into its pixels. When the merge is
 * refused, the return value tells the caller, and the stored pixels are left as they were.
 */
#include "engine/internals/engine/offline_frame_change.h"

#include "engine/internals/engine/texture_frame_plain.h"
#include "engine/internals/logger/logger.h"

#include <cstring>

namespace
{

std::unique_ptr<std::uint8_t[]> copyOf(const std::uint8_t* data, std::uint32_t dataSize)
{
    if (!data || dataSize == 0)
        return nullptr;
    std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[dataSize]);
    std::memcpy(copy.get(), data, dataSize);
    return copy;
}

} // namespace

// dataSize_ is computed from data_, so data_ has to be declared, and thus initialized, before it.
// Null data counts as zero bytes whatever size was passed.
OfflineFrameChangeCommon::OfflineFrameChangeCommon(std::uint32_t width, std::uint32_t height, TextureFormat format,
                                                   TextureUsage usage, const std::uint8_t* data, std::uint32_t dataSize)
    : OfflineFrameChange(K_Common, data ? dataSize : 0), width_(width), height_(height), format_(format), usage_(usage),
      data_(copyOf(data, dataSize)), dataSize_(data_ ? dataSize : 0)
{
}

void OfflineFrameChangeCommon::apply(TextureFramePlain& frame)
{
    frame.updateCommonImpl(width_, height_, format_, usage_, data_.get(), dataSize_);
}

bool OfflineFrameChangeCommon::mergeContent(const std::uint8_t* data, std::uint32_t dataSize,
                                            const std::optional<Rect>& rect)
{
    const std::uint32_t pixelSize = getPixelSize(format_);
    if (pixelSize == 0)
    {
        ORB_NOENTRY();
        return false;
    }
    if (!data)
    {
        ORB_LOG_ERROR("Texture content without pixels was not merged");
        return false;
    }
    // Widened before multiplying, so the product of width and height is not cut to 32 bits.
    const std::uint64_t frameSize = std::uint64_t(width_) * height_ * pixelSize;

    if (!rect)
    {
        // A change without pixels takes a buffer only when the content fills the whole frame;
        // otherwise the size test below refuses it.
        if (!data_ && dataSize == frameSize)
            allocatePixels(frameSize);
        ORB_CHECK(dataSize_ == dataSize);
        if (dataSize_ != dataSize)
            return false;
        std::memcpy(data_.get(), data, dataSize);
        return true;
    }

    const Rect& r = *rect;
    // The signs are tested before the casts, since a negative edge would turn into a large
    // unsigned number.
    const bool inside = r.left_ >= 0 && r.top_ >= 0 && r.left_ <= r.right_ && r.top_ <= r.bottom_ &&
                        std::uint32_t(r.right_) <= width_ && std::uint32_t(r.bottom_) <= height_;
    ORB_CHECK(inside);
    if (!inside)
        return false;
    const std::uint64_t rowSize = std::uint64_t(pixelSize) * std::uint32_t(r.right_ - r.left_);
    const std::uint64_t needed = rowSize * std::uint32_t(r.bottom_ - r.top_);
    // Rows must be packed without padding: a 3 x 2 rectangle at 4 bytes a pixel takes exactly 24
    // bytes.
    if (needed != dataSize)
    {
        ORB_LOG_ERROR("Texture content of %u bytes was not merged: its %d x %d rectangle takes %llu", dataSize,
                      r.right_ - r.left_, r.bottom_ - r.top_, static_cast<unsigned long long>(needed));
        return false;
    }
    // Pixels outside the rectangle start as zero, because the new buffer is value-initialized.
    if (!data_)
        allocatePixels(frameSize);
    if (dataSize_ < frameSize)
    {
        ORB_LOG_ERROR("Texture content was not merged: the queued pixels (%u bytes) do not cover the %u x %u frame",
                      dataSize_, width_, height_);
        return false;
    }
    for (std::int32_t i = 0; i < r.bottom_ - r.top_; ++i)
    {
        // The source advances by rectangle rows and the target by frame rows. With 4-byte pixels,
        // width 8, left 2 and top 1, the first row lands at 4 * (1 * 8 + 2) = 40.
        const std::uint64_t offset = std::uint64_t(pixelSize) * ((std::uint64_t(r.top_) + i) * width_ + r.left_);
        std::memcpy(data_.get() + offset, data + rowSize * i, rowSize);
    }
    return true;
}

void OfflineFrameChangeCommon::allocatePixels(std::uint64_t size)
{
    // Created without pixels: the content becomes its first pixels.
    data_.reset(new std::uint8_t[size]());
    dataSize_ = std::uint32_t(size);
    // Keeps the change's byte count equal to the pixels it now holds.
    byteCount_ = dataSize_;
}

OfflineFrameChangeContent::OfflineFrameChangeContent(const std::uint8_t* data, std::uint32_t dataSize,
                                                     const std::optional<Rect>& rect)
    : OfflineFrameChange(K_Content, data ? dataSize : 0), data_(copyOf(data, dataSize)),
      dataSize_(data_ ? dataSize : 0), rect_(rect)
{
}

void OfflineFrameChangeContent::apply(TextureFramePlain& frame)
{
    frame.updateContentImpl(data_.get(), dataSize_, rect_);
}

void OfflineFrameChangeSynchronize::apply(TextureFramePlain& frame)
{
    frame.synchronizeImpl();
}
