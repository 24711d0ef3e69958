// The input is a binary scene archive ("/fuzz.cbf"). A scene that loads is
// copied, as users of the scene manager do, and stepped for a few frames.
#include "engine/internals/engine/fuzz/memory_render_system.h"
#include "engine/internals/engine/fuzz/scratch_folder.h"
#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/scene_man.h"
#include "engine/internals/logger/global_config.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        GlobalConfig::initialize(false, false);
        ScratchFolder::mount("orb_cbf_fuzz_");
        MemoryRendering::start();
        return true;
    }();
    (void)ready;
    std::ofstream(ScratchFolder::path() / "fuzz.cbf", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));

    const SceneMan::Pointer loaded = SceneMan::loadCbf("/fuzz", "/fuzz.cbf");
    if (!loaded)
        return 0;
    const std::unique_ptr<Scene> copy(Scene::clone(*loaded->scene));
    for (float dt : {0.0f, 0.25f, 1.5f})
        copy->update(dt);
    return 0;
}
