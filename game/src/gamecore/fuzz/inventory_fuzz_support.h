#pragma once

#include "engine/internals/logger/global_config.h"

#include <physfs.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

// A temporary folder with an "inventory" folder in it, mounted as the root of
// the virtual file system for the inventory fuzzers and removed at exit.
namespace InventoryFuzz
{
// A plain array, so that it outlives the exit handler.
inline char folder[] = "/tmp/fuzz_inventory_XXXXXX";

inline bool setUp()
{
    GlobalConfig::initialize(false, false);
    PHYSFS_init(nullptr);
    if (!mkdtemp(folder) || !std::filesystem::create_directory(std::filesystem::path(folder) / "inventory") ||
        !PHYSFS_mount(folder, "/", 0))
        std::abort();
    std::atexit([] { std::filesystem::remove_all(folder); });
    return true;
}

// Written past the virtual file system, which would sync the file on closing.
inline void write(const char* fileName, const std::uint8_t* data, std::size_t size)
{
    std::ofstream file(std::filesystem::path(folder) / "inventory" / fileName, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}
}
