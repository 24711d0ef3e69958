/*
 * Writes the tail of the input to a scratch font file, builds a font from the description in front
 * of it, then measures, locates and meshes one fixed text under three horizontal alignments. The
 * one-time setup mounts the scratch folder first, since each run writes its font file there.
 */
#include "engine/internals/engine/font.h"
#include "engine/internals/engine/font_exception.h"
#include "engine/internals/engine/font_man.h"
#include "engine/internals/engine/fuzz/scratch_folder.h"
#include "engine/internals/engine/mesh.h"
#include "engine/internals/logger/global_config.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

// The input is two bytes of description length (little-endian), the font
// description, then the bytes of "/fuzz.ttf" it may name. The font is made
// without a render system: glyphs are rasterised and packed, not uploaded.

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        GlobalConfig::initialize(false, false);
        ScratchFolder::mount("orb_font_fuzz_");
        FontMan::initialize();
        return true;
    }();
    (void)ready;
    if (size < 2)
        return 0;
    // The two bytes can claim up to 65535, so the length is clamped to what follows them: with
    // size 10 and bytes 0x2C 0x01 (300), the description takes 8 bytes and the font file is
    // written empty.
    const std::size_t length = std::min<std::size_t>(data[0] | (std::size_t(data[1]) << 8), size - 2);
    const char* description = reinterpret_cast<const char*>(data + 2);
    // Truncation drops the previous input's bytes, and the temporary stream closes at the end of
    // this statement, so the file is complete before the font is built.
    std::ofstream(ScratchFolder::path() / "fuzz.ttf", std::ios::binary | std::ios::trunc)
        .write(description + length, std::streamsize(size - 2 - length));

    // A FontException is an accepted outcome for a malformed font; an exception of another type
    // leaves the function and ends the run.
    try
    {
        const FontPtr font = new Font("/fuzzed", description, length);
        const std::wstring text = L"Ab |\u00e9\n  wrapped words  \n\ng";
        boost::intrusive_ptr<Mesh> mesh = new DynamicMesh(nullptr, PT_TriangleList);
        for (const TextAlignHor align : {TAH_Left, TAH_Center, TAH_Right})
        {
            font->measureText(text, align == TAH_Center, nullptr, 40.0f);
            font->getCharPosition(text, 7, align, 40.0f);
            font->fillMesh(mesh.get(), text, 0xFFFFFFFFu, align, TAV_Center, false, 40.0f, 100.0f, std::nullopt,
                           Vector2(0.0f, 0.0f));
            font->fillMesh(mesh.get(), text, 0xFFFFFFFFu, align, TAV_Bottom, true, std::nullopt, 100.0f, 12.0f,
                           Vector2(1.0f, 2.0f));
        }
    }
    catch (const FontException&)
    {
    }
    return 0;
}
