#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// A small reader of TGA pictures that takes its input through callbacks, so
// it works on files and on bytes held in memory alike.
namespace Tga
{

enum Error : int
{
    TGA_OK = 0,
    TGA_ERROR = 1,
    TGA_OOM = 2,
    TGA_OPEN_FAIL = 3,
    TGA_SEEK_FAIL = 4,
    TGA_READ_FAIL = 5,
    TGA_WRITE_FAIL = 6,
    TGA_UNKNOWN_SUB_FORMAT = 7,
};

// Flags of readScanlines.
constexpr unsigned TGA_FLIP_ROWS = 0x02;    // the file's rows run from the bottom
constexpr unsigned TGA_FLIP_COLUMNS = 0x04; // the file's pixels run from the right
constexpr unsigned TGA_IMAGE_DATA = 0x40;   // read pixels (the image loader always sets it)
constexpr unsigned TGA_RGB = 0x20;          // swap to red-green-blue order

constexpr std::size_t HeaderSize = 18;

struct Header
{
    std::uint8_t idLength = 0;
    std::uint8_t colourMapType = 0;
    std::uint8_t imageType = 0;
    std::uint16_t colourMapFirst = 0;
    std::uint16_t colourMapLength = 0;
    std::uint8_t colourMapEntryBits = 0;
    std::uint16_t xOrigin = 0;
    std::uint16_t yOrigin = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t depth = 0;
    std::uint8_t alphaBits = 0;
    bool horizontalFlag = false;
    bool verticalFlag = false; // rows stored from the top

    bool isRunLengthEncoded() const { return imageType >= 9 && imageType <= 11; }
    bool isColourMapped() const { return imageType == 1 || imageType == 9; }
    // 15-bit pixels and map entries take two bytes.
    unsigned pixelSize() const { return (depth + 7u) / 8u; }
    unsigned colourMapEntrySize() const { return (colourMapEntryBits + 7u) / 8u; }
    // Bytes before the first pixel: header, id field and colour map.
    std::uint64_t pixelDataOffset() const;
};

struct Reader;

// Callbacks work like their C stdio namesakes on the reader's user data.
using GetcFunc = int (*)(Reader& reader);                                                            // byte or -1
using ReadFunc = std::size_t (*)(Reader& reader, void* buffer, std::size_t size, std::size_t count); // elements read
using SeekFunc = int (*)(Reader& reader, long offset, int whence);
using TellFunc = long (*)(Reader& reader);
using ErrorFunc = void (*)(Reader& reader, int code);

// A run-length packet may go on into the next line.
struct Packet
{
    unsigned remaining = 0;
    bool isRun = false;
    std::uint8_t value[4] = {};
};

struct Reader
{
    void* userData = nullptr;
    long position = 0; // file offset after the last operation
    int lastError = TGA_OK;
    Header header;
    Packet packet;
    ErrorFunc errorCallback = nullptr;
    GetcFunc getc = nullptr;
    ReadFunc read = nullptr;
    SeekFunc seek = nullptr;
    TellFunc tell = nullptr;
};

std::unique_ptr<Reader> openReader(void* userData, GetcFunc getc, ReadFunc read, SeekFunc seek, TellFunc tell);

// Reads and checks the 18-byte header; returns the error code (TGA_OK on success).
int readHeader(Reader& reader);

// Reads `count` lines from `firstLine` into `buffer` (header.height lines of
// pixelSize() * width bytes), the file's own pixel bytes. Returns the number
// of lines read. Run-length lines are read from the first line on.
unsigned readScanlines(Reader& reader, std::uint8_t* buffer, unsigned firstLine, unsigned count, unsigned flags);

// Decodes one run-length encoded line of header.width pixels, going on with
// the packet the line before left unfinished; 0 on success, 1 on a short read.
int readRunLengthLine(Reader& reader, std::uint8_t* line);

// Reads the colourMapLength entries of colourMapEntrySize() bytes each into
// `entries`; TGA_OK or the error code.
int readColourMap(Reader& reader, std::uint8_t* entries);

const char* errorText(int code);

// Records an error on the reader, calls its error callback and writes the
// library's line to the standard error stream.
void reportError(Reader& reader, int code, const char* file, int line);

} // namespace Tga
