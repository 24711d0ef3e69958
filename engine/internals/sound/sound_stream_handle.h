#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>

// Names one stream started on a sound thread. Every start gets a number of
// its own, never used again, so the handle of an ended stream never names a
// later one, even one allocated where the ended one lay. The default handle
// names none.
class SoundStreamHandle
{
public:
    SoundStreamHandle() = default;
    SoundStreamHandle(std::nullptr_t) {}

    explicit operator bool() const { return generation_ != 0; }
    friend auto operator<=>(const SoundStreamHandle&, const SoundStreamHandle&) = default;

private:
    friend class SoundThread;
    explicit SoundStreamHandle(std::uint64_t generation) : generation_(generation) {}

    std::uint64_t generation_ = 0;
};
