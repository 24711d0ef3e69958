/*
 * Reads and writes whole files for the tests and locates their golden files. Streams are opened in
 * binary mode so that line ends and zero bytes pass unchanged, which byte-for-byte comparisons
 * depend on.
 */
#include "engine/internals/serialize/tests/test_files.h"

#include <fstream>
#include <iterator>

std::vector<std::uint8_t> readBytes(const std::filesystem::path& path)
{
    // A file that can't be opened reads as empty.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string readText(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    // Old contents are dropped, so a shorter write leaves no tail.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void writeText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
}

std::filesystem::path goldenFile(const std::string& name)
{
    return std::filesystem::path(ORB_TEST_DATA_DIR) / "tests" / "golden" / name;
}
