#pragma once

#include "engine/internals/interp/value_changer.h"
#include "engine/internals/math/vector1.h"

namespace FsmStates
{
class Journal;

// The book fading in or out from wherever it stands, at the configured
// opening speed, so that a reversal half-way takes proportionally less time.
class JournalBookFade
{
public:
    JournalBookFade(Journal& journal, float target);

    // Moves the book's progress by one frame; true once it is on its target.
    bool step(float dt);

private:
    Journal& journal_;
    ValueChanger<Vector1> changer_;
};
}
