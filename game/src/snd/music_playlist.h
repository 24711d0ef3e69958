#pragma once

#include "engine/internals/intrusive_ptr/intrusive_ptr_base.h"
#include "engine/externals/rs/resource_update_callback.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

class TiXmlElement;

// A playlist file's music tracks and which may follow which. Its tracks are
// fixed once built; a playlist that cannot be read is empty. A track whose
// file cannot be played is left out until the file changes.
class MusicPlaylist : public virtual IntrusivePtrBase, public ResourceUpdateCallback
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
    // Tracks left out are never chosen.
    std::optional<std::uint32_t> getNextTrack(std::optional<std::uint32_t> current) const;
    // What the pick among followers draws from, 0 to Random15::kMax; an
    // empty function brings back the shared generator. A track ends on the
    // sound device's clock, not the game's: a played run gives the pick a
    // source of its own, so that the shared one stays with the game's frames.
    static void setPickSource(std::function<int()> source);

    // The track's file could not be played: it is not chosen again until
    // the file changes, so that it is neither reopened nor logged again.
    void leaveOut(std::uint32_t id);
    bool isLeftOut(std::uint32_t id) const { return leftOut_.count(id) != 0; }
    void resourceChanged(const std::string& path) override;

    const std::string& getFileName() const { return fileName_; }
    const std::map<std::uint32_t, Track>& getTracks() const { return tracks_; }

private:
    std::string fileName_;
    std::map<std::uint32_t, Track> tracks_;
    std::set<std::uint32_t> leftOut_;
    // The files whose changes bring their tracks back.
    std::set<std::string> watched_;
};
