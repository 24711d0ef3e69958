#pragma once

#include <cstddef>
#include <cstring>

// Sizes and words of the machine's memory block. Every header word (the
// block's owner pointer, a slot's offset word, a queued record's header) is
// one alignment unit wide, so the object behind it is suitably aligned for
// anything a state, event or parameter structure may hold.
namespace Fini::Layout
{
inline constexpr std::size_t kAlignment = alignof(std::max_align_t);

constexpr std::size_t alignUp(std::size_t size)
{
    return (size + kAlignment - 1) / kAlignment * kAlignment;
}

// The unit in which aligned storage is allocated.
struct alignas(kAlignment) Unit
{
    std::byte bytes[kAlignment];
};

inline constexpr std::size_t kWordSize = kAlignment;

// A word may hold a pointer (the block's owner): its size is the pointer's.
// NOLINTBEGIN(bugprone-sizeof-expression): sizeof(T) of a pointer word is meant
template <class T>
T readWord(const std::byte* at)
{
    static_assert(sizeof(T) <= kWordSize);
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

template <class T>
void writeWord(std::byte* at, T value)
{
    static_assert(sizeof(T) <= kWordSize);
    std::memcpy(at, &value, sizeof(T));
}
// NOLINTEND(bugprone-sizeof-expression)
}
