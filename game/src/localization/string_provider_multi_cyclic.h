#pragma once

#include "game/src/localization/string_provider.h"

#include <vector>

namespace StringProviders
{
// Variants handed out in turn, starting again after the last.
class MultiCyclic : public StringProvider
{
public:
    explicit MultiCyclic(std::vector<std::string> strings) : strings_(std::move(strings)) {}

    const std::string& get() override;
    int getNextIndex() override { return static_cast<int>(index_); }

private:
    std::vector<std::string> strings_;
    unsigned index_ = 0;
};
}
