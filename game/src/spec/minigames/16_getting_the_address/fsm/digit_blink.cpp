/*
 * Runs a digit's blink as two phases told apart by whether the opacity has reached its target: a
 * pause that counts the timer down, and a fade that leaves the timer alone until full opacity
 * returns.
 */
#include "game/src/spec/minigames/16_getting_the_address/fsm/digit_blink.h"

#include "engine/internals/logger/logger.h"

namespace FsmStates::LocationStates::Puzzles::GettingTheAddress
{
DigitBlink::DigitBlink(const BlinkSettings& settings, Draw draw)
    : draw_(draw), timer_(drawPause(settings)), alpha_(Vector1(1.0f), Vector1(1.0f), settings.speed)
{
}

float DigitBlink::drawPause(const BlinkSettings& settings) const
{
    // With delays 1 and 3, a draw of -1 gives 3, 0 gives 2 and 0.5 gives 1.5.
    return draw_() * (settings.delayMin - settings.delayMax) / 2.0f + (settings.delayMin + settings.delayMax) / 2.0f;
}

float DigitBlink::update(float dt, const BlinkSettings& settings)
{
    if (alpha_.isFinished(0.0f))
    {
        ORB_CHECK(alpha_.target_.x == 1.0f && "digit.blinkAlpha_.target() == 1.0f");
        timer_ -= dt;
        if (timer_ <= 0.0f)
            alpha_.setTarget(Vector1(settings.minAlpha), false);
    }
    else
    {
        ORB_CHECK(timer_ <= 0.0f && "digit.blinkTimer_ <= 0.0f");
        alpha_.update(dt);
        if (alpha_.isFinished(0.0f))
        {
            if (alpha_.target_.x == settings.minAlpha)
                alpha_.setTarget(Vector1(1.0f), false);
            else
                timer_ = drawPause(settings);
        }
    }
    return alpha_.current_.x;
}
}
