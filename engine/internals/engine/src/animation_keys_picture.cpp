/*
 * Requests the textures of a picture animation's keys ahead of use, asynchronously through
 * TextureMan, passing over keys without a picture.
 */
#include "engine/internals/engine/animation_texture_value.h"

#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_man.h"

void AnimationKeysPicture::preloadResources()
{
    for (std::uint32_t i = 0; i < getNumKeys(); ++i)
        if (const TextureInstPtr& picture = getKey(i).value)
            TextureMan::instance()->loadResourceAsync(picture->getTextureResource());
}
