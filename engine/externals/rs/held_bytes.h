#pragma once

#include <cstddef>

namespace Rs
{
// Bytes a loader step made and keeps for a later main-thread step (a decoded
// picture waiting to be uploaded), counted by the resource system for as long
// as it lives; see ResourceSystem::setHeldBytesBound.
class HeldBytes
{
public:
    HeldBytes() = default;
    explicit HeldBytes(std::size_t bytes);
    ~HeldBytes();
    HeldBytes(HeldBytes&& other) noexcept;
    HeldBytes& operator=(HeldBytes&& other) noexcept;
    HeldBytes(const HeldBytes&) = delete;
    HeldBytes& operator=(const HeldBytes&) = delete;

    std::size_t bytes() const { return bytes_; }

private:
    void release();

    std::size_t bytes_ = 0;
};
}
