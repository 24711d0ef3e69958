#pragma once

#include "game/src/spec/minigames/03_ecu_wires_connection/gamecore/gamecore_pz03_config.h"

#include "engine/internals/interp/value_changer.h"
#include "engine/internals/math/vector1.h"

#include <optional>

namespace FsmStates::LocationStates::Puzzles::ECUWiresConnection
{
using Light = Gamecore::Puzzles::ECUWiresConnection::Config::Light;

// The level a pin's lamp shows and whether it blinks.
struct LampLevel
{
    float level = 0.0f;
    bool blinking = false;

    bool operator==(const LampLevel&) const = default;
};

// The lamp of a pin on a cleat: dark unless the cleat wants the pin's colour;
// full when solved; blinking at the low level while the partner on the other
// side has the same colour and the cleat wants two; steady otherwise.
// partnerColor: the colour of the pin on the cleat's other side, if any.
LampLevel lampLevel(int pinColor, int cleatMask, std::optional<int> partnerColor, bool solved, const Light& light);

// Between the shortest and the longest interval, in steps of a hundredth.
float randomBlinkTime(const Light& light);

// A pin's lamp: its opacity fades toward the lit level and, while blinking,
// holds for a random time, fades to dark and back; a right lamp goes dark a
// fixed delay after its left partner.
class PinLamp
{
public:
    static constexpr float fadeSpeed = 2.0f;

    // Takes a new level; a changed level, or a jump, retargets the fade (a
    // jump also sets the opacity). leftPartner: for a right pin, the left pin
    // on its cleat. Answers whether the lamp was lit anew (its sound plays).
    bool show(const LampLevel& shown, bool jump, int side, const PinLamp* leftPartner, const Light& light);
    // One frame of fading and blinking.
    void step(float dt, int side, const PinLamp* leftPartner, const Light& light);

    float opacity() const { return luminosity_.current_.x; }
    float target() const { return luminosity_.target_.x; }
    float litLevel() const { return litLevel_; }
    bool isBlinking() const { return blinking_; }
    const std::optional<float>& blinkTimer() const { return blinkTimer_; }

private:
    ValueChanger<Vector1> luminosity_{Vector1(0.0f), Vector1(0.0f), fadeSpeed};
    float litLevel_ = 0.0f;
    bool blinking_ = false;
    // Time left before the lit lamp goes dark.
    std::optional<float> blinkTimer_;
};
}
