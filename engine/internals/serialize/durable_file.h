#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

// Whole-file reads and writes for files that must survive a crash: a file is
// written beside its target, synced, and renamed over it, so a kill at any
// instant leaves either the old or the new content, whole. Failures are logged.
namespace DurableFile
{
enum class ReadStatus
{
    Read,
    Missing,
    Failed,
};

struct ReadResult
{
    ReadStatus status;
    std::vector<std::uint8_t> bytes;
};

ReadResult read(const std::filesystem::path& path);

// Writes a fresh file: whatever lies at the path is removed first; every
// write, the sync and the close are checked. On failure the partial file is
// removed and false returned.
bool write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Renames from over to in one step, then syncs the folder so the rename
// itself lasts.
bool replace(const std::filesystem::path& from, const std::filesystem::path& to);

// Removes the file; a missing file is fine.
bool remove(const std::filesystem::path& path);
}
