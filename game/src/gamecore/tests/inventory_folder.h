#pragma once

#include "engine/internals/logger/testing/temporary_folder.h"

#include <string>

namespace GamecoreTest
{
// A folder mounted at the root of the virtual file system for one test, with
// the two inventory files the test writes into "inventory/".
class InventoryFolder
{
public:
    InventoryFolder();
    ~InventoryFolder();
    InventoryFolder(const InventoryFolder&) = delete;
    InventoryFolder& operator=(const InventoryFolder&) = delete;

    void writeItems(const std::string& text) { write("inventory.xml", text); }
    void writeCombinations(const std::string& text) { write("combinations.xml", text); }

private:
    void write(const std::string& name, const std::string& text);

    TemporaryFolder folder_;
};
}
