/*
 * Runs a program as a child process and follows it by polling. The constructor forks and executes
 * it; after that, news of the child's end comes in through reap(), which keeps the raw wait status
 * in rawStatus_. That field also decides whether the child may still be signalled, because once it
 * is reaped the system can give its process number to another process. A separate function sets up
 * a copy of a program in a folder of the caller's choice.
 */
#include "game/src/pc/tests/program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace
{
constexpr auto pollInterval = std::chrono::milliseconds(10);

// Inherited entries named in the changes are dropped before the new values are added, so a changed
// name does not appear twice. With A set to "1" and B to nullopt, an inherited A=0 becomes A=1 and
// B is gone.
std::vector<std::string> mergedEnvironment(const ProgramRun::Environment& changes)
{
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string text = *entry;
        if (!changes.contains(text.substr(0, text.find('='))))
            result.push_back(text);
    }
    for (const auto& [name, value] : changes)
        if (value)
            result.push_back(name + "=" + *value);
    return result;
}

// The pointers lead into the given strings, which must stay alive and unchanged while the result
// is used. The closing null marks the end of the list for execve.
std::vector<char*> pointersTo(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Bit 14 of the caught-signals mask of /proc/<pid>/status is SIGTERM.
bool catchesTerminate(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    // For a process that is gone the file does not open, so the loop reads nothing and the answer
    // is false. The mask is hexadecimal: 4002 has 0x4000 set for SIGTERM (15), beside 0x2 for
    // SIGINT (2).
    while (std::getline(status, line))
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) & (1ull << (SIGTERM - 1))) != 0;
    return false;
}
}

ProgramRun::ProgramRun(const std::filesystem::path& program, const std::vector<std::string>& words,
                       const Environment& environment, const std::filesystem::path& errorsFile)
    : errorsFile_(errorsFile)
{
    // Everything the child needs is made before the fork: between fork and
    // exec only async-signal-safe calls are allowed in a threaded process.
    std::vector<std::string> arguments{program.string()};
    arguments.insert(arguments.end(), words.begin(), words.end());
    std::vector<std::string> variables = mergedEnvironment(environment);
    std::vector<char*> argv = pointersTo(arguments);
    std::vector<char*> envp = pointersTo(variables);
    const std::string errorsPath = errorsFile.string();

    pid_ = ::fork();
    if (pid_ < 0)
        throw std::runtime_error("can't fork");
    if (pid_ == 0)
    {
        // From here to execve or _exit only the child runs. Status 127 reports a failed set-up or
        // exec, and _exit, unlike exit, does not run the exit handlers or flush the stdio buffers
        // copied from the parent.
        const int errors = ::open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int nothing = ::open("/dev/null", O_WRONLY);
        if (errors < 0 || nothing < 0 || ::dup2(errors, STDERR_FILENO) < 0 || ::dup2(nothing, STDOUT_FILENO) < 0)
            ::_exit(127);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
}

ProgramRun::~ProgramRun()
{
    if (!rawStatus_)
    {
        ::kill(pid_, SIGKILL);
        // Blocking is fine here, as SIGKILL cannot be caught or ignored, and waiting keeps the
        // child from staying behind as a zombie.
        reap(true);
    }
}

// Tells whether the child has ended and collects its status at most once. Without block, waitpid
// returns 0 for a child still running and rawStatus_ stays empty; a wait broken off by a signal is
// repeated.
bool ProgramRun::reap(bool block)
{
    if (rawStatus_)
        return true;
    int status = 0;
    pid_t result;
    while ((result = ::waitpid(pid_, &status, block ? 0 : WNOHANG)) < 0 && errno == EINTR)
    {
    }
    if (result == pid_)
        rawStatus_ = status;
    return rawStatus_.has_value();
}

bool ProgramRun::waitUntilRunning(std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end)
    {
        // Asked first, so that a child that ended early stops the wait at once instead of using up
        // the limit.
        if (reap(false))
            return false;
        if (catchesTerminate(pid_))
            return true;
        std::this_thread::sleep_for(pollInterval);
    }
    return false;
}

void ProgramRun::terminate()
{
    if (!rawStatus_)
        ::kill(pid_, SIGTERM);
}

int ProgramRun::wait(std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!reap(false) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(pollInterval);
    if (!rawStatus_)
    {
        ::kill(pid_, SIGKILL);
        // Reaping stores the SIGKILL status, so a later call returns -1 again and the destructor
        // has nothing left to kill.
        reap(true);
        return -1;
    }
    return WIFEXITED(*rawStatus_) ? WEXITSTATUS(*rawStatus_) : -1;
}

std::string ProgramRun::errors() const
{
    std::ifstream in(errorsFile_);
    std::ostringstream text;
    // With an empty file this sets the fail bit of text, but str() still gives the empty string.
    text << in.rdbuf();
    return text.str();
}

std::filesystem::path installProgramCopy(const std::filesystem::path& program, const std::filesystem::path& folder,
                                         const std::optional<std::filesystem::path>& dataFolder)
{
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    fs::path copy = folder / program.filename();
    std::error_code notLinked;
    // A hard link cannot cross file systems, so a failure leads to a real copy. If the folder
    // already holds a file of that name, both fail and copy_file throws, so a folder takes one
    // installation.
    fs::create_hard_link(program, copy, notLinked);
    if (notLinked)
        fs::copy_file(program, copy);
    if (dataFolder)
        fs::create_directory_symlink(*dataFolder / "resources", folder / "resources");
    return copy;
}
