#pragma once

#include "engine/internals/serialize/file_operations.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

// Whole-file reads and writes for files that must survive a crash: a file is
// written beside its target, synced, and renamed over it, and the folder is
// synced, so a kill or a power cut at any instant leaves either the old or the
// new content, whole. Every call goes through the given file operations;
// failures are logged, and errno tells why when a call returns.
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
    // The file's bytes, followed by the zero padding asked for.
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;

    std::span<const std::uint8_t> content() const { return {bytes.get(), size}; }
};

// The whole file, read into a buffer that holds zeroPadding zero bytes more.
ReadResult read(FileOperations& files, const std::filesystem::path& path, std::size_t zeroPadding = 0);

using Chunks = std::span<const std::span<const std::uint8_t>>;

// Writes a fresh file from its chunks in order: whatever lies at the path is
// removed first; every write, the sync and the close are checked. On failure
// the partial file is removed and false returned.
bool write(FileOperations& files, const std::filesystem::path& path, Chunks chunks);
bool write(FileOperations& files, const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Renames from over to in one step, then syncs the folder so that the rename
// itself lasts. False when the rename failed (nothing changed) or when the
// folder could not be synced: then the rename has happened but a power cut
// may still undo it.
bool replace(FileOperations& files, const std::filesystem::path& from, const std::filesystem::path& to);

// Removes the file; a missing file is fine.
bool remove(FileOperations& files, const std::filesystem::path& path);

// Whether something lies at the path; a path that cannot be looked at counts
// as taken.
bool exists(FileOperations& files, const std::filesystem::path& path);

}
