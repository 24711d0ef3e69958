/*
 * Reads a TGA picture in stages: the header first, since its fields set the sizes and offsets the
 * later calls use, then the colour map and the pixel lines, which seek to their own places. The
 * reader carries the state between calls: the tracked file position lets seekTo skip needless
 * seeks, and the open packet lets a run-length line go on where the last one stopped. Failures go
 * through reportError, except that a short read inside a run-length line is left for readScanlines
 * to report.
 */
#include "engine/internals/tga/tga.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace Tga
{
namespace
{

std::uint16_t littleEndian16(const std::uint8_t* bytes)
{
    // Bytes 0x34 0x12 give 0x1234, whatever the machine's own byte order.
    return std::uint16_t(bytes[0] | (bytes[1] << 8));
}

bool seekTo(Reader& reader, long offset)
{
    // A matching position needs no seek call. Otherwise the offset that tell gives afterwards
    // decides, so a failed seek shows as a mismatch.
    if (reader.position != offset)
    {
        reader.seek(reader, offset, SEEK_SET);
        reader.position = reader.tell(reader);
    }
    return reader.position == offset;
}

} // namespace

int readHeader(Reader& reader)
{
    if (!seekTo(reader, 0))
    {
        reportError(reader, TGA_SEEK_FAIL, __FILE__, __LINE__);
        return reader.lastError;
    }

    std::uint8_t bytes[HeaderSize];
    if (reader.read(reader, bytes, HeaderSize, 1) != 1)
    {
        reportError(reader, TGA_READ_FAIL, __FILE__, __LINE__);
        return reader.lastError;
    }
    // seekTo compares against this field, so it has to be brought up to date after reading.
    reader.position = reader.tell(reader);

    Header& h = reader.header;
    h.idLength = bytes[0];
    h.colourMapType = bytes[1];
    h.imageType = bytes[2];
    h.colourMapFirst = littleEndian16(bytes + 3);
    h.colourMapLength = littleEndian16(bytes + 5);
    h.colourMapEntryBits = bytes[7];
    h.xOrigin = littleEndian16(bytes + 8);
    h.yOrigin = littleEndian16(bytes + 10);
    h.width = littleEndian16(bytes + 12);
    h.height = littleEndian16(bytes + 14);
    h.depth = bytes[16];
    h.alphaBits = bytes[17] & 0x0F;
    h.horizontalFlag = (bytes[17] & 0x10) != 0;
    h.verticalFlag = (bytes[17] & 0x20) != 0;

    const bool knownDepth = h.depth == 8 || h.depth == 15 || h.depth == 16 || h.depth == 24 || h.depth == 32;
    // Colour-mapped pixels must be 8-bit indices. The depth limit also keeps pixelSize at 1 to 4
    // bytes, which is what Packet::value can hold.
    if ((h.colourMapType != 0 && h.depth != 8) || !knownDepth)
    {
        reportError(reader, TGA_UNKNOWN_SUB_FORMAT, __FILE__, __LINE__);
        return reader.lastError;
    }
    reader.lastError = TGA_OK;
    return TGA_OK;
}

int readRunLengthLine(Reader& reader, std::uint8_t* line)
{
    const unsigned pixelSize = reader.header.pixelSize();
    Packet& packet = reader.packet;
    for (unsigned x = 0; x < reader.header.width; ++x, line += pixelSize)
    {
        if (packet.remaining == 0)
        {
            const int packetHeader = reader.getc(reader);
            if (packetHeader < 0)
                return 1;
            // Headers from 128 up announce one value to repeat: 130 gives a run of 3. Lower ones
            // announce literal pixels: 2 gives 3 of them.
            packet.isRun = packetHeader >= 128;
            packet.remaining = packet.isRun ? unsigned(packetHeader) - 127 : unsigned(packetHeader) + 1;
            if (packet.isRun && reader.read(reader, packet.value, pixelSize, 1) != 1)
                return 1;
        }
        if (packet.isRun)
            std::memcpy(line, packet.value, pixelSize);
        else if (reader.read(reader, line, pixelSize, 1) != 1)
            return 1;
        --packet.remaining;
    }
    reader.lastError = TGA_OK;
    return 0;
}

int readColourMap(Reader& reader, std::uint8_t* entries)
{
    const Header& h = reader.header;
    const std::size_t size = std::size_t(h.colourMapLength) * h.colourMapEntrySize();
    if (!seekTo(reader, long(HeaderSize + h.idLength)))
    {
        reportError(reader, TGA_SEEK_FAIL, __FILE__, __LINE__);
        return reader.lastError;
    }
    // An empty map counts as read without a call, as a zero-sized element would give a count of 0.
    const bool read = size == 0 || reader.read(reader, entries, size, 1) == 1;
    reader.position = reader.tell(reader);
    if (!read)
    {
        reportError(reader, TGA_READ_FAIL, __FILE__, __LINE__);
        return reader.lastError;
    }
    reader.lastError = TGA_OK;
    return TGA_OK;
}

namespace
{

void reverseLine(std::uint8_t* line, unsigned width, unsigned pixelSize)
{
    // With width 0, width - 1 would wrap round to a huge index.
    if (width < 2)
        return;
    for (std::size_t left = 0, right = width - 1; left < right; ++left, --right)
        std::swap_ranges(line + left * pixelSize, line + (left + 1) * pixelSize, line + right * pixelSize);
}

} // namespace

unsigned readScanlines(Reader& reader, std::uint8_t* buffer, unsigned firstLine, unsigned count, unsigned flags)
{
    Header& h = reader.header;
    // Added in 64 bits, so a large firstLine and count can't wrap round and pass.
    if (std::uint64_t(firstLine) + count > h.height)
    {
        reportError(reader, TGA_ERROR, __FILE__, __LINE__);
        return 0;
    }

    const unsigned pixelSize = h.pixelSize();
    const std::size_t lineSize = std::size_t(pixelSize) * h.width;
    const std::uint64_t offset = h.pixelDataOffset() + std::uint64_t(firstLine) * lineSize;
    if (!seekTo(reader, long(offset)))
    {
        reportError(reader, TGA_SEEK_FAIL, __FILE__, __LINE__);
        return 0;
    }

    const bool runLength = h.isRunLengthEncoded();
    // A read from the top must not go on with a packet left over from an earlier pass.
    if (firstLine == 0)
        reader.packet = Packet{};
    unsigned linesRead = 0;
    for (; linesRead < count; ++linesRead)
    {
        // Flipping mirrors rows inside the block asked for: with firstLine 0 and count 4, the
        // first line read lands in row 3.
        const std::size_t row = (flags & TGA_FLIP_ROWS) ? firstLine + count - 1 - linesRead : firstLine + linesRead;
        std::uint8_t* destination = buffer + row * lineSize;
        // A picture of width 0 has empty lines, for which read gives 0 elements, so that case
        // counts as success.
        const bool ok = runLength ? readRunLengthLine(reader, destination) == 0
                                  : reader.read(reader, destination, lineSize, 1) == 1 || lineSize == 0;
        if (!ok)
            break;
        if (flags & TGA_FLIP_COLUMNS)
            reverseLine(destination, h.width, pixelSize);
    }
    reader.position = reader.tell(reader);
    if (runLength)
        h.imageType -= 8;

    if (linesRead < count)
    {
        reportError(reader, TGA_READ_FAIL, __FILE__, __LINE__);
        return linesRead;
    }

    // Swaps the first and third byte of each pixel; the fourth, present at depth 32, stays in
    // place.
    if ((flags & TGA_RGB) && (h.depth == 24 || h.depth == 32))
    {
        std::uint8_t* end = buffer + (std::size_t(firstLine) + count) * lineSize;
        for (std::uint8_t* p = buffer + std::size_t(firstLine) * lineSize; p < end; p += pixelSize)
            std::swap(p[0], p[2]);
    }
    reader.lastError = TGA_OK;
    return count;
}

} // namespace Tga
