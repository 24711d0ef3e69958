#pragma once

#include "game/src/gamecore/model.h"
#include "game/src/gamecore/tests/test_script_context.h"
#include "engine/internals/logger/global_config.h"
#include "engine/externals/rs/resource_system.h"

#include <physfs.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>

// A game a benchmark generates into a temporary folder of its own, mounted at
// "/bench" over the sample data, and the model made from it.
class BenchGameFolder
{
public:
    // Readies what the model needs: logging, PhysicsFS with the sample data
    // and the resource system.
    explicit BenchGameFolder(const std::string& name)
        : folder(std::filesystem::temp_directory_path() / ("orb_bench_" + name + "_" + std::to_string(::getpid())))
    {
        GlobalConfig::initialize(false, false);
        PHYSFS_init(nullptr);
        const std::filesystem::path data = std::filesystem::path(ORB_SAMPLE_DATA_DIR) / "resources";
        PHYSFS_mount(data.c_str(), nullptr, 1);
        Rs::ResourceSystem::initialize(1);
    }

    // Writes one of the game's files; its path as the game reads it.
    std::string put(const std::string& name, const std::string& text) const
    {
        std::filesystem::create_directories((folder / name).parent_path());
        std::ofstream(folder / name, std::ios::binary) << text;
        return "/bench/" + name;
    }

    // Mounts the written game and makes its model, whose loading thread
    // starts on the locations.
    void makeModel()
    {
        PHYSFS_mount(folder.c_str(), "/bench", 0);
        context.initDependencyParser();
        model = std::make_unique<Gamecore::Model>("/bench", 0);
        model->initialize(context);
    }

    void waitWhileLoadingLocations() const
    {
        while (model->isLoadingLocations())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    void removeFolder() const
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    const std::filesystem::path folder;
    GamecoreTest::TestScriptContext context;
    std::unique_ptr<Gamecore::Model> model;
};
