/*
 * Checks CrcString against known CRC-32 values and shows that equality, ordering and hashing all
 * follow the CRC, with the text kept unchanged.
 */
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <gtest/gtest.h>

#include <map>
#include <unordered_set>

TEST(CrcStringTest, KeysCarryTheStandardCrc32)
{
    const std::vector<std::pair<const char*, std::uint32_t>> cases = {
        {"", 0x00000000u},
        {"123456789", 0xCBF43926u},
        {"abc", 0x352441C2u},
        {"a", 0xE8B7BE43u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (const auto& [text, crc] : cases)
    {
        EXPECT_EQ(CrcString(text).crc, crc) << text;
        EXPECT_EQ(CrcString(std::string(text)).crc, crc) << text;
        EXPECT_EQ(CrcString(text).text, text);
    }
}

// The CRC covers the raw bytes, so a change of case makes another key.
TEST(CrcStringTest, KeysCompareByCrcAndKeepCase)
{
    EXPECT_EQ(CrcString("abc"), CrcString(std::string("abc")));
    EXPECT_FALSE(CrcString("Abc") == CrcString("abc"));
    EXPECT_EQ(CrcString("Abc").text, "Abc");
    // A null pointer is stored as empty text, so both keys have CRC 0.
    EXPECT_EQ(CrcString(nullptr), CrcString(""));
}

TEST(CrcStringTest, KeysOrderAsUnsignedCrcAndHash)
{
    // "abc" has a CRC with the top bit clear, "a" one with it set.
    EXPECT_TRUE(CrcString("abc") < CrcString("a"));
    EXPECT_FALSE(CrcString("a") < CrcString("abc"));
    // The map runs by CRC, not by spelling: "abc" at 0x352441C2, then "123456789" at 0xCBF43926,
    // then "a" at 0xE8B7BE43.
    std::map<CrcString, int> ordered{{"a", 1}, {"abc", 2}, {"123456789", 3}};
    EXPECT_EQ(ordered.begin()->first.text, "abc");
    EXPECT_EQ(ordered.at(CrcString("123456789")), 3);
    std::unordered_set<CrcString> keys{"world", "hud"};
    EXPECT_EQ(keys.count(CrcString("hud")), 1u);
    EXPECT_EQ(keys.count(CrcString("HUD")), 0u);
}
