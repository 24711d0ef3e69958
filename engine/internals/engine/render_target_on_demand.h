#pragma once

#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_format.h"

#include <boost/intrusive_ptr.hpp>

#include <string>

// A screen-sized render target (TextureMan::createPlainTexture) made the first
// time it is asked for: a picture and a depth buffer of 3 MB each that a game
// which never draws into it does without.
class RenderTargetOnDemand
{
public:
    RenderTargetOnDemand(std::string name, TextureFormat format);

    Texture& get();
    bool exists() const { return texture_ != nullptr; }
    void release() { texture_.reset(); }

private:
    std::string name_;
    TextureFormat format_;
    boost::intrusive_ptr<Texture> texture_;
};
