/*
 * Reduces the different spellings of a resource path to one string that can be compared directly.
 * The steps run in a fixed order, because cutting the extension and folding the dots recognise
 * only forward slashes. Folding splits its input into views and builds a new string; the other
 * steps edit the name in place.
 */
#include "engine/externals/rs/typed/resource_name.h"

#include "engine/internals/logger/logger.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

namespace
{
void removeExtension(std::string& path)
{
    const std::size_t nameStart = path.find_last_of('/') + 1; // npos + 1 is 0
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last element belongs to a directory: a.b/wall stays whole, while a/wall.x.y
    // becomes a/wall.x.
    if (dot != std::string::npos && dot >= nameStart)
        path.erase(dot);
}

// Folds "." and ".." the way a filesystem path is lexically normalised: a
// "." goes unless it is the first or the last element, a ".." takes the name
// before it away; a trailing separator counts as a last ".".
std::string foldDots(const std::string& path)
{
    if (path.empty())
        return path;
    const bool rooted = path[0] == '/';
    std::vector<std::string_view> elements;
    std::string_view rest(path);
    while (!rest.empty())
    {
        const std::size_t slash = rest.find('/');
        const std::string_view element = rest.substr(0, slash);
        if (!element.empty())
            elements.push_back(element);
        if (slash == std::string_view::npos)
            break;
        rest.remove_prefix(slash + 1);
    }
    if (path.size() > 1 && path.back() == '/')
        elements.emplace_back(".");

    std::vector<std::string_view> kept;
    for (std::size_t i = 0; i < elements.size(); ++i)
    {
        const std::string_view element = elements[i];
        const bool first = i == 0 && !rooted;
        const bool last = i + 1 == elements.size();
        if (element == "." && !first && !last)
            continue;
        // A ".." with no name before it is kept, so ../../a is unchanged while a/b/../c becomes
        // a/c.
        if (element == ".." && !kept.empty() && kept.back() != "." && kept.back() != "..")
        {
            kept.pop_back();
            continue;
        }
        kept.push_back(element);
    }

    std::string folded = rooted ? "/" : "";
    for (std::size_t i = 0; i < kept.size(); ++i)
    {
        if (i > 0)
            folded += '/';
        folded += kept[i];
    }
    return folded.empty() ? "." : folded;
}
}

std::string normalizeResourceName(const char* filename)
{
    ORB_CHECK(filename);
    if (!filename)
        return "/";
    std::string name(filename);
    name.erase(0, name.find_first_not_of('.'));
    // Must precede removeExtension, or a.b\wall would be cut to a.
    std::replace(name.begin(), name.end(), '\\', '/');
    removeExtension(name);
    name = foldDots(name);
    // The name is empty here when the input was empty or only dots, which gives "/".
    if (name.empty() || name[0] != '/')
        name.insert(name.begin(), '/');
    toLowerInPlace(name);
    return name;
}

void toLowerInPlace(std::string& text)
{
    // std::tolower is undefined for negative values other than EOF, hence the unsigned char
    // parameter.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
}

std::string toLowerCopy(std::string text)
{
    toLowerInPlace(text);
    return text;
}
