#pragma once

#include "engine/common/particles_layout/particles_layout.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

// The hand-written layouts of tests/layouts, which also seed the fuzzer (tests/fuzz_corpus).
inline std::string layoutText(const std::string& fileName)
{
    std::ifstream file(std::string(ORB_PARTICLE_LAYOUTS_DIR) + "/" + fileName);
    EXPECT_TRUE(file) << fileName;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The text with its one occurrence of from replaced by to.
inline std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    if (from.empty())
        return text;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    EXPECT_EQ(text.find(from, at + 1), std::string::npos) << from << " is not unique";
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

inline bool isValid(const ParticlesLayout& layout)
{
    bool valid = true;
    layout.validate(valid);
    return valid;
}
