/*
 * Turns a Clip into the bytes of an Ogg Theora file in memory, and can patch that file's first
 * header. The colour callback paints padded planes frame by frame, libtheoraenc makes packets of
 * them, and libogg packs those into pages appended to one vector. Headers have to leave the
 * encoder before the first picture goes in.
 */
#include "engine/internals/video/tests/theora_test_video.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace TheoraTestVideo
{
namespace
{

// A colour no test expects, outside the picture.
constexpr Yuv Surround{235, 16, 240};

void appendPage(std::vector<std::uint8_t>& out, const ogg_page& page)
{
    // Copied at once: the page points into the stream's own storage, which a later libogg call may
    // reuse.
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

void drainPages(ogg_stream_state& stream, std::vector<std::uint8_t>& out, bool flush)
{
    // Pageout gives a page once enough data has gathered; flush forces out the remainder, however
    // little, and so sets a page boundary.
    ogg_page page;
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page))
        appendPage(out, page);
}

// A stream of some other codec: one beginning packet and a few data packets.
void otherStreamPackets(ogg_stream_state& stream, std::vector<std::uint8_t>& out)
{
    static unsigned char header[] = "\x01other codec header";
    ogg_packet packet{};
    packet.packet = header;
    packet.bytes = sizeof header - 1;
    // Ogg wants the beginning pages of all streams ahead of any data page, so encode() calls this
    // before the video's headers.
    packet.b_o_s = 1;
    ogg_stream_packetin(&stream, &packet);
    drainPages(stream, out, true);
}

} // namespace

Yuv frameMarker(int frame)
{
    return {std::uint8_t(16 + 8 * frame), 128, 128};
}

int frameOfGrey(int grey)
{
    // Undoes the stretch, then the step of 8: marker 3 has luma 40, is drawn as (40 - 16) * 255 /
    // 219 = 28, and 28 * 219 / 255 / 8 = 3.006 rounds to 3.
    return int(std::lround(grey * 219.0 / 255.0 / 8.0));
}

Clip markedFrames(int frames)
{
    Clip clip;
    clip.width = 16;
    clip.height = 16;
    clip.frames = frames;
    clip.colour = [](int frame, std::uint32_t, std::uint32_t) { return frameMarker(frame); };
    return clip;
}

std::vector<std::uint8_t> encode(const Clip& clip)
{
    th_info info;
    th_info_init(&info);
    // Theora codes whole 16 x 16 blocks, so the frame is rounded up to a multiple of 16: offset 6
    // and width 20 make 26, coded as 32.
    info.frame_width = (clip.offsetX + clip.width + 15) & ~15u;
    info.frame_height = (clip.offsetY + clip.height + 15) & ~15u;
    info.pic_width = clip.width;
    info.pic_height = clip.height;
    info.pic_x = clip.offsetX;
    info.pic_y = clip.offsetY;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = clip.fullChroma ? TH_PF_444 : TH_PF_420;
    info.fps_numerator = clip.fps;
    info.fps_denominator = 1;
    info.quality = 63;
    info.target_bitrate = 0;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    th_info_clear(&info);
    if (!encoder)
        throw std::runtime_error("libtheoraenc refused the video's format");

    std::vector<std::uint8_t> out;
    ogg_stream_state other;
    // Initialised even when unused, so the clear at the end is valid. Serial numbers 7 and 1 tell
    // the streams' pages apart.
    ogg_stream_init(&other, 7);
    if (clip.otherStream)
        otherStreamPackets(other, out);

    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet packet;
    bool first = true;
    while (th_encode_flushheader(encoder, &comment, &packet) > 0)
    {
        ogg_stream_packetin(&stream, &packet);
        if (first)
            drainPages(stream, out, true); // the first header alone on the beginning page
        first = false;
    }
    // Theora in Ogg requires the first frame to start on a fresh page.
    drainPages(stream, out, true);
    th_comment_clear(&comment);

    const std::uint32_t fw = (clip.offsetX + clip.width + 15) & ~15u;
    const std::uint32_t fh = (clip.offsetY + clip.height + 15) & ~15u;
    // Chroma planes are subsampled by this in each direction.
    const std::uint32_t sub = clip.fullChroma ? 1 : 2;
    const std::uint32_t cw = fw / sub, ch = fh / sub;
    std::vector<std::uint8_t> planes[3] = {std::vector<std::uint8_t>(std::size_t(fw) * fh),
                                           std::vector<std::uint8_t>(std::size_t(cw) * ch),
                                           std::vector<std::uint8_t>(std::size_t(cw) * ch)};
    for (int frame = 0; frame < clip.frames; ++frame)
    {
        for (int p = 0; p < 3; ++p)
            std::memset(planes[p].data(), Surround[p], planes[p].size());
        for (std::uint32_t y = 0; y < clip.height; ++y)
            for (std::uint32_t x = 0; x < clip.width; ++x)
            {
                const Yuv c = clip.colour(frame, x, y);
                const std::uint32_t fx = clip.offsetX + x, fy = clip.offsetY + y;
                planes[0][fy * fw + fx] = c[0];
                // With 4:2:0 a 2 x 2 block shares one chroma sample, so its last painted pixel
                // decides it: frame pixel (9, 5) with cw 16 goes to 2 * 16 + 4 = 36.
                planes[1][(fy / sub) * cw + fx / sub] = c[1];
                planes[2][(fy / sub) * cw + fx / sub] = c[2];
            }
        th_ycbcr_buffer buffer;
        for (int p = 0; p < 3; ++p)
        {
            buffer[p].width = int(p ? cw : fw);
            buffer[p].height = int(p ? ch : fh);
            buffer[p].stride = buffer[p].width;
            buffer[p].data = planes[p].data();
        }
        if (th_encode_ycbcr_in(encoder, buffer) != 0)
            throw std::runtime_error("libtheoraenc refused a frame");
        while (th_encode_packetout(encoder, frame + 1 == clip.frames, &packet) > 0)
        {
            std::vector<unsigned char> corrupt;
            if (frame == clip.corruptFrame && packet.bytes > 0)
            {
                // A copy, since the packet's bytes belong to the encoder; it has to live until
                // packetin has taken them over. The top bit of the first byte marks a Theora
                // header.
                corrupt.assign(packet.packet, packet.packet + packet.bytes);
                corrupt[0] |= 0x80;
                packet.packet = corrupt.data();
            }
            ogg_stream_packetin(&stream, &packet);
        }
        drainPages(stream, out, false);
        if (clip.otherStream)
        {
            static unsigned char data[] = "other codec data";
            ogg_packet otherPacket{};
            otherPacket.packet = data;
            otherPacket.bytes = sizeof data - 1;
            otherPacket.packetno = frame + 1;
            otherPacket.e_o_s = frame + 1 == clip.frames;
            ogg_stream_packetin(&other, &otherPacket);
            drainPages(other, out, true);
        }
    }
    drainPages(stream, out, true);
    ogg_stream_clear(&stream);
    ogg_stream_clear(&other);
    th_encode_free(encoder);
    return out;
}

std::vector<std::uint8_t> withInfoHeaderBytes(std::vector<std::uint8_t> file, std::size_t offset,
                                              const std::vector<std::uint8_t>& bytes)
{
    // An Ogg page header has 27 fixed bytes, the last of them counting the segment sizes that
    // follow; their sum is the body's length. With one segment the body starts at byte 28, so
    // offset 22 is file byte 50.
    constexpr std::size_t fixedHeader = 27;
    if (file.size() < fixedHeader || std::memcmp(file.data(), "OggS", 4) != 0)
        throw std::runtime_error("the video does not start with a page");
    const std::size_t segments = file[fixedHeader - 1];
    const std::size_t headerSize = fixedHeader + segments;
    std::size_t bodySize = 0;
    for (std::size_t i = 0; i < segments; ++i)
        bodySize += file[fixedHeader + i];
    if (offset + bytes.size() > bodySize || headerSize + bodySize > file.size())
        throw std::runtime_error("the bytes lie beyond the first page");
    std::copy(bytes.begin(), bytes.end(), file.begin() + std::ptrdiff_t(headerSize + offset));

    ogg_page page;
    page.header = file.data();
    page.header_len = long(headerSize);
    page.body = file.data() + headerSize;
    page.body_len = long(bodySize);
    // Has to follow the copy and writes into file itself: libogg drops a page with a wrong
    // checksum, so the decoder would never see the changed header.
    ogg_page_checksum_set(&page);
    return file;
}

} // namespace TheoraTestVideo
