#pragma once

#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_core.h"
#include "engine/internals/engine/texture_format.h"
#include "engine/externals/rs/typed/engine_resource_man.h"

#include <boost/intrusive_ptr.hpp>

#include <map>
#include <mutex>
#include <string>
#include <vector>

class TextureInst;

// The texture manager: textures by name, the default checkerboard shown by
// every texture that is not loaded, and the per-frame animation step of all
// texture instances.
class TextureMan : public EngineResourceMan<TextureMan, Texture, TextureCore>
{
public:
    static constexpr std::uint32_t DefaultTextureSize = 128;
    static constexpr std::uint32_t DefaultSquareShift = 4; // squares of 16 pixels

    TextureMan();
    ~TextureMan() override;

    // A texture with an empty core of its own, outside the name table and
    // never loaded; the caller adds its frames.
    boost::intrusive_ptr<Texture> createTexture(const std::string& name);
    // A 1024 by 768 render-target texture of one plain frame.
    boost::intrusive_ptr<Texture> createPlainTexture(const std::string& name, TextureFormat format);
    // The named screen-sized render target, made on the first request and
    // kept by the manager: it goes with the manager when the render system
    // shuts down, while the device still exists. The format of the first
    // request holds.
    Texture& keptPlainTexture(const std::string& name, TextureFormat format);

    void registerInst(TextureInst& inst);
    void unregisterInst(TextureInst& inst);
    // Advances every registered instance; once a frame, on the main thread.
    void updateInstances(float dt);

    // Instances come and go on any thread, also before and after the manager.
    static void registerInstIfAlive(TextureInst& inst);
    static void unregisterInstIfAlive(TextureInst& inst);

private:
    void createDefaultTexture();

    std::map<std::string, boost::intrusive_ptr<Texture>> keptPlainTextures_;
    std::vector<TextureInst*> instances_;
    std::mutex instancesMutex_;
};
