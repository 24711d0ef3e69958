#pragma once

#include "fini/layout.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>

namespace Fini
{
// A queue of objects derived from Base, kept back to back as records: a header
// word (the object's size and how to reach and move it), then the object,
// padded to the alignment unit. Objects are copied in by push, destroyed in
// place through Base's virtual destructor by clear, and never removed one by one.
//
// A growable queue moves its live objects into new storage when it grows
// (move-constructing each one and destroying the original); an external queue
// works in memory somebody else owns and refuses what does not fit.
template <class Base>
class ByteQueue
{
    static_assert(std::has_virtual_destructor_v<Base>, "queued objects are destroyed through Base");

public:
    static constexpr std::size_t kHeaderSize = Layout::kWordSize;

    static constexpr std::size_t recordSize(std::size_t objectSize)
    {
        return kHeaderSize + Layout::alignUp(objectSize);
    }

    // Without memory the queue is growable. External memory that does not start
    // on an alignment unit loses its first bytes up to the next one.
    explicit ByteQueue(std::optional<std::span<std::byte>> memory = std::nullopt);
    ~ByteQueue() { clear(); }
    ByteQueue(const ByteQueue&) = delete;
    ByteQueue& operator=(const ByteQueue&) = delete;

    // Appends a copy of the object; false, with the queue unchanged, when an
    // external queue has no room for the record.
    template <class T>
    bool push(const T& object);

    bool empty() const { return used_ == 0; }
    std::size_t usedBytes() const { return used_; }

    // Destroys every object in record order; a growable queue keeps its storage.
    void clear();

    // A cursor over the records in order. The queue must not grow while one is in use.
    class Reader
    {
    public:
        explicit Reader(const ByteQueue& queue) : position_(queue.data_), end_(queue.data_ + queue.used_) {}

        bool atEnd() const { return position_ == end_; }
        Base& object() const { return *readHeader(position_).ops->base(position_ + kHeaderSize); }
        void next() { position_ += recordSize(readHeader(position_).size); }

    private:
        std::byte* position_;
        std::byte* end_;
    };

private:
    struct RecordOps
    {
        Base* (*base)(std::byte* object);
        // Constructs the object anew at `to` from the one at `from`, which stays alive.
        void (*relocate)(std::byte* from, std::byte* to);
    };

    struct Header
    {
        const RecordOps* ops;
        std::uint32_t size;
    };
    static_assert(sizeof(Header) <= kHeaderSize);

    template <class T>
    static T* objectAt(std::byte* at)
    {
        return std::launder(reinterpret_cast<T*>(at));
    }

    template <class T>
    static Base* baseOf(std::byte* object)
    {
        return objectAt<T>(object);
    }

    template <class T>
    static void relocate(std::byte* from, std::byte* to)
    {
        ::new (static_cast<void*>(to)) T(std::move_if_noexcept(*objectAt<T>(from)));
    }

    template <class T>
    static constexpr RecordOps kOps{&baseOf<T>, &relocate<T>};

    static Header readHeader(const std::byte* record) { return Layout::readWord<Header>(record); }
    static void destroyRecords(std::byte* data, std::size_t used);

    void grow(std::size_t minimumCapacity);

    static constexpr std::size_t kInitialCapacity = 256;

    bool external_;
    std::unique_ptr<Layout::Unit[]> storage_;
    std::byte* data_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
};

template <class Base>
ByteQueue<Base>::ByteQueue(std::optional<std::span<std::byte>> memory) : external_(memory.has_value())
{
    if (!memory)
        return;
    const auto address = reinterpret_cast<std::uintptr_t>(memory->data());
    const std::size_t skip = (Layout::kAlignment - address % Layout::kAlignment) % Layout::kAlignment;
    data_ = memory->data() + std::min(skip, memory->size());
    capacity_ = memory->size() - std::min(skip, memory->size());
}

template <class Base>
template <class T>
bool ByteQueue<Base>::push(const T& object)
{
    static_assert(std::is_base_of_v<Base, T>);
    static_assert(alignof(T) <= Layout::kAlignment, "over-aligned objects cannot be queued");
    const std::size_t size = recordSize(sizeof(T));
    if (capacity_ - used_ < size)
    {
        if (external_)
            return false;
        grow(used_ + size);
    }
    std::byte* record = data_ + used_;
    ::new (static_cast<void*>(record + kHeaderSize)) T(object);
    Layout::writeWord(record, Header{&kOps<T>, static_cast<std::uint32_t>(sizeof(T))});
    used_ += size;
    return true;
}

template <class Base>
void ByteQueue<Base>::clear()
{
    destroyRecords(data_, used_);
    used_ = 0;
}

template <class Base>
void ByteQueue<Base>::destroyRecords(std::byte* data, std::size_t used)
{
    for (std::size_t at = 0; at < used;)
    {
        const Header header = readHeader(data + at);
        header.ops->base(data + at + kHeaderSize)->~Base();
        at += recordSize(header.size);
    }
}

template <class Base>
void ByteQueue<Base>::grow(std::size_t minimumCapacity)
{
    const std::size_t capacity = std::max({minimumCapacity, capacity_ * 2, kInitialCapacity});
    auto storage = std::make_unique_for_overwrite<Layout::Unit[]>(capacity / Layout::kAlignment);
    std::byte* data = reinterpret_cast<std::byte*>(storage.get());

    // Build every object anew before the originals go, so a throwing copy
    // leaves the queue as it was.
    std::size_t built = 0;
    try
    {
        while (built < used_)
        {
            const Header header = readHeader(data_ + built);
            header.ops->relocate(data_ + built + kHeaderSize, data + built + kHeaderSize);
            Layout::writeWord(data + built, header);
            built += recordSize(header.size);
        }
    }
    catch (...)
    {
        destroyRecords(data, built);
        throw;
    }
    destroyRecords(data_, used_);
    storage_ = std::move(storage);
    data_ = data;
    capacity_ = capacity;
}
}
