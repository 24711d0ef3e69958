/*
 * Feeds arbitrary bytes to the playlist reader and, if they form a document with a root element,
 * walks a few tracks and looks each one up again by its source.
 */
#include "game/src/snd/music_playlist.h"

#include "engine/internals/logger/global_config.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The playlist reader on one document, as MusicPlaylist::create runs it
// after reading the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A static initialiser runs once per process, while this function runs for every input.
    static const bool logging = [] {
        GlobalConfig::initialize(false, false);
        return true;
    }();
    (void)logging;

    TiXmlDocument document;
    if (!TiXmlExt::parseDocument(document, std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    const TiXmlElement* root = document.RootElement();
    if (!root)
        return 0;
    // The reader's own exception is an accepted answer to bad input; another type would escape and
    // end the run.
    try
    {
        const MusicPlaylist playlist(root, "/music/place/list.xml");
        std::optional<std::uint32_t> id = playlist.getNextTrack(std::nullopt);
        // The bound ends the walk even on a list that keeps giving tracks.
        for (int i = 0; i < 4 && id; ++i)
        {
            if (const MusicPlaylist::Track* track = playlist.getTrack(*id))
                playlist.findTrackBySrc(*track);
            id = playlist.getNextTrack(id);
        }
    }
    catch (const TiXmlExt::Exception&)
    {
    }
    return 0;
}
