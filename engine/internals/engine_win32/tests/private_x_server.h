#pragma once

#include <sys/types.h>

#include <string>

// An X server (Xvfb), with a window manager unless asked otherwise, for one
// test program, so that window tests running side by side do not share a
// pointer or a focus. Starting it points DISPLAY at it and SDL at its X11
// driver; throws std::runtime_error when either program cannot be started.
class PrivateXServer
{
public:
    enum class WindowManager
    {
        Running,
        // A bare server, as a kiosk or a plain Xvfb has: nobody places windows.
        None
    };

    PrivateXServer(int width, int height, WindowManager windowManager = WindowManager::Running);
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    const std::string& display() const { return display_; }

private:
    void startServer(int width, int height);
    void startWindowManager();

    pid_t server_ = -1;
    pid_t windowManager_ = -1;
    std::string display_;
};
