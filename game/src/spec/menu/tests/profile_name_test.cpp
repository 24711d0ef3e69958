// Typed profile names as the store keeps them, and the character classes
// the program takes from the user's locale at start (numbers keep their ".").
#include "game/src/spec/menu/profile_name.h"

#include "game/testing/harness_steps.h"

#include "engine/internals/logger/testing/scoped_environment.h"
#include "engine/internals/logger/testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <locale>
#include <sstream>
#include <string>

namespace
{
using FsmStates::MenuStates::profileNameFromText;

TEST(ProfileName, IsUtf8WithoutWhiteSpaceAtEitherEnd)
{
    const struct
    {
        std::wstring typed;
        std::string stored;
    } cases[] = {
        {L"", ""},
        {L" \t \n", ""},
        {L"  Olvard\t", "Olvard"},
        {L"Old Olvard", "Old Olvard"},
        {L"\u00D6lv\u00E4rd", "\xC3\x96lv\xC3\xA4rd"},
        // Beyond 16 bits: one wide character, four bytes.
        {L"\U0001F600x", "\xF0\x9F\x98\x80x"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(profileNameFromText(c.typed), c.stored);
    }
}

// A locale of the test's own: none with a decimal comma need be installed.
bool makeLocale(const TemporaryFolder& folder, const char* name)
{
    const std::string command = "localedef -i de_DE -f UTF-8 '" + (folder / name).string() + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

TEST(ProgramLocale, TheUsersWhiteSpaceIsKnownWhileNumbersStillReadWithAPoint)
{
    TemporaryFolder locales;
    constexpr const char* german = "de_DE.UTF-8";
    if (!makeLocale(locales, german))
        GTEST_SKIP() << "localedef could not make " << german << ": the start-up locale is not tested";
    const ScopedEnvironment path("LOCPATH", locales.path().string());
    const ScopedEnvironment all("LC_ALL", std::string(german));
    {
        GameHarness game;
        EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), german);
        EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
        EXPECT_EQ(game.root().getConfig().sfxDefaultVolume_, 0.8f) << "config.xml read under the locale";
        EXPECT_EQ(std::strtod("0.5", nullptr), 0.5) << "as the script engine reads numbers";
        double streamed = 0.0;
        std::istringstream("0.25") >> streamed;
        EXPECT_EQ(streamed, 0.25);
        // An ideographic and an em space are white space to the user's locale.
        EXPECT_EQ(profileNameFromText(L"\u3000Olvard\u2003"), "Olvard");
        EXPECT_TRUE(Harness::skipSplashes(game));
        EXPECT_EQ(Harness::errors(game), "");
    }
    std::locale::global(std::locale::classic());
}
}
