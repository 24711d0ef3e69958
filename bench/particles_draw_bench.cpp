// 10,000 live particles a frame in one view: the particle component's step,
// its quad mesh build and the draw through a 2D scene, beside a bare OpenGL
// program that fills one vertex buffer with the same 10,000 textured quads
// and draws it with one call, both into a shown window. Prints
// "ratio particles wall X cpu Y" (see baseline_ratio.h).
#include "bench/baseline_ratio.h"
#include "bench/window_bench_support.h"

#include "engine/internals/engine/material_inst.h"
#include "engine/internals/engine/material_params.h"
#include "engine/internals/engine/mesh_inst.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"
#include "engine/internals/particle/particle_emitter.h"
#include "engine/internals/particle/particle_generator.h"
#include "engine/internals/particle/particle_parameter_typed.h"
#include "engine/internals/particle/scene_utils.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace
{
// Times the same 10,000 quads on two paths and reports how they compare. The engine path writes a
// particle layout to a temporary file, loads it as a component, hangs that on a node of a 2D scene
// and runs the scene's frames. The bare path keeps one shader program, one vertex array and one
// texture in BareGl and refills its vertex buffer for every frame. Both take their positions from
// centres() and their picture from sheetPixels(), so they have the same quads to draw. On both
// paths the window, the texture and the particles are set up before the timed loop starts.
constexpr int kParticles = 10000;
// Has to divide kParticles evenly: 10,000 / 100 gives the 100 rows that centres() spreads over the
// height.
constexpr int kColumns = 100;
constexpr int kFrames = 100;
constexpr int kWidth = WindowBench::kWidth;
constexpr int kHeight = WindowBench::kHeight;
constexpr float kQuadSize = 8.0f;
// Tied to the 32-pixel cells in sheetPixels(): 64 / 32 gives the two rows and two columns of its
// table, and a larger sheet would index past them.
constexpr uint32_t kSheetSize = 64;

// One burst of 10,000 still particles that live far longer than the run,
// 8 pixels wide, tinted (1, 0.5, 1), each showing the sheet's first cell.
constexpr const char* kLayout = R"(<?xml version="1.0" ?>
<particles_layout version="1">
  <world_emitting value="0" />
  <is_3D value="0" />
  <parameters>
    <parameter type="Vector3"><position x="0" y="0" /><name value="position" /><burstCollective value="0" />
      <distribution type="fixed_vector"><fixed_vector x="0" y="0" z="0" /></distribution></parameter>
    <parameter type="Vector3"><position x="0" y="0" /><name value="size" /><burstCollective value="0" />
      <distribution type="fixed_vector"><fixed_vector x="8" y="8" z="0" /></distribution></parameter>
    <parameter type="Vector3"><position x="0" y="0" /><name value="colour" /><burstCollective value="0" />
      <distribution type="fixed_vector"><fixed_vector x="1" y="0.5" z="1" /></distribution></parameter>
    <parameter type="Float"><position x="0" y="0" /><name value="alpha" /><burstCollective value="0" />
      <distribution type="fixed"><fixed value="1" /></distribution></parameter>
    <parameter type="Float"><position x="0" y="0" /><name value="age" /><burstCollective value="0" />
      <distribution type="fixed"><fixed value="0" /></distribution></parameter>
  </parameters>
  <modifiers />
  <functions>
    <function type="Distribution"><position x="0" y="0" /><distribution type="fixed"><fixed value="0" /></distribution></function>
    <function type="Distribution"><position x="0" y="0" /><distribution type="fixed"><fixed value="100000" /></distribution></function>
  </functions>
  <generator type="Generator"><position x="0" y="0" />
    <phase_distribution type="fixed"><fixed value="0" /></phase_distribution>
    <time_distribution type="fixed"><fixed value="0.1" /></time_distribution>
    <burst_distribution type="fixed"><fixed value="10000" /></burst_distribution>
  </generator>
  <terminator type="Terminator: v1 &lt; v2"><position x="0" y="0" /></terminator>
  <constructor type="Constructor"><position x="0" y="0" />
    <slice_tex x="2" y="2" /><texture src="particles/sample_sheet.png" /><material src="materials/particles.mat" />
  </constructor>
  <connections>
    <connection input_block="8" input_index="0" output_block="6" output_index="0" />
    <connection input_block="8" input_index="1" output_block="4" output_index="0" />
    <connection input_block="9" input_index="0" output_block="0" output_index="0" />
    <connection input_block="9" input_index="1" output_block="1" output_index="0" />
    <connection input_block="9" input_index="2" output_block="2" output_index="0" />
    <connection input_block="9" input_index="3" output_block="3" output_index="0" />
    <connection input_block="9" input_index="4" output_block="5" output_index="0" />
  </connections>
</particles_layout>
)";

// The particles' centres: a grid over the window.
std::vector<Vector3> centres()
{
    std::vector<Vector3> points;
    points.reserve(kParticles);
    // The remainder picks the column and the integer division the row, so i = 205 lands in column
    // 5 of row 2. The margin of 8 keeps a quad of half size 4 clear of the left and top edges.
    for (int i = 0; i < kParticles; ++i)
        points.emplace_back(8.0f + float(i % kColumns) * (kWidth - 16) / kColumns,
                            8.0f + float(i / kColumns) * (kHeight - 16) / (kParticles / kColumns), 0.0f);
    return points;
}

// Four cells (red, green; blue, white), BGRA bytes.
std::vector<uint8_t> sheetPixels()
{
    std::vector<uint8_t> pixels(size_t(kSheetSize) * kSheetSize * 4);
    for (uint32_t y = 0; y < kSheetSize; ++y)
        for (uint32_t x = 0; x < kSheetSize; ++x)
        {
            // Written as ARGB words, while the loop stores the low byte first. Red, 0xFFFF0000,
            // becomes the bytes 0, 0, 255, 255, which is blue, green, red, alpha, the order the
            // GL_BGRA upload in BareGl reads.
            static const uint32_t cells[2][2] = {{0xFFFF0000u, 0xFF00FF00u}, {0xFF0000FFu, 0xFFFFFFFFu}};
            const uint32_t argb = cells[y / 32][x / 32];
            uint8_t* p = &pixels[(size_t(y) * kSheetSize + x) * 4];
            p[0] = uint8_t(argb);
            p[1] = uint8_t(argb >> 8);
            p[2] = uint8_t(argb >> 16);
            p[3] = uint8_t(argb >> 24);
        }
    return pixels;
}

// The null length passed with the source tells GL that the string ends at its NUL. The caller gets
// the shader's name and attaches it to a program.
GLuint compile(GLenum type, const char* source)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// 20 bytes per vertex: position at offset 0, texture coordinates at 8, tint at 16. The attribute
// pointers in BareGl's constructor describe this layout, so a change to the fields has to be
// matched there and in the shader's locations.
struct BareVertex
{
    float x, y, u, v;
    uint8_t rgba[4];
};

// The bare program: every frame the quads are written from the centres into
// one vertex buffer and drawn with one call.
class BareGl
{
public:
    // Builds the GL objects once and leaves them bound. drawFrame() relies on that: it binds
    // neither the vertex array nor the texture again, and it sets neither blending nor the
    // viewport.
    BareGl()
    {
        if (!window_.ok())
            return;
        // Turns pixel coordinates with y pointing down into clip space for a 1024 by 768 area: (0,
        // 0) becomes (-1, 1) and (512, 384) becomes (0, 0). The 512 and 384 are literals, so they
        // do not follow kWidth and kHeight.
        const char* vertexSource = R"(#version 330 core
            layout(location = 0) in vec2 position;
            layout(location = 1) in vec2 texCoord;
            layout(location = 2) in vec4 tint;
            out vec2 uv;
            out vec4 colour;
            void main() {
                gl_Position = vec4(position.x / 512.0 - 1.0, 1.0 - position.y / 384.0, 0.0, 1.0);
                uv = texCoord;
                colour = tint;
            })";
        // The sampler is not set from C++: a sampler uniform starts at 0 after linking, which is
        // the texture unit the sheet is bound to.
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

        std::vector<uint32_t> indices;
        indices.reserve(size_t(kParticles) * 6);
        // The corners are numbered as drawFrame() writes them: top left, top right, bottom left,
        // bottom right. Each quad becomes the triangles 0 2 1 and 2 3 1, so quad 1 gives 4 6 5 and
        // 6 7 5.
        for (uint32_t q = 0; q < kParticles; ++q)
            for (uint32_t corner : {0u, 2u, 1u, 2u, 3u, 1u})
                indices.push_back(q * 4 + corner);
        glGenVertexArrays(1, &vertexArray_);
        glBindVertexArray(vertexArray_);
        glGenBuffers(1, &vertexBuffer_);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
        // An attribute pointer remembers the buffer bound to GL_ARRAY_BUFFER at the time of the
        // call, so the vertex buffer must be bound first. It may still be empty here, as its data
        // comes with every frame.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(BareVertex), nullptr);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(BareVertex), (void*)offsetof(BareVertex, u));
        // GL_TRUE scales the bytes to 0..1, so 255 arrives in the shader as 1 and 127 as about
        // 0.498, close to the layout's 0.5.
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(BareVertex), (void*)offsetof(BareVertex, rgba));
        for (GLuint attribute : {0u, 1u, 2u})
            glEnableVertexAttribArray(attribute);
        glGenBuffers(1, &indexBuffer_);
        // This binding is stored in the bound vertex array, which is why glDrawElements later
        // finds the indices without binding them.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                     GL_STATIC_DRAW);

        const std::vector<uint8_t> pixels = sheetPixels();
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSheetSize, kSheetSize, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        // The default minifying filter expects mipmaps. Only level 0 is uploaded, so without this
        // line the texture would be incomplete and would not sample the sheet.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glViewport(0, 0, kWidth, kHeight);
        vertices_.resize(size_t(kParticles) * 4);
    }

    // Runs before window_ is destroyed, so the context still exists for the deletes. Without a
    // window the constructor made no GL objects, and no GL call may be made.
    ~BareGl()
    {
        if (!window_.ok())
            return;
        glDeleteTextures(1, &texture_);
        glDeleteBuffers(1, &indexBuffer_);
        glDeleteBuffers(1, &vertexBuffer_);
        glDeleteVertexArrays(1, &vertexArray_);
        glDeleteProgram(program_);
    }

    bool ok() const { return window_.ok(); }

    // Expects exactly kParticles points: vertices_ has room for four vertices per particle and the
    // write pointer is not checked, while the draw call covers the full count whatever was
    // written.
    void drawFrame(const std::vector<Vector3>& points)
    {
        // A centre at (8, 8) gives a quad from (4, 4) to (12, 12). Texture coordinates run from 0
        // to 0.5, which selects the red first cell of the two by two sheet.
        const float half = kQuadSize / 2.0f;
        BareVertex* v = vertices_.data();
        for (const Vector3& p : points)
        {
            *v++ = {p.x - half, p.y - half, 0.0f, 0.0f, {255, 127, 255, 255}};
            *v++ = {p.x + half, p.y - half, 0.5f, 0.0f, {255, 127, 255, 255}};
            *v++ = {p.x - half, p.y + half, 0.0f, 0.5f, {255, 127, 255, 255}};
            *v++ = {p.x + half, p.y + half, 0.5f, 0.5f, {255, 127, 255, 255}};
        }
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(program_);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
        // Gives the buffer new storage under the same name, so the attribute pointers stay valid
        // and the driver need not wait for a draw that still reads the old storage.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(BareVertex)), vertices_.data(),
                     GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, kParticles * 6, GL_UNSIGNED_INT, nullptr);
        uint8_t pixel[4];
        // Reading a pixel back into client memory makes the CPU wait until the frame is drawn, so
        // the GPU's work falls inside the measured time.
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        benchmark::DoNotOptimize(pixel[0]);
        window_.swap();
    }

private:
    // Declared first, so the context outlives the other members and is there when the destructor
    // body deletes the GL names.
    WindowBench::BareGlWindow window_;
    GLuint program_ = 0;
    GLuint vertexArray_ = 0;
    GLuint vertexBuffer_ = 0;
    GLuint indexBuffer_ = 0;
    GLuint texture_ = 0;
    std::vector<BareVertex> vertices_;
};

void BM_Bare_Particles(benchmark::State& state)
{
    BareGl gl;
    if (!gl.ok())
    {
        state.SkipWithError("no OpenGL 3.3 core context");
        return;
    }
    const std::vector<Vector3> points = centres();
    for (int i = 0; i < WindowBench::kWarmUpFrames; ++i)
        gl.drawFrame(points);
    // Made after the warm-up frames and alive until the function returns, so it spans the timed
    // loop but not the warm-up.
    WindowBench::FrameCpu cpu(state);
    for (auto _ : state)
        gl.drawFrame(points);
}
// A fixed iteration count keeps the library from calling the function again and again in search of
// one, which would open a new window each time.
BENCHMARK(BM_Bare_Particles)->Unit(benchmark::kMillisecond)->Iterations(kFrames);

// The effect on one node, its 10,000 particles moved onto the grid and its
// generator switched off, so the count stays.
ParticleMesh::Component* addEffect(Scene2d& scene, Texture& sheet)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "orb_particles_bench";
    std::filesystem::create_directories(folder);
    // The stream is a temporary that closes at the end of this statement, so the layout is
    // completely on disk before the folder is mounted and read.
    std::ofstream(folder / "many.psysl") << kLayout;
    PHYSFS_mount(folder.c_str(), "/bench", 0);
    // The raw pointer is needed because the component is attached to a node below and also
    // returned. Neither this function nor the benchmark deletes it after that.
    ParticleMesh::Component* component = SceneUtils::loadParticlesComponent("/bench/many.psysl", 0.1f).release();
    PHYSFS_unmount(folder.c_str());
    if (!component)
        return nullptr;
    component->getMeshInst()->getMaterialInst()->getParams().setTexture(MaterialParams::TextureDiffuse,
                                                                        sheet.createInst().get());
    auto* node = new SceneNode(scene, "effect");
    scene.getWorld().attachChild(*node);
    node->attachComponent(component);
    // A step of no time, there to let the burst be born: the count is checked against 10,000
    // below. The generator goes off right after, so no second burst can follow.
    component->update(0.0f);
    ParticleEmitter& emitter = *component->getEmitter();
    emitter.generator()->setActive(false);
    // The position is the one vector parameter born at the origin.
    ParticleParameterTyped<Vector3>* positions = nullptr;
    // Float parameters fail the cast. Of the three vector parameters, size starts with x = 8 and
    // colour with x = 1, which leaves position with x = 0. The live count is tested before the
    // first particle is read, since an empty emitter has none.
    for (const auto& parameter : emitter.parameters())
        if (auto* typed = dynamic_cast<ParticleParameterTyped<Vector3>*>(parameter.get()))
            if (!positions && emitter.liveCount() > 0 && typed->getValue(emitter.begin()).x == 0.0f)
                positions = typed;
    if (!positions || emitter.liveCount() != kParticles)
        return nullptr;
    const std::vector<Vector3> points = centres();
    size_t i = 0;
    // The count check above makes the particles and the points equally many, so the index stays
    // inside points.
    for (ParticleIterator it = emitter.begin(); it; ++it)
        positions->setValue(it, points[i++]);
    return component;
}

void BM_Engine_Particles(benchmark::State& state)
{
    // Declared before the scene and the texture, so both are gone before the window on the early
    // return as well.
    WindowBench::EngineWindow engine;
    {
        Scene2d scene("bench", engine.window());
        boost::intrusive_ptr<Texture> sheet =
            WindowBench::squareTexture(engine.renderSystem(), "bench/sheet", kSheetSize, sheetPixels());
        ParticleMesh::Component* component = addEffect(scene, *sheet);
        if (!component)
        {
            state.SkipWithError("the effect did not load with 10,000 particles");
            return;
        }
        // The effect advances by a fixed 0.016 s a frame, however long the frame really took, so
        // runs on fast and slow machines simulate the same time.
        WindowBench::runSceneFrames(state, engine, scene, [&] { scene.update(0.016f); });
        // With fewer particles the engine would have drawn less than the baseline, and the ratio
        // would mean nothing.
        if (component->getEmitter()->liveCount() != kParticles)
            state.SkipWithError("particles died during the run");
    }
}
BENCHMARK(BM_Engine_Particles)->Unit(benchmark::kMillisecond)->Iterations(kFrames);
} // namespace

int main(int argc, char** argv)
{
    if (!WindowBench::prepareEnvironment())
    {
        std::fprintf(stderr, "no display: %s\n", SDL_GetError());
        return 1;
    }
    // The strings name the functions registered with BENCHMARK above, so renaming one of those
    // means changing it here too.
    return BaselineRatio::runInterleaved(argc, argv, {{"particles", "BM_Engine_Particles", "BM_Bare_Particles"}}, 15);
}
