#pragma once

#include "platform/gpu/buffers.h"
#include "platform/gpu/recorded_draw.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace Platform::Gpu
{
// The draws and clears into one target (the back buffer or a texture) of the
// last frame and of this one so far, and the buffers rewritten while this
// frame's draws were held back, so that sending the draws late gives each the
// bytes it was made with. Slots are reused from frame to frame.
class FrameRecord
{
public:
    // A slot for this frame's next draw, to be filled and then added.
    RecordedDraw& next();
    void add() { ++count_; }
    size_t count() const { return count_; }
    const RecordedDraw& first() const { return current_.front(); }
    std::span<const RecordedDraw> thisFrame() const { return {current_.data(), count_}; }

    // The last frame's draw at the place of next(), if it had one.
    const RecordedDraw* lastAtNext() const { return count_ < lastCount_ ? &last_[count_] : nullptr; }
    // Notes that the draw in next() differs from the last frame's there,
    // changing pixels within its bounds in both frames, or only within the
    // areas given.
    void nextDiffers(std::vector<PixelRect> areas = {});
    // Whether this frame so far is the whole last frame.
    bool repeatsLast() const { return differing_.empty() && count_ > 0 && count_ == lastCount_; }
    // Whether this frame has the last frame's draws one for one, some of them differing.
    bool matchesLast() const { return count_ > 0 && count_ == lastCount_; }
    // The pixels the differing draws change, in this frame and in the last:
    // a few rectangles, those near one another joined, so that changes far
    // apart are drawn again apart.
    std::vector<PixelRect> damage() const;
    bool uses(const void* resource) const;
    bool usesDepth(const Surface* depthStencil) const;

    // Notes a rewrite of a buffer that this frame's draws read.
    void rewritten(Buffer& buffer, uint32_t offset, std::span<const uint8_t> before, std::span<const uint8_t> after);
    // Hands this frame's draws in order to send, each buffer holding what it
    // held at that draw: once whole without areas, else once for each area,
    // only the draws that may change a pixel of it. Then the buffers hold
    // their latest bytes again.
    void replay(std::span<const PixelRect> areas,
                const std::function<void(const PixelRect* area, const RecordedDraw&)>& send);

    // This frame becomes the last; the next starts empty.
    void endFrame();
    // This frame was the last again: the next starts empty.
    void dropFrame();
    // Nothing is the last frame any more.
    void forgetLast();
    void clear();

private:
    struct Rewrite
    {
        std::shared_ptr<Buffer> buffer;
        uint32_t offset = 0;
        size_t afterDraws = 0;
        std::vector<uint8_t> before;
        std::vector<uint8_t> after;
    };

    void dropRewrites();

    std::vector<RecordedDraw> last_;
    size_t lastCount_ = 0;
    std::vector<RecordedDraw> current_;
    size_t count_ = 0;
    std::vector<size_t> differing_;
    // Areas of differing draws that change less than their bounds.
    std::vector<std::pair<size_t, std::vector<PixelRect>>> narrowed_;
    std::vector<Rewrite> rewrites_;
    size_t rewriteCount_ = 0;
};
}
