/*
 * Creates textures and the default picture, keeps named render-target textures and advances the
 * registered texture instances. Instances register and unregister through static functions that
 * look up the living manager under a global mutex, so one destroyed after the manager finds none
 * and does nothing. Those functions take the global mutex first and the manager's list mutex
 * second, an order that new code must keep. updateInstances() needs just the list mutex.
 */
#include "engine/internals/engine/texture_man.h"

#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/texture_frame_plain.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/logger/global_config.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace
{

std::mutex livingManagerMutex;
TextureMan* livingManager = nullptr;

} // namespace

TextureMan::TextureMan()
{
    // The default texture is built before the manager is published through livingManager.
    createDefaultTexture();
    std::lock_guard lock(livingManagerMutex);
    livingManager = this;
}

TextureMan::~TextureMan()
{
    // Device objects: released while the render system still has its device.
    keptPlainTextures_.clear();
    std::lock_guard lock(livingManagerMutex);
    livingManager = nullptr;
}

void TextureMan::createDefaultTexture()
{
    // Red and translucent white squares show missing pictures to developers;
    // players see nothing.
    const bool developer = GlobalConfig::instance().devMode_;
    const std::uint32_t colours[2] = {developer ? 0xFFFF0000u : 0u, developer ? 0x40FFFFFFu : 0u};
    const std::uint32_t size = DefaultTextureSize;
    std::vector<std::uint8_t> pixels(std::size_t(size) * size * 4);
    for (std::uint32_t y = 0; y < size; ++y)
    {
        for (std::uint32_t x = 0; x < size; ++x)
        {
            // The lowest bit of column xor row alternates the squares: square (0, 0) takes colour
            // 0, (1, 0) takes colour 1 and (1, 1) takes colour 0 again.
            const std::uint32_t colour = colours[((x >> DefaultSquareShift) ^ (y >> DefaultSquareShift)) & 1];
            std::uint8_t* pixel = pixels.data() + (std::size_t(y) * size + x) * 4;
            // Lowest byte first, that is blue, green, red, alpha: 0xFFFF0000 is stored as 00 00 FF
            // FF.
            pixel[0] = std::uint8_t(colour);
            pixel[1] = std::uint8_t(colour >> 8);
            pixel[2] = std::uint8_t(colour >> 16);
            pixel[3] = std::uint8_t(colour >> 24);
        }
    }

    boost::intrusive_ptr<TextureFramePlain> frame = RenderSystem::instance()->createTextureFramePlain("engine.default");
    frame->updateCommon(TU_Default, size, size, TF_A8R8G8B8, pixels.data(), std::uint32_t(pixels.size()));

    auto core = std::make_unique<TextureCore>(CrcString("default"));
    core->addFrame(frame.get(), 0.0f);
    setDefaultResourceCore(std::move(core));
}

boost::intrusive_ptr<Texture> TextureMan::createTexture(const std::string& name)
{
    boost::intrusive_ptr<Texture> texture = new Texture(*this, CrcString(name));
    texture->standalone_ = true;
    texture->setCore(std::make_unique<TextureCore>(CrcString(name)));
    return texture;
}

boost::intrusive_ptr<Texture> TextureMan::createPlainTexture(const std::string& name, TextureFormat format)
{
    boost::intrusive_ptr<Texture> texture = createTexture(name);
    TextureCore* core = texture->getCore();
    core->clearFrames();
    boost::intrusive_ptr<TextureFramePlain> frame = RenderSystem::instance()->createTextureFramePlain(name);
    frame->updateCommon(TU_RenderTarget, 1024, 768, format, nullptr, 0);
    core->addFrame(frame.get(), 0.0f);
    return texture;
}

Texture& TextureMan::keptPlainTexture(const std::string& name, TextureFormat format)
{
    // The first call for a name makes an empty entry here, which is filled below. Later calls
    // return the same texture, whatever format they ask for.
    boost::intrusive_ptr<Texture>& kept = keptPlainTextures_[name];
    if (!kept)
        kept = createPlainTexture(name, format);
    return *kept;
}

void TextureMan::registerInst(TextureInst& inst)
{
    std::lock_guard lock(instancesMutex_);
    // A second registration is ignored, so that an instance isn't advanced twice in one step.
    if (std::find(instances_.begin(), instances_.end(), &inst) == instances_.end())
        instances_.push_back(&inst);
}

void TextureMan::unregisterInst(TextureInst& inst)
{
    std::lock_guard lock(instancesMutex_);
    instances_.erase(std::remove(instances_.begin(), instances_.end(), &inst), instances_.end());
}

void TextureMan::updateInstances(float dt)
{
    // Registering and unregistering wait for this mutex, so the list can't change during the loop.
    // An instance's update must therefore not create or destroy instances itself.
    std::lock_guard lock(instancesMutex_);
    // One still being built on a loader thread starts moving once it is done.
    for (TextureInst* inst : instances_)
        if (!inst->isInLoaderStep())
            inst->update(dt);
}

void TextureMan::registerInstIfAlive(TextureInst& inst)
{
    std::lock_guard lock(livingManagerMutex);
    if (livingManager)
        livingManager->registerInst(inst);
}

void TextureMan::unregisterInstIfAlive(TextureInst& inst)
{
    std::lock_guard lock(livingManagerMutex);
    if (livingManager)
        livingManager->unregisterInst(inst);
}
