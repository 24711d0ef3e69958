#pragma once

#include <map>
#include <string>
#include <string_view>

// The table of short font names: alias name (compared exactly) to absolute
// font resource path.
class FontAliases
{
public:
    // Adds the aliases of an alias document whose virtual path is `path`.
    // Faults are logged; what was read before a fault stays.
    void read(std::string_view text, const std::string& path);

    // The font path of an alias, or null.
    const std::string* find(const std::string& name) const;
    std::size_t size() const { return aliases_.size(); }

private:
    std::map<std::string, std::string> aliases_;
};
