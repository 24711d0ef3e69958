/*
 * Updates a texture frame at once when the render system allows uploads; otherwise it queues the
 * change under the frame's mutex and hands the frame to the render system as a deferred resource.
 * finalize() later applies the queue in order and empties it. A common update replaces what was
 * queued before it, while new content is merged into a queued change that can take it. Apart from
 * this, an alpha mask with one bit per pixel answers hit tests without the texture itself.
 */
#include "engine/internals/engine/texture_frame_plain.h"

#include "engine/internals/engine/render_system.h"
#include "engine/internals/logger/logger.h"

#include <algorithm>

namespace
{

// Into 0..1; NaN becomes 0.
float clampUnit(float t)
{
    return t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f;
}

} // namespace

TextureFramePlain::TextureFramePlain(const CrcString& name) : TextureFrame(name) {}

TextureFramePlain::~TextureFramePlain() = default;

bool TextureFramePlain::canUploadNow() const
{
    return RenderSystem::instance()->canResourcesBeUploaded();
}

void TextureFramePlain::updateCommon(TextureUsage usage, std::uint32_t width, std::uint32_t height,
                                     TextureFormat format, const std::uint8_t* data, std::uint32_t dataSize)
{
    setUsage(usage);
    if (canUploadNow())
    {
        {
            std::lock_guard lock(mutex_);
            // A common update sets size, format and data anew, so older queued changes must not be
            // applied over it.
            clearPendingChanges();
            updateCommonImpl(width, height, format, usage, data, dataSize);
        }
        // Outside the frame's lock: the render system's lock is taken before
        // it while the main thread finalises.
        RenderSystem::instance()->removeDeferredResource(this);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        clearPendingChanges();
        pendingChanges_.push_back(
            std::make_unique<OfflineFrameChangeCommon>(width, height, format, usage, data, dataSize));
    }
    RenderSystem::instance()->addDeferredResource(this);
}

bool TextureFramePlain::updateContent(const std::uint8_t* data, std::uint32_t dataSize, const std::optional<Rect>& rect)
{
    ORB_CHECK(this->getUsage() == TU_Dynamic);
    if (canUploadNow())
    {
        // Changes queued earlier go first; left in the queue, they would later be applied over
        // this newer content.
        applyPendingChanges();
        RenderSystem::instance()->removeDeferredResource(this);
        return updateContentImpl(data, dataSize, rect);
    }
    bool accepted = true;
    {
        std::lock_guard lock(mutex_);
        // Searched from the newest change back, so content joins the latest change that can hold
        // it and a new entry is added just when there is none.
        auto mergeTarget = std::find_if(pendingChanges_.rbegin(), pendingChanges_.rend(),
                                        [](const auto& change) { return change->canMergeContent(); });
        if (mergeTarget != pendingChanges_.rend())
            accepted = (*mergeTarget)->mergeContent(data, dataSize, rect);
        else
            pendingChanges_.push_back(std::make_unique<OfflineFrameChangeContent>(data, dataSize, rect));
    }
    if (!accepted)
    {
        ORB_LOG_ERROR("Content for texture \"%s\" refused", getName().text.c_str());
        return false;
    }
    RenderSystem::instance()->addDeferredResource(this);
    return true;
}

void TextureFramePlain::synchronize()
{
    if (canUploadNow())
    {
        synchronizeImpl();
        return;
    }
    queueChange(std::make_unique<OfflineFrameChangeSynchronize>());
}

void TextureFramePlain::queueChange(std::unique_ptr<OfflineFrameChange> change)
{
    {
        std::lock_guard lock(mutex_);
        pendingChanges_.push_back(std::move(change));
    }
    RenderSystem::instance()->addDeferredResource(this);
}

void TextureFramePlain::finalize()
{
    applyPendingChanges();
}

void TextureFramePlain::applyPendingChanges()
{
    // Held while the changes run, so a thread that queues another one waits, and its change can't
    // be lost in the clearing.
    std::lock_guard lock(mutex_);
    for (auto& change : pendingChanges_)
        change->apply(*this);
    clearPendingChanges();
}

// The caller holds mutex_. Changes are destroyed newest first.
void TextureFramePlain::clearPendingChanges()
{
    while (!pendingChanges_.empty())
        pendingChanges_.pop_back();
}

std::size_t TextureFramePlain::getPendingChangeCount() const
{
    std::lock_guard lock(mutex_);
    return pendingChanges_.size();
}

// Takes height before width. The pixel size is derived from the data: 32 bytes for 4x2 pixels give
// a stride of 4, so alphaOffset may be 0 to 3. Null data, zero pixels or too short a stride gives
// the mask of resetAlphaMask().
void TextureFramePlain::setAlphaMask(std::uint32_t height, std::uint32_t width, const std::uint8_t* data,
                                     std::uint32_t dataSize, std::uint32_t alphaOffset)
{
    const std::uint64_t pixelCount = std::uint64_t(width) * height;
    const std::uint64_t stride = pixelCount ? dataSize / pixelCount : 0;
    if (!data || stride <= alphaOffset)
    {
        ORB_CHECK(stride > alphaOffset);
        resetAlphaMask();
        return;
    }
    maskWidth_ = width;
    maskHeight_ = height;
    // One bit per pixel in 64-bit words, rounded up: 65 pixels take 2 words, and pixel 64 is bit 0
    // of word 1.
    alphaMask_.assign((pixelCount + 63) / 64, 0);
    const std::uint8_t* alpha = data + alphaOffset;
    for (std::uint64_t i = 0; i < pixelCount; ++i, alpha += stride)
        if (*alpha)
            alphaMask_[i / 64] |= std::uint64_t(1) << (i % 64);
}

// A single set bit, so hitTestAlpha() hits at any point.
void TextureFramePlain::resetAlphaMask()
{
    maskWidth_ = 1;
    maskHeight_ = 1;
    alphaMask_.assign(1, 1);
}

bool TextureFramePlain::hitTestAlpha(float u, float v) const
{
    // Until a mask has been stored, the whole picture counts as hit.
    if (alphaMask_.empty())
        return true;
    // Points outside the picture test its nearest edge, never memory beyond the mask.
    const std::uint32_t x = std::uint32_t(clampUnit(u) * float(maskWidth_ - 1));
    const std::uint32_t y = std::uint32_t(clampUnit(v) * float(maskHeight_ - 1));
    // With a 4x2 mask, the point (0.5, 1) gives x = 1 (cut from 1.5) and y = 1, so bit 5.
    const std::size_t bit = x + std::size_t(maskWidth_) * y;
    return (alphaMask_[bit / 64] >> (bit % 64)) & 1;
}
