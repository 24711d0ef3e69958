#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// Room for the per-frame state of playing animations, in blocks of 32 bytes
// taken from chunks that never move, the lowest free ones first: instances
// made one after another lie one after another, and a frame that updates them
// in that order walks the memory straight on. Instances are made and dropped
// on loader threads too, so taking and giving back is locked; the state
// itself is used only by the thread that holds its instance.
class AnimationStatePool
{
public:
    static constexpr std::size_t blockSize = 32;
    static constexpr std::uint32_t blocksPerChunk = 64;

    struct Run
    {
        void* memory = nullptr;
        std::uint32_t chunk = 0;
        std::uint32_t first = 0;
        std::uint32_t count = 0;
    };

    // Lives until the process ends: instances in static objects may be let
    // go after every other static is gone.
    static AnimationStatePool& instance()
    {
        static AnimationStatePool* pool = new AnimationStatePool;
        return *pool;
    }

    // count consecutive blocks, 1 to blocksPerChunk.
    Run take(std::uint32_t count)
    {
        const std::uint64_t mask = count >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << count) - 1;
        const std::lock_guard<std::mutex> lock(mutex_);
        for (std::uint32_t c = firstOpen_; c < used_.size(); ++c)
        {
            const std::uint64_t used = used_[c];
            if (used == ~std::uint64_t(0))
            {
                if (c == firstOpen_)
                    ++firstOpen_;
                continue;
            }
            for (std::uint32_t first = 0; first + count <= blocksPerChunk; ++first)
                if ((used & (mask << first)) == 0)
                    return claim(c, first, count, mask);
        }
        chunks_.push_back(std::make_unique<Chunk>());
        used_.push_back(0);
        return claim(std::uint32_t(used_.size() - 1), 0, count, mask);
    }

    void give(const Run& run)
    {
        if (!run.memory)
            return;
        const std::uint64_t mask = run.count >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << run.count) - 1;
        const std::lock_guard<std::mutex> lock(mutex_);
        used_[run.chunk] &= ~(mask << run.first);
        if (run.chunk < firstOpen_)
            firstOpen_ = run.chunk;
    }

private:
    struct alignas(64) Chunk
    {
        std::byte bytes[blockSize * blocksPerChunk];
    };

    Run claim(std::uint32_t chunk, std::uint32_t first, std::uint32_t count, std::uint64_t mask)
    {
        used_[chunk] |= mask << first;
        return {chunks_[chunk]->bytes + first * blockSize, chunk, first, count};
    }

    std::mutex mutex_;
    std::vector<std::unique_ptr<Chunk>> chunks_;
    std::vector<std::uint64_t> used_;
    std::uint32_t firstOpen_ = 0;
};
