#pragma once

#include "sound/sound_stream.h"

#include <vorbis/vorbisfile.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

struct PHYSFS_File;

// An Ogg Vorbis file decoded piece by piece into three buffers queued in turn
// on one pooled source. Its owning sound thread calls every operation under
// its lock. Each update refills every buffer the source has finished, so a
// late update catches up at once, and a source that ran dry goes on from
// fresh data.
class SoundStreamAL : public SoundStream
{
public:
    static constexpr std::size_t decodeBufferSize = 524288;

    struct Exception : std::runtime_error
    {
        using std::runtime_error::runtime_error;
    };

    // Takes the open file; throws Exception (the file left open) when the
    // stream cannot be set up.
    SoundStreamAL(PHYSFS_File* file, std::string name, bool looped);
    ~SoundStreamAL() override;

    bool update(float gain) override;
    const std::string& getName() const override { return name_; }
    void setVolume(float volume) override;
    float getVolume() const override { return volume_; }
    void pause() override;
    void unpause() override;
    bool isPaused() const override { return pauseCount_ > 0; }
    void setLooped(bool looped) override { looped_ = looped; }
    float secondsUntilNeeded() const override;

    std::optional<std::uint32_t> getSource() const { return source_; }

private:
    bool openDecoder();
    // Back to the start of the file for looping.
    bool reinit();
    // Decodes into the decode buffer; sets dataEnded when the data ran out.
    std::size_t fill(bool& dataEnded);
    // Unqueues what the source has played and queues fresh data in its place.
    void refillPlayedBuffers();
    int sourceInt(int what) const;
    void applyGain();
    bool sourcePlayingOrPaused() const;
    void releaseAll();

    PHYSFS_File* file_;
    const std::string name_;
    bool looped_;
    std::array<std::uint32_t, 3> buffers_{};
    // Seconds of sound in each buffer, for how long the queue lasts.
    std::array<float, 3> bufferSeconds_{};
    int buffersMade_ = 0;
    // The oldest queued buffer: the next one the source finishes.
    int oldestQueued_ = 0;
    int queuedCount_ = 0;
    std::unique_ptr<std::uint8_t[]> decodeBuffer_;
    std::optional<int> nextBuffer_ = 0;
    std::optional<std::uint32_t> source_;
    OggVorbis_File vorbis_{};
    bool decoderOpen_ = false;
    int channels_ = 0;
    long rate_ = 0;
    int bitstream_ = 0;
    // Damaged data is logged once, not on every pass of a loop.
    bool damageReported_ = false;
    float volume_ = 1.0f;
    int pauseCount_ = 0;
    float lastGain_ = 0.0f;
};
