#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace FsmStates
{
// Reads the names of the splash screens, in showing order. Every failure is
// logged under the owner's name and leaves the names read before it.
class SplashList
{
public:
    static constexpr const char* path = "splashes/splashes.xml";

    static std::vector<std::string> read(const std::string& owner);
    // As read, from the text of a file at that path.
    static std::vector<std::string> parse(const std::string& owner, const std::string& filePath, std::string_view text);
};
}
