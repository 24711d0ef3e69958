/*
 * Reads a packet's raw bytes at fixed offsets. One function tests the signature; the other runs
 * its checks in order and returns the message of the first that fails, without testing the
 * signature itself.
 */
#include "engine/internals/video/theora_info_header.h"

#include <cstdint>
#include <cstring>

namespace TheoraInfoHeader
{
namespace
{

constexpr long HeaderBytes = 42;
constexpr unsigned char Signature[] = {0x80, 't', 'h', 'e', 'o', 'r', 'a'};

// A big-endian field of `size` bytes.
std::uint32_t field(const unsigned char* bytes, int size)
{
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | bytes[i];
    return value;
}

} // namespace

bool claimsTheora(const ogg_packet& packet)
{
    return packet.bytes >= long(sizeof Signature) && std::memcmp(packet.packet, Signature, sizeof Signature) == 0;
}

const char* refusal(const ogg_packet& packet)
{
    // The fields read below end at byte 29, so this length check keeps them inside the packet.
    if (packet.bytes < HeaderBytes)
        return "its Theora header is cut short";
    const unsigned char* p = packet.packet;
    if (p[7] > 3 || (p[7] == 3 && p[8] > 2))
        return "its Theora version is newer than the decoder's";
    // Frame sizes count macroblocks of 16 pixels.
    const std::uint64_t frameWidth = std::uint64_t(field(p + 10, 2)) * 16;
    const std::uint64_t frameHeight = std::uint64_t(field(p + 12, 2)) * 16;
    if (frameWidth == 0 || frameHeight == 0)
        return "frames of no size";
    // A picture 16 wide at offset 8 needs 24 pixels and fails in a frame 16 wide.
    if (field(p + 14, 3) + std::uint64_t(p[20]) > frameWidth || field(p + 17, 3) + std::uint64_t(p[21]) > frameHeight)
        return "picture past its frame's edge";
    if (field(p + 22, 4) == 0 || field(p + 26, 4) == 0)
        return "frame rate 0";
    // A header that passes every check also ends here, so call this only after a refusal.
    return "its Theora header is damaged";
}

} // namespace TheoraInfoHeader
