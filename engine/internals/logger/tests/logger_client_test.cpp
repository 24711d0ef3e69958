/*
 * Checks the console and file clients mostly by calling onMessage directly and comparing the bytes
 * that come out. Plain console output goes to a temporary file, coloured output to a
 * pseudo-terminal, and log lines to files in a temporary folder. The static functions colourOf and
 * writeLine are tested with fixed inputs, which keeps the clock out of the exact comparison. The
 * fixture's capturing client shows what the logger passed on.
 */
#include "engine/internals/logger/testing/logging_test.h"
#include "engine/internals/logger/testing/temporary_folder.h"

#include "engine/internals/logger/logger_client_cout.h"
#include "engine/internals/logger/logger_client_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace
{
std::string readAll(std::FILE* stream)
{
    // Besides going back to the start, this makes the switch from writing to reading that a stdio
    // stream requires.
    std::rewind(stream);
    std::string text;
    char chunk[256];
    while (std::size_t got = std::fread(chunk, 1, sizeof(chunk), stream))
        text.append(chunk, got);
    return text;
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A pseudo-terminal in raw mode, so that the bytes written are read back unchanged.
class PseudoTerminal
{
public:
    // If either end can't be opened, slave_ stays null, which the test checks before using it. The
    // destructor closes whatever was opened.
    PseudoTerminal()
    {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
            return;
        const int slave = open(ptsname(master_), O_RDWR | O_NOCTTY);
        if (slave < 0)
            return;
        termios mode{};
        tcgetattr(slave, &mode);
        // Outside raw mode a terminal usually turns "\n" into "\r\n" on output, which would break
        // the exact comparison.
        cfmakeraw(&mode);
        tcsetattr(slave, TCSANOW, &mode);
        slave_ = fdopen(slave, "w");
    }

    ~PseudoTerminal()
    {
        // fclose also closes the descriptor that fdopen took over.
        if (slave_)
            std::fclose(slave_);
        if (master_ >= 0)
            close(master_);
    }

    std::FILE* slave() const { return slave_; }

    std::string read(std::size_t count) const
    {
        std::string text;
        char chunk[256];
        // One read may return fewer bytes than were written, so this goes on until count is
        // reached. Asking for more than was written would block while the slave end is open.
        while (text.size() < count)
        {
            const ssize_t got = ::read(master_, chunk, sizeof(chunk));
            if (got <= 0)
                break;
            text.append(chunk, static_cast<std::size_t>(got));
        }
        return text;
    }

private:
    int master_ = -1;
    std::FILE* slave_ = nullptr;
};

}

using LoggerClientTest = LoggingTest;

TEST_F(LoggerClientTest, ConsoleLineIsLetterColonTextWithoutColoursOffTerminal)
{
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    LoggerClientCout console(stream);
    console.onMessage(LogLevel::Warning, 1, "f.cpp", "f", "x");
    // A level below the named ones gets the letter D, and the null text after it becomes "?".
    console.onMessage(-1, 1, "f.cpp", "f", "low");
    console.onMessage(LogLevel::Error, 1, "f.cpp", "f", nullptr);
    EXPECT_EQ(readAll(stream), "W: x\nD: low\nE: ?\n");
    std::fclose(stream);
}

TEST_F(LoggerClientTest, ConsoleColoursALineOnATerminalAndResetsAfterIt)
{
    PseudoTerminal terminal;
    ASSERT_NE(terminal.slave(), nullptr);
    LoggerClientCout console(terminal.slave());
    console.onMessage(LogLevel::Warning, 1, "f.cpp", "f", "x");
    // The reset stands before the newline: 5 bytes of colour, 4 of text, 4 of reset and 1 newline
    // make the 14 to read.
    const std::string expected = "\033[96mW: x\033[0m\n";
    EXPECT_EQ(terminal.read(expected.size()), expected);
}

TEST(LoggerClientCoutTest, ColoursByLevel)
{
    const char* red = "\033[91m";
    const char* yellow = "\033[93m";
    const char* cyan = "\033[96m";
    const char* darkGrey = "\033[90m";
    const char* lightGrey = "\033[37m";
    // The colours don't form a scale: 2 is yellow between the reds of 1 and 3. Levels -1 and 9
    // show that numbers outside the range fall to the default.
    const std::vector<std::pair<int, const char*>> cases = {{-1, darkGrey}, {0, red},     {1, red},      {2, yellow},
                                                            {3, red},       {4, cyan},    {5, darkGrey}, {6, lightGrey},
                                                            {7, darkGrey},  {9, darkGrey}};
    for (const auto& [level, colour] : cases)
        EXPECT_STREQ(LoggerClientCout::colourOf(level), colour) << "level " << level;
}

TEST(LoggerClientFileTest, LineIsTimeOfDayLetterAndText)
{
    // The time format uses only these three fields, and their single digits show that each is
    // padded to two.
    std::tm morning{};
    morning.tm_hour = 9;
    morning.tm_min = 5;
    morning.tm_sec = 7;
    std::ostringstream out;
    LoggerClientFile::writeLine(out, morning, LogLevel::Error, "x");
    LoggerClientFile::writeLine(out, morning, 12, "late");
    EXPECT_EQ(out.str(), "09:05:07 - E: x\n09:05:07 - D: late\n");
}

TEST_F(LoggerClientTest, FileAppendsAndFlushesEveryLine)
{
    TemporaryFolder folder;
    const std::filesystem::path path = folder.path() / "game.log";
    {
        // The inner scope closes this stream, so its text is in the file before the client opens
        // it for appending.
        std::ofstream earlier(path);
        earlier << "earlier run\n";
    }
    LoggerClientFile file(path.c_str());
    file.onMessage(LogLevel::Error, 3, "f.cpp", "f", "first");
    // A line left in the client's buffer would be absent here.
    const std::string afterOne = readFile(path); // read while the client still holds the file
    file.onMessage(LogLevel::Info, 4, "f.cpp", "f", "second");
    const std::regex oneLine(R"(earlier run\n\d\d:\d\d:\d\d - E: first\n)");
    EXPECT_TRUE(std::regex_match(afterOne, oneLine)) << afterOne;
    const std::regex twoLines(R"(earlier run\n\d\d:\d\d:\d\d - E: first\n\d\d:\d\d:\d\d - I: second\n)");
    EXPECT_TRUE(std::regex_match(readFile(path), twoLines)) << readFile(path);
}

TEST_F(LoggerClientTest, FileThatDoesNotOpenDropsItsLinesAndTheOthersStillGetThem)
{
    TemporaryFolder folder;
    // Not deleted here because the logger keeps its clients for the whole run; a local object
    // would leave it with a dangling pointer.
    auto* unopenable = new LoggerClientFile(folder.path().c_str()); // a folder is no log file
    Logger::instance().connect(unopenable, LogLevel::Debug);
    ORB_LOG_ERROR("kept");
    EXPECT_EQ(client().messages(), std::vector<std::string>{"kept"});
    EXPECT_TRUE(std::filesystem::is_directory(folder.path()));
}

TEST_F(LoggerClientTest, NullPathIsAFailedCheck)
{
    // The failed check logs the single line expected below. The message sent next must add none,
    // as a client that logged from onMessage would call back into the logger.
    LoggerClientFile file(nullptr);
    file.onMessage(LogLevel::Error, 1, "f.cpp", "f", "dropped");
    ASSERT_EQ(client().lines().size(), 1u);
    EXPECT_NE(client().lines()[0].message.find("debug check (path) failed"), std::string::npos);
}
