#pragma once

#include "intrusive_ptr/intrusive_ptr_base.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class TiXmlElement;

// A playlist file's music tracks and which may follow which. Immutable once
// built; a playlist that cannot be read is empty.
class MusicPlaylist : public virtual IntrusivePtrBase
{
public:
    struct Track
    {
        std::string path;
        float silenceBefore = 0.0f;
        float silenceAfter = 0.0f;
        float fadeInTime = 0.0f;
        std::vector<std::uint32_t> next;
    };

    // Never null: failures are logged and give an empty playlist.
    static boost::intrusive_ptr<MusicPlaylist> create(const std::string& fileName);

    MusicPlaylist() = default;
    // Throws TiXmlExt::Exception for a wrong root, a duplicate id or a missing "src".
    MusicPlaylist(const TiXmlElement* root, const std::string& fileName);
    MusicPlaylist(const MusicPlaylist&) = delete;
    MusicPlaylist& operator=(const MusicPlaylist&) = delete;

    const Track* getTrack(std::uint32_t id) const;
    // The id of the first track, in id order, with the same path.
    std::optional<std::uint32_t> findTrackBySrc(const Track& track) const;
    // The track can only follow itself, with no silence between its rounds:
    // it plays on as one looped stream.
    bool repeatsWithoutPause(std::uint32_t id) const;
    // A random follower of the current track; the smallest id without one.
    std::optional<std::uint32_t> getNextTrack(std::optional<std::uint32_t> current) const;

    const std::string& getFileName() const { return fileName_; }
    const std::map<std::uint32_t, Track>& getTracks() const { return tracks_; }

private:
    std::string fileName_;
    std::map<std::uint32_t, Track> tracks_;
};
