#pragma once

#include "game/src/snd/music_playlist.h"

#include "engine/internals/sound/sound_stream_handle.h"

#include "engine/internals/intrusive_ptr/intrusive_ptr_base.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <optional>

class SoundThread;

// Plays a playlist's tracks one after another as streams on a sound thread,
// with the silences between them, pause fades and forced stops. A track that
// only follows itself without pauses plays on as one looped stream; one that
// cannot be opened is left out of its playlist. Its owner updates it once a
// frame on the main thread.
class MusicPlayer : public virtual IntrusivePtrBase
{
public:
    struct PauseFade
    {
        enum Direction
        {
            Down = 0,
            Up = 1
        };
        Direction direction;
        float volume;
    };

    struct Silence
    {
        enum Action
        {
            StartTrack = 0,
            NextTrack = 1
        };
        float timeLeft;
        Action action;
    };

    struct PlayingTrack
    {
        // Null while a silence runs.
        SoundStreamHandle soundStream_;
        std::uint32_t id = 0;
        std::optional<PauseFade> pauseFade;
        std::optional<Silence> silence;
    };

    MusicPlayer(SoundThread& thread, float forceFadeoutTime);
    ~MusicPlayer() override;
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    void setPlaylist(const boost::intrusive_ptr<MusicPlaylist>& playlist);
    boost::intrusive_ptr<MusicPlaylist> getPlaylist() const { return playlist_; }

    void update(float dt);
    void pause();
    void resume();
    void setPaused(bool paused);
    void forceStopCurrentPlayingTrack();
    void setNextPlayingTrack();

    bool isSuspended() const { return suspended_; }
    void setSuspended(bool suspended) { suspended_ = suspended; }
    bool isPaused() const { return paused_; }
    // Paused by its owner, which keeps it off the music stack meanwhile.
    bool isOwnerPaused() const { return ownerPaused_; }
    void setOwnerPaused(bool paused) { ownerPaused_ = paused; }
    const std::optional<PlayingTrack>& getPlayingTrack() const { return playingTrack_; }

private:
    void runPauseFade(float dt);
    void runSilences(float dt);

    SoundThread& thread_;
    const float forceFadeoutTime_;
    boost::intrusive_ptr<MusicPlaylist> playlist_;
    std::optional<PlayingTrack> playingTrack_;
    bool suspended_ = false;
    bool paused_ = false;
    bool ownerPaused_ = false;
};
