/*
 * Applies timed actions to scene nodes and works out whether the sound should play.
 */
#include "game/src/spec/minigames/24_opening_bolt_bar_lock/fsm/solved_timeline.h"

#include "engine/internals/engine/scene_node.h"

namespace FsmStates::LocationStates::Puzzles::OpeningBoltBarLock
{
bool SolvedTimeline::update(float dt, bool soundPlaying)
{
    // Tells a move that starts in this frame from one under way: starting at 2.05 in a frame from
    // 2.00 to 2.10, it advances by 0.05.
    const float before = elapsed_;
    elapsed_ += dt;
    // Stays as given until a due action decides; the last one in the list wins.
    bool wanted = soundPlaying;
    for (TimedNodeAction& action : actions_)
    {
        if (!action.node || action.startTime > elapsed_)
            continue;
        if (action.enabled)
            action.node->setEnabled(*action.enabled);
        if (action.move)
        {
            // A move that starts inside this frame runs only its share of it.
            action.move->update(action.startTime > before ? elapsed_ - action.startTime : dt);
            action.node->setPosition(action.move->current_);
        }
        if (action.soundOn)
            wanted = *action.soundOn;
    }
    return wanted;
}
}
