// The input is an animated texture's frame list ("/fuzz.ifl"), loaded through
// the texture manager by its own loader, played for a few steps and dropped.
#include "engine/internals/engine/fuzz/memory_render_system.h"
#include "engine/internals/engine/fuzz/scratch_folder.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine_dx/texture_loader_dx.h"
#include "engine/internals/logger/global_config.h"
#include "engine/externals/rs/resource_system.h"
#include "engine/externals/rs/typed/extension_resource_loader_factory.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        GlobalConfig::initialize(false, false);
        ScratchFolder::mount("orb_ifl_fuzz_");
        MemoryRendering::start();
        // Only frame lists: the picture loaders need a device, and the pictures
        // a list names show the default texture instead.
        TextureMan::instance()->addLoaderFactory(
            std::make_unique<ExtensionResourceLoaderFactory<DXTextureLoaderIFL>>(".ifl"));
        return true;
    }();
    (void)ready;
    std::ofstream(ScratchFolder::path() / "fuzz.ifl", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));

    const boost::intrusive_ptr<Texture> texture = TextureMan::instance()->loadResource("/fuzz");
    {
        const boost::intrusive_ptr<TextureInst> inst = texture->createInst();
        for (float dt : {0.0f, 0.04f, 0.5f, 100.0f, 0.01f})
        {
            inst->update(dt);
            inst->getCurrentFrame();
            inst->getFrameProgress();
        }
    }
    // The manager keeps what it loaded: the next input must be read anew.
    Rs::ResourceSystem::instance().processResourceNow(*texture, Rs::PJ_Unload);
    return 0;
}
