#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace MinigameSample
{
// The text of a file of the sample data by its resource path
// ("/minigames/<folder>/config.xml"); empty when it cannot be read.
inline std::string sampleText(const std::string& path)
{
    std::ifstream file(std::string(ORB_SAMPLE_DATA_DIR) + path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
}
