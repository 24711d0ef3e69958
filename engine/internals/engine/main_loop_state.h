#pragma once

#include <thread>

// Whether the main loop should end, and which thread runs it. Made by the
// main thread during start-up, before any other thread can ask.
class MainLoopState
{
public:
    static MainLoopState& instance();

    bool isMainThread() const { return std::this_thread::get_id() == mainThreadId_; }

    // Setting it ends the main loop after the current frame.
    bool quit_ = false;
    std::thread::id mainThreadId_;

private:
    MainLoopState() : mainThreadId_(std::this_thread::get_id()) {}
};
