#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
#include <vector>

// One libjpeg decompression fed from bytes in memory. Library errors and a
// picture that ends early make the calls fail instead of ending the process
// or waiting for input that never comes.
class JpegDecompressor
{
public:
    // Progressive pictures keep all their coefficients in memory; larger
    // demands fail the decoding.
    static constexpr long MaxLibraryMemory = 512L * 1024 * 1024;

    JpegDecompressor(const std::uint8_t* data, std::size_t size);
    ~JpegDecompressor();
    JpegDecompressor(const JpegDecompressor&) = delete;
    JpegDecompressor& operator=(const JpegDecompressor&) = delete;

    // Reads the header and starts decompression with the library's defaults,
    // colour pictures in blue-green-red order when blueFirst is set; pictures
    // with a side above maxSide are refused. CMYK pictures come out as
    // colour pictures of three components.
    bool start(std::uint32_t maxSide, bool blueFirst = false);
    std::uint32_t width() const { return info_.output_width; }
    std::uint32_t height() const { return info_.output_height; }
    int components() const { return ink_.empty() ? info_.output_components : 3; }
    // Decodes the next line into `line` (width * components bytes).
    bool readLine(std::uint8_t* line);
    bool finish();

private:
    struct ErrorManager
    {
        jpeg_error_mgr library;
        std::jmp_buf jump;
    };

    struct MemorySource
    {
        jpeg_source_mgr library;
        const std::uint8_t* data;
        std::size_t size;
        std::size_t offset;
    };

    static void errorExit(j_common_ptr info);
    static void outputMessage(j_common_ptr info);
    static void initSource(j_decompress_ptr info);
    static boolean fillInputBuffer(j_decompress_ptr info);
    static void skipInputData(j_decompress_ptr info, long count);
    static void termSource(j_decompress_ptr info);

    void inkToColour(std::uint8_t* line) const;

    jpeg_decompress_struct info_;
    ErrorManager error_;
    MemorySource source_;
    // One line of CMYK samples; empty for other pictures.
    std::vector<std::uint8_t> ink_;
    bool inkInverted_ = false;
    bool blueFirst_ = false;
};
