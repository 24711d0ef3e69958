#include "engine/internals/engine/shared_file_bytes.h"

SharedFileBytes::Bytes SharedFileBytes::read(const std::string& path)
{
    const std::optional<PhysFsExt::FileStamp> stamp = PhysFsExt::fileStamp(path.c_str());
    if (stamp)
    {
        std::lock_guard lock(mutex_);
        const auto found = entries_.find(path);
        if (found != entries_.end() && found->second.stamp == *stamp)
            if (auto data = found->second.data.lock())
                return {std::move(data), found->second.size};
    }
    // Read outside the lock: a second reader of the same file meanwhile costs a copy, not a wait.
    Bytes bytes;
    bytes.data = PhysFsExt::bufferFromFile(path.c_str(), bytes.size);
    if (!bytes.data || !stamp)
        return bytes;
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [](const auto& entry) { return entry.second.data.expired(); });
    entries_[path] = {bytes.data, bytes.size, *stamp};
    return bytes;
}
