#pragma once

#include "engine/internals/engine/texture_core.h"
#include "engine/externals/rs/typed/engine_resource.h"

#include <boost/intrusive_ptr.hpp>

class TextureInst;

// A named texture resource: its frame list, loaded by the texture manager.
class Texture : public EngineResource<Texture, TextureCore>
{
public:
    Texture(Rs::ResourceManTyped<Texture>& manager, const CrcString& name);

    boost::intrusive_ptr<TextureInst> createInst();

    // Made by TextureMan::createTexture: outside the manager's map, never loaded.
    bool isStandalone() const { return standalone_; }

private:
    friend class TextureMan;

    bool standalone_ = false;
};

using TexturePtr = boost::intrusive_ptr<Texture>;
