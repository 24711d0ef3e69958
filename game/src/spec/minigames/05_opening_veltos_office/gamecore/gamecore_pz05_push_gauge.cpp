/*
 * Turns the cursor's rise above the pressed point into a push between 0 and the maximum, and
 * compares it with the previous push to tell which way the spring moves.
 */
#include "game/src/spec/minigames/05_opening_veltos_office/gamecore/gamecore_pz05_push_gauge.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Gamecore::Puzzles::OpeningVeltosOffice
{
std::int32_t PushGauge::riseOf(float pressY, float cursorY)
{
    const double rise = std::trunc(double(pressY)) - double(cursorY);
    // Clamping lets NaN through, and casting it to an int is undefined.
    if (std::isnan(rise))
        return 0;
    return std::int32_t(std::clamp(std::trunc(rise), double(std::numeric_limits<std::int32_t>::min()),
                                   double(std::numeric_limits<std::int32_t>::max())));
}

PushGauge::Step PushGauge::push(std::int32_t rise)
{
    Step step;
    step.shift = rise;
    if (step.shift < 0)
    {
        step.shift = 0;
        lastShift_ = 0;
    }
    // Overwriting the last shift makes both comparisons below come out equal. With a maximum of
    // 60, going from 50 to 70 reports no spring movement, while 50 to 59 reports springIn.
    if (step.shift >= maxShift_)
    {
        step.shift = maxShift_;
        lastShift_ = maxShift_;
    }
    step.springOut = lastShift_ > step.shift;
    step.springIn = lastShift_ < step.shift;
    lastShift_ = step.shift;
    step.atTop = step.shift == maxShift_;
    if (!step.atTop)
        dustShown_ = false;
    return step;
}

bool PushGauge::takeDust()
{
    if (dustShown_)
        return false;
    dustShown_ = true;
    return true;
}
}
