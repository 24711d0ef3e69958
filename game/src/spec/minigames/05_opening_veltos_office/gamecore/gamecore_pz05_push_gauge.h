#pragma once

#include <cstdint>

namespace Gamecore::Puzzles::OpeningVeltosOffice
{
// Follows one push of the lock-pick: how far it stands up, whether the spring
// goes in or out, and the dust shown once each time the top is reached.
class PushGauge
{
public:
    struct Step
    {
        std::int32_t shift = 0;
        bool springIn = false;
        bool springOut = false;
        bool atTop = false;
    };

    explicit PushGauge(std::int32_t maxShift) : maxShift_(maxShift) {}

    // How far the cursor stands above the point where the lock-pick was
    // taken, that point's y truncated; within the int range.
    static std::int32_t riseOf(float pressY, float cursorY);

    // The push for a cursor that rose that far; the spring sounds go by the
    // change since the last push, none at either end.
    Step push(std::int32_t rise);
    // True the first time it is asked at the top since the push last stood below it.
    bool takeDust();

private:
    std::int32_t maxShift_;
    std::int32_t lastShift_ = 0;
    bool dustShown_ = false;
};
}
