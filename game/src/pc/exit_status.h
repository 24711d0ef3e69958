#pragma once

// What the program returns when it ends.
enum class ExitStatus : int
{
    Ended = 0,          // the player quit, or the process was asked to end
    AlreadyRunning = 1, // another copy of the game holds the instance lock
    NoGameData = 2,     // neither "resources.pak" nor "resources" could be mounted
    FatalError = 3,     // start-up or a frame failed (no window, no device, ...)
    NoInstanceLock = 4, // no lock file could be taken to keep a second copy out
};
