/*
 * Defines the terms the loading state machine and its callers share: tasks, jobs, threads to run
 * on and iteration outcomes.
 */
#pragma once

namespace Rs
{
enum LoadingTask
{
    LT_Loading = 0,
    LT_Unloading = 1
};

// Where the next iteration of a resource must run.
enum LoadIterationType
{
    LIT_MainThread = 0,
    LIT_BackThread = 1
};

enum PlannedJob
{
    PJ_Load = 0,
    PJ_Reload = 1,
    PJ_Unload = 2,
    PJ_UnloadAndRelease = 3
};

enum IterationResult
{
    IR_MoreIterations = 0,
    IR_Failed = 1,
    IR_Done = 2
};

// A failure ends a task just as success does.
inline bool taskEnded(IterationResult result)
{
    return result == IR_Failed || result == IR_Done;
}
}
