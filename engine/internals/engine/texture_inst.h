#pragma once

#include "engine/internals/intrusive_ptr/intrusive_ptr_base.h"
#include "engine/externals/rs/resource_inst.h"
#include "engine/internals/serialize/serializable.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

class Texture;
class TextureCore;
class TextureFrame;

// A user's handle on a texture with its own place in the texture's
// animation: the current frame and the time spent in it.
class TextureInst : public Rs::ResourceInst, public Serializable, public virtual IntrusivePtrBase
{
public:
    explicit TextureInst(Texture& texture);
    ~TextureInst() override;

    // The texture's current core (the default picture until it is loaded).
    TextureCore* getTexture() const;
    Texture& getTextureResource() const { return *texture_; }
    // The frame shown now; null when the core has no frame to show.
    TextureFrame* getCurrentFrame() const;

    std::uint32_t getCurrentFrameIndex() const { return currentFrame_; }
    void setCurrentFrameIndex(std::uint32_t index) { currentFrame_ = index; }
    float getTime() const { return time_; }
    // Time in the current frame over its duration; 0 for still frames.
    float getFrameProgress() const;

    // Advances the animation by dt seconds.
    void update(float dt);

    boost::intrusive_ptr<TextureInst> clone() const;

    void onResourceReloaded() override;
    void serialize(SerializeArchive& arc) override;

private:
    boost::intrusive_ptr<Texture> texture_;
    std::uint32_t currentFrame_ = 0;
    float time_ = 0.0f;
};

using TextureInstPtr = boost::intrusive_ptr<TextureInst>;
