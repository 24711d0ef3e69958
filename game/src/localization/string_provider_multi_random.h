#pragma once

#include "game/src/localization/string_provider.h"

#include <optional>
#include <vector>

namespace StringProviders
{
// Variants drawn at random, never the same one twice in a row.
class MultiRandom : public StringProvider
{
public:
    explicit MultiRandom(std::vector<std::string> strings) : strings_(std::move(strings)) {}

    const std::string& get() override;
    // Draws the next variant once; asking again before get() names the same one.
    int getNextIndex() override;

private:
    std::vector<std::string> strings_;
    std::optional<int> lastIndex_;
    std::optional<int> nextIndex_;
};
}
