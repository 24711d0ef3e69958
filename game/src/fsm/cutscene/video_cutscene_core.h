#pragma once

#include "game/src/fsm/cutscene/cutscene_core.h"

#include <boost/intrusive_ptr.hpp>

#include <string>

class TextureFramePlain;
namespace Gui
{
class Image;
}

namespace FsmStates
{
// A cutscene that is a Theora video shown in an image of the cutscene's
// layout. While it lives the resource loaders take no work, so decoding has
// the machine to itself.
class VideoCutsceneCore final : public CutsceneCore
{
public:
    static constexpr const char* frameName = "_cutscene_frame";
    static constexpr const char* textureName = "_cutscene";

    // The image must outlive the core. A video the video manager cannot open
    // is logged, and the core then answers that the cutscene is over.
    VideoCutsceneCore(Gui::Image& image, const std::string& videoFile, bool pausesLocation, bool loop);
    ~VideoCutsceneCore() override;

    int update(float dt) override;
    void render() override {}
    bool pausesLocation() const override { return pausesLocation_; }
    bool isVideo() const override { return true; }
    void setPaused(bool paused) override;

private:
    Gui::Image& image_;
    boost::intrusive_ptr<TextureFramePlain> frame_;
    bool pausesLocation_;
};
}
