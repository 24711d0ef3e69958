#pragma once

#include "engine/internals/physfs_ext/physfs_ext.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

// Files read whole and shared while anyone holds their bytes: fonts that name
// the same face file keep one copy of it. A file changed since it was read is
// read anew. Any thread.
class SharedFileBytes
{
public:
    struct Bytes
    {
        std::shared_ptr<const std::uint8_t[]> data;
        std::size_t size = 0;
    };

    // Empty (logged) when the file cannot be read.
    Bytes read(const std::string& path);

private:
    struct Entry
    {
        std::weak_ptr<const std::uint8_t[]> data;
        std::size_t size = 0;
        PhysFsExt::FileStamp stamp;
    };

    std::map<std::string, Entry> entries_;
    std::mutex mutex_;
};
