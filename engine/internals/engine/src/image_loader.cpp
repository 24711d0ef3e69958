/*
 * Decodes PNG, TGA and JPEG files held in memory into pixel buffers whose colour bytes run blue,
 * green, red. Each loader checks the header against size limits before it allocates the image,
 * then has the decoder write rows straight into it or converts them through a side buffer. PNG and
 * TGA read through callbacks over a shared kind of memory stream; JPEG goes through its own
 * decompressor. A loader that returns false may leave the image allocated and partly filled.
 */
#include "engine/internals/engine/image_loader.h"

#include "engine/internals/engine/jpeg_decompressor.h"
#include "engine/internals/engine/memory_stream.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/tga/tga.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <png.h>
#include <utility>
#include <vector>

namespace
{

// Deflate expands its input at most about 1032 times; a PNG header that
// promises more pixels than its file can hold is damaged.
constexpr std::uint64_t MaxDeflateRatio = 1032;

// Owns what the PNG decoder needs for one file. It is created by loadPNG, outside the function
// that sets the jump, so its destructor still runs after libpng has jumped out of a failed read.
struct PngReadState
{
    const char* fileName = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    MemoryStream stream;
    std::vector<png_bytep> rows;

    // Also right when creation failed halfway: libpng ignores a null png, and a null info is
    // passed on as no info at all.
    ~PngReadState() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

void readPngBytes(png_structp png, png_bytep destination, png_size_t length)
{
    auto* stream = static_cast<MemoryStream*>(png_get_io_ptr(png));
    // A short read must not return normally, or libpng would go on with bytes that were never
    // filled in.
    if (memoryStreamRead(destination, 1, length, *stream) != length)
        png_error(png, "the file ends early");
}

// The library's messages go to the engine's log under the file's name; after
// an error it leaves by the jump set in decodePng.
void pngError(png_structp png, png_const_charp message)
{
    ORB_LOG_ERROR("PNG '%s': %s", static_cast<PngReadState*>(png_get_error_ptr(png))->fileName, message);
    // libpng requires that an error handler does not return, so control leaves here and comes back
    // at the setjmp with a nonzero value.
    png_longjmp(png, 1);
}

void pngWarning(png_structp png, png_const_charp message)
{
    ORB_LOG_WARNING("PNG '%s': %s", static_cast<PngReadState*>(png_get_error_ptr(png))->fileName, message);
}

// Everything libpng may leave by its error jump lives in `state` or `image`,
// outside this frame.
bool decodePng(PngReadState& state, ImageData& image)
{
    // The jump skips destructors in the frames it crosses, and locals changed after this point are
    // not reliable once it returns here. That is why nothing but the failure result is produced on
    // this path.
    if (setjmp(png_jmpbuf(state.png)))
        return false;

    png_set_read_fn(state.png, &state.stream, &readPngBytes);
    png_set_user_limits(state.png, ImageLoader::MaxPictureSide, ImageLoader::MaxPictureSide);
    png_read_info(state.png, state.info);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
    png_get_IHDR(state.png, state.info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);

    // Bytes in one unpacked row: the bits rounded up to whole bytes, plus the filter byte PNG puts
    // before each row. Ten grey pixels of 1 bit give (10 + 7) / 8 + 1 = 3. The sums are done in 64
    // bits so that large pictures do not wrap.
    const std::uint64_t rawRowSize =
        (std::uint64_t(width) * png_get_channels(state.png, state.info) * bitDepth + 7) / 8 + 1;
    if (rawRowSize * height > MaxDeflateRatio * (std::uint64_t(state.stream.size) + 1))
    {
        ORB_LOG_ERROR("PNG '%s': a picture of %u x %u cannot come from %lld bytes", state.fileName, unsigned(width),
                      unsigned(height), static_cast<long long>(state.stream.size));
        return false;
    }

    // Asked before the transformations are set, because the tRNS chunk decides both whether alpha
    // is added and whether grey has to become colour.
    const bool hasTransparency = png_get_valid(state.png, state.info, PNG_INFO_tRNS) != 0;
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(state.png);
    if (hasTransparency)
        png_set_tRNS_to_alpha(state.png);
    if (bitDepth == 16)
        png_set_strip_16(state.png);
    // Grey of fewer than 8 bits is scaled up (white is 255), not just unpacked.
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(state.png);
    else if (bitDepth < 8)
        png_set_packing(state.png);
    // Grey with alpha has no texture format: it becomes blue-green-red-alpha.
    if (colourType == PNG_COLOR_TYPE_GRAY_ALPHA || (colourType == PNG_COLOR_TYPE_GRAY && hasTransparency))
        png_set_gray_to_rgb(state.png);
    png_set_bgr(state.png);
    png_set_interlace_handling(state.png);
    // The transformations take effect on the reported colour type and row size only after this
    // call, so the format is chosen below it and not from the header values.
    png_read_update_info(state.png, state.info);

    TextureFormat format = TF_Unknown;
    switch (png_get_color_type(state.png, state.info))
    {
    case PNG_COLOR_TYPE_GRAY:
        format = TF_L8;
        break;
    case PNG_COLOR_TYPE_RGB:
        format = TF_R8G8B8;
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        format = TF_A8R8G8B8;
        break;
    default:
        break;
    }
    const std::size_t rowSize = std::size_t(width) * getPixelSize(format);
    // The rows handed to libpng are spaced by rowSize, so a row that libpng would make longer or
    // shorter than that must be refused before it writes.
    if (format == TF_Unknown || png_get_rowbytes(state.png, state.info) != rowSize)
    {
        ORB_LOG_ERROR("PNG '%s': pixels of colour type %d and depth %d have no texture format", state.fileName,
                      colourType, bitDepth);
        return false;
    }

    image.allocate(width, height, format);
    // An interlaced picture is filled in several passes over all its rows, so libpng is given the
    // address of every row at once.
    state.rows.resize(height);
    for (png_uint_32 row = 0; row < height; ++row)
        state.rows[row] = image.data.get() + row * rowSize;
    png_read_image(state.png, state.rows.data());
    png_read_end(state.png, nullptr);
    return true;
}

MemoryStream& streamOf(Tga::Reader& reader)
{
    return *static_cast<MemoryStream*>(reader.userData);
}

int tgaGetc(Tga::Reader& reader)
{
    std::uint8_t byte = 0;
    // End of data is reported as -1, which no byte value can be mistaken for.
    return memoryStreamRead(&byte, 1, 1, streamOf(reader)) == 1 ? byte : -1;
}

std::size_t tgaRead(Tga::Reader& reader, void* buffer, std::size_t size, std::size_t count)
{
    // The stream counts bytes while the reader expects whole items, so the result is divided by
    // the item size; an item size of 0 would divide by zero and is answered first.
    return size == 0 ? 0 : memoryStreamRead(buffer, size, count, streamOf(reader)) / size;
}

int tgaSeek(Tga::Reader& reader, long offset, int whence)
{
    // Translates the C seek origins into the stream's own numbers: current is 0, start is 1 and
    // end is 2.
    const int mode = whence == SEEK_CUR ? 0 : whence == SEEK_END ? 2 : 1;
    memoryStreamSeek(mode, streamOf(reader), offset);
    return 0;
}

long tgaTell(Tga::Reader& reader)
{
    return long(streamOf(reader).position);
}

// Whether the file can hold the pixels its header promises. A run-length
// packet holds at most 128 pixels, and may go on into the next line.
bool tgaFitsFile(const Tga::Header& header, std::size_t fileSize)
{
    const std::uint64_t pixelSize = header.pixelSize();
    const std::uint64_t pixels = std::uint64_t(header.height) * header.width;
    // The least the file must hold. Run-length data is taken at its best case, one count byte and
    // one pixel for each 128 pixels: 300 pixels of 3 bytes need 3 packets of 4 bytes, so 12 bytes,
    // against 900 uncompressed.
    const std::uint64_t needed =
        header.isRunLengthEncoded() ? (pixels + 127u) / 128u * (1 + pixelSize) : pixels * pixelSize;
    return header.pixelDataOffset() + needed <= fileSize;
}

// Whether the loader reads this kind of picture; says why not under the file's name.
bool tgaIsReadable(const Tga::Header& header, std::size_t fileSize, const char* fileName)
{
    const unsigned type = header.imageType;
    // Types 1 to 3 are colour-mapped, true-colour and grey pixels, and 9 to 11 are the same three
    // with run-length packets.
    if (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11)
    {
        ORB_LOG_ERROR("TGA '%s': image type %u holds no picture it reads", fileName, type);
        return false;
    }
    if (header.isColourMapped())
    {
        const unsigned bits = header.colourMapEntryBits;
        if (header.colourMapType != 1 || header.colourMapLength == 0)
        {
            ORB_LOG_ERROR("TGA '%s': colour-mapped pixels without a colour map", fileName);
            return false;
        }
        if (bits != 15 && bits != 16 && bits != 24 && bits != 32)
        {
            ORB_LOG_ERROR("TGA '%s': colour map entries of %u bits are not read", fileName, bits);
            return false;
        }
    }
    else if ((type == 3 || type == 11) && header.depth != 8)
    {
        ORB_LOG_ERROR("TGA '%s': grey pixels of %u bits are not read", fileName, unsigned(header.depth));
        return false;
    }
    if (header.width == 0 || header.height == 0 || header.width > ImageLoader::MaxPictureSide ||
        header.height > ImageLoader::MaxPictureSide)
    {
        ORB_LOG_ERROR("TGA '%s': a picture of %u x %u has no usable size", fileName, unsigned(header.width),
                      unsigned(header.height));
        return false;
    }
    // Checked last, once type and size are known to be usable, and before loadTGA allocates
    // anything for the pixels.
    if (!tgaFitsFile(header, fileSize))
    {
        ORB_LOG_ERROR("TGA '%s': a picture of %u x %u does not fit in its %zu bytes", fileName, unsigned(header.width),
                      unsigned(header.height), fileSize);
        return false;
    }
    return true;
}

// The format stored colours of `bits` bits become. A 5-5-5 pixel's attribute
// bit is alpha where the header gives the pixels alpha bits; in map entries it
// is not, as ImageMagick and ffmpeg read them.
TextureFormat tgaFormat(unsigned bits, bool attributeIsAlpha)
{
    switch (bits)
    {
    case 8:
        return TF_L8;
    case 16:
        return attributeIsAlpha ? TF_A8R8G8B8 : TF_R8G8B8;
    case 15:
    case 24:
        return TF_R8G8B8;
    case 32:
        return TF_A8R8G8B8;
    default:
        return TF_Unknown;
    }
}

// A 5-bit channel widened to 8 bits, rounded down as ImageMagick does.
std::uint8_t widen5(unsigned value)
{
    // The full range is kept: 31 becomes 255, and 16 becomes 131 (4080 / 31 is 131.6).
    return std::uint8_t(value * 255u / 31u);
}

// One stored colour of `bits` bits as a pixel of `format`.
void convertTgaColour(const std::uint8_t* stored, unsigned bits, TextureFormat format, std::uint8_t* pixel)
{
    if (bits != 15 && bits != 16)
    {
        // Whole-byte colours are already in the image's byte order. A format with fewer bytes than
        // the stored colour takes the leading ones and leaves the alpha behind.
        std::memcpy(pixel, stored, getPixelSize(format));
        return;
    }
    // The two bytes are stored low byte first, with blue in the lowest five bits, then green, then
    // red. The value 0x7C00 is therefore pure red and gives the bytes 0, 0, 255, with alpha 0
    // where the format has one.
    const unsigned value = stored[0] | unsigned(stored[1]) << 8;
    const std::uint8_t bgra[4] = {widen5(value & 31u), widen5(value >> 5 & 31u), widen5(value >> 10 & 31u),
                                  std::uint8_t(value & 0x8000u ? 255 : 0)};
    std::memcpy(pixel, bgra, getPixelSize(format));
}

// Colour-mapped pixels become the map's colours.
bool applyColourMap(Tga::Reader& reader, const std::vector<std::uint8_t>& indices, ImageData& image,
                    const char* fileName)
{
    const Tga::Header& header = reader.header;
    std::vector<std::uint8_t> entries(std::size_t(header.colourMapLength) * header.colourMapEntrySize());
    if (Tga::readColourMap(reader, entries.data()) != Tga::TGA_OK)
    {
        ORB_LOG_ERROR("TGA '%s': its colour map ends early", fileName);
        return false;
    }
    const unsigned pixelSize = getPixelSize(image.format);
    // The map is converted once, up front, so that each pixel afterwards costs one copy however
    // its colour was stored.
    std::vector<std::uint8_t> colours(std::size_t(header.colourMapLength) * pixelSize);
    for (std::size_t i = 0; i < header.colourMapLength; ++i)
        convertTgaColour(entries.data() + i * header.colourMapEntrySize(), header.colourMapEntryBits, image.format,
                         colours.data() + i * pixelSize);

    std::uint8_t* pixel = image.data.get();
    for (const std::uint8_t index : indices)
    {
        // Indices count from the map's first entry. With a first of 16 and a length of 4, index 18
        // picks entry 2 and index 20 fails. An index below the first wraps to a huge number here,
        // which the test on the raw index catches.
        const unsigned entry = unsigned(index) - header.colourMapFirst;
        if (index < header.colourMapFirst || entry >= header.colourMapLength)
        {
            ORB_LOG_ERROR("TGA '%s': colour index %u lies outside its map of %u entries from %u", fileName,
                          unsigned(index), unsigned(header.colourMapLength), unsigned(header.colourMapFirst));
            return false;
        }
        std::memcpy(pixel, colours.data() + std::size_t(entry) * pixelSize, pixelSize);
        pixel += pixelSize;
    }
    return true;
}

} // namespace

bool ImageLoader::loadPNG(const std::uint8_t* fileData, std::size_t fileSize, ImageData& image, const char* fileName)
{
    PngReadState state;
    state.fileName = fileName;
    state.stream.data = fileData;
    state.stream.size = std::int64_t(fileSize);
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, &pngError, &pngWarning);
    if (state.png)
        state.info = png_create_info_struct(state.png);
    if (!state.info)
    {
        ORB_LOG_ERROR("PNG '%s': no memory for the decoder", fileName);
        return false;
    }
    return decodePng(state, image);
}

bool ImageLoader::loadTGA(const std::uint8_t* fileData, std::size_t fileSize, ImageData& image, const char* fileName)
{
    // Declared before the reader, which keeps a pointer to it, so that it is destroyed after the
    // reader.
    MemoryStream stream;
    stream.data = fileData;
    stream.size = std::int64_t(fileSize);
    auto reader = Tga::openReader(&stream, &tgaGetc, &tgaRead, &tgaSeek, &tgaTell);
    if (!reader)
    {
        ORB_LOG_ERROR("TGA '%s': no memory for the reader", fileName);
        return false;
    }
    if (Tga::readHeader(*reader) != Tga::TGA_OK)
    {
        if (reader->lastError == Tga::TGA_UNKNOWN_SUB_FORMAT)
            ORB_LOG_ERROR("TGA '%s': pixels of %u bits%s are not read", fileName, unsigned(reader->header.depth),
                          reader->header.colourMapType != 0 ? " with a colour map" : "");
        else
            ORB_LOG_ERROR("TGA '%s': its header is cut short", fileName);
        return false;
    }

    const Tga::Header& header = reader->header;
    if (!tgaIsReadable(header, fileSize, fileName))
        return false;
    const bool mapped = header.isColourMapped();
    image.allocate(header.width, header.height,
                   mapped ? tgaFormat(header.colourMapEntryBits, false)
                          : tgaFormat(header.depth, header.alphaBits != 0));

    // Stored bytes that are not the engine's are read aside and converted.
    const bool inPlace = !mapped && header.depth != 15 && header.depth != 16;
    std::vector<std::uint8_t> stored(inPlace ? 0 : std::size_t(header.width) * header.height * header.pixelSize());
    // Rows and columns are flipped unless the header says the picture is already stored top to
    // bottom and left to right, so the image always starts at its top left pixel.
    const unsigned flags = Tga::TGA_IMAGE_DATA | (header.verticalFlag ? 0u : Tga::TGA_FLIP_ROWS) |
                           (header.horizontalFlag ? Tga::TGA_FLIP_COLUMNS : 0u);
    if (Tga::readScanlines(*reader, inPlace ? image.data.get() : stored.data(), 0, header.height, flags) !=
        header.height)
    {
        ORB_LOG_ERROR("TGA '%s': its pixels end early", fileName);
        return false;
    }
    if (mapped)
        return applyColourMap(*reader, stored, image, fileName);
    const unsigned pixelSize = getPixelSize(image.format);
    // Only 15 and 16 bit pixels reach this loop with anything to do: for pixels read in place the
    // side buffer is empty and the loop does not run.
    for (std::size_t i = 0; i < stored.size() / 2; ++i)
        convertTgaColour(stored.data() + i * 2, header.depth, image.format, image.data.get() + i * pixelSize);
    return true;
}

bool ImageLoader::loadJPEG(ImageData& image, const std::uint8_t* fileData, std::size_t fileSize)
{
    // Colour comes out blue first from the decompressor, so nothing is
    // swapped afterwards.
    JpegDecompressor decompressor(fileData, fileSize);
    if (!decompressor.start(MaxPictureSide, true))
        return false;

    TextureFormat format = TF_Unknown;
    switch (decompressor.components())
    {
    case 1:
        format = TF_L8;
        break;
    case 3:
        format = TF_R8G8B8;
        break;
    default:
        ORB_NOENTRY();
        return false;
    }

    image.allocate(decompressor.width(), decompressor.height(), format);
    const std::size_t lineSize = std::size_t(image.width) * getPixelSize(format);
    for (std::uint32_t row = 0; row < image.height; ++row)
    {
        if (!decompressor.readLine(image.data.get() + row * lineSize))
            return false;
    }
    // A file whose lines were all read can still fail here, so the image counts as loaded only on
    // this result.
    return decompressor.finish();
}

bool ImageLoader::loadJPEGWithAlpha(ImageData& image, const std::uint8_t* colourData, std::size_t colourSize,
                                    const std::uint8_t* alphaData, std::size_t alphaSize)
{
    JpegDecompressor colour(colourData, colourSize);
    if (!colour.start(MaxPictureSide))
        return false;
    const int components = colour.components();
    if (components != 1 && components != 3)
    {
        ORB_NOENTRY();
        return false;
    }

    // Four bytes a pixel are reserved from the start: the colour pass writes the first three and
    // leaves the fourth unset until the alpha pass fills it.
    image.allocate(colour.width(), colour.height(), TF_A8R8G8B8);
    std::vector<std::uint8_t> line(std::size_t(image.width) * components);
    for (std::uint32_t row = 0; row < image.height; ++row)
    {
        if (!colour.readLine(line.data()))
            return false;
        std::uint8_t* pixel = image.data.get() + std::size_t(row) * image.width * 4;
        const std::uint8_t* source = line.data();
        for (std::uint32_t x = 0; x < image.width; ++x, pixel += 4, source += components)
        {
            // The lines here come red first, so the outer channels are exchanged on the way. A
            // grey picture has one component, which is repeated in all three.
            pixel[0] = source[components == 3 ? 2 : 0];
            pixel[1] = source[components == 3 ? 1 : 0];
            pixel[2] = source[0];
        }
    }
    if (!colour.finish())
        return false;

    JpegDecompressor alpha(alphaData, alphaSize);
    if (!alpha.start(MaxPictureSide))
        return false;
    // Alpha is laid over the colours pixel for pixel, so both pictures must agree in size before
    // any alpha line is read.
    if (alpha.width() != image.width || alpha.height() != image.height)
    {
        ORB_LOG_ERROR("Dimensions of JPEG alpha are different from RGB (%d;%d) != (%d;%d)", int(image.width),
                      int(image.height), int(alpha.width()), int(alpha.height()));
        return false;
    }
    const int alphaComponents = alpha.components();
    line.resize(std::size_t(image.width) * alphaComponents);
    for (std::uint32_t row = 0; row < image.height; ++row)
    {
        if (!alpha.readLine(line.data()))
            return false;
        std::uint8_t* pixel = image.data.get() + std::size_t(row) * image.width * 4;
        // Only the first component of each alpha pixel is used, so a grey and a colour alpha
        // picture are both accepted.
        for (std::uint32_t x = 0; x < image.width; ++x)
            pixel[x * 4 + 3] = line[std::size_t(x) * alphaComponents];
    }
    return alpha.finish();
}

void flipChannels(TextureFormat format, std::uint32_t width, std::uint8_t* image, std::uint32_t height)
{
    const unsigned pixelSize = getPixelSize(format);
    ORB_CHECK(pixelSize >= 3);
    if (pixelSize < 3)
        return;
    const std::size_t pixelCount = std::size_t(width) * height;
    // Exchanges the first and third byte of each pixel, which turns red-first into blue-first and
    // back; calling it twice restores the image. Formats of fewer than three bytes are refused
    // above, since the swap would reach into the next pixel.
    for (std::size_t i = 0; i < pixelCount; ++i, image += pixelSize)
        std::swap(image[0], image[2]);
}
