#include "platform/gpu/frame_record.h"

#include "platform/gpu/draw_bounds.h"

#include <algorithm>

namespace Platform::Gpu
{
RecordedDraw& FrameRecord::next()
{
    if (count_ == current_.size())
        current_.emplace_back();
    return current_[count_];
}

PixelRect FrameRecord::damage() const
{
    PixelRect damage;
    for (const size_t i : differing_)
        damage = unite(damage, unite(current_[i].bounds, last_[i].bounds));
    return damage;
}

bool FrameRecord::uses(const void* resource) const
{
    return std::any_of(current_.begin(), current_.begin() + static_cast<ptrdiff_t>(count_),
                       [&](const RecordedDraw& draw) { return draw.uses(resource); });
}

void FrameRecord::rewritten(Buffer& buffer, uint32_t offset, std::span<const uint8_t> before,
                            std::span<const uint8_t> after)
{
    if (rewriteCount_ == rewrites_.size())
        rewrites_.emplace_back();
    Rewrite& rewrite = rewrites_[rewriteCount_++];
    // The draws keep their buffers alive, this one among them.
    for (size_t i = 0; i < count_ && !rewrite.buffer; ++i)
    {
        const RecordedDraw::State& state = current_[i].state;
        if (state.streamSource.get() == &buffer)
            rewrite.buffer = state.streamSource;
        else if (state.indices.get() == &buffer)
            rewrite.buffer = state.indices;
    }
    rewrite.offset = offset;
    rewrite.afterDraws = count_;
    rewrite.before.assign(before.begin(), before.end());
    rewrite.after.assign(after.begin(), after.end());
}

void FrameRecord::replay(const std::function<void(const RecordedDraw&)>& send)
{
    // The buffers as the first draw found them.
    for (size_t i = rewriteCount_; i-- > 0;)
        rewrites_[i].buffer->restore(rewrites_[i].offset, rewrites_[i].before);
    size_t rewrite = 0;
    const auto rewriteUpTo = [&](size_t draws) {
        for (; rewrite < rewriteCount_ && rewrites_[rewrite].afterDraws <= draws; ++rewrite)
            rewrites_[rewrite].buffer->restore(rewrites_[rewrite].offset, rewrites_[rewrite].after);
    };
    for (size_t i = 0; i < count_; ++i)
    {
        rewriteUpTo(i);
        send(current_[i]);
    }
    rewriteUpTo(count_);
    dropRewrites();
}

void FrameRecord::endFrame()
{
    std::swap(last_, current_);
    lastCount_ = count_;
    count_ = 0;
    differing_.clear();
    dropRewrites();
}

void FrameRecord::dropFrame()
{
    count_ = 0;
    differing_.clear();
    dropRewrites();
}

void FrameRecord::forgetLast()
{
    last_.clear();
    lastCount_ = 0;
    differing_.clear();
}

void FrameRecord::clear()
{
    dropRewrites();
    last_.clear();
    current_.clear();
    lastCount_ = 0;
    count_ = 0;
    differing_.clear();
}

void FrameRecord::dropRewrites()
{
    for (size_t i = 0; i < rewriteCount_; ++i)
        rewrites_[i].buffer.reset();
    rewriteCount_ = 0;
}
}

