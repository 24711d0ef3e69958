#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace MenuTests
{
// The sample's text of a resource. PhysFS lists no linked files, so a test
// data folder copies the main-menu game's location in.
inline std::string sampleText(const std::string& name)
{
    std::ifstream in(std::string(ORB_GAME_DATA_DIR) + "/resources/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline constexpr const char* menuLocation = "game_mainmenu/menu.loc";
}
