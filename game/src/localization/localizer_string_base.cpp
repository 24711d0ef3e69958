#include "game/src/localization/localizer_string_base.h"

#include "game/src/localization/string_base.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/physfs_ext.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{
// The stretch of the text that expanding one id brought in, while the search
// has not left it: a reference starting inside it belongs to that expansion.
struct Expansion
{
    std::size_t end;
    std::uint32_t idCrc;
};
}

std::wstring LocalizerStringBase::localize(const std::string& key)
{
    if (key.find("$(") == std::string::npos)
        return PhysFsExt::utf8ToWString(key.c_str());
    return PhysFsExt::utf8ToWString(expandReferences(key).c_str());
}

std::string LocalizerStringBase::expandReferences(std::string text)
{
    StringBase* table = StringBase::instance();
    if (!table)
        return text;
    // The expansions the search is inside of, outermost first.
    std::vector<Expansion> expansions;
    std::size_t from = 0;
    for (int replaced = 0;; ++replaced)
    {
        const std::size_t open = text.find("$(", from);
        if (open == std::string::npos)
            break;
        const std::size_t close = text.find(")$", open + 2);
        if (close == std::string::npos)
            break;
        const std::size_t end = close + 2;
        const CrcString id(text.substr(open + 2, close - open - 2));

        std::erase_if(expansions, [open](const Expansion& expansion) { return expansion.end <= open; });
        if (std::any_of(expansions.begin(), expansions.end(),
                        [&id](const Expansion& expansion) { return expansion.idCrc == id.crc; }))
        {
            ORB_LOG_ERROR(
                "LocalizerStringBase: string \"%s\" refers back to itself, the reference is left as it stands",
                id.text.c_str());
            from = end;
            continue;
        }

        const std::string replacement = table->getString(id);
        const std::size_t length = end - open;
        if (replaced >= maxReplacements || text.size() - length + replacement.size() > maxExpandedLength)
        {
            ORB_LOG_ERROR("LocalizerStringBase: expanding \"%s\" goes past %d references or %zu bytes, the rest is "
                          "left as it stands",
                          id.text.c_str(), maxReplacements, maxExpandedLength);
            break;
        }
        text.replace(open, length, replacement);
        // A reference reaching past an expansion's end widens it: what replaces it came from inside.
        for (Expansion& expansion : expansions)
            expansion.end = std::max(expansion.end, end) - length + replacement.size();
        expansions.push_back({open + replacement.size(), id.crc});
        // The brought-in text is searched too.
        from = open;
    }
    return text;
}
