#pragma once

#include "engine/internals/serialize/file_operations.h"
#include "engine/internals/serialize/serializable.h"
#include "engine/internals/serialize/serializer.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

// The two store formats, for tests that run on both.
enum class Store
{
    Binary,
    Xml,
};

std::string storeFileName(Store store);
std::string storeLabel(Store store);
std::unique_ptr<Serializer> openStore(Store store, const std::filesystem::path& path, std::int32_t backups,
                                      FileOperations& files = FileOperations::system());

// The smallest saved object: one number.
struct Counter : Serializable
{
    std::int32_t value = 0;
    void serialize(SerializeArchive& arc) override { arc % value; }
};
