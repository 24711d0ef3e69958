// Loading a scene file of a few hundred nodes (plain nodes holding 2D objects
// with position, pivot, size, colour and alpha, and an included fragment)
// into a new 2D scene, beside a baseline that reads the same file through
// PhysicsFS and parses it with bare TinyXML, visiting every attribute.
//
// BM_Engine_SceneLoad is the engine, BM_Bare_SceneLoad its baseline.
// Repetitions run interleaved in random order; the last line gives the ratio
// of the medians:
//   ratio scene_load wall <x> cpu <y>
#include "bench/baseline_ratio.h"

#include "engine/internals/engine/fuzz/memory_render_system.h"
#include "engine/internals/engine/scene2d.h"
#include "game/src/helpers/scene_loader.h"
#include "engine/internals/logger/global_config.h"

#include <benchmark/benchmark.h>
#include <physfs.h>
#include <tinyxml.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{
constexpr int Groups = 100; // each a node with two objects: 300 nodes, plus the included ones

std::string sceneText()
{
    std::string text = "<scene>\n";
    for (int i = 0; i < Groups; ++i)
    {
        const std::string n = std::to_string(i);
        text.append("<node name=\"group_").append(n).append("\"><position x=\"").append(n);
        text.append("\" y=\"2\" z=\"1\"/><children>\n"
                    "  <object2d name=\"a_");
        text.append(n).append("\"><size width=\"40\" height=\"30\"/><pivot x=\"20\" y=\"15\"/>"
                              "<position x=\"10\" y=\"");
        text.append(n).append("\" add_pivot=\"1\"/><color value=\"FFFF0000\"/><alpha value=\"0.5\"/></object2d>\n"
                              "  <object2d name=\"b_");
        text.append(n).append("\"><size width=\"8\" height=\"8\"/><rotationZ degrees=\"45\"/>"
                              "<scale value=\"2\"/><visible value=\"1\"/></object2d>\n"
                              "</children></node>\n");
        if (i % 10 == 0)
            text += "<include src=\"fragment.xml\"><replace what=\"NAME\" with=\"inc_" + n + "\"/></include>\n";
    }
    return text + "</scene>\n";
}

void setUp()
{
    static const bool ready = [] {
        GlobalConfig::initialize(false, false);
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("orb_scene_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "bench.scn") << sceneText();
        std::ofstream(folder / "fragment.xml") << "<node name=\"NAME\"><position x=\"1\"/></node>";
        PHYSFS_init(nullptr);
        PHYSFS_mount(folder.c_str(), nullptr, 1);
        MemoryRendering::start();
        return true;
    }();
    (void)ready;
}

void BM_Engine_SceneLoad(benchmark::State& state)
{
    setUp();
    for (auto _ : state)
    {
        Scene2d scene("bench", 1024, 768);
        Helpers::loadSceneFromXml(scene, "/bench.scn");
        benchmark::DoNotOptimize(&scene);
    }
}
BENCHMARK(BM_Engine_SceneLoad)->Unit(benchmark::kMicrosecond);

void visit(const TiXmlElement& element, std::size_t& attributes)
{
    for (const TiXmlAttribute* attribute = element.FirstAttribute(); attribute; attribute = attribute->Next())
        attributes += attribute->ValueStr().size();
    for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
        visit(*child, attributes);
}

std::string readFile(const char* path)
{
    PHYSFS_File* file = PHYSFS_openRead(path);
    std::string text(std::size_t(PHYSFS_fileLength(file)), '\0');
    PHYSFS_readBytes(file, text.data(), text.size());
    PHYSFS_close(file);
    return text;
}

void BM_Bare_SceneLoad(benchmark::State& state)
{
    setUp();
    for (auto _ : state)
    {
        TiXmlDocument document;
        document.Parse(readFile("/bench.scn").c_str());
        std::size_t attributes = 0;
        visit(*document.RootElement(), attributes);
        for (const TiXmlElement* include = document.RootElement()->FirstChildElement("include"); include;
             include = include->NextSiblingElement("include"))
        {
            TiXmlDocument fragment;
            fragment.Parse(readFile("/fragment.xml").c_str());
            visit(*fragment.RootElement(), attributes);
        }
        benchmark::DoNotOptimize(attributes);
    }
}
BENCHMARK(BM_Bare_SceneLoad)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return BaselineRatio::runInterleaved(argc, argv, {{"scene_load", "BM_Engine_SceneLoad", "BM_Bare_SceneLoad"}}, 9);
}
