/*
 * These tests pin down the logger's levels, start-up state, message headers, failed checks,
 * prefixes and behaviour across threads. The fixture tests log through the ORB_ macros or
 * Logger::instance() and then compare what a CapturingClient recorded, either as whole lines or as
 * message texts alone. GlobalConfigTest stays outside the fixture because it must begin with no
 * configuration and makes its own initialize and shutdown calls. Where a line number is compared,
 * it is taken from __LINE__ directly above the macro, so such pairs must stay adjacent.
 */
#include "engine/internals/logger/testing/logging_test.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using Lines = std::vector<std::string>;

TEST(LoggerLevelTest, LettersByLevel)
{
    // -1 and 8 lie just outside the range 0 to 7 and must fall back to D, the letter of level 7.
    const std::vector<std::pair<int, char>> cases = {{-1, 'D'}, {0, 'M'}, {1, 'A'}, {2, 'C'}, {3, 'E'},
                                                     {4, 'W'},  {5, 'N'}, {6, 'I'}, {7, 'D'}, {8, 'D'}};
    for (const auto& [level, letter] : cases)
        EXPECT_EQ(Logger::levelLetter(level), letter) << "level " << level;
}

TEST(GlobalConfigTest, ExistsOnlyBetweenInitializeAndShutdown)
{
    EXPECT_THROW(GlobalConfig::instance(), int);
    // The macro itself needs the configuration, so logging before initialize throws just as
    // instance() does.
    EXPECT_THROW(ORB_LOG_ERROR("before start-up"), int);
    GlobalConfig::initialize(true, false, true);
    EXPECT_TRUE(GlobalConfig::instance().devMode_);
    EXPECT_FALSE(GlobalConfig::instance().logsEnabled_);
    EXPECT_TRUE(GlobalConfig::instance().pakMounted_);
    // A second initialize throws instead of replacing the values. The shutdown that follows leaves
    // no configuration behind, as the test found it.
    EXPECT_THROW(GlobalConfig::initialize(false, false), int);
    GlobalConfig::shutdown();
    EXPECT_THROW(GlobalConfig::shutdown(), int);
    EXPECT_THROW(GlobalConfig::instance(), int);
}

using LoggerTest = LoggingTest;

TEST_F(LoggerTest, OffSwitchSilencesMessagesChecksAndPrefixes)
{
    restartLogging(false);
    ORB_LOG_ERROR("hidden %d", 1);
    ORB_CHECK(1 == 2);
    ORB_NOENTRY();
    {
        // Created while logging is off, so "after" must come out without the prefix although
        // logging is on by then.
        LoggerPrefix prefix("Location");
        restartLogging(true);
        ORB_LOG_INFO("after");
        // Off again before the prefix's destructor runs, which must neither log nor disturb the
        // later "clean".
        restartLogging(false);
    }
    restartLogging(true);
    ORB_LOG_INFO("clean");
    EXPECT_EQ(client().messages(), (Lines{"after", "clean"}));
}

TEST_F(LoggerTest, MessageCarriesItsHeader)
{
    const int line = __LINE__ + 1;
    ORB_LOG_WARNING("value %d and %s", 42, "text");
    // An ASSERT, since the next line indexes the first element.
    ASSERT_EQ(client().lines().size(), 1u);
    const CapturingClient::Line got = client().lines()[0];
    EXPECT_EQ(got.level, LogLevel::Warning);
    EXPECT_EQ(got.line, line);
    EXPECT_EQ(got.fileName, __FILE__);
    // GoogleTest builds this class name from the fixture and test names, so renaming the test
    // changes the expected text.
    EXPECT_EQ(got.functionName, "LoggerTest_MessageCarriesItsHeader_Test::TestBody");
    EXPECT_EQ(got.message, "value 42 and text");
}

TEST_F(LoggerTest, ClientsGetLevelsUpToTheirMaximum)
{
    CapturingClient& console = CapturingClient::atLevel(LogLevel::Notice);
    // Only the ten messages of the loop may count in the comparison.
    console.clear();
    // Runs past both ends of the named levels: -1 passes a maximum of Notice (5) because it is
    // smaller, while 6, 7 and 8 are held back. The fixture's own client receives all ten.
    for (int level = -1; level <= 8; ++level)
        ORB_LOG(level, "level %d", level);
    std::vector<int> consoleLevels;
    for (const CapturingClient::Line& line : console.lines())
        consoleLevels.push_back(line.level);
    EXPECT_EQ(consoleLevels, (std::vector<int>{-1, 0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(client().lines().size(), 10u);
}

TEST_F(LoggerTest, FailedChecksNameConditionPlaceAndFunction)
{
    const int checkLine = __LINE__ + 1;
    ORB_CHECK(1 + 1 == 3);
    const int noEntryLine = __LINE__ + 1;
    ORB_NOENTRY();
    // A check that holds logs nothing, hence two lines and not three.
    ORB_CHECK(2 + 2 == 4);
    const std::string function = "LoggerTest_FailedChecksNameConditionPlaceAndFunction_Test::TestBody";
    const Lines expected = {"!!! debug check (1 + 1 == 3) failed at " __FILE__ ", line " + std::to_string(checkLine) +
                                " (function " + function + ") !!!",
                            "!!! debug check (noentry) failed at " __FILE__ ", line " + std::to_string(noEntryLine) +
                                " (function " + function + ") !!!"};
    EXPECT_EQ(client().messages(), expected);
    ASSERT_EQ(client().lines().size(), 2u);
    EXPECT_EQ(client().lines()[0].level, LogLevel::Alert);
    EXPECT_EQ(client().lines()[1].level, LogLevel::Alert);
}

TEST_F(LoggerTest, NullNamesBecomeQuestionMarks)
{
    // The failed check on the names is logged first, as a line of its own; the message still
    // follows, with "?" in place of both names.
    Logger::instance().head(LogLevel::Error, 7, nullptr, nullptr).message("text");
    ASSERT_EQ(client().lines().size(), 2u);
    EXPECT_NE(client().lines()[0].message.find("debug check (fileName && functionName) failed"), std::string::npos);
    EXPECT_EQ(client().lines()[1].fileName, "?");
    EXPECT_EQ(client().lines()[1].functionName, "?");
    EXPECT_EQ(client().lines()[1].message, "text");
}

TEST_F(LoggerTest, NullFormatIsReportedWithoutDeadlock)
{
    const char* noFormat = nullptr;
    // The failed check must name the place handed to head(), not one inside the logger.
    Logger::instance().head(LogLevel::Info, 12, "caller.cpp", "Caller::run").message(noFormat);
    // Would hang if the call with the null format had returned with the logger's lock still held.
    ORB_LOG_INFO("still logging");
    EXPECT_EQ(
        client().messages(),
        (Lines{"!!! debug check (format) failed at caller.cpp, line 12 (function Caller::run) !!!", "still logging"}));
    EXPECT_EQ(client().lines()[0].level, LogLevel::Alert);
}

namespace
{
// Logs in the middle of evaluating another message's arguments; a failed check does not stop the
// function, so 7 is still returned.
int valueAfterAFailedCheck()
{
    ORB_CHECK(1 + 1 == 3);
    return 7;
}

// The prefix is popped on return, before the outer message is written, so it must not show there.
std::string textLoggedInASection()
{
    LoggerPrefix section("Section");
    ORB_LOG_INFO("inner");
    return "text";
}
}

TEST_F(LoggerTest, AnArgumentThatFailsACheckKeepsTheOuterMessage)
{
    const int line = __LINE__ + 1;
    ORB_LOG_WARNING("value %d", valueAfterAFailedCheck());
    ASSERT_EQ(client().lines().size(), 2u);
    EXPECT_NE(client().lines()[0].message.find("debug check (1 + 1 == 3) failed"), std::string::npos);
    // Each compiler spells the anonymous namespace its own way.
    EXPECT_THAT(client().lines()[0].functionName,
                testing::AnyOf("{anonymous}::valueAfterAFailedCheck", "(anonymous namespace)::valueAfterAFailedCheck"));
    // The nested check has logged an Alert with its own line number in between. Had it overwritten
    // the outer header, level and line would be wrong here.
    const CapturingClient::Line outer = client().lines()[1];
    EXPECT_EQ(outer.message, "value 7");
    EXPECT_EQ(outer.level, LogLevel::Warning);
    EXPECT_EQ(outer.line, line);
}

// The lines captured in the child process are not visible to the parent, so the child compares
// them itself and reports through its exit code: 0 for a match, 1 otherwise.
TEST_F(LoggerTest, AnArgumentMayLogInAPrefixOfItsOwn)
{
    // A logger that holds its lock while the arguments are evaluated hangs
    // here; the child process is ended by the alarm then.
    EXPECT_EXIT(
        {
            ::alarm(10);
            ORB_LOG_INFO("outer %s", textLoggedInASection().c_str());
            std::_Exit(client().messages() == Lines{"Section : inner", "outer text"} ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(LoggerTest, LongMessagesAreCutBehindThePrefix)
{
    const std::string longText(20000, 'x');
    {
        LoggerPrefix prefix("Location");
        ORB_LOG_INFO("%s", longText.c_str());
    }
    ASSERT_EQ(client().lines().size(), 1u);
    const std::string message = client().lines()[0].message;
    // The limit covers prefix and text together.
    EXPECT_EQ(message.size(), Logger::LineBufferSize - 1);
    EXPECT_EQ(message.substr(0, 12), "Location : x");
    // "Location : " takes 11 characters, so the text starts at index 11 and only x may follow up
    // to the cut.
    EXPECT_EQ(message.find_first_not_of('x', 11), std::string::npos);
}

TEST_F(LoggerTest, PrefixLongerThanTheLineLeavesNoText)
{
    const std::string longPrefix(Logger::LineBufferSize - 2, 'p');
    {
        LoggerPrefix prefix("%s", longPrefix.c_str());
        ORB_LOG_INFO("text");
    }
    ASSERT_EQ(client().lines().size(), 1u);
    // The prefix has LineBufferSize - 2 characters and the separator three more, so the cut keeps
    // just the separator's first space and nothing of the text.
    const std::string expected = (longPrefix + " : ").substr(0, Logger::LineBufferSize - 1);
    // Compared inside EXPECT_TRUE so that a failure prints the length and not two very long
    // strings.
    EXPECT_TRUE(client().lines()[0].message == expected) << "length " << client().lines()[0].message.size();
}

TEST_F(LoggerTest, PrefixesNestAndPopBackExactly)
{
    {
        LoggerPrefix location("Location");
        {
            // Prefixes take printf-style arguments. Leaving this scope must remove exactly this
            // section and keep "Location".
            LoggerPrefix section("Section %s", "hall");
            ORB_LOG_INFO("inner");
        }
        ORB_LOG_INFO("outer");
    }
    ORB_LOG_INFO("none");
    EXPECT_EQ(client().messages(), (Lines{"Location : Section hall : inner", "Location : outer", "none"}));
}

TEST_F(LoggerTest, PopWithoutPushIsAFailedCheckAndChangesNothing)
{
    LoggerPrefix prefix("Kept");
    // The first pop takes "Kept" off; the second finds the stack empty and fails the check, yet
    // logging goes on normally afterwards.
    Logger::instance().popPrefix();
    Logger::instance().popPrefix();
    ORB_LOG_INFO("after");
    ASSERT_EQ(client().lines().size(), 2u);
    EXPECT_NE(client().lines()[0].message.find("debug check (!stack.tokenPositions_.empty()) failed"),
              std::string::npos);
    EXPECT_EQ(client().lines()[1].message, "after");
    Logger::instance().pushPrefix("Kept"); // for the scoped prefix's own pop
}

TEST_F(LoggerTest, PrefixesBelongToTheirThread)
{
    LoggerPrefix mainPrefix("Main");
    // The worker starts while "Main" is pushed on the main thread and must not inherit it.
    std::thread worker([] {
        LoggerPrefix workerPrefix("Worker");
        ORB_LOG_INFO("from worker");
    });
    // Joining first fixes the order of the two lines.
    worker.join();
    ORB_LOG_INFO("from main");
    EXPECT_EQ(client().messages(), (Lines{"Worker : from worker", "Main : from main"}));
}

TEST_F(LoggerTest, LinesOfConcurrentThreadsNeverMix)
{
    constexpr int threadCount = 4;
    constexpr int messagesPerThread = 200;
    std::vector<std::thread> threads;
    threads.reserve(threadCount);
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back([t] {
            LoggerPrefix prefix("thread %d", t);
            for (int i = 0; i < messagesPerThread; ++i)
                ORB_LOG_INFO("message %d of %d", i, t);
        });
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_EQ(client().lines().size(), static_cast<std::size_t>(threadCount * messagesPerThread));
    // Threads may interleave in any order, but each one's own messages must arrive as 0, 1, 2 and
    // so on.
    std::vector<int> nextOfThread(threadCount, 0);
    for (const std::string& message : client().messages())
    {
        int thread = -1, index = -1, owner = -1;
        // Fewer than three numbers means a broken line; the ASSERT stops before a -1 could be used
        // as an index.
        ASSERT_EQ(std::sscanf(message.c_str(), "thread %d : message %d of %d", &thread, &index, &owner), 3) << message;
        // One number comes from the prefix and one from the text; a difference means that two
        // threads' parts were joined.
        EXPECT_EQ(thread, owner);
        EXPECT_EQ(index, nextOfThread[thread]++);
    }
}
