#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

class Serializer;

// The player's profiles in the user data folder: the XML store
// "profiles.dat" when that file is there, otherwise the binary store
// "profiles.bin" (read when present, written on the first flush).
std::unique_ptr<Serializer> openProfileStore(const std::filesystem::path& folder, std::int32_t backupCount);
