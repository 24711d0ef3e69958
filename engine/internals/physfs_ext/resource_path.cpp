#include "engine/internals/physfs_ext/resource_path.h"

#include <algorithm>
#include <filesystem>

namespace
{
std::string withSlashes(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}
}

std::string makeAbsoluteResourcePath(const char* reference, std::string base)
{
    // Backslashes are separators in data files, so they become slashes before
    // the path is folded, as they would on the system the data was made on.
    const std::string referencePath = withSlashes(reference ? reference : "");
    std::filesystem::path path(referencePath);
    if (referencePath.empty() || referencePath[0] != '/')
        path = std::filesystem::path(withSlashes(std::move(base))).parent_path() / path;
    std::string result = path.lexically_normal().generic_string();
    if (result.empty() || result[0] != '/')
        result.insert(result.begin(), '/');
    return result;
}
