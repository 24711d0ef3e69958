#pragma once

#include "engine/internals/engine/image_data.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_core.h"
#include "engine/internals/engine_dx/texture_frame_plain_dx.h"
#include "engine/externals/rs/held_bytes.h"
#include "engine/externals/rs/typed/engine_resource_loader.h"
#include "engine/externals/rs/typed/one_step_resource_loader.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <string>

class TextureMan;

// Loads one picture file: decoded on a loader thread, the device texture
// made on the main thread, the picture checked against it on a loader thread
// and uploaded from its own rows on the main thread, which lets it go. No
// other copy of its pixels is made on the way.
class DXTextureLoader : public EngineResourceLoader<Texture>
{
public:
    enum State
    {
        DTLS_None = 0,
        DTLS_Decoded = 1,
        DTLS_Created = 2,
        DTLS_Checked = 3,
        DTLS_Loaded = 4,
    };

    using EngineResourceLoader<Texture>::EngineResourceLoader;

    Rs::LoadIterationType getLoadingIterationTypeImpl(Rs::LoadingTask task) override;
    Rs::IterationResult doLoadingIterationImpl(Rs::LoadingTask task) override;

    State getState() const { return state_; }
    // The frame being loaded; null outside a load.
    const TextureFramePlainDX* getTextureFrame() const { return textureFrame_.get(); }

protected:
    // Reads and decodes the file; false when it cannot be read or decoded.
    virtual bool loadImage(ImageData& imageData) = 0;

private:
    Rs::IterationResult load();
    Rs::IterationResult unload();
    // On to the next state when the step was done; the load fails otherwise.
    Rs::IterationResult stepTo(State next, bool done);
    void dropPicture();

    State state_ = DTLS_None;
    std::unique_ptr<ImageData> imageData_;
    // The decoded picture's bytes while it waits for its upload.
    Rs::HeldBytes heldBytes_;
    boost::intrusive_ptr<TextureFramePlainDX> textureFrame_;
};

// ".jpg", with the alpha channel from the picture ".a" beside it when there is one.
class DXTextureLoaderJPG : public DXTextureLoader
{
public:
    using DXTextureLoader::DXTextureLoader;

protected:
    bool loadImage(ImageData& imageData) override;
};

class DXTextureLoaderTGA : public DXTextureLoader
{
public:
    using DXTextureLoader::DXTextureLoader;

protected:
    bool loadImage(ImageData& imageData) override;
};

class DXTextureLoaderPNG : public DXTextureLoader
{
public:
    using DXTextureLoader::DXTextureLoader;

protected:
    bool loadImage(ImageData& imageData) override;
};

// ".ifl" frame lists: one picture per line, optionally followed by how many
// 1/25 s it shows; the pictures load as textures of their own.
class DXTextureLoaderIFL : public OneStepResourceLoader<Texture, TextureCore>
{
public:
    using OneStepResourceLoader<Texture, TextureCore>::OneStepResourceLoader;

protected:
    std::unique_ptr<TextureCore> load() override;
};

// The texture loaders in the order their extensions are tried: ".jpg",
// ".tga", ".png", ".ifl".
void registerTextureLoadersDX(TextureMan& textureMan);
