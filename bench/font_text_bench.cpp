// A page of 1,000 characters laid out with a font, plain and outlined:
//  - cold: a new font rasterises, packs and uploads every glyph of the page
//    while it is filled, beside bare FreeType opening the face and rendering
//    (and stroking) the same characters;
//  - warm: every glyph is known; the page is measured and filled into a
//    device mesh, beside a bare loop placing the same characters from
//    FreeType's advances into a vertex array.
// Runs on the render system's offscreen device (SDL_VIDEODRIVER=offscreen
// unless set). Prints "ratio <pair> wall X cpu Y" (see baseline_ratio.h).
#include "baseline_ratio.h"
#include "window_bench_support.h"

#include "engine/font.h"
#include "engine/font_man.h"
#include "engine/mesh.h"
#include "engine/texture_man.h"
#include "physfs_ext/physfs_ext.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <benchmark/benchmark.h>
#include <physfs.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr int kSize = 16;
constexpr float kBorder = 2.0f;
constexpr float kPageWidth = 600.0f;
const char* const kTtfPath = "/engine/fonts/dejavusans.ttf";

// Words of a letter, with capitals, digits, punctuation and line breaks.
std::wstring page()
{
    const wchar_t* words[] = {L"The",   L"lantern", L"flickered", L"over", L"12",     L"old",  L"maps;",
                              L"Marta", L"traced",  L"the",       L"river", L"north,", L"past", L"Qu\u00e9bec's",
                              L"ferry", L"(closed", L"since",     L"1987)", L"and",    L"sighed!"};
    std::wstring text;
    for (int i = 0; text.size() < 1000; ++i) {
        text += words[(i * 7) % 20];
        text += i % 17 == 16 ? L'\n' : L' ';
    }
    text.resize(1000);
    return text;
}

std::string description(bool border)
{
    return std::string("<font><ttf src=\"") + kTtfPath + "\" size=\"" + std::to_string(kSize) + "\" border=\"" +
           (border ? std::to_string(kBorder) : "0") + "\"/></font>";
}

// The engine's render system on its own device, and the font manager.
class Engine : private WindowBench::EngineStart
{
public:
    Engine() : EngineStart(L"font bench")
    {
        TextureMan::instance()->setAsyncLoading(false);
        FontMan::initialize();
    }
    ~Engine() { FontMan::shutdown(); }

    static boost::intrusive_ptr<Mesh> deviceMesh()
    {
        return RenderSystem::instance()->createDynamicMesh(PT_TriangleList);
    }
};

Engine& engine()
{
    // Before the render system starts: an offscreen device unless the environment chose a driver.
    [[maybe_unused]] static const int offscreen = setenv("SDL_VIDEODRIVER", "offscreen", 0);
    static Engine instance;
    return instance;
}

void fillPage(Font& font, Mesh& chars, Mesh& borders, const std::wstring& text, bool border)
{
    font.measureText(text, false, nullptr, kPageWidth);
    if (border)
        font.fillMesh(&borders, text, 0xFF000000u, TAH_Left, TAV_Top, true, kPageWidth, std::nullopt, std::nullopt,
                      Vector2(0.0f, 0.0f));
    font.fillMesh(&chars, text, 0xFFFFFFFFu, TAH_Left, TAV_Top, false, kPageWidth, std::nullopt, std::nullopt,
                  Vector2(0.0f, 0.0f));
}

void engineCold(benchmark::State& state, bool border)
{
    engine();
    const std::wstring text = page();
    const std::string xml = description(border);
    boost::intrusive_ptr<Mesh> chars = Engine::deviceMesh();
    boost::intrusive_ptr<Mesh> borders = Engine::deviceMesh();
    for (auto _ : state) {
        {
            const FontPtr font = new Font("/bench/font", xml.data(), xml.size());
            fillPage(*font, *chars, *borders, text, border);
        }
        // The device frees what the font released at the end of a frame, as in the game.
        state.PauseTiming();
        RenderSystem::instance()->update(0.0f);
        state.ResumeTiming();
    }
}

void engineWarm(benchmark::State& state, bool border)
{
    engine();
    const std::wstring text = page();
    const std::string xml = description(border);
    const FontPtr font = new Font("/bench/font", xml.data(), xml.size());
    boost::intrusive_ptr<Mesh> chars = Engine::deviceMesh();
    boost::intrusive_ptr<Mesh> borders = Engine::deviceMesh();
    fillPage(*font, *chars, *borders, text, border);
    for (auto _ : state)
        fillPage(*font, *chars, *borders, text, border);
}

// What the bare loops start from: the face's bytes in memory.
const std::vector<std::uint8_t>& faceBytes()
{
    static const std::vector<std::uint8_t> bytes = [] {
        engine();
        std::size_t size = 0;
        const std::unique_ptr<std::uint8_t[]> data = PhysFsExt::bufferFromFile(kTtfPath, size);
        return std::vector<std::uint8_t>(data.get(), data.get() + size);
    }();
    return bytes;
}

class BareFace
{
public:
    BareFace()
    {
        FT_Init_FreeType(&library_);
        const std::vector<std::uint8_t>& bytes = faceBytes();
        FT_New_Memory_Face(library_, bytes.data(), FT_Long(bytes.size()), 0, &face_);
        FT_Set_Char_Size(face_, 0, kSize * 64, 72, 72);
    }
    ~BareFace()
    {
        FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }

    // Renders the character (and its outline); the bitmaps are read once.
    int render(wchar_t c, bool border)
    {
        const FT_UInt index = FT_Get_Char_Index(face_, FT_ULong(c));
        FT_Load_Glyph(face_, index, FT_LOAD_DEFAULT);
        FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL);
        int sum = face_->glyph->bitmap.rows ? face_->glyph->bitmap.buffer[0] : 0;
        if (border) {
            FT_Load_Glyph(face_, index, FT_LOAD_DEFAULT);
            FT_Glyph glyph = nullptr;
            FT_Get_Glyph(face_->glyph, &glyph);
            FT_Stroker stroker = nullptr;
            FT_Stroker_New(library_, &stroker);
            FT_Stroker_Set(stroker, FT_Fixed(kBorder * 64.0f), FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
            FT_Glyph_Stroke(&glyph, stroker, 1);
            FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1);
            sum += int(reinterpret_cast<FT_BitmapGlyph>(glyph)->bitmap.rows);
            FT_Stroker_Done(stroker);
            FT_Done_Glyph(glyph);
        }
        return sum;
    }

    int advance(wchar_t c)
    {
        FT_Load_Char(face_, FT_ULong(c), FT_LOAD_DEFAULT);
        return int(face_->glyph->advance.x >> 6);
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

void bareCold(benchmark::State& state, bool border)
{
    const std::wstring text = page();
    const std::set<wchar_t> characters(text.begin(), text.end());
    for (auto _ : state) {
        BareFace face;
        int sum = 0;
        for (const wchar_t c : characters)
            sum += face.render(c, border);
        benchmark::DoNotOptimize(sum);
    }
}

struct Vertex
{
    float x, y, z;
    std::uint32_t colour;
    float u, v;
};

// One quad per character from cached advances, lines broken at the page
// width between words.
void placePage(const std::wstring& text, const std::map<wchar_t, int>& advances, std::uint32_t colour,
               std::vector<Vertex>& vertices, std::vector<std::uint32_t>& indices)
{
    float x = 0.0f;
    float y = 0.0f;
    const float lineHeight = 19.0f;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'\n' || (c == L' ' && x > kPageWidth - 60.0f)) {
            x = 0.0f;
            y += lineHeight;
            if (c == L'\n')
                continue;
        }
        const float w = float(advances.at(c));
        const std::uint32_t n = std::uint32_t(vertices.size());
        vertices.push_back({x, y, 0.0f, colour, 0.0f, 0.0f});
        vertices.push_back({x, y + 16.0f, 0.0f, colour, 0.0f, 0.1f});
        vertices.push_back({x + w, y, 0.0f, colour, 0.1f, 0.0f});
        vertices.push_back({x + w, y + 16.0f, 0.0f, colour, 0.1f, 0.1f});
        for (const std::uint32_t k : {0u, 2u, 1u, 1u, 2u, 3u})
            indices.push_back(n + k);
        x += w;
    }
}

void bareWarm(benchmark::State& state, bool border)
{
    const std::wstring text = page();
    BareFace face;
    std::map<wchar_t, int> advances;
    for (const wchar_t c : text)
        advances[c] = face.advance(c);
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    for (auto _ : state) {
        for (int pass = 0; pass < (border ? 2 : 1); ++pass) {
            vertices.clear();
            indices.clear();
            placePage(text, advances, pass ? 0xFF000000u : 0xFFFFFFFFu, vertices, indices);
            benchmark::DoNotOptimize(vertices.data());
        }
    }
}

void BM_Engine_TextCold(benchmark::State& state) { engineCold(state, false); }
void BM_Bare_TextCold(benchmark::State& state) { bareCold(state, false); }
void BM_Engine_TextColdBorder(benchmark::State& state) { engineCold(state, true); }
void BM_Bare_TextColdBorder(benchmark::State& state) { bareCold(state, true); }
void BM_Engine_TextWarm(benchmark::State& state) { engineWarm(state, false); }
void BM_Bare_TextWarm(benchmark::State& state) { bareWarm(state, false); }
void BM_Engine_TextWarmBorder(benchmark::State& state) { engineWarm(state, true); }
void BM_Bare_TextWarmBorder(benchmark::State& state) { bareWarm(state, true); }

BENCHMARK(BM_Engine_TextCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bare_TextCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine_TextColdBorder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bare_TextColdBorder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine_TextWarm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bare_TextWarm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Engine_TextWarmBorder)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bare_TextWarmBorder)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    return BaselineRatio::runInterleaved(argc, argv,
                                         {{"text_cold", "BM_Engine_TextCold", "BM_Bare_TextCold"},
                                          {"text_cold_border", "BM_Engine_TextColdBorder", "BM_Bare_TextColdBorder"},
                                          {"text_warm", "BM_Engine_TextWarm", "BM_Bare_TextWarm"},
                                          {"text_warm_border", "BM_Engine_TextWarmBorder", "BM_Bare_TextWarmBorder"}},
                                         15);
}
