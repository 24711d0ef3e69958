/*
 * Reports a byte count to the resource system on construction and takes it back on destruction or
 * reassignment; a move hands the count over and leaves zero behind, so the same bytes are not
 * released twice.
 */
#include "engine/externals/rs/held_bytes.h"

#include "engine/externals/rs/resource_system.h"

#include <utility>

namespace Rs
{
HeldBytes::HeldBytes(std::size_t bytes) : bytes_(bytes)
{
    if (bytes_ != 0 && ResourceSystem::isInitialized())
        ResourceSystem::instance().holdBytes(bytes_);
}

HeldBytes::~HeldBytes()
{
    release();
}

HeldBytes::HeldBytes(HeldBytes&& other) noexcept : bytes_(std::exchange(other.bytes_, 0)) {}

HeldBytes& HeldBytes::operator=(HeldBytes&& other) noexcept
{
    if (this != &other)
    {
        release();
        bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
}

void HeldBytes::release()
{
    const std::size_t bytes = std::exchange(bytes_, 0);
    if (bytes != 0 && ResourceSystem::isInitialized())
        ResourceSystem::instance().releaseBytes(bytes);
}
}
