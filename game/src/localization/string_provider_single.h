/*
 * Provides one fixed text, so the index stays 0 and repeated calls change nothing.
 */
#pragma once

#include "game/src/localization/string_provider.h"

namespace StringProviders
{
class Single : public StringProvider
{
public:
    explicit Single(std::string text) : text_(std::move(text)) {}

    const std::string& get() override { return text_; }
    int getNextIndex() override { return 0; }

private:
    std::string text_;
};
}
