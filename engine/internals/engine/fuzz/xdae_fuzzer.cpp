// The input is an ".xdae" composition followed by the files it may name,
// each section separated by the line "--next--": "/fuzz.xdae", then
// "/a.dae", "/b.dae", "/a.animset", "/b.animset" and "/a.cbf" in turn. A
// file without a section is absent. The render system has no device, so
// the COLLADA files lose their material bindings. A composition that loads is copied and
// its animation sets played for a few frames.
#include "engine/internals/engine/animation_man.h"
#include "engine/internals/engine/fuzz/memory_render_system.h"
#include "engine/internals/engine/fuzz/scene_fuzzing.h"
#include "engine/internals/engine/fuzz/unbound_collada.h"
#include "engine/internals/engine/fuzz/scratch_folder.h"
#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/scene_man.h"
#include "engine/internals/logger/global_config.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace
{
constexpr std::string_view kSeparator = "\n--next--\n";
constexpr std::array<const char*, 5> kNamedFiles = {"a.dae", "b.dae", "a.animset", "b.animset", "a.cbf"};

std::vector<std::string_view> sections(std::string_view input)
{
    std::vector<std::string_view> parts;
    for (std::size_t at = input.find(kSeparator); at != std::string_view::npos; at = input.find(kSeparator))
    {
        parts.push_back(input.substr(0, at));
        input.remove_prefix(at + kSeparator.size());
    }
    parts.push_back(input);
    return parts;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        GlobalConfig::initialize(false, false);
        ScratchFolder::mount("orb_xdae_fuzz_");
        MemoryRendering::start();
        AnimationMan::initialize();
        return true;
    }();
    (void)ready;
    const std::vector<std::string_view> parts = sections({reinterpret_cast<const char*>(data), size});
    for (std::size_t i = 0; i < kNamedFiles.size(); ++i)
    {
        const std::filesystem::path file = ScratchFolder::path() / kNamedFiles[i];
        if (i + 1 < parts.size())
        {
            const bool collada = file.extension() == ".dae";
            const std::string content =
                collada ? SceneFuzzing::withoutMaterialBindings(parts[i + 1]) : std::string(parts[i + 1]);
            std::ofstream(file, std::ios::binary | std::ios::trunc)
                .write(content.data(), std::streamsize(content.size()));
        }
        else
            std::filesystem::remove(file);
    }

    const SceneMan::Pointer loaded = SceneMan::loadXDAE("/fuzz", parts[0].data(), parts[0].size());
    if (!loaded)
        return 0;
    const std::unique_ptr<Scene> copy(Scene::clone(*loaded->scene));
    SceneFuzzing::playAll(*copy);
    return 0;
}
