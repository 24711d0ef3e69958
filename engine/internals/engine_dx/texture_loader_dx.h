#pragma once

#include "engine/image_data.h"
#include "engine/texture.h"
#include "engine/texture_core.h"
#include "engine_dx/texture_frame_plain_dx.h"
#include "rs/typed/engine_resource_loader.h"
#include "rs/typed/one_step_resource_loader.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <string>

class TextureMan;

// Loads one picture file: decoded on a loader thread, the device texture
// created and locked on the main thread, filled on a loader thread and
// unlocked on the main thread.
class DXTextureLoader : public EngineResourceLoader<Texture>
{
public:
    enum State
    {
        DTLS_None = 0,
        DTLS_Decoded = 1,
        DTLS_Locked = 2,
        DTLS_Filled = 3,
        DTLS_Loaded = 4,
    };

    using EngineResourceLoader<Texture>::EngineResourceLoader;

    Rs::LoadIterationType getLoadingIterationTypeImpl(Rs::LoadingTask task) override;
    Rs::IterationResult doLoadingIterationImpl(Rs::LoadingTask task) override;

    State getState() const { return state_; }

protected:
    // Reads and decodes the file; false when it cannot be read or decoded.
    virtual bool loadImage(ImageData& imageData) = 0;

private:
    Rs::IterationResult load();
    Rs::IterationResult unload();

    State state_ = DTLS_None;
    bool pictureFilled_ = false;
    std::unique_ptr<ImageData> imageData_;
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
