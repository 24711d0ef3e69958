/*
 * Makes a reader around the caller's callbacks and user data, and gives errors one route out:
 * reportError stores the code on the reader, runs the reader's callback, then prints the text from
 * errorText.
 */
#include "engine/internals/tga/tga.h"

#include <cstdio>
#include <new>

namespace Tga
{

std::uint64_t Header::pixelDataOffset() const
{
    // A 5-byte id and 256 map entries of 24 bits give 18 + 5 + 768 = 791.
    return HeaderSize + idLength + std::uint64_t(colourMapLength) * colourMapEntrySize();
}

std::unique_ptr<Reader> openReader(void* userData, GetcFunc getc, ReadFunc read, SeekFunc seek, TellFunc tell)
{
    std::unique_ptr<Reader> reader(new (std::nothrow) Reader);
    if (!reader)
    {
        std::fprintf(stderr, "Libtga:%s:%d: %s\n", __FILE__, __LINE__, errorText(TGA_OOM));
        return nullptr;
    }
    reader->userData = userData;
    reader->getc = getc;
    reader->read = read;
    reader->seek = seek;
    reader->tell = tell;
    return reader;
}

const char* errorText(int code)
{
    static const char* const texts[] = {"Success",     "Error",       "Out of memory", "Failed to open file",
                                        "Seek failed", "Read failed", "Write failed",  "Unknown sub-format"};
    // Codes index the table, so its order must follow the Error enum.
    if (code < 0 || code >= int(sizeof(texts) / sizeof(texts[0])))
        return "Error";
    return texts[code];
}

void reportError(Reader& reader, int code, const char* file, int line)
{
    reader.lastError = code;
    if (reader.errorCallback)
        reader.errorCallback(reader, code);
    std::fprintf(stderr, "Libtga:%s:%d: %s\n", file, line, errorText(code));
}

} // namespace Tga
