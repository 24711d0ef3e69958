#include "engine/internals/engine/texture_inst.h"

#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/serialize_archive.h"

#include <cfloat>
#include <cmath>

namespace
{

// Above this many frames in one step the whole cycles are skipped at once.
constexpr double MaxFrameSteps = 1024.0;

} // namespace

TextureInst::TextureInst(Texture& texture) : texture_(&texture)
{
    bind(texture);
    TextureMan::registerInstIfAlive(*this);
}

TextureInst::~TextureInst()
{
    // First: a notification running on the main thread ends before any of
    // this handle is taken apart.
    release();
    TextureMan::unregisterInstIfAlive(*this);
}

TextureCore* TextureInst::getTexture() const
{
    if (!texture_->isStandalone() && !texture_->isLoaded())
        ORB_LOG_WARNING("using not loaded texture '%s'", texture_->getName().text.c_str());
    return texture_->getCurrentCore();
}

TextureFrame* TextureInst::getCurrentFrame() const
{
    const TextureCore* core = texture_->getCurrentCore();
    if (!core || currentFrame_ >= core->getFrameCount())
        return nullptr;
    return core->getFrame(currentFrame_);
}

float TextureInst::getFrameProgress() const
{
    const TextureCore* core = texture_->getCurrentCore();
    if (!core || currentFrame_ >= core->getFrameCount())
        return 0.0f;
    const float duration = core->getDuration(currentFrame_);
    return duration < FLT_MIN ? 0.0f : time_ / duration;
}

void TextureInst::update(float dt)
{
    const TextureCore* core = texture_->getCurrentCore();
    const std::size_t count = core ? core->getFrameCount() : 0;
    if (count < 2)
        return;
    if (currentFrame_ >= count)
        currentFrame_ = 0;

    time_ += dt;
    const float duration = core->getDuration(currentFrame_);
    // A frame without a positive duration is a still frame: fonts add their
    // glyph pages that way, and frame lists may state 0.
    if (!(duration >= FLT_MIN))
        return;

    if (double(time_) / duration > MaxFrameSteps)
    {
        double steps = std::floor(double(time_) / duration);
        double rest = double(time_) - steps * duration;
        if (rest <= 0.0 && steps > 0.0)
        {
            rest += duration;
            steps -= 1.0;
        }
        time_ = float(rest);
        currentFrame_ = std::uint32_t(std::fmod(currentFrame_ + std::fmod(steps, double(count)), double(count)));
        return;
    }
    while (time_ > duration)
    {
        time_ -= duration;
        currentFrame_ = std::uint32_t((currentFrame_ + 1) % count);
    }
}

boost::intrusive_ptr<TextureInst> TextureInst::clone() const
{
    boost::intrusive_ptr<TextureInst> copy = texture_->createInst();
    copy->currentFrame_ = currentFrame_;
    copy->time_ = time_;
    return copy;
}

void TextureInst::onResourceReloaded()
{
    currentFrame_ = 0;
    time_ = 0.0f;
}

void TextureInst::serialize(SerializeArchive& arc)
{
    arc % currentFrame_ % time_;
}
