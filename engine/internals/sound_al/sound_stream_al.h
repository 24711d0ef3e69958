#pragma once

#include "engine/internals/sound/sound_stream.h"
#include "engine/internals/sound_al/ogg_chain_reader.h"
#include "engine/internals/sound_al/vorbis_channel_layout.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class LoggerPrefix;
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
    // Turned off, the round playing is the last: what is queued of later
    // rounds is dropped.
    void setLooped(bool looped) override;
    float secondsUntilNeeded() const override;

    std::optional<std::uint32_t> getSource() const { return source_; }
    // Once at the start, and once for every pass through a looped file too
    // long to be repeated from memory.
    int decoderOpenings() const { return decoderOpenings_; }

private:
    // The class and the stream's name before its log lines.
    LoggerPrefix namedPrefix() const;
    bool openDecoder();
    // Logs once why the decoding cannot go on.
    void reportStop(long error);
    // Back to the start of the file for looping.
    bool reinit();
    // The next bytes of the round: from memory once a short round is held.
    long readRound(std::uint8_t* destination, std::size_t bytes);
    // Decodes into the decode buffer; sets dataEnded when the data ran out.
    // A round at least as long as the buffer ends its buffer.
    std::size_t fill(bool& dataEnded);
    // Unqueues what the source has played and queues fresh data in its place.
    void refillPlayedBuffers();
    // Cuts the queue at the end of the round the source plays.
    void endWithTheRoundPlaying();
    // After the queue was emptied: the buffers still held from the one
    // holding frame `at` to the one ending the round.
    void requeueUpToRoundEnd(std::int64_t at, std::int64_t roundEnd, int oldest, int count);
    void upload(int index, const std::uint8_t* data, std::size_t bytes);
    // Queues the buffer with the data it holds.
    void queue(int index);
    std::int64_t queuedFrames() const;
    // Of the data uploaded, and of the data decoded before it is laid out.
    std::size_t frameBytes() const { return 2 * std::size_t(layout_->outputChannels()); }
    std::size_t decodedFrameBytes() const { return 2 * std::size_t(layout_->inputChannels()); }
    // The frames one refill holds, decoded and laid out in the one buffer.
    std::int64_t bufferCapacityFrames() const;
    int sourceInt(int what) const;
    void applyGain();
    bool sourcePlayingOrPaused() const;
    // Plays, and holds it at once when the stream is paused.
    void startSource();
    void releaseAll();

    PHYSFS_File* file_;
    const std::string name_;
    bool looped_;
    std::array<std::uint32_t, 3> buffers_{};
    // Sample frames in each buffer, for how long the queue lasts.
    std::array<std::int64_t, 3> bufferFrames_{};
    int buffersMade_ = 0;
    // The oldest queued buffer: the next one the source finishes.
    int oldestQueued_ = 0;
    int queuedCount_ = 0;
    // The stream's clock: sample frames queued and played before the oldest
    // queued buffer.
    std::int64_t queueStartFrame_ = 0;
    // The frames of one pass through the file, once its end was decoded;
    // every pass decodes the same.
    std::optional<std::int64_t> roundFrames_;
    std::int64_t roundDecodedFrames_ = 0;
    // The data has ended and the decoder has not started over yet.
    bool roundEnded_ = false;
    // A looped round that fits a buffer, decoded once and then repeated from
    // here: reopening the decoder for every pass of a tiny file held the
    // sound thread for minutes.
    std::vector<std::uint8_t> roundPcm_;
    std::size_t roundPcmAt_ = 0;
    int decoderOpenings_ = 0;
    std::unique_ptr<std::uint8_t[]> decodeBuffer_;
    // Decoded by the constructor, at the start of the decode buffer.
    std::size_t firstBytes_ = 0;
    std::optional<int> nextBuffer_ = 0;
    std::optional<std::uint32_t> source_;
    OggVorbis_File vorbis_{};
    bool decoderOpen_ = false;
    std::optional<VorbisChannelLayout> layout_;
    long rate_ = 0;
    // Over vorbis_ while it is open.
    std::optional<OggChainReader> chain_;
    // Damaged data is logged once, not on every pass of a loop.
    bool damageReported_ = false;
    float volume_ = 1.0f;
    int pauseCount_ = 0;
    float lastGain_ = 0.0f;
};
