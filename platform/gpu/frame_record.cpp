/*
 * Keeps this frame's draws beside the last frame's, works out which pixels differ, and sends the
 * draws later with the buffer contents they were recorded with. A caller fills the slot from
 * next(), reports any difference with nextDiffers(), and only then calls add(), since both work on
 * the slot at count_. Buffer rewrites are logged with the number of draws before them, which lets
 * replay() wind the bytes back and forward again. Ending a frame swaps the two lists, while
 * dropping it keeps the last one.
 */
#include "platform/gpu/frame_record.h"

#include "platform/gpu/draw_bounds.h"

#include <algorithm>

namespace Platform::Gpu
{
// The list keeps its size between frames, so a slot may still hold an older draw until it is
// filled again. A later call can grow the list, which invalidates references handed out before.
RecordedDraw& FrameRecord::next()
{
    if (count_ == current_.size())
        current_.emplace_back();
    return current_[count_];
}

namespace
{
// Rectangles kept apart at most; each costs a pass over the frame's draws.
constexpr size_t MostAreas = 4;
// What a pass costs beside its pixels, in pixels: joining two areas that
// grow by less than that is cheaper.
constexpr uint64_t PassCost = uint64_t(32) * 32;

uint64_t pixels(const PixelRect& rect)
{
    return uint64_t{rect.width()} * rect.height();
}

// Pixels the joined rectangle covers beyond the sum of the two. Two 10 by 10 squares side by side
// with a gap of 10 join to 30 by 10: 300 - 200 = 100. The min keeps the unsigned subtraction from
// wrapping when they overlap.
uint64_t growth(const PixelRect& a, const PixelRect& b)
{
    return pixels(unite(a, b)) - std::min(pixels(unite(a, b)), pixels(a) + pixels(b));
}

void addArea(std::vector<PixelRect>& areas, PixelRect rect)
{
    if (pixels(rect) == 0)
        return;
    for (size_t i = 0; i < areas.size();)
    {
        if (growth(areas[i], rect) <= PassCost)
        {
            rect = unite(areas[i], rect);
            areas.erase(areas.begin() + static_cast<ptrdiff_t>(i));
            // The joined rectangle is larger, so areas already passed over may now be near enough;
            // the search starts again.
            i = 0;
        }
        else
            ++i;
    }
    if (areas.size() < MostAreas)
    {
        areas.push_back(rect);
        return;
    }
    // One too many: it joins the area it grows least.
    size_t best = 0;
    for (size_t i = 1; i < areas.size(); ++i)
        if (growth(areas[i], rect) < growth(areas[best], rect))
            best = i;
    rect = unite(areas[best], rect);
    areas.erase(areas.begin() + static_cast<ptrdiff_t>(best));
    // One area has just been removed, so this call finds room and the recursion goes no deeper.
    addArea(areas, rect);
}
}

void FrameRecord::nextDiffers(std::vector<PixelRect> areas)
{
    // Indices are appended in draw order to both lists, which lets damage() walk them side by
    // side.
    if (!areas.empty())
        narrowed_.emplace_back(count_, std::move(areas));
    differing_.push_back(count_);
}

std::vector<PixelRect> FrameRecord::damage() const
{
    std::vector<PixelRect> areas;
    auto narrowed = narrowed_.begin();
    for (const size_t i : differing_)
    {
        if (narrowed != narrowed_.end() && narrowed->first == i)
        {
            for (const PixelRect& area : (narrowed++)->second)
                addArea(areas, area);
            continue;
        }
        // A draw that moved has to vanish from its old place and appear in its new one, so both
        // bounds count. The last frame must have a draw at this index, as it has when
        // matchesLast() holds.
        addArea(areas, current_[i].bounds);
        addArea(areas, last_[i].bounds);
    }
    return areas;
}

bool FrameRecord::uses(const void* resource) const
{
    // Slots from count_ on are leftovers of older frames and must not be searched.
    return std::any_of(current_.begin(), current_.begin() + static_cast<ptrdiff_t>(count_),
                       [&](const RecordedDraw& draw) { return draw.uses(resource); });
}

bool FrameRecord::usesDepth(const Surface* depthStencil) const
{
    return depthStencil != nullptr &&
           std::any_of(current_.begin(), current_.begin() + static_cast<ptrdiff_t>(count_),
                       [&](const RecordedDraw& draw) { return draw.state.depthStencil.get() == depthStencil; });
}

// A draw already added must read the buffer: the owning pointer is taken from that draw, and
// replay() uses it unchecked.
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
    // With 3 here, draws 0 to 2 see the old bytes and draw 3 the new ones.
    rewrite.afterDraws = count_;
    rewrite.before.assign(before.begin(), before.end());
    rewrite.after.assign(after.begin(), after.end());
}

void FrameRecord::replay(std::span<const PixelRect> areas,
                         const std::function<void(const PixelRect* area, const RecordedDraw&)>& send)
{
    const size_t passes = std::max<size_t>(areas.size(), 1);
    // Each pass first undoes the rewrites, newest first, so that overlapping ones end at the
    // oldest bytes: A to B to C goes back to B, then to A.
    for (size_t pass = 0; pass < passes; ++pass)
    {
        const PixelRect* area = areas.empty() ? nullptr : &areas[pass];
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
            // A draw that changes no pixel of the area is not needed there.
            if (area != nullptr && pixels(intersect(current_[i].bounds, *area)) == 0)
                continue;
            // Rewrites belonging to skipped draws are caught up here too, in their original order.
            rewriteUpTo(i);
            send(area, current_[i]);
        }
        // Rewrites after the last draw sent are applied as well, since the next pass undoes them
        // all from the latest bytes.
        rewriteUpTo(count_);
    }
    dropRewrites();
}

void FrameRecord::endFrame()
{
    std::swap(last_, current_);
    lastCount_ = count_;
    count_ = 0;
    differing_.clear();
    narrowed_.clear();
    dropRewrites();
}

void FrameRecord::dropFrame()
{
    count_ = 0;
    differing_.clear();
    narrowed_.clear();
    dropRewrites();
}

void FrameRecord::forgetLast()
{
    // The noted differences refer to the last frame's draws, so they go too; this frame's draws
    // and rewrites stay.
    last_.clear();
    lastCount_ = 0;
    differing_.clear();
    narrowed_.clear();
}

void FrameRecord::clear()
{
    dropRewrites();
    last_.clear();
    current_.clear();
    lastCount_ = 0;
    count_ = 0;
    differing_.clear();
    narrowed_.clear();
}

void FrameRecord::dropRewrites()
{
    // Only the buffers are let go; the byte vectors keep their memory for later rewrites.
    for (size_t i = 0; i < rewriteCount_; ++i)
        rewrites_[i].buffer.reset();
    rewriteCount_ = 0;
}
}
