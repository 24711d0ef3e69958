/*
 * Mounts a temporary folder ahead of other mounts at the virtual root for the object's lifetime,
 * so a file written as "inventory.xml" is read as "/inventory/inventory.xml" until the destructor
 * unmounts it.
 */
#include "game/src/gamecore/tests/inventory_folder.h"

#include <gtest/gtest.h>
#include <physfs.h>

#include <filesystem>
#include <fstream>

namespace GamecoreTest
{
InventoryFolder::InventoryFolder()
{
    if (!PHYSFS_isInit())
    {
        EXPECT_NE(PHYSFS_init(nullptr), 0);
    }
    std::filesystem::create_directories(folder_ / "inventory");
    EXPECT_NE(PHYSFS_mount(folder_.path().c_str(), "/", 0), 0);
}

InventoryFolder::~InventoryFolder()
{
    PHYSFS_unmount(folder_.path().c_str());
}

void InventoryFolder::write(const std::string& name, const std::string& text)
{
    std::ofstream file(folder_ / "inventory" / name, std::ios::binary | std::ios::trunc);
    file << text;
}
}
