#include "game/src/spec/minigames/03_ecu_wires_connection/fsm/pin_lamp.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/math/random15.h"

namespace FsmStates::LocationStates::Puzzles::ECUWiresConnection
{
LampLevel lampLevel(int pinColor, int cleatMask, std::optional<int> partnerColor, bool solved, const Light& light)
{
    const int bit = 1 << pinColor;
    if (!(cleatMask & bit))
        return {};
    if (solved)
        return {light.solved, false};
    if (cleatMask == bit || partnerColor != pinColor)
        return {light.correctInGame, false};
    return {light.insufficient, true};
}

float randomBlinkTime(const Light& light)
{
    const float x = static_cast<float>(Random15::next() % 101) * 0.01f;
    return (1.0f - x) * light.intervalMin + x * light.intervalMax;
}

namespace
{
std::optional<float> partnerTimer(const PinLamp* leftPartner)
{
    if (!leftPartner || !leftPartner->isBlinking())
        return std::nullopt;
    return leftPartner->blinkTimer();
}
}

bool PinLamp::show(const LampLevel& shown, bool jump, int side, const PinLamp* leftPartner, const Light& light)
{
    bool litAnew = false;
    if (shown.level != litLevel_ || jump)
    {
        litAnew = shown.level != 0.0f;
        litLevel_ = shown.level;
        luminosity_.setTarget(Vector1(shown.level), jump);
    }
    blinking_ = shown.blinking;
    if (!blinking_)
        blinkTimer_.reset();
    else if (side == Gamecore::Puzzles::ECUWiresConnection::leftSide)
        blinkTimer_ = randomBlinkTime(light);
    else
    {
        // The left partner on the cleat blinks as well and was shown first.
        const std::optional<float> partner = partnerTimer(leftPartner);
        ORB_CHECK_AS(partner && *partner > 0.0f, "oppositePin.blinking_ && (oppositePin.blinkTimer_ > 0.0f)");
        blinkTimer_ = light.rightPinOffset + partner.value_or(0.0f);
    }
    return litAnew;
}

void PinLamp::step(float dt, int side, const PinLamp* leftPartner, const Light& light)
{
    luminosity_.update(dt);
    if (blinking_ && luminosity_.current_.x == luminosity_.target_.x)
    {
        if (luminosity_.target_.x != litLevel_)
        {
            // Gone dark: back up to the lit level.
            ORB_CHECK_AS(luminosity_.target_.x == 0.0f, "pin.blinking_ && (pin.lightLuminocity_.target()[0] == 0.0f)");
            luminosity_.setTarget(Vector1(litLevel_), false);
        }
        else if (!blinkTimer_)
        {
            if (side == Gamecore::Puzzles::ECUWiresConnection::leftSide)
                blinkTimer_ = light.rightPinOffset + randomBlinkTime(light);
            else if (const std::optional<float> partner = partnerTimer(leftPartner))
                blinkTimer_ = light.rightPinOffset + *partner;
        }
    }
    if (!blinkTimer_)
        return;
    if (*blinkTimer_ > 0.0f)
        *blinkTimer_ -= dt;
    else
    {
        blinkTimer_.reset();
        luminosity_.setTarget(Vector1(0.0f), false);
    }
}
}
