// The first byte picks the reader, the rest is its input:
// 0 an ".anim" document, 1 an ".animset" document, 2 a scene record in the
// tagged binary form whose nodes carry animation controllers, played for a
// few frames once loaded.
#include "engine/internals/engine/animation_man.h"
#include "engine/internals/engine/animation_set_man.h"
#include "engine/internals/engine/fuzz/scene_fuzzing.h"
#include "engine/internals/engine/scene.h"
#include "engine/internals/logger/global_config.h"
#include "engine/internals/serialize/serialize_archive_bin_vec_loading.h"

#include <physfs.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace
{
// Pictures are loaded through the texture manager, which needs a device;
// the readers are fuzzed without them.
std::string withoutPictures(const std::uint8_t* data, std::size_t size)
{
    return SceneFuzzing::withWordBroken({reinterpret_cast<const char*>(data), size}, "picture");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        GlobalConfig::initialize(false, false);
        PHYSFS_init(nullptr);
        AnimationMan::initialize();
        return true;
    }();
    (void)ready;
    if (size == 0)
        return 0;
    const std::uint8_t mode = data[0] % 3;
    ++data;
    --size;
    try
    {
        if (mode == 0)
        {
            const std::string text = withoutPictures(data, size);
            AnimationMan::loadAnim("/fuzz/anim", text.data(), text.size());
        }
        else if (mode == 1)
        {
            const std::string text = withoutPictures(data, size);
            AnimationSetMan::loadAnimationSetXml("/fuzz/set", text.data(), text.size());
        }
        else
        {
            Scene scene("fuzz");
            SerializeArchiveBinVecLoading loading(data, size);
            scene.serialize(loading);
            SceneFuzzing::playAll(scene, {0.0f, 0.25f, 1.5f, -0.5f});
        }
    }
    catch (const TiXmlExt::Exception&)
    {
    }
    return 0;
}
