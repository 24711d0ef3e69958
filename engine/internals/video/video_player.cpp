/*
 * Feeds one Ogg file through libogg and libtheora and hands out the picture that belongs to the
 * current play time. Opening the file leads to doInit, which finds the Theora stream, reads its
 * headers, checks the picture and starts the decoder; pages left over stay buffered for readData.
 * From then on readData pulls packets until the decoder's time passes the play time, and converts
 * just the last picture reached. A looped file goes through restart, which seeks back, releases
 * the decoder and runs doInit again. The flags in state_ record how far set-up came, so
 * releaseDecoder can undo a partial one after an exception.
 */
#include "engine/internals/video/video_player.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/video/theora_info_header.h"
#include "engine/internals/video/yuv_to_bgra.h"

#include <physfs.h>

#include <cmath>
#include <stdexcept>

// Logged as an unreachable branch and raised to the caller.
#define ORB_VIDEO_FAIL(text)                                                                                           \
    do                                                                                                                 \
    {                                                                                                                  \
        ORB_NOENTRY();                                                                                                 \
        throw std::runtime_error(text);                                                                                \
    } while (0)

namespace
{
// Bytes asked of the file per read, 512 KiB; a shorter read near the end is normal.
constexpr std::size_t ChunkSize = 524288;
// A Theora stream opens with three header packets, identification, comment and setup, before its
// first frame.
constexpr int HeaderCount = 3;
}

VideoPlayer::VideoPlayer() = default;

VideoPlayer::~VideoPlayer()
{
    // Needed even when inited_ is false, since doInit may have thrown halfway through.
    releaseDecoder();
    if (currentFile_)
        PHYSFS_close(currentFile_);
}

// When doInit throws, the file stays open in currentFile_ until stop or the destructor closes it.
void VideoPlayer::init(const std::string& fileName, bool looped)
{
    LoggerPrefix prefix("%s", "VideoPlayer::init");
    currentFile_ = PHYSFS_openRead(fileName.c_str());
    if (!currentFile_)
    {
        ORB_LOG_ERROR("failed to open file '%s'", fileName.c_str());
        return;
    }
    // Kept for the damage messages, which may come long after opening.
    fileName_ = fileName;
    looped_ = looped;
    doInit();
}

VideoParameters VideoPlayer::getVideoParameters() const
{
    if (!inited_)
        ORB_VIDEO_FAIL("Library is not initialized");
    return {state_.info.frame_width, state_.info.frame_height};
}

std::size_t VideoPlayer::readChunk()
{
    // The buffer belongs to the sync layer. Callers take the 0 returned for a null buffer as the
    // end of the data.
    char* buffer = ogg_sync_buffer(&state_.sync, long(ChunkSize));
    if (!buffer)
        return 0;
    const PHYSFS_sint64 read = PHYSFS_readBytes(currentFile_, buffer, ChunkSize);
    // PHYSFS_readBytes gives -1 on failure; that becomes 0 here, so a read error also looks like
    // the end of the file.
    const std::size_t count = read > 0 ? std::size_t(read) : 0;
    // Bytes placed in the buffer count for ogg_sync_pageout only once their number is reported
    // here.
    ogg_sync_wrote(&state_.sync, long(count));
    return count;
}

void VideoPlayer::doInit()
{
    ORB_CHECK(!inited_);
    ORB_CHECK(currentFile_);
    if (inited_ || !currentFile_)
        return;
    state_ = DecoderState{};
    ogg_sync_init(&state_.sync);
    theora_comment_init(&state_.comment);
    theora_info_init(&state_.info);
    // Set before anything below can throw, so that releaseDecoder frees the three structures just
    // set up.
    state_.begun = true;
    packetsThisPass_ = 0;

    // Header packets accepted so far: the probe of a first page sets it to 1, and the inner loop
    // takes it to 3.
    int headers = 0;
    for (;;)
    {
        if (readChunk() == 0)
            ORB_VIDEO_FAIL("eof searched, terminate...");
        while (ogg_sync_pageout(&state_.sync, &state_.page) > 0)
        {
            if (ogg_page_bos(&state_.page))
            {
                // The first Theora stream found is the one played; first pages of further streams
                // are passed over.
                if (state_.streamStarted)
                    continue;
                // The first page of a stream is tried in a stream state of its own, because its
                // codec is known only once theora_decode_header has seen the packet.
                ogg_stream_state trial;
                if (ogg_stream_init(&trial, ogg_page_serialno(&state_.page)) != 0)
                    ORB_VIDEO_FAIL("error during ogg_stream_init");
                if (ogg_stream_pagein(&trial, &state_.page) != 0)
                {
                    ogg_stream_clear(&trial);
                    ORB_VIDEO_FAIL("error during ogg_stream_pagein");
                }
                const int got = ogg_stream_packetout(&trial, &state_.packet);
                if (got < 0)
                {
                    ogg_stream_clear(&trial);
                    ORB_VIDEO_FAIL("error during ogg_stream_packetout");
                }
                if (got > 0 && theora_decode_header(&state_.info, &state_.comment, &state_.packet) >= 0)
                {
                    // Copying the struct hands its buffers to state_.stream, so trial must not be
                    // cleared on this path; releaseDecoder frees them later.
                    state_.stream = trial;
                    state_.streamStarted = true;
                    headers = 1;
                    continue;
                }
                // A video whose first header the decoder refuses is damaged
                // data, said in words rather than searched past. The packet
                // lives in the trial stream.
                const char* refusal = got > 0 && TheoraInfoHeader::claimsTheora(state_.packet)
                                          ? TheoraInfoHeader::refusal(state_.packet)
                                          : nullptr;
                ogg_stream_clear(&trial);
                if (refusal)
                    throw std::runtime_error(refusal);
                continue;
            }
            // Pages before the video's beginning belong to other streams.
            if (!state_.streamStarted)
                continue;
            // libogg refuses a page whose serial number differs from the stream's, so pages of
            // interleaved streams drop out here without a test.
            ogg_stream_pagein(&state_.stream, &state_.page);
            // The remaining headers may share a page or spread over several, so packets are
            // drained first and another page or chunk is fetched only when none is complete.
            while (headers < HeaderCount)
            {
                const int got = ogg_stream_packetout(&state_.stream, &state_.packet);
                if (got < 0)
                    ORB_VIDEO_FAIL("error during ogg_stream_packetout");
                if (got > 0)
                {
                    if (theora_decode_header(&state_.info, &state_.comment, &state_.packet) != 0)
                        ORB_VIDEO_FAIL("error during theora_decode_header (corrupt stream)");
                    ++headers;
                    continue;
                }
                if (ogg_sync_pageout(&state_.sync, &state_.page) > 0)
                    ogg_stream_pagein(&state_.stream, &state_.page);
                else if (readChunk() == 0)
                    ORB_VIDEO_FAIL("eof searched. terminate...");
            }
            checkPicture();
            if (theora_decode_init(&state_.decoder, &state_.info) != 0)
                ORB_VIDEO_FAIL("Unable to init theora for decoding. terminate...");
            state_.decoderStarted = true;
            // The product cannot wrap in 32 bits, because checkPicture has already held it to
            // MaxFrameBytes.
            frameSize_ = state_.info.frame_width * state_.info.frame_height * 4;
            inited_ = true;
            return;
        }
    }
}

// Only 4:2:0 frames are converted, only a picture inside the coded frame,
// and only one that fits the largest picture's bytes, checked before the
// decoder allocates its frames. A refusal is a limit of the data, not a fault
// of the program: no failed check comes with it.
void VideoPlayer::checkPicture() const
{
    const theora_info& info = state_.info;
    if (info.pixelformat != OC_PF_420)
        throw std::runtime_error("video frames are not 4:2:0");
    // The sums are made in 64 bits, as a large offset plus a width could wrap in 32 bits and pass
    // as a small number.
    if (info.frame_width == 0 || info.frame_height == 0 ||
        std::uint64_t(info.offset_x) + info.frame_width > info.width ||
        std::uint64_t(info.offset_y) + info.frame_height > info.height)
        throw std::runtime_error("video picture lies outside its frames");
    // 1024 x 768 gives exactly 3145728 and passes; 1024 x 769 gives 3149824 and is refused.
    if (std::uint64_t(info.frame_width) * info.frame_height * 4 > MaxFrameBytes)
        throw std::runtime_error("video pictures of " + std::to_string(info.frame_width) + " x " +
                                 std::to_string(info.frame_height) + " do not fit " + std::to_string(MaxFrameBytes) +
                                 " bytes");
    // Offsets reach 255 pixels; padding beyond them and a macroblock is no picture.
    if (info.width > info.frame_width + 271 || info.height > info.frame_height + 271)
        throw std::runtime_error("video frames padded far beyond their picture");
}

void VideoPlayer::releaseDecoder()
{
    // Zeroing state_ at the end clears this flag, so a second call does nothing.
    if (!state_.begun)
        return;
    if (state_.streamStarted)
        ogg_stream_clear(&state_.stream);
    // The decoder goes before the info, since theora_state keeps a pointer to the theora_info it
    // was started with.
    if (state_.decoderStarted)
        theora_clear(&state_.decoder);
    theora_comment_clear(&state_.comment);
    theora_info_clear(&state_.info);
    ogg_sync_clear(&state_.sync);
    state_ = DecoderState{};
}

void VideoPlayer::stop()
{
    releaseDecoder();
    inited_ = false;
    playing_ = false;
    if (currentFile_)
        PHYSFS_close(currentFile_);
    // Cleared so that the destructor does not close the same file again.
    currentFile_ = nullptr;
}

// Called by readData at the end of a looped pass. With the last frame at 10 s and a play time of
// 25 s, fmod leaves 5 s, and decoding goes on from the start up to there.
void VideoPlayer::restart(double& lastFrameTime)
{
    // A pass that takes no time would start over for ever.
    if (packetsThisPass_ == 0 || !(lastFrameTime > 0.0))
        ORB_VIDEO_FAIL("looped video holds no frames");
    if (!PHYSFS_seek(currentFile_, 0))
        ORB_VIDEO_FAIL("cannot seek to the start of the video");
    releaseDecoder();
    // doInit returns without doing anything while inited_ is set.
    inited_ = false;
    doInit();
    // Whole passes the play time went beyond are skipped, so that a late
    // update starts the file over once.
    playTime_ = float(std::fmod(double(playTime_), lastFrameTime));
    // This is the caller's frameTime; at 0 it no longer exceeds the play time, so the loop in
    // readData goes on with the new pass.
    lastFrameTime = 0.0;
}

// With the decoder at 0.50 s, a play time of 0.48 s returns 0 at once, while 0.60 s decodes
// packets until the decoder's time is beyond 0.60 s.
std::uint32_t VideoPlayer::readData(std::uint8_t* destination, std::size_t capacity, float dt)
{
    if (!inited_)
        return 0;
    playing_ = true;
    playTime_ += dt;
    // Before the first packet the granule position is negative and so is this time, which makes
    // the first frame due immediately.
    double frameTime = theora_granule_time(&state_.decoder, state_.decoder.granulepos);
    if (playTime_ < frameTime)
        return 0;
    if (frameSize_ > capacity)
        ORB_VIDEO_FAIL("video frame does not fit its buffer");

    // A continue in this loop jumps to the condition at its end, so decoding stops as soon as
    // frameTime passes playTime_.
    do
    {
        while (ogg_sync_pageout(&state_.sync, &state_.page) > 0)
            ogg_stream_pagein(&state_.stream, &state_.page);
        const int got = ogg_stream_packetout(&state_.stream, &state_.packet);
        if (got > 0)
        {
            // Frames passed over are decoded too, because later Theora frames build on earlier
            // ones; only their conversion is saved.
            if (theora_decode_packetin(&state_.decoder, &state_.packet) < 0)
                ORB_VIDEO_FAIL("error during theora_decode_packetin...");
            ++packetsThisPass_;
            // An empty packet repeats the frame before it.
            state_.frameDecoded = state_.frameDecoded || state_.packet.bytes > 0;
            frameTime = theora_granule_time(&state_.decoder, state_.decoder.granulepos);
            continue;
        }
        // A hole: a page of the video is missing, lost to garbled bytes.
        if (got < 0)
            reportDamage("is damaged: pages are missing or garbled");
        else if (readChunk() > 0)
            continue;
        else if (!state_.stream.e_o_s)
            reportDamage("is cut short: its data ends before its last page");
        // The damage ends the video as the end of its data does.
        if (!looped_)
            playing_ = false;
        else
            restart(frameTime);
    } while (playing_ && frameTime <= playTime_);

    // Without a decoded picture, destination stays untouched.
    if (!state_.frameDecoded)
        return 0;
    convertLastFrame(destination);
    return frameSize_;
}

void VideoPlayer::reportDamage(const char* damage)
{
    // The flag lives outside state_, so it survives the reset that restart causes.
    if (damageReported_)
        return;
    damageReported_ = true;
    ORB_LOG_ERROR("VideoPlayer: video '%s' %s", fileName_.c_str(), damage);
}

void VideoPlayer::convertLastFrame(std::uint8_t* destination)
{
    // The planes filled in here belong to the decoder and are overwritten by later decoding, so
    // they are converted straight away.
    yuv_buffer& yuv = state_.frame;
    if (theora_decode_YUVout(&state_.decoder, &yuv) != 0)
        ORB_VIDEO_FAIL("error during theora_decode_YUVout...");
    const YuvFrame frame{std::uint32_t(yuv.y_width),
                         std::uint32_t(yuv.y_height),
                         yuv.y_stride,
                         std::uint32_t(yuv.uv_width),
                         std::uint32_t(yuv.uv_height),
                         yuv.uv_stride,
                         yuv.y,
                         yuv.u,
                         yuv.v};
    const PictureRect picture{state_.info.offset_x, state_.info.offset_y, state_.info.frame_width,
                              state_.info.frame_height};
    // Theora codes every picture in video range: its colour spaces differ in
    // primaries only, and its headers have no flag for full range.
    if (!YuvToBgra::convert(frame, picture, YuvRange::Video, destination))
        ORB_VIDEO_FAIL("decoded frame is smaller than its picture");
}
