// A page of 1,000 characters laid out with a font, plain and outlined:
//  - cold: a new font reads its description and face, then rasterises,
//    packs and uploads every glyph of the page while the page is measured
//    and filled;
//  - warm: every glyph is known; the page is measured and filled.
// Filling writes the quads of the page (and of its outlines) into device
// buffers. The baseline does the same with bare TinyXML, FreeType and OpenGL:
// the description parsed, the face read whole through the virtual file
// system, glyphs rendered (and stroked) into an atlas in memory whose new rows
// go to a texture, the page broken into lines and its quads uploaded. Before timing, both sides fill the page once
// and must give the same quads, so the same glyphs at the same sizes. Each
// cold iteration of either side ends with the same untimed frame of the
// render system (the engine's device frees the font's objects in it), so
// both start the next font with the caches a frame leaves.
// Runs on the render system's offscreen device (SDL_VIDEODRIVER=offscreen
// unless set); the bare side uses the same OpenGL context. Prints
// "ratio <pair> wall X cpu Y" (see baseline_ratio.h).
#include "bench/bare_font.h"
#include "bench/bare_text_mesh.h"
#include "bench/baseline_ratio.h"
#include "bench/window_bench_support.h"

#include "engine/internals/engine/font.h"
#include "engine/internals/engine/font_man.h"
#include "engine/internals/engine/mesh.h"
#include "engine/internals/engine/texture_man.h"

#include <benchmark/benchmark.h>
#include <physfs.h>

#include <cmath>
#include <cstdlib>
#include <memory>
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
    const wchar_t* words[] = {L"The",   L"lantern", L"flickered", L"over",  L"12",     L"old",    L"maps;",
                              L"Marta", L"traced",  L"the",       L"river", L"north,", L"past",   L"Qu\u00e9bec's",
                              L"ferry", L"(closed", L"since",     L"1987)", L"and",    L"sighed!"};
    std::wstring text;
    for (int i = 0; text.size() < 1000; ++i)
    {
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

void untimedFrame(benchmark::State& state)
{
    state.PauseTiming();
    RenderSystem::instance()->update(0.0f);
    state.ResumeTiming();
}

void engineCold(benchmark::State& state, bool border)
{
    engine();
    const std::wstring text = page();
    const std::string xml = description(border);
    boost::intrusive_ptr<Mesh> chars = Engine::deviceMesh();
    boost::intrusive_ptr<Mesh> borders = Engine::deviceMesh();
    for (auto _ : state)
    {
        {
            const FontPtr font = new Font("/bench/font", xml.data(), xml.size());
            fillPage(*font, *chars, *borders, text, border);
        }
        // The device frees what the font released at the end of a frame, as in the game.
        untimedFrame(state);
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

// Bare FreeType's library, made once as the engine's font manager makes its own.
FT_Library bareLibrary()
{
    static const FT_Library library = [] {
        engine();
        FT_Library made = nullptr;
        FT_Init_FreeType(&made);
        return made;
    }();
    return library;
}

void bareFillPage(BareFont& font, BareTextMesh& chars, BareTextMesh& borders, const std::wstring& text,
                  std::vector<BareTextMesh::Line>& lines, bool border)
{
    benchmark::DoNotOptimize(BareTextMesh::measure(font, text, kPageWidth, lines));
    if (border)
        borders.fill(font, text, kPageWidth, 0xFF000000u, true);
    chars.fill(font, text, kPageWidth, 0xFFFFFFFFu, false);
}

// Whether the bare page is the engine's, vertex for vertex.
bool sameMesh(const Mesh& engine, const BareTextMesh& bare)
{
    const MeshVertexData& data = engine.getVertexData();
    const std::vector<BareTextMesh::Vertex>& vertices = bare.vertices();
    if (data.getNumVertices() != vertices.size() || engine.getIndexData().getNumIndices() != bare.indices().size())
        return false;
    for (std::size_t i = 0; i < vertices.size(); ++i)
    {
        const Vector3& p = data.getPositions()[i];
        const float* uv = data.getTexChannelCoords(0) + 2 * i;
        const BareTextMesh::Vertex& v = vertices[i];
        if (p.x != v.x || p.y != v.y || p.z != v.z || data.getColours()[i] != v.colour || uv[0] != v.u || uv[1] != v.v)
            return false;
    }
    return std::equal(bare.indices().begin(), bare.indices().end(), engine.getIndexData().getIndices());
}

// Both sides fill the page once; false unless the quads are the same.
bool sidesAgree(bool border)
{
    engine();
    const std::wstring text = page();
    const std::string xml = description(border);
    const FontPtr engineFont = new Font("/bench/font", xml.data(), xml.size());
    boost::intrusive_ptr<Mesh> engineChars = Engine::deviceMesh();
    boost::intrusive_ptr<Mesh> engineBorders = Engine::deviceMesh();
    fillPage(*engineFont, *engineChars, *engineBorders, text, border);

    BareFont bareFont(bareLibrary(), xml);
    BareTextMesh bareChars;
    BareTextMesh bareBorders;
    std::vector<BareTextMesh::Line> lines;
    if (!bareFont.ok())
        return false;
    bareFillPage(bareFont, bareChars, bareBorders, text, lines, border);
    return sameMesh(*engineChars, bareChars) && (!border || sameMesh(*engineBorders, bareBorders));
}

bool checkSides(benchmark::State& state, bool border)
{
    static const bool agree[2] = {sidesAgree(false), sidesAgree(true)};
    if (!agree[border])
        state.SkipWithError("the bare page is not the engine's");
    return agree[border];
}

void bareCold(benchmark::State& state, bool border)
{
    if (!checkSides(state, border))
        return;
    const std::wstring text = page();
    const std::string xml = description(border);
    BareTextMesh chars;
    BareTextMesh borders;
    std::vector<BareTextMesh::Line> lines;
    for (auto _ : state)
    {
        {
            BareFont font(bareLibrary(), xml);
            bareFillPage(font, chars, borders, text, lines, border);
        }
        untimedFrame(state);
    }
}

void bareWarm(benchmark::State& state, bool border)
{
    if (!checkSides(state, border))
        return;
    const std::wstring text = page();
    BareFont font(bareLibrary(), description(border));
    BareTextMesh chars;
    BareTextMesh borders;
    std::vector<BareTextMesh::Line> lines;
    bareFillPage(font, chars, borders, text, lines, border);
    for (auto _ : state)
        bareFillPage(font, chars, borders, text, lines, border);
}

void BM_Engine_TextCold(benchmark::State& state)
{
    engineCold(state, false);
}
void BM_Bare_TextCold(benchmark::State& state)
{
    bareCold(state, false);
}
void BM_Engine_TextColdBorder(benchmark::State& state)
{
    engineCold(state, true);
}
void BM_Bare_TextColdBorder(benchmark::State& state)
{
    bareCold(state, true);
}
void BM_Engine_TextWarm(benchmark::State& state)
{
    engineWarm(state, false);
}
void BM_Bare_TextWarm(benchmark::State& state)
{
    bareWarm(state, false);
}
void BM_Engine_TextWarmBorder(benchmark::State& state)
{
    engineWarm(state, true);
}
void BM_Bare_TextWarmBorder(benchmark::State& state)
{
    bareWarm(state, true);
}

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
