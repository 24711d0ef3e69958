/*
 * Makes a uniquely named folder under the system's temporary path, throwing if it can't, and
 * deletes it recursively at the end.
 */
#include "engine/internals/logger/testing/temporary_folder.h"

#include <stdexcept>
#include <stdlib.h>

TemporaryFolder::TemporaryFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "orb_test_XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("can't create a temporary folder");
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    std::error_code ignored;
    // Deleting entries needs write and search permission on the folder itself.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}
