/*
 * Decodes a JPEG held in memory line by line through libjpeg. Call start first, then readLine for
 * each output row, then finish; all three return false on failure. The library reads its input
 * through the callbacks here, which serve the caller's buffer directly, so that buffer must
 * outlive the decoder. Fatal library errors leave through errorExit, which jumps back into
 * whichever of the three methods is running. CMYK rows take a detour through ink_ and come out as
 * three bytes per pixel.
 */
#include "engine/internals/engine/jpeg_decompressor.h"

#include "engine/internals/logger/logger.h"

#include <algorithm>

JpegDecompressor::JpegDecompressor(const std::uint8_t* data, std::size_t size)
{
    // jpeg_std_error fills in the whole error table, so our two handlers must be set after it.
    info_.err = jpeg_std_error(&error_.library);
    error_.library.error_exit = &errorExit;
    error_.library.output_message = &outputMessage;

    source_.library.init_source = &initSource;
    source_.library.fill_input_buffer = &fillInputBuffer;
    source_.library.skip_input_data = &skipInputData;
    source_.library.resync_to_restart = &jpeg_resync_to_restart;
    source_.library.term_source = &termSource;
    source_.library.next_input_byte = data;
    // The source looks empty until the library calls initSource while reading the header.
    source_.library.bytes_in_buffer = 0;
    source_.data = data;
    source_.size = size;
    source_.offset = 0;

    jpeg_create_decompress(&info_);
    // Set after creation, because jpeg_create_decompress clears the struct apart from err and
    // client_data.
    info_.src = &source_.library;
    info_.mem->max_memory_to_use = MaxLibraryMemory;
}

JpegDecompressor::~JpegDecompressor()
{
    jpeg_destroy_decompress(&info_);
}

bool JpegDecompressor::start(std::uint32_t maxSide, bool blueFirst)
{
    // Each entry point sets its own jump target, since one set by a method that has returned is no
    // longer valid.
    if (setjmp(error_.jump))
        return false;
    jpeg_read_header(&info_, TRUE);
    // Checked before jpeg_start_decompress, which allocates the working buffers for the picture
    // size.
    if (info_.image_width > maxSide || info_.image_height > maxSide)
    {
        ORB_LOG_ERROR("JPEG picture of %u x %u is too large", unsigned(info_.image_width),
                      unsigned(info_.image_height));
        return false;
    }
    blueFirst_ = blueFirst;
    if (blueFirst && info_.out_color_space == JCS_RGB)
        info_.out_color_space = JCS_EXT_BGR;
    const bool cmyk = info_.jpeg_color_space == JCS_CMYK || info_.jpeg_color_space == JCS_YCCK;
    if (cmyk)
    {
        // The library turns YCCK into CMYK but not CMYK into colour. Files
        // with Adobe's marker store the inks inverted (0 is full ink).
        info_.out_color_space = JCS_CMYK;
        inkInverted_ = info_.saw_Adobe_marker;
    }
    if (jpeg_start_decompress(&info_) != TRUE)
        return false;
    if (cmyk)
        ink_.resize(std::size_t(info_.output_width) * 4);
    return true;
}

bool JpegDecompressor::readLine(std::uint8_t* line)
{
    if (setjmp(error_.jump))
        return false;
    // A non-empty ink_ marks a CMYK picture: the row lands there first and is then converted into
    // line.
    JSAMPROW rows[1] = {ink_.empty() ? line : ink_.data()};
    if (jpeg_read_scanlines(&info_, rows, 1) != 1)
        return false;
    if (!ink_.empty())
        inkToColour(line);
    return true;
}

void JpegDecompressor::inkToColour(std::uint8_t* line) const
{
    // Red goes to byte 2 and blue to byte 0 when blue comes first, the other way round otherwise.
    const int first = blueFirst_ ? 2 : 0;
    for (std::size_t i = 0; i < ink_.size(); i += 4, line += 3)
    {
        // Light left by an ink, 255 where there is none.
        const auto light = [&](std::size_t c) { return unsigned(inkInverted_ ? ink_[i + c] : 255 - ink_[i + c]); };
        const unsigned black = light(3);
        // Adding 127 rounds to nearest: light 128 under black light 128 gives (16384 + 127) / 255
        // = 64.
        line[first] = std::uint8_t((light(0) * black + 127) / 255);
        line[1] = std::uint8_t((light(1) * black + 127) / 255);
        line[2 - first] = std::uint8_t((light(2) * black + 127) / 255);
    }
}

bool JpegDecompressor::finish()
{
    if (setjmp(error_.jump))
        return false;
    return jpeg_finish_decompress(&info_) == TRUE;
}

void JpegDecompressor::errorExit(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    ORB_LOG_ERROR("JPEG: %s", text);
    // The library requires error_exit not to return. The cast relies on library being the first
    // member of ErrorManager.
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void JpegDecompressor::outputMessage(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    ORB_LOG_WARNING("JPEG: %s", text);
}

void JpegDecompressor::initSource(j_decompress_ptr info)
{
    auto* source = reinterpret_cast<MemorySource*>(info->src);
    source->library.next_input_byte = source->data;
    source->library.bytes_in_buffer = source->size;
    source->offset = 0;
}

boolean JpegDecompressor::fillInputBuffer(j_decompress_ptr info)
{
    // Every byte was handed over in initSource, and the library asks for more
    // only once its own (possibly not yet written back) position reached the
    // end: the picture is truncated. Rewinding to the written-back position
    // instead would feed the same bytes forever.
    ERREXIT(info, JERR_INPUT_EOF);
    return FALSE;
}

void JpegDecompressor::skipInputData(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    auto* source = reinterpret_cast<MemorySource*>(info->src);
    const std::size_t consumed = std::size_t(source->library.next_input_byte - source->data);
    // Clamped to the end: with 100 bytes, 90 consumed and 20 to skip, the offset is 100 and the
    // next read reports truncation.
    source->offset = std::min(source->size, consumed + std::size_t(count));
    source->library.next_input_byte = source->data + source->offset;
    source->library.bytes_in_buffer = source->size - source->offset;
}

void JpegDecompressor::termSource(j_decompress_ptr) {}
