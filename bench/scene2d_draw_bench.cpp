// 1,000 textured, tinted, alpha-blended quads a frame: drawn through a 2D
// scene (objects, view, render queue, material, device layer) beside a bare
// OpenGL program that draws the same quads with one draw call each. The
// scene benchmark reports its frame time as a ratio of the bare one.
#include "engine/material_man.h"
#include "engine/render_stage.h"
#include "engine/scene2d.h"
#include "engine/scene_camera.h"
#include "engine/scene_object2d.h"
#include "engine/texture.h"
#include "engine/texture_core.h"
#include "engine/texture_frame_plain.h"
#include "engine/texture_inst.h"
#include "engine/texture_man.h"
#include "engine_dx/render_system_dx.h"
#include "engine_dx/render_wnd_dx.h"
#include "logger/global_config.h"
#include "rs/resource_system.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <physfs.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace
{
constexpr int kObjects = 1000;
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kQuadSize = 48;

double bareFrameSeconds = 0.0;

struct QuadPlacement
{
    float x;
    float y;
    uint32_t colour; // ARGB
};

std::vector<QuadPlacement> placements()
{
    std::vector<QuadPlacement> quads;
    for (int i = 0; i < kObjects; ++i) {
        const float x = float((i * 37) % (kWidth - kQuadSize));
        const float y = float((i * 53) % (kHeight - kQuadSize));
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
        for (int x = 0; x < kQuadSize; ++x) {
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
    BareGl()
    {
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window_ = SDL_CreateWindow("bare", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        context_ = window_ ? SDL_GL_CreateContext(window_) : nullptr;
        if (!context_)
            return;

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
        originLocation_ = glGetUniformLocation(program_, "origin");
        tintLocation_ = glGetUniformLocation(program_, "tint");

        const float corners[] = {0, 0, 0, 1, 1, 0, 1, 1};
        const uint16_t indices[] = {0, 2, 1, 2, 3, 1};
        glGenVertexArrays(1, &vertexArray_);
        glBindVertexArray(vertexArray_);
        glGenBuffers(1, &vertexBuffer_);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
        glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(0);
        glGenBuffers(1, &indexBuffer_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);

        const std::vector<uint8_t> pixels = spotPixels();
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kQuadSize, kQuadSize, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glViewport(0, 0, kWidth, kHeight);
    }

    ~BareGl()
    {
        if (context_) {
            glDeleteTextures(1, &texture_);
            glDeleteBuffers(1, &indexBuffer_);
            glDeleteBuffers(1, &vertexBuffer_);
            glDeleteVertexArrays(1, &vertexArray_);
            glDeleteProgram(program_);
            SDL_GL_DeleteContext(context_);
        }
        if (window_)
            SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool ok() const { return context_ != nullptr; }

    void drawFrame(const std::vector<QuadPlacement>& quads)
    {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(program_);
        for (const QuadPlacement& q : quads) {
            glUniform2f(originLocation_, q.x, q.y);
            glUniform4f(tintLocation_, float((q.colour >> 16) & 0xFF) / 255.0f, float((q.colour >> 8) & 0xFF) / 255.0f,
                        float(q.colour & 0xFF) / 255.0f, float(q.colour >> 24) / 255.0f);
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        }
        uint8_t pixel[4];
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        benchmark::DoNotOptimize(pixel[0]);
        SDL_GL_SwapWindow(window_);
    }

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    GLuint program_ = 0;
    GLint originLocation_ = -1;
    GLint tintLocation_ = -1;
    GLuint vertexArray_ = 0;
    GLuint vertexBuffer_ = 0;
    GLuint indexBuffer_ = 0;
    GLuint texture_ = 0;
};

void bareOpenGl(benchmark::State& state)
{
    BareGl gl;
    if (!gl.ok()) {
        state.SkipWithError("no OpenGL 3.3 core context");
        return;
    }
    const std::vector<QuadPlacement> quads = placements();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        gl.drawFrame(quads);
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    bareFrameSeconds = spent.count() / double(state.iterations());
}
// Fixed iteration counts: one run each, so the window and the engine are made once.
BENCHMARK(bareOpenGl)->Unit(benchmark::kMillisecond)->Iterations(100);

// The engine with its window and device, the repository's data mounted.
class Engine
{
public:
    Engine()
    {
        // Logging stays off; the record is made once per process.
        try {
            GlobalConfig::initialize(false, false);
        } catch (int) {
        }
        const std::filesystem::path data = std::filesystem::path(__FILE__).parent_path() / "../data/resources";
        PHYSFS_init(nullptr);
        PHYSFS_mount(data.c_str(), nullptr, 1);
        Rs::ResourceSystem::initialize(1);
        RenderSystemDX::initialize(L"scene2d bench");
        MaterialMan::instance()->setAsyncLoading(false);
    }

    ~Engine()
    {
        RenderSystem::instance()->closeAllWindows();
        RenderSystemDX::shutdown();
        Rs::ResourceSystem::shutdown();
        PHYSFS_deinit();
    }

    RenderSystemDX& renderSystem() { return *RenderSystemDX::instance(); }
};

boost::intrusive_ptr<Texture> spotTexture(RenderSystemDX& renderSystem)
{
    const std::vector<uint8_t> pixels = spotPixels();
    boost::intrusive_ptr<Texture> texture = TextureMan::instance()->createTexture("bench/spot");
    boost::intrusive_ptr<TextureFramePlain> frame = renderSystem.createTextureFramePlain("bench/spot");
    frame->updateCommon(TU_Default, kQuadSize, kQuadSize, TF_A8R8G8B8, pixels.data(), uint32_t(pixels.size()));
    frame->setAlphaMask(kQuadSize, kQuadSize, pixels.data(), uint32_t(pixels.size()), 3);
    texture->getCore()->addFrame(frame.get(), 0.0f);
    return texture;
}

class DrawSceneStage : public RenderStage
{
public:
    explicit DrawSceneStage(Scene2d& scene) : scene_(scene) {}
    void execute() override { scene_.getCamera()->render(1.0f); }

private:
    Scene2d& scene_;
};

void scene2dObjects(benchmark::State& state)
{
    Engine engine;
    RenderWnd& window = *engine.renderSystem().getRenderWnd();
    {
        Scene2d scene("bench", window);
        boost::intrusive_ptr<Texture> spot = spotTexture(engine.renderSystem());
        int index = 0;
        for (const QuadPlacement& q : placements()) {
            SceneObject2d* object = scene.createObject2d(("object" + std::to_string(index++)).c_str());
            scene.getWorld().attachChild(*object);
            object->setTexture(spot->createInst().get());
            object->setPosition({q.x, q.y, 0.0f});
            object->setColor(q.colour);
        }
        window.clearRenderStages();
        window.addRenderStage(std::make_shared<RenderStageSetWindowRenderTarget>());
        window.addRenderStage(std::make_shared<RenderStageClear>(3, 0u, 1.0f));
        window.addRenderStage(std::make_shared<DrawSceneStage>(scene));

        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state) {
            scene.update(0.016f);
            engine.renderSystem().update(0.016f);
        }
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        const double frameSeconds = spent.count() / double(state.iterations());
        state.counters["objects"] = kObjects;
        if (bareFrameSeconds > 0.0)
            state.counters["frame_time_vs_bare_gl"] = frameSeconds / bareFrameSeconds;
        window.clearRenderStages();
    }
}
BENCHMARK(scene2dObjects)->Unit(benchmark::kMillisecond)->Iterations(100);
} // namespace
