#pragma once

#include "engine/internals/engine/content_version.h"
#include "engine/internals/engine/texture_format.h"
#include "engine/internals/intrusive_ptr/intrusive_ptr_base.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <cstdint>
#include <memory>

class TextureFrameCubic;
class TextureFramePlain;

// The pixels of one picture of a texture: an object of the platform layer
// that owns the device texture.
class TextureFrame : public virtual IntrusivePtrBase
{
public:
    explicit TextureFrame(const CrcString& name) : name_(name) {}

    virtual TextureFramePlain* asPlain() { return nullptr; }
    virtual const TextureFramePlain* asPlain() const { return nullptr; }
    virtual TextureFrameCubic* asCubic() { return nullptr; }
    // Makes the frame the texture of a sampler stage of the device.
    virtual void bind(std::uint32_t stage) = 0;

    const CrcString& getName() const { return name_; }
    TextureUsage getUsage() const { return usage_; }

    // Changes with the pixels: each upload, each time the frame is made the
    // render target, and when a device reset loses them.
    std::uint64_t getContentVersion() const { return contentVersion_.get(); }
    void touchContent() { contentVersion_.bump(); }

    // The fallback for pixels the device cannot take in their own format:
    // A8 becomes white A8R8G8B8 with the source alpha, R8G8B8 becomes
    // X8R8G8B8. Returns true when a conversion applies; then the converted
    // pixels (when data was given) are in `buffer` and the new format and
    // size in outFormat and outDataSize.
    static bool validateTextureData(std::unique_ptr<std::uint8_t[]>& buffer, const std::uint8_t* data,
                                    std::uint32_t dataSize, TextureUsage usage, TextureFormat format,
                                    std::uint32_t width, std::uint32_t height, TextureFormat& outFormat,
                                    std::uint32_t& outDataSize);

protected:
    void setUsage(TextureUsage usage) { usage_ = usage; }

private:
    CrcString name_;
    TextureUsage usage_ = TU_Default;
    ContentVersion contentVersion_;
};

using TextureFramePtr = boost::intrusive_ptr<TextureFrame>;
