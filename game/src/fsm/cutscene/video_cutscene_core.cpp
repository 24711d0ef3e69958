/*
 * Plays a video file into one GUI image. The constructor suspends the resource loaders, puts a
 * plain frame into a texture, registers that frame with the video manager and hands the texture to
 * the image; the destructor takes these apart and wakes the loaders. The frame is also the key for
 * asking whether the video still plays, so a video that ended and one that never opened both reach
 * the caller as the same answer from update().
 */
#include "game/src/fsm/cutscene/video_cutscene_core.h"

#include "engine/internals/callback/timer.h"
#include "engine/internals/engine/gui/image.h"
#include "engine/internals/engine/gui/renderable_widget_core.h"
#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/texture_frame_plain.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/logger/logger.h"
#include "engine/externals/rs/resource_system.h"
#include "engine/internals/video/video_man.h"

#include <exception>

namespace FsmStates
{
VideoCutsceneCore::VideoCutsceneCore(Gui::Image& image, const std::string& videoFile, bool pausesLocation, bool loop)
    : image_(image), frame_(RenderSystem::instance()->createTextureFramePlain(frameName)),
      pausesLocation_(pausesLocation)
{
    Rs::ResourceSystem::instance().setSuspended(true);
    const boost::intrusive_ptr<Texture> texture = TextureMan::instance()->createTexture(textureName);
    texture->getCore()->addFrame(frame_.get(), 0.0f);

    VideoParameters video;
    try
    {
        video = VideoMan::instance()->registerTextureFrame(videoFile, frame_.get(), loop);
    }
    catch (const std::exception& error)
    {
        // Not registered: the manager reports the video as not playing, which ends the cutscene.
        ORB_LOG_ERROR("video '%s' cannot be played: %s", videoFile.c_str(), error.what());
        // The image keeps what it had, and the loaders stay suspended until the destructor runs.
        return;
    }
    // The video's size is known only after registration, so the frame can't be sized earlier.
    frame_->updateCommon(TU_Dynamic, video.width, video.height, TF_X8R8G8B8, nullptr, 0);
    const boost::intrusive_ptr<TextureInst> instance = texture->createInst();
    image_.setTexture(instance.get());

    // The first picture is there before the first frame is drawn, and the
    // time spent opening the video is no time step.
    VideoMan::instance()->update(0.0f);
    if (Timer* timer = Timer::frameTimer())
        timer->reset();
}

VideoCutsceneCore::~VideoCutsceneCore()
{
    // The manager was given a bare pointer, so it must let go of the frame before the reference is
    // dropped.
    VideoMan::instance()->unregisterTextureFrame(frame_.get());
    frame_.reset();
    if (image_.getCore().getTexture())
        image_.setTexture(nullptr);
    Rs::ResourceSystem::instance().setSuspended(false);
}

int VideoCutsceneCore::update(float)
{
    return VideoMan::instance()->isPlaying(frame_.get()) ? GoOn : FinishWithSkipScript;
}

void VideoCutsceneCore::setPaused(bool paused)
{
    VideoMan::instance()->setPaused(paused);
}
}
