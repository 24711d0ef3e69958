/*
 * Keeps a texture's frames as a list of timed entries, made from a frame or from a reference to
 * another texture, and resolves an index to a real frame.
 */
#include "engine/internals/engine/texture_core.h"

#include "engine/internals/engine/texture.h"
#include "engine/internals/logger/logger.h"

namespace
{

// Frame lists may refer to each other; a chain longer than this is a cycle.
constexpr int MaxReferenceHops = 16;

} // namespace

TextureCore::~TextureCore() = default;

void TextureCore::addFrame(TextureFrame* frame, float duration)
{
    frames_.push_back(Entry{duration, frame, nullptr});
}

void TextureCore::addTextureReference(Texture* texture, float duration)
{
    frames_.push_back(Entry{duration, nullptr, texture});
}

TextureFrame* TextureCore::getFrame(std::size_t index) const
{
    ORB_CHECK(index < frames_.size());
    if (index >= frames_.size())
        return nullptr;

    const Entry* entry = &frames_[index];
    // A reference stands for the first frame of the other texture's current core. Up to 16
    // references are followed; needing a 17th, a missing core or an empty list gives null.
    for (int hop = 0; !entry->frame; ++hop)
    {
        const TextureCore* referenced = entry->texture ? entry->texture->getCurrentCore() : nullptr;
        if (!referenced || referenced->frames_.empty() || hop == MaxReferenceHops)
            return nullptr;
        entry = &referenced->frames_[0];
    }
    return entry->frame.get();
}
