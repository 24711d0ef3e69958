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
// its lock.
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

    std::optional<std::uint32_t> getSource() const { return source_; }

private:
    bool openDecoder();
    // Back to the start of the file for looping.
    bool reinit();
    // Decodes into the decode buffer; sets dataEnded when the data ran out.
    std::size_t fill(bool& dataEnded);
    void applyGain();
    bool sourcePlayingOrPaused() const;
    void releaseAll();

    PHYSFS_File* file_;
    const std::string name_;
    const bool looped_;
    std::array<std::uint32_t, 3> buffers_{};
    int buffersMade_ = 0;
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
