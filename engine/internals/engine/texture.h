#pragma once

#include "engine/texture_core.h"
#include "rs/typed/engine_resource.h"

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
    // Its own frames are there: made in code, or its load has ended.
    bool isReady() { return standalone_ || isLoaded(); }
    // The main thread swaps the frames as the texture loads and unloads,
    // also while views build on loader threads: those read them only once
    // the texture is ready.
    bool canReadFramesHere();

private:
    friend class TextureMan;

    bool standalone_ = false;
};

using TexturePtr = boost::intrusive_ptr<Texture>;
