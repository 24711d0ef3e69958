#pragma once

#include "engine/internals/video/video_parameters.h"
#include "engine/internals/video/video_player.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TextureFramePlain;

// Plays Ogg Theora videos into dynamic texture frames. The render system
// creates it, advances it at the start of every frame and destroys it at
// shutdown; a cutscene registers its frame and polls whether it still plays.
class VideoMan
{
public:
    static constexpr std::uint32_t BufferSize = VideoPlayer::MaxFrameBytes;

    static void initialize();
    static void shutdown();
    static VideoMan* instance();
    static bool exists();

    // Starts the video of the file on the frame. Throws std::runtime_error
    // for a file that is missing or not a usable video, or whose frames do
    // not fit the buffer; the frame is then not registered. The caller sizes
    // the frame to the returned picture as a dynamic frame.
    VideoParameters registerTextureFrame(const std::string& fileName, TextureFramePlain* frame, bool looped);
    void unregisterTextureFrame(TextureFramePlain* frame);
    // False for a frame not registered.
    bool isPlaying(TextureFramePlain* frame) const;
    void setPaused(bool paused) { paused_ = paused; }

    // Advances every video by dt seconds and uploads the frames that became
    // due; drops the videos whose frame nobody else holds. A video that
    // fails is logged and stopped.
    void update(float dt);

    VideoMan(const VideoMan&) = delete;
    VideoMan& operator=(const VideoMan&) = delete;

private:
    VideoMan();

    using Entry = std::pair<boost::intrusive_ptr<TextureFramePlain>, boost::intrusive_ptr<VideoPlayer>>;

    std::unique_ptr<std::uint8_t[]> rgbBuffer_;
    std::vector<Entry> entries_;
    bool paused_ = false;
};
