/*
 * Runs a virtual X server, and on request a window manager, as child processes for as long as the
 * object lives. The server picks a free display number and writes it to a pipe; reading it back
 * both names the display and shows that the server is ready. The environment is then changed for
 * the whole process, so the object must exist before SDL starts its video. The window manager is
 * started second because it needs that display, and both are stopped in reverse order.
 */
#include "engine/internals/engine_win32/tests/private_x_server.h"

#include "platform/window/x11_window_manager.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace
{
constexpr auto startTimeout = std::chrono::seconds(20);

// Starts a program found on PATH with its output thrown away.
pid_t spawn(std::vector<std::string> arguments)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // argv points into the strings of arguments, which therefore must stay unchanged until the
    // spawn, and ends with the null that exec requires.
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int result = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns its error number instead of setting errno.
    if (result != 0)
        throw std::runtime_error("cannot start " + arguments[0] + ": " + std::strerror(result));
    return pid;
}

void stop(pid_t pid)
{
    // The guard matters beyond skipping unstarted children: kill with -1 would signal every
    // process the user may signal.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    // Waiting reaps the child, so no zombie stays behind.
    waitpid(pid, nullptr, 0);
}

bool hasExited(pid_t pid)
{
    // A true result has also reaped the child, so its pid must not be used again.
    return waitpid(pid, nullptr, WNOHANG) == pid;
}

// The number the server writes once it accepts connections; empty when it
// stops or does not answer in time.
std::string readDisplayNumber(int descriptor)
{
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + startTimeout;
    while (std::chrono::steady_clock::now() < deadline)
    {
        pollfd ready{descriptor, POLLIN, 0};
        // Waiting at most 100 ms at a time lets the loop check the deadline even when the server
        // stays silent.
        if (poll(&ready, 1, 100) <= 0)
            continue;
        char c = 0;
        // Zero bytes means the write end is closed, as happens when the server exits.
        if (read(descriptor, &c, 1) != 1)
            return {};
        if (c == '\n')
            return number;
        number += c;
    }
    return {};
}
}

PrivateXServer::PrivateXServer(int width, int height, WindowManager windowManager)
{
    startServer(width, height);
    try
    {
        if (windowManager == WindowManager::Running)
            startWindowManager();
    }
    catch (...)
    {
        // The destructor does not run for a constructor that throws, so the children are stopped
        // here.
        stop(windowManager_);
        stop(server_);
        throw;
    }
}

PrivateXServer::~PrivateXServer()
{
    stop(windowManager_);
    stop(server_);
}

void PrivateXServer::startServer(int width, int height)
{
    int pipe[2];
    if (pipe2(pipe, 0) != 0)
        throw std::runtime_error("cannot make a pipe for Xvfb");
    // Only the read end is closed on exec; the write end must stay open in the server, which gets
    // its number through -displayfd.
    fcntl(pipe[0], F_SETFD, FD_CLOEXEC);
    try
    {
        server_ = spawn({"Xvfb", "-displayfd", std::to_string(pipe[1]), "-screen", "0",
                         std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp", "-noreset"});
    }
    catch (...)
    {
        close(pipe[0]);
        close(pipe[1]);
        throw;
    }
    // While this process held its own copy of the write end, a server that died would never show
    // as end of file.
    close(pipe[1]);
    const std::string number = readDisplayNumber(pipe[0]);
    close(pipe[0]);
    if (number.empty())
    {
        // startServer is called outside the constructor's try block, so it has to stop the server
        // itself.
        stop(server_);
        throw std::runtime_error("Xvfb did not start");
    }
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    unsetenv("WAYLAND_DISPLAY");
}

void PrivateXServer::startWindowManager()
{
    // "fixed" is built into the server, so no font package is needed.
    windowManager_ = spawn({"evilwm", "-fn", "fixed"});
    Display* display = XOpenDisplay(display_.c_str());
    if (display == nullptr)
        throw std::runtime_error("cannot open the display " + display_);
    const auto deadline = std::chrono::steady_clock::now() + startTimeout;
    bool running = false;
    while (!(running = Platform::windowManagerRunning(display)) && std::chrono::steady_clock::now() < deadline)
    {
        if (hasExited(windowManager_))
        {
            // hasExited has already reaped the process; -1 keeps stop from signalling a pid that
            // may belong to another by now.
            windowManager_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    XCloseDisplay(display);
    if (!running)
        throw std::runtime_error("the window manager did not start on " + display_);
}
