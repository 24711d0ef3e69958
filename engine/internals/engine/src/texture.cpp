/*
 * Hands out texture instances: every createInst() call builds a new one for this texture.
 */
#include "engine/internals/engine/texture.h"

#include "engine/internals/engine/texture_inst.h"

Texture::Texture(Rs::ResourceManTyped<Texture>& manager, const CrcString& name) : EngineResource(manager, name) {}

boost::intrusive_ptr<TextureInst> Texture::createInst()
{
    return new TextureInst(*this);
}
