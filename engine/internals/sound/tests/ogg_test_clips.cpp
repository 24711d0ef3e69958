/*
 * Builds sound clips in memory, so that the tests need few files on disk. A sine tone becomes
 * interleaved 16-bit samples, which the encoder takes in chunks, turns into Vorbis packets and
 * packs into Ogg pages appended to one string. A finished clip can also be cut down to its first
 * page and given another serial number, to stand as a damaged link behind an intact clip.
 */
#include "engine/internals/sound/tests/ogg_test_clips.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdlib>

namespace OggTestClips
{
std::vector<std::int16_t> tone(double frequency, double seconds, int channels, long rate, double amplitude)
{
    const std::size_t frames = std::size_t(seconds * double(rate));
    std::vector<std::int16_t> samples(frames * std::size_t(channels));
    for (std::size_t i = 0; i < frames; ++i)
    {
        // An amplitude of 1 peaks at 32767; anything above it would no longer fit the 16-bit
        // sample.
        const double value = amplitude * 32767.0 * std::sin(2.0 * M_PI * frequency * double(i) / double(rate));
        for (int c = 0; c < channels; ++c)
            samples[i * std::size_t(channels) + std::size_t(c)] = std::int16_t(std::lround(value));
    }
    return samples;
}

std::string encode(const std::vector<std::int16_t>& samples, int channels, long rate, int serial)
{
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.4f) != 0)
        std::abort();
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    std::string out;
    ogg_page page;
    const auto appendPage = [&out](const ogg_page& p) {
        out.append(reinterpret_cast<const char*>(p.header), std::size_t(p.header_len));
        out.append(reinterpret_cast<const char*>(p.body), std::size_t(p.body_len));
    };

    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    // Flushing ends the header pages here, because Vorbis audio has to begin on a fresh page.
    while (ogg_stream_flush(&stream, &page) != 0)
        appendPage(page);

    const std::size_t frames = samples.size() / std::size_t(channels);
    const std::size_t chunk = 1024;
    // The loop runs once more after the last samples: 2500 frames go in as 1024, 1024 and 452,
    // then a pass with count 0 ends the stream. Empty input goes straight to that last pass.
    for (std::size_t start = 0;; start += chunk)
    {
        const std::size_t count = start < frames ? std::min(chunk, frames - start) : 0;
        if (count == 0)
        {
            // Writing zero frames tells the encoder that the input is over, so it releases the
            // blocks it still holds back.
            vorbis_analysis_wrote(&dsp, 0);
        }
        else
        {
            float** buffer = vorbis_analysis_buffer(&dsp, int(count));
            for (std::size_t i = 0; i < count; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = float(samples[(start + i) * std::size_t(channels) + std::size_t(c)]) / 32768.0f;
            vorbis_analysis_wrote(&dsp, int(count));
        }
        // Blocks do not line up with chunks: one write may complete none or several, so all that
        // are ready are drained before the next write.
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet))
            {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                    appendPage(page);
            }
        }
        if (count == 0)
            break;
    }
    while (ogg_stream_flush(&stream, &page) != 0)
        appendPage(page);

    // The info goes last, since the encoder state set up from it still refers to it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

std::string toneFile(double frequency, double seconds, int channels, long rate, double amplitude)
{
    return encode(tone(frequency, seconds, channels, rate, amplitude), channels, rate);
}
std::string cutLink(const std::string& file)
{
    // The search starts at 4 to pass over the page's own "OggS" and find that of the second page.
    std::string link = file.substr(0, file.find("OggS", 4));
    // Bytes 14 to 17 of a page header hold the serial number, lowest byte first, so the default 7
    // becomes 6.
    link[14] ^= 1;
    ogg_page page{};
    page.header = reinterpret_cast<unsigned char*>(link.data());
    // A page header is 27 bytes and a table with one byte per segment, counted in byte 26. The
    // 30-byte Vorbis identification header takes one segment: 28 bytes of header and 30 of body.
    page.header_len = 27 + static_cast<unsigned char>(link[26]);
    page.body = page.header + page.header_len;
    page.body_len = long(link.size()) - page.header_len;
    // The checksum covers the serial number, so without a new one a reader would drop the page as
    // corrupt.
    ogg_page_checksum_set(&page);
    return link;
}
}
