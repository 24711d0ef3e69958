/*
 * Moves one track at a time through a silence before it, its stream and a silence after it, then
 * on to the next. update() drives this: while the thread still has the stream it only steps a
 * pause fade, and once the stream is gone it runs the silences, which open the next one. All of
 * that state sits in playingTrack_. pause() and resume() merely set up a fade for later updates,
 * so a paused player must still be updated until its stream is really paused.
 */
#include "game/src/snd/music_player.h"

#include "engine/internals/sound/sound_stream.h"
#include "engine/internals/sound/sound_thread.h"

#include "engine/internals/logger/logger.h"

#include <limits>

MusicPlayer::MusicPlayer(SoundThread& thread, float forceFadeoutTime)
    : thread_(thread), forceFadeoutTime_(forceFadeoutTime)
{
    ORB_CHECK(forceFadeoutTime_ >= 0.f);
}

MusicPlayer::~MusicPlayer()
{
    // The thread holds the stream, so it would play on after the player without this.
    forceStopCurrentPlayingTrack();
}

void MusicPlayer::setPlaylist(const boost::intrusive_ptr<MusicPlaylist>& playlist)
{
    if (!playlist)
    {
        forceStopCurrentPlayingTrack();
        return;
    }
    if (playingTrack_ && playlist_)
    {
        // Looked up by path, since the same file can have another id in the new playlist; this
        // needs the old playlist_, so it comes before the swap.
        const MusicPlaylist::Track* current = playlist_->getTrack(playingTrack_->id);
        const std::optional<std::uint32_t> same = current ? playlist->findTrackBySrc(*current) : std::nullopt;
        if (same)
        {
            playlist_ = playlist;
            playingTrack_->id = *same;
            const bool looped = playlist_->repeatsWithoutPause(*same);
            // A stream started as looped would never end, and a silence the new playlist puts
            // after it would never come.
            thread_.useSound(playingTrack_->soundStream_, [looped](SoundStream& stream) { stream.setLooped(looped); });
            return;
        }
        forceStopCurrentPlayingTrack();
    }
    playlist_ = playlist;
    setNextPlayingTrack();
}

void MusicPlayer::setNextPlayingTrack()
{
    ORB_CHECK(playlist_);
    if (!playlist_)
        return;
    const std::optional<std::uint32_t> next =
        playlist_->getNextTrack(playingTrack_ ? std::optional<std::uint32_t>(playingTrack_->id) : std::nullopt);
    if (!next)
        return;
    const MusicPlaylist::Track* track = playlist_->getTrack(*next);
    PlayingTrack playing;
    playing.id = *next;
    // Stored even when it is 0, as runSilences() opens streams only from a StartTrack silence.
    playing.silence = Silence{track ? track->silenceBefore : 0.0f, Silence::StartTrack};
    playingTrack_ = playing;
}

void MusicPlayer::update(float dt)
{
    if (!playlist_ || !playingTrack_)
        return;
    // A fade keeps running under a pause because its end is what pauses the stream; without one,
    // silences stand still too.
    if ((paused_ || suspended_) && !playingTrack_->pauseFade)
        return;

    if (!playingTrack_->silence)
    {
        ORB_CHECK(playingTrack_->soundStream_);
        if (thread_.hasSound(playingTrack_->soundStream_))
        {
            if (playingTrack_->pauseFade)
                runPauseFade(dt);
            return;
        }
        playingTrack_->soundStream_ = nullptr;
        const MusicPlaylist::Track* track = playlist_->getTrack(playingTrack_->id);
        playingTrack_->silence = Silence{track ? track->silenceAfter : 0.0f, Silence::NextTrack};
        playingTrack_->pauseFade.reset();
        // Ended during the fade into a pause: the next track waits for the resume.
        if (paused_ || suspended_)
            return;
        // The frame went to the track that ended.
        dt = 0.0f;
    }
    runSilences(dt);
}

void MusicPlayer::runSilences(float dt)
{
    // Silences that are over go on in the same frame, so that tracks without
    // pauses meet; one start at most, as a track that cannot start moves on.
    while (playingTrack_ && playingTrack_->silence)
    {
        Silence& silence = *playingTrack_->silence;
        silence.timeLeft -= dt;
        // Time left over is dropped: a frame of 0.75 against a silence of 0.5 ends it, and the
        // next silence starts with its full length.
        dt = 0.0f;
        if (silence.timeLeft > 0.0f)
            return;
        // Copied before the reset, which destroys the object behind the reference.
        const Silence::Action action = silence.action;
        playingTrack_->silence.reset();
        if (action == Silence::NextTrack)
        {
            setNextPlayingTrack();
            continue;
        }
        const MusicPlaylist::Track* track = playlist_->getTrack(playingTrack_->id);
        ORB_CHECK(track);
        playingTrack_->soundStream_ =
            track ? thread_.playSound(track->path.c_str(), playlist_->repeatsWithoutPause(playingTrack_->id),
                                      track->fadeInTime)
                  : nullptr;
        if (playingTrack_->soundStream_)
            return;
        // Tried once: opening it again every frame would only log it again.
        playlist_->leaveOut(playingTrack_->id);
        setNextPlayingTrack();
        // Nothing left to follow it: the music stays silent.
        if (!playingTrack_->silence)
            playingTrack_.reset();
        return;
    }
}

void MusicPlayer::runPauseFade(float dt)
{
    PauseFade& fade = *playingTrack_->pauseFade;
    SoundStreamHandle stream = playingTrack_->soundStream_;
    // Without a fade time the fade completes at once, whatever the frame time.
    const float step = forceFadeoutTime_ > 0.0f ? dt / forceFadeoutTime_ : std::numeric_limits<float>::infinity();
    if (fade.direction == PauseFade::Down)
    {
        // With a fade time of 2, a frame of 0.5 takes 0.25 off, so 1 falls to 0.75.
        fade.volume -= step;
        if (fade.volume <= 0.0f)
        {
            fade.volume = 0.0f;
            thread_.pauseSound(stream);
            playingTrack_->pauseFade.reset();
        }
        else
        {
            thread_.setSoundVolume(stream, fade.volume);
        }
        return;
    }
    fade.volume += step;
    if (fade.volume >= 1.0f)
    {
        thread_.setSoundVolume(stream, 1.0f);
        playingTrack_->pauseFade.reset();
    }
    else
    {
        thread_.setSoundVolume(stream, fade.volume);
    }
}

void MusicPlayer::pause()
{
    if (paused_ || suspended_ || !playingTrack_ || !playingTrack_->soundStream_)
        return;
    const float from = playingTrack_->pauseFade ? playingTrack_->pauseFade->volume : 1.0f;
    playingTrack_->pauseFade = PauseFade{PauseFade::Down, from};
}

void MusicPlayer::resume()
{
    if (paused_ || suspended_ || !playingTrack_ || !playingTrack_->soundStream_)
        return;
    // A fade still there means the stream was never paused or already runs again, so only the
    // direction changes and the volume goes on from where it is.
    if (playingTrack_->pauseFade)
    {
        playingTrack_->pauseFade->direction = PauseFade::Up;
        return;
    }
    thread_.unpauseSound(playingTrack_->soundStream_);
    playingTrack_->pauseFade = PauseFade{PauseFade::Up, 0.0f};
}

void MusicPlayer::setPaused(bool paused)
{
    // pause() and resume() do nothing while paused_ is set, hence the opposite order of call and
    // flag in the two branches.
    if (paused && !paused_)
    {
        pause();
        paused_ = true;
    }
    else if (!paused && paused_)
    {
        paused_ = false;
        resume();
    }
}

void MusicPlayer::forceStopCurrentPlayingTrack()
{
    if (!playingTrack_)
        return;
    if (!playingTrack_->silence)
    {
        ORB_CHECK(playingTrack_->soundStream_);
        thread_.stopSound(playingTrack_->soundStream_, paused_ || suspended_ ? 0.0f : forceFadeoutTime_);
    }
    playingTrack_.reset();
}
