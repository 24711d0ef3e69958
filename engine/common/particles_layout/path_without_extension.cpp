#include "engine/common/particles_layout/path_without_extension.h"

std::string pathWithoutExtension(std::string_view path)
{
    std::size_t separator = path.rfind('/');
    if (separator == std::string_view::npos)
        separator = path.find_last_of("\\:");

    std::string_view folder;
    std::string_view leaf = path;
    if (separator != std::string_view::npos)
    {
        // A leading separator is the root and a drive's colon belongs to its
        // name: both stay in the folder.
        const bool keep = separator == 0 || path[separator] == ':';
        folder = path.substr(0, keep ? separator + 1 : separator);
        leaf = path.substr(separator + 1);
    }

    const std::size_t dot = leaf.rfind('.');
    const std::string_view stem = dot == std::string_view::npos ? leaf : leaf.substr(0, dot);

    if (folder.empty())
        return std::string(stem);
    std::string result(folder);
    if (result.back() != '/')
        result += '/';
    result += stem;
    return result;
}
