/*
 * Spreads one position over members that all start at 0, giving each the smaller of that position
 * and its own length. Reaching an end jumps them all to that end.
 */
#include "game/src/gamecore/reversible_animation_pack.h"

#include <algorithm>

namespace Gamecore
{
float ReversibleAnimationPack::calcLength()
{
    float longest = 0.0f;
    for (const auto& member : members_)
        longest = std::max(longest, member->getLength());
    return longest;
}

void ReversibleAnimationPack::applyPosition()
{
    const float position = getPos();
    const State state = getState();
    for (const auto& member : members_)
    {
        const float length = member->getLength();
        // With the pack at 3 s going backward, a 5 s member plays while a 2 s one rests at 2 until
        // the position comes down to it. Repeating play is harmless: it returns early for a member
        // already going that way.
        if (state != State::Stopped && length >= position)
            member->play(state == State::Forward, false);
        else if (state == State::Forward)
            member->play(true, true);
        else
            // setPos on a stopped pack rests its members too; played
            // backward, a member shorter than the position waits at its end.
            member->stop();
        member->setPos(std::min(position, length));
    }
}

void ReversibleAnimationPack::onPlay(bool forward, State /*previous*/)
{
    const float position = getPos();
    for (const auto& member : members_)
    {
        if (member->getLength() >= position)
            member->play(forward, false);
        else
            member->play(true, true);
    }
}

void ReversibleAnimationPack::onReachEnd(bool forward)
{
    for (const auto& member : members_)
        member->play(forward, true);
}
}
