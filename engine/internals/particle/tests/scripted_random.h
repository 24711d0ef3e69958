#pragma once

#include "engine/internals/math/random15.h"

#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

// Scripts the values of Random15::next() for one test and counts the draws;
// once the script is used up it repeats its last value (0 when empty).
class ScriptedRandom
{
public:
    explicit ScriptedRandom(std::initializer_list<int> values = {}) : values_(values)
    {
        Random15::setSource([this] {
            const int value = drawn_ < values_.size() ? values_[drawn_] : (values_.empty() ? 0 : values_.back());
            ++drawn_;
            return value;
        });
    }
    ~ScriptedRandom() { Random15::setSource({}); }
    ScriptedRandom(const ScriptedRandom&) = delete;
    ScriptedRandom& operator=(const ScriptedRandom&) = delete;

    void script(std::vector<int> values)
    {
        values_ = std::move(values);
        drawn_ = 0;
    }
    std::size_t drawn() const { return drawn_; }

private:
    std::vector<int> values_;
    std::size_t drawn_ = 0;
};
