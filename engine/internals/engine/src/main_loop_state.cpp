/*
 * Provides the one shared MainLoopState, built on the first call.
 */
#include "engine/internals/engine/main_loop_state.h"

MainLoopState& MainLoopState::instance()
{
    static MainLoopState state;
    return state;
}
