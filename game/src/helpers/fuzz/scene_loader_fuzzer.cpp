// The input is a scene file followed by the files it may include or list,
// each section separated by the line "--next--": "/fuzz.scn", then "/a.xml",
// "/b.scn" and "/a.animset" in turn. A file without a section is absent. The
// render system keeps its pictures in memory but has no device for
// materials, so text nodes and material elements, which need one, are
// renamed away ("text" becomes "tekst", "material" "materiel"); the
// repository's engine data (the default font) is mounted at "/engine".
#include "game/src/helpers/scene_loader.h"

#include "engine/internals/engine/animation_man.h"
#include "engine/internals/engine/animation_set_man.h"
#include "engine/internals/engine/font_man.h"
#include "engine/internals/engine/fuzz/memory_render_system.h"
#include "engine/internals/engine/fuzz/scratch_folder.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/logger/global_config.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext_exceptions.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace
{
constexpr std::string_view Separator = "\n--next--\n";
constexpr std::array<const char*, 4> NamedFiles = {"a.xml", "b.scn", "a.animset", "c.xml"};

std::vector<std::string_view> sections(std::string_view input)
{
    std::vector<std::string_view> parts;
    for (std::size_t at = input.find(Separator); at != std::string_view::npos; at = input.find(Separator))
    {
        parts.push_back(input.substr(0, at));
        input.remove_prefix(at + Separator.size());
    }
    parts.push_back(input);
    return parts;
}

void renameAll(std::string& text, std::string_view what, std::string_view with)
{
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

void writeOrRemove(const char* name, const std::vector<std::string_view>& parts, std::size_t index)
{
    const std::filesystem::path file = ScratchFolder::path() / name;
    if (index < parts.size())
    {
        std::string content(parts[index]);
        renameAll(content, "text", "tekst");
        renameAll(content, "material", "materiel");
        std::ofstream(file, std::ios::binary | std::ios::trunc).write(content.data(), std::streamsize(content.size()));
    }
    else
        std::filesystem::remove(file);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        GlobalConfig::initialize(false, false);
        ScratchFolder::mount("orb_scene_loader_fuzz_");
        PHYSFS_mount(ORB_ENGINE_DATA_DIR, "/engine", 1);
        MemoryRendering::start();
        AnimationSetMan::setPreloading(false);
        AnimationMan::initialize();
        AnimationSetMan::initialize();
        FontMan::initialize();
        FontMan::instance()->setDefaultFont(FontMan::instance()->getFont("/engine/fonts/system"));
        return true;
    }();
    (void)ready;
    const std::vector<std::string_view> parts = sections({reinterpret_cast<const char*>(data), size});
    writeOrRemove("fuzz.scn", parts, 0);
    for (std::size_t i = 0; i < NamedFiles.size(); ++i)
        writeOrRemove(NamedFiles[i], parts, i + 1);

    Scene2d scene("fuzz", 1024, 768);
    try
    {
        unsigned animated = 0;
        Helpers::loadSceneFromXml(scene, "/fuzz.scn", &animated);
        scene.update(0.1f);
        scene.update(0.1f);
    }
    catch (const TiXmlExt::Exception&)
    {
    }
    catch (const std::exception&)
    {
    }
    return 0;
}
