#pragma once

#include "engine/internals/animation/animation_value_traits.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/logger/logger.h"

// Pictures are not blended by mixing (the lowest weight wins) and key
// animations of them cannot be stored.
template <>
struct AnimationValueTraits<TextureInstPtr>
{
    static constexpr AnimationValueType type = AVT_Texture;
    static constexpr bool blendable = false;
    static TextureInstPtr zero() { return nullptr; }
    static void serialize(SerializeArchive&, TextureInstPtr&) { ORB_NOENTRY(); }
    static void reportUnblended() {}
};

#include "engine/internals/animation/animation_keys.h"

// Picture keys; preloading queues every key's texture for loading.
class AnimationKeysPicture : public AnimationKeys<TextureInstPtr>
{
public:
    void preloadResources() override;
};
