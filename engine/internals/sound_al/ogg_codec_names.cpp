/*
 * Feeds the start of a file to libogg, gathers the codec of each beginning page once, and turns
 * the list into a phrase for the log. It is asked after a Vorbis open has failed, which is why
 * finding Vorbis is taken to mean damaged headers.
 */
#include "engine/internals/sound_al/ogg_codec_names.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// Beginning pages hold a stream's first header alone, which opens with
// its codec's mark.
std::string codecOf(const ogg_page& page)
{
    struct Mark
    {
        const char* bytes;
        std::size_t size;
        const char* codec;
    };
    // Two marks are split into adjacent literals because a hex escape takes in every hex digit
    // that follows: the F of FLAC, or the d and a's of daala, would join the number.
    static constexpr Mark marks[] = {
        {"\x01vorbis", 7, "Vorbis"},
        {"OpusHead", 8, "Opus"},
        {"\x7f"
         "FLAC",
         5, "FLAC"},
        {"fLaC", 4, "FLAC"},
        {"Speex   ", 8, "Speex"},
        {"\x80theora", 7, "Theora video"},
        {"\x80kate", 5, "Kate text"},
        {"\x80"
         "daala",
         6, "Daala video"},
    };
    // The length test comes first, so that a short page is not read past its end.
    for (const Mark& mark : marks)
        if (std::size_t(page.body_len) >= mark.size && std::memcmp(page.body, mark.bytes, mark.size) == 0)
            return mark.codec;
    return "an unknown codec";
}
}

std::string describeOggCodecs(const std::uint8_t* data, std::size_t size)
{
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    // The beginning pages come first; a little of the file holds them.
    const std::size_t head = std::min<std::size_t>(size, 65536);
    if (char* buffer = ogg_sync_buffer(&sync, long(head)))
    {
        std::memcpy(buffer, data, head);
        ogg_sync_wrote(&sync, long(head));
    }
    std::vector<std::string> codecs;
    bool anyPage = false;
    ogg_page page;
    for (int got; (got = ogg_sync_pageout(&sync, &page)) != 0;)
    {
        // A negative result means bytes were skipped to find a page; the search goes on from
        // there.
        if (got < 0)
            continue;
        anyPage = true;
        if (!ogg_page_bos(&page))
            break;
        std::string codec = codecOf(page);
        if (std::find(codecs.begin(), codecs.end(), codec) == codecs.end())
            codecs.push_back(std::move(codec));
    }
    // Pages point into the sync state's memory, so it is cleared only after the codec names have
    // been gathered as strings.
    ogg_sync_clear(&sync);
    if (!anyPage)
        return "it is no Ogg file";
    if (codecs.empty())
        return "it begins no stream";
    if (std::find(codecs.begin(), codecs.end(), "Vorbis") != codecs.end())
        return "its Vorbis headers are damaged";
    std::string held;
    // Three codecs read "Opus, FLAC and Speex", two read "Opus and Speex".
    for (std::size_t i = 0; i < codecs.size(); ++i)
        held += (i == 0 ? "" : i + 1 == codecs.size() ? " and " : ", ") + codecs[i];
    return "it holds " + held + ", not Vorbis";
}
