// A COLLADA document from outside, imported into a scene whose meshes stay in
// memory; the scene is then played for a few frames.
#include "engine/internals/engine/fuzz/memory_render_system.h"
#include "engine/internals/engine/fuzz/scene_fuzzing.h"
#include "engine/internals/engine/fuzz/unbound_collada.h"
#include "engine/internals/engine/import_collada.h"
#include "engine/internals/engine/main_loop_state.h"
#include "engine/internals/engine/scene.h"
#include "engine/internals/logger/global_config.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        GlobalConfig::initialize(false, false);
        MainLoopState::instance();
        new MemoryRendering::System;
        return true;
    }();
    (void)ready;

    const std::string text = SceneFuzzing::withoutMaterialBindings({reinterpret_cast<const char*>(data), size});
    if (std::unique_ptr<Scene> scene =
            Collada::Import::fromMemory("loaded_anim", "/fuzz/scene.dae", text.data(), text.size()))
        SceneFuzzing::playAll(*scene);
    return 0;
}
