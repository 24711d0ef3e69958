/*
 * Lays the members end to end and turns the sequence's position into a local one for each.
 * calcLength records where they start, and visit uses those starts to sort them into ended,
 * current and not yet begun. applyPosition and onPlay act on that sorting.
 */
#include "game/src/gamecore/reversible_animation_sequence.h"

namespace Gamecore
{
float ReversibleAnimationSequence::calcLength()
{
    // Lengths 2, 3 and 1 give the starts 0, 2 and 5 and a total of 6.
    starts_.clear();
    float total = 0.0f;
    for (const auto& member : members_)
    {
        starts_.push_back(total);
        total += member->getLength();
    }
    return total;
}

template <class Action>
void ReversibleAnimationSequence::visit(bool forward, const Action& action)
{
    getLength(); // brings starts_ up to date
    const float position = getPos();
    const size_t count = members_.size();
    for (size_t n = 0; n < count; ++n)
    {
        const size_t i = forward ? n : count - 1 - n;
        ReversibleAnimation& member = *members_[i];
        const float start = starts_[i];
        const float end = start + member.getLength();
        // Both comparisons are strict, so neighbours share their boundary: at position 2, members
        // of 2 s and 3 s both contain it, at local 2 and local 0.
        const Place place = end < position ? Place::Before : start > position ? Place::After : Place::Containing;
        action(member, place, position - start);
    }
}

void ReversibleAnimationSequence::applyPosition()
{
    const State state = getState();
    const bool forward = state == State::Forward;
    visit(forward, [state, forward](ReversibleAnimation& member, Place place, float local) {
        if (state == State::Stopped)
        {
            // setPos on a stopped sequence: its members rest too.
            member.stop();
            // local may be negative or past the member's length here; setPos clamps it to the
            // nearer end.
            member.setPos(local);
            return;
        }
        switch (place)
        {
        case Place::Containing:
            member.play(forward, false);
            member.setPos(local);
            break;
        case Place::After:
            // Going forward, later members have not had their turn and only rest; going backward
            // they have been passed, so they are finished at their start.
            if (forward)
                member.stop();
            else
                member.play(false, true);
            member.setPos(0.0f);
            break;
        case Place::Before:
            if (forward)
                member.play(true, true);
            else
                member.stop();
            member.setPos(member.getLength());
            break;
        }
    });
}

void ReversibleAnimationSequence::onPlay(bool forward, State /*previous*/)
{
    visit(forward, [forward](ReversibleAnimation& member, Place place, float) {
        if (place == Place::Containing)
            member.play(forward, false);
        else
            member.play(place == Place::Before, true);
    });
}

void ReversibleAnimationSequence::onReachEnd(bool forward)
{
    visit(forward, [forward](ReversibleAnimation& member, Place, float) { member.play(forward, true); });
}
}
