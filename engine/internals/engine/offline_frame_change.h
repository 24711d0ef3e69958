#pragma once

#include "engine/internals/engine/texture_format.h"
#include "engine/internals/math/rect.h"

#include <cstdint>
#include <memory>
#include <optional>

class TextureFramePlain;

// A change of a plain frame queued while the calling thread may not use the
// device; applied in order on the main thread.
class OfflineFrameChange
{
public:
    enum Kind : std::uint32_t
    {
        K_Common = 0,
        K_Content = 2,
        K_Synchronize = 3,
    };

    OfflineFrameChange(Kind kind, std::uint32_t byteCount) : kind_(kind), byteCount_(byteCount) {}
    virtual ~OfflineFrameChange() = default;

    virtual void apply(TextureFramePlain& frame) = 0;
    virtual bool canMergeContent() const { return false; }
    // False, with the reason logged, when the content is refused.
    virtual bool mergeContent(const std::uint8_t* data, std::uint32_t dataSize, const std::optional<Rect>& rect)
    {
        return false;
    }

    Kind getKind() const { return kind_; }

protected:
    Kind kind_;
    std::uint32_t byteCount_;
};

// A queued (re)creation; later content changes are written into its pixels.
class OfflineFrameChangeCommon : public OfflineFrameChange
{
public:
    OfflineFrameChangeCommon(std::uint32_t width, std::uint32_t height, TextureFormat format, TextureUsage usage,
                             const std::uint8_t* data, std::uint32_t dataSize);

    void apply(TextureFramePlain& frame) override;
    bool canMergeContent() const override { return true; }
    bool mergeContent(const std::uint8_t* data, std::uint32_t dataSize, const std::optional<Rect>& rect) override;

private:
    void allocatePixels(std::uint64_t size);

    std::uint32_t width_;
    std::uint32_t height_;
    TextureFormat format_;
    TextureUsage usage_;
    std::unique_ptr<std::uint8_t[]> data_;
    std::uint32_t dataSize_;
};

class OfflineFrameChangeContent : public OfflineFrameChange
{
public:
    OfflineFrameChangeContent(const std::uint8_t* data, std::uint32_t dataSize, const std::optional<Rect>& rect);

    void apply(TextureFramePlain& frame) override;

private:
    std::unique_ptr<std::uint8_t[]> data_;
    std::uint32_t dataSize_;
    std::optional<Rect> rect_;
};

class OfflineFrameChangeSynchronize : public OfflineFrameChange
{
public:
    OfflineFrameChangeSynchronize() : OfflineFrameChange(K_Synchronize, 0) {}

    void apply(TextureFramePlain& frame) override;
};
