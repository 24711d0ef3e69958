#pragma once

#include "engine/internals/sound/sound_core.h"

#include <boost/intrusive/list_hook.hpp>

#include <cstdint>
#include <optional>

class SoundAL;

struct PlayingSoundTag;
using PlayingSoundHook = boost::intrusive::list_base_hook<boost::intrusive::tag<PlayingSoundTag>,
                                                          boost::intrusive::link_mode<boost::intrusive::auto_unlink>>;

// A sound's playing on a pooled source, borrowed while it plays or is paused.
class SoundInstAL : public SoundCoreInst, public PlayingSoundHook
{
public:
    SoundInstAL(SoundThread& thread, SoundAL& sound);
    ~SoundInstAL() override;

    void setLooped(bool looped) override;
    bool isLooped() const override { return looped_; }
    bool hasSource() const override { return source_.has_value(); }
    bool isPaused() const override;
    void play() override;
    void stop() override;
    void pause() override;
    void rewind(float position) override;
    void applyVolume(float volume) override;

    // The sound system's per-frame step: follows the source, or gives it
    // back once the sound has ended.
    void refresh();

    SoundAL& getSound() const { return sound_; }
    std::optional<std::uint32_t> getSource() const { return source_; }

private:
    bool sourcePlayingOrPaused() const;

    SoundAL& sound_;
    bool looped_ = false;
    std::optional<std::uint32_t> source_;
};
