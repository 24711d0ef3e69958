// 1,000 textured, tinted, alpha-blended quads a frame: drawn through a 2D
// scene (objects, view, render queue, material, device layer) beside a bare
// OpenGL program that draws the same quads with one draw call each, both into
// a shown window. Prints "ratio sprites_1000 wall X cpu Y" (see baseline_ratio.h).
#include "bench/baseline_ratio.h"
#include "bench/window_bench_support.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/texture_inst.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Times the same list of quads drawn two ways. Both benchmarks take their positions and tints from
// placements() and their picture from spotPixels(), so the workload stays equal when either
// function changes. The bare side sets its OpenGL state up once in a constructor, and each frame
// then only changes uniforms and draws. The engine side builds a scene once, with one object per
// quad, and hands its frames to runSceneFrames. main pairs the two benchmarks by name.
constexpr int kObjects = 1000;
constexpr int kFrames = 100;
constexpr int kWidth = WindowBench::kWidth;
constexpr int kHeight = WindowBench::kHeight;
constexpr int kQuadSize = 48;

// x and y are the quad's top left corner in pixels, with y growing downwards as the bare vertex
// shader maps it.
struct QuadPlacement
{
    float x;
    float y;
    uint32_t colour; // ARGB
};

std::vector<QuadPlacement> placements()
{
    std::vector<QuadPlacement> quads;
    for (int i = 0; i < kObjects; ++i)
    {
        // The remainder stops short of the window size less the quad size, so every quad lies
        // wholly inside the window.
        const float x = float((i * 37) % (kWidth - kQuadSize));
        const float y = float((i * 53) % (kHeight - kQuadSize));
        // Alpha runs from 0x80 to 0xFE, so no quad is ever fully opaque and each one needs
        // blending. For i = 1 the packed colour is 0x81000061, for i = 999 it is 0xEE017A87.
        const uint32_t alpha = 0x80u + uint32_t(i % 0x7F);
        quads.push_back({x, y, (alpha << 24) | (uint32_t(i * 97) & 0xFFFFFFu)});
    }
    return quads;
}

// A round spot: opaque inside, transparent corners; BGRA bytes.
std::vector<uint8_t> spotPixels()
{
    std::vector<uint8_t> pixels(size_t(kQuadSize) * kQuadSize * 4);
    for (int y = 0; y < kQuadSize; ++y)
        for (int x = 0; x < kQuadSize; ++x)
        {
            // Distances are taken from pixel centres to the middle of the picture: x = 0 gives
            // -23.5 and x = 47 gives 23.5. The corner's squared distance of 1104.5 exceeds the
            // limit of 576, so it is transparent, while x = 0, y = 23 gives 552.5 and is opaque.
            const float dx = float(x) - kQuadSize / 2.0f + 0.5f;
            const float dy = float(y) - kQuadSize / 2.0f + 0.5f;
            uint8_t* p = &pixels[(size_t(y) * kQuadSize + x) * 4];
            p[0] = uint8_t(x * 5);
            p[1] = uint8_t(y * 5);
            p[2] = 200;
            p[3] = dx * dx + dy * dy < float(kQuadSize * kQuadSize) / 4.0f ? 255 : 0;
        }
    return pixels;
}

GLuint compile(GLenum type, const char* source)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// The bare program: one window, one shader, one static vertex buffer with
// every quad, one texture; per quad a uniform and a draw call.
class BareGl
{
public:
    // Leaves the vertex array, texture, blending and viewport set for good. drawFrame relies on
    // that and binds only the program.
    BareGl()
    {
        if (!window_.ok())
            return;

        // The literals repeat the quad size of 48 and half of a 1024 by 768 target, so they must
        // change together with the constants above. Pixel (0, 0) maps to (-1, 1), the top left of
        // clip space.
        const char* vertexSource = R"(#version 330 core
            layout(location = 0) in vec2 corner;
            uniform vec2 origin;
            uniform vec4 tint;
            out vec2 uv;
            out vec4 colour;
            void main() {
                vec2 p = origin + corner * 48.0;
                gl_Position = vec4(p.x / 512.0 - 1.0, 1.0 - p.y / 384.0, 0.0, 1.0);
                uv = corner;
                colour = tint;
            })";
        const char* fragmentSource = R"(#version 330 core
            in vec2 uv;
            in vec4 colour;
            uniform sampler2D picture;
            out vec4 result;
            void main() { result = texture(picture, uv) * colour; })";
        program_ = glCreateProgram();
        glAttachShader(program_, compile(GL_VERTEX_SHADER, vertexSource));
        glAttachShader(program_, compile(GL_FRAGMENT_SHADER, fragmentSource));
        glLinkProgram(program_);
        // Uniform locations exist only once the program is linked. The sampler is never set, so it
        // keeps its default of texture unit 0, where the texture is bound below.
        originLocation_ = glGetUniformLocation(program_, "origin");
        tintLocation_ = glGetUniformLocation(program_, "tint");

        const float corners[] = {0, 0, 0, 1, 1, 0, 1, 1};
        // Two triangles share the diagonal between corner 1 (bottom left) and corner 2 (top
        // right).
        const uint16_t indices[] = {0, 2, 1, 2, 3, 1};
        glGenVertexArrays(1, &vertexArray_);
        glBindVertexArray(vertexArray_);
        glGenBuffers(1, &vertexBuffer_);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
        glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(0);
        glGenBuffers(1, &indexBuffer_);
        // The vertex array records this binding, so it must still be bound here.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);

        const std::vector<uint8_t> pixels = spotPixels();
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kQuadSize, kQuadSize, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        // Only level 0 is uploaded. The default minifying filter expects mipmaps and would leave
        // the texture incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glViewport(0, 0, kWidth, kHeight);
    }

    ~BareGl()
    {
        // Without a context there is nothing to delete. Otherwise the names go here, while window_
        // still exists, since members are destroyed after this body.
        if (!window_.ok())
            return;
        glDeleteTextures(1, &texture_);
        glDeleteBuffers(1, &indexBuffer_);
        glDeleteBuffers(1, &vertexBuffer_);
        glDeleteVertexArrays(1, &vertexArray_);
        glDeleteProgram(program_);
    }

    bool ok() const { return window_.ok(); }

    void drawFrame(const std::vector<QuadPlacement>& quads)
    {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(program_);
        for (const QuadPlacement& q : quads)
        {
            glUniform2f(originLocation_, q.x, q.y);
            // Unpacks ARGB into the shader's RGBA order: 0x81000061 becomes red 0, green 0, blue
            // 0.38, alpha 0.51.
            glUniform4f(tintLocation_, float((q.colour >> 16) & 0xFF) / 255.0f, float((q.colour >> 8) & 0xFF) / 255.0f,
                        float(q.colour & 0xFF) / 255.0f, float(q.colour >> 24) / 255.0f);
            // The null pointer is an offset of zero into the bound index buffer.
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        }
        uint8_t pixel[4];
        // Reading into client memory waits until the quads are drawn, so the frame's time includes
        // that work. It comes before the swap, after which the back buffer's contents are no
        // longer guaranteed.
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        benchmark::DoNotOptimize(pixel[0]);
        window_.swap();
    }

private:
    WindowBench::BareGlWindow window_;
    GLuint program_ = 0;
    GLint originLocation_ = -1;
    GLint tintLocation_ = -1;
    GLuint vertexArray_ = 0;
    GLuint vertexBuffer_ = 0;
    GLuint indexBuffer_ = 0;
    GLuint texture_ = 0;
};

void BM_Bare_sprites_1000(benchmark::State& state)
{
    BareGl gl;
    if (!gl.ok())
    {
        state.SkipWithError("no OpenGL 3.3 core context");
        return;
    }
    const std::vector<QuadPlacement> quads = placements();
    for (int i = 0; i < WindowBench::kWarmUpFrames; ++i)
        gl.drawFrame(quads);
    // Created after the warm-up, so those frames stay out of its measurement.
    WindowBench::FrameCpu cpu(state);
    for (auto _ : state)
        gl.drawFrame(quads);
}
BENCHMARK(BM_Bare_sprites_1000)->Unit(benchmark::kMillisecond)->Iterations(kFrames);

void BM_Engine_sprites_1000(benchmark::State& state)
{
    WindowBench::EngineWindow engine;
    RenderWnd& window = engine.window();
    // Without the sample data's material the quads would not be drawn at all.
    if (!MaterialMan::instance()->loadResource("/materials/quad_tex")->getCore())
    {
        state.SkipWithError("no quad material: the sample data is missing");
        return;
    }
    {
        // The scene and the texture pointer end with this block, before the engine window does.
        Scene2d scene("bench", window);
        boost::intrusive_ptr<Texture> spot =
            WindowBench::squareTexture(engine.renderSystem(), "bench/spot", kQuadSize, spotPixels());
        int index = 0;
        for (const QuadPlacement& q : placements())
        {
            // The running index gives each object a distinct name, from object0 to object999.
            SceneObject2d* object = scene.createObject2d(("object" + std::to_string(index++)).c_str());
            scene.getWorld().attachChild(*object);
            // Each object gets its own instance of the one shared texture.
            object->setTexture(spot->createInst().get());
            object->setPosition({q.x, q.y, 0.0f});
            object->setColor(q.colour);
        }
        // The scene advances by a fixed step, whatever time a frame really takes.
        WindowBench::runSceneFrames(state, engine, scene, [&] { scene.update(0.016f); });
    }
}
BENCHMARK(BM_Engine_sprites_1000)->Unit(benchmark::kMillisecond)->Iterations(kFrames);
} // namespace

int main(int argc, char** argv)
{
    if (!WindowBench::prepareEnvironment())
    {
        std::fprintf(stderr, "no display: %s\n", SDL_GetError());
        return 1;
    }
    // The two names must match the registered benchmark functions, engine first and baseline
    // second.
    return BaselineRatio::runInterleaved(argc, argv,
                                         {{"sprites_1000", "BM_Engine_sprites_1000", "BM_Bare_sprites_1000"}}, 15);
}
