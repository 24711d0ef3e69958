#pragma once

#include "engine/internals/engine/deferred_resource.h"
#include "engine/internals/engine/offline_frame_change.h"
#include "engine/internals/engine/texture_frame.h"
#include "engine/internals/math/rect.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// A two-dimensional frame. Changes made on a thread that may not touch the
// device are queued and applied in order when the render system finalises
// the frame on the main thread.
class TextureFramePlain : public TextureFrame, public DeferredResource
{
public:
    explicit TextureFramePlain(const CrcString& name);
    ~TextureFramePlain() override;

    TextureFramePlain* asPlain() override { return this; }
    const TextureFramePlain* asPlain() const override { return this; }

    std::uint32_t getWidth() const { return width_; }
    std::uint32_t getHeight() const { return height_; }
    // Whether every pixel is opaque: the frame's format has no alpha. False
    // until the frame has pixels.
    bool isOpaque() const { return opaque_; }

    // (Re)creates the device texture; discards every change queued before.
    void updateCommon(TextureUsage usage, std::uint32_t width, std::uint32_t height, TextureFormat format,
                      const std::uint8_t* data, std::uint32_t dataSize);
    // Replaces pixels (all, or a rectangle with right and bottom exclusive) of
    // a dynamic frame. False when they are refused (the reason is logged);
    // a change queued for later is checked again when it is applied.
    bool updateContent(const std::uint8_t* data, std::uint32_t dataSize, const std::optional<Rect>& rect);
    // Moves the written pixels of a dynamic frame to the device.
    void synchronize();

    // Which pixels count as opaque for hit testing: bit i is set when byte
    // alphaOffset of pixel i is not zero.
    void setAlphaMask(std::uint32_t height, std::uint32_t width, const std::uint8_t* data, std::uint32_t dataSize,
                      std::uint32_t alphaOffset);
    // A 1 by 1 mask that hits everywhere.
    void resetAlphaMask();
    // u and v run from 0 to 1 across the picture, v downward.
    bool hitTestAlpha(float u, float v) const;
    std::uint32_t getMaskWidth() const { return maskWidth_; }

    // Applies the queued changes (main thread).
    void finalize() override;

    // The platform half.
    virtual void updateCommonImpl(std::uint32_t width, std::uint32_t height, TextureFormat format, TextureUsage usage,
                                  const std::uint8_t* data, std::uint32_t dataSize) = 0;
    virtual void updateFromDDSImpl(const std::uint8_t* data, std::uint32_t dataSize) = 0;
    // False when the pixels do not fit the frame or the region (the reason is logged).
    virtual bool updateContentImpl(const std::uint8_t* data, std::uint32_t dataSize,
                                   const std::optional<Rect>& rect) = 0;
    virtual void synchronizeImpl() = 0;

    std::size_t getPendingChangeCount() const;

protected:
    void setSize(std::uint32_t width, std::uint32_t height)
    {
        width_ = width;
        height_ = height;
    }
    void setFormat(TextureFormat format) { opaque_ = format == TF_R8G8B8 || format == TF_X8R8G8B8 || format == TF_L8; }

private:
    void applyPendingChanges();
    // Deletes the queued changes, newest first; the caller holds mutex_.
    void clearPendingChanges();
    bool canUploadNow() const;
    void queueChange(std::unique_ptr<OfflineFrameChange> change);

    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    bool opaque_ = false;
    std::uint32_t maskWidth_ = 1;
    std::uint32_t maskHeight_ = 1;
    // One bit a pixel, row after row, 64 to a word: set where the pixel hits.
    std::vector<std::uint64_t> alphaMask_ = {1};
    std::vector<std::unique_ptr<OfflineFrameChange>> pendingChanges_;
    mutable std::mutex mutex_;
};
