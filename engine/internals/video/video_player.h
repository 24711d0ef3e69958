#pragma once

#include "engine/internals/intrusive_ptr/intrusive_ptr_base.h"
#include "engine/internals/video/video_parameters.h"

#include <ogg/ogg.h>
#include <theora/theora.h>

#include <cstddef>
#include <cstdint>
#include <string>

struct PHYSFS_File;

// Plays the Theora stream of one Ogg file from the virtual file system and
// converts its frames to 32-bit blue, green, red, alpha pixels of the
// picture. Other streams in the file are ignored. Errors of the data are
// raised as std::runtime_error.
class VideoPlayer : public IntrusivePtrBase
{
public:
    // The largest picture taken: 1024 by 768 pixels of 4 bytes.
    static constexpr std::uint32_t MaxFrameBytes = 3145728;

    VideoPlayer();
    ~VideoPlayer() override;
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // Opens the file and reads the headers. A file that cannot be opened is
    // logged and leaves the player uninitialised; a picture larger than
    // MaxFrameBytes is refused.
    void init(const std::string& fileName, bool looped);
    // The picture size; throws when the player is not initialised.
    VideoParameters getVideoParameters() const;
    // Advances the play time by dt seconds and, when a new frame is due,
    // decodes up to it (skipping the frames passed over) and writes its
    // opaque blue, green, red, alpha pixels into destination.
    // Returns the bytes of the frame, or 0 when the frame on show is still
    // current. Throws when the frame does not fit into capacity bytes.
    std::uint32_t readData(std::uint8_t* destination, std::size_t capacity, float dt);
    bool isPlaying() const { return playing_; }
    // Ends playback for good: the decoder is released and no frame follows.
    void stop();

private:
    // Everything libogg and libtheora keep for one pass through the file;
    // zeroed whenever the player starts over.
    struct DecoderState
    {
        ogg_sync_state sync;
        ogg_stream_state stream;
        ogg_page page;
        ogg_packet packet;
        theora_info info;
        theora_comment comment;
        theora_state decoder;
        yuv_buffer frame;
        bool begun; // sync, info and comment set up
        bool streamStarted;
        bool decoderStarted;
        // The decoder holds a picture: before its first frame it hands out
        // whatever its memory held.
        bool frameDecoded;
    };

    void doInit();
    void releaseDecoder();
    // Reads the next chunk of the file into the sync layer; the bytes read.
    std::size_t readChunk();
    void checkPicture() const;
    void restart(double& lastFrameTime);
    // Logs the first damage met in the file: later passes of a loop meet it again.
    void reportDamage(const char* damage);
    void convertLastFrame(std::uint8_t* destination);

    DecoderState state_{};
    bool inited_ = false;
    std::uint32_t frameSize_ = 0;
    PHYSFS_File* currentFile_ = nullptr;
    std::string fileName_;
    bool looped_ = false;
    bool damageReported_ = false;
    float playTime_ = 0.0f;
    bool playing_ = false;
    // Packets decoded since the file was last started, so that a looped
    // file without frames ends instead of starting over for ever.
    std::uint64_t packetsThisPass_ = 0;
};
