#pragma once

#include "gamecore/fuzz/memory_mount.h"

// The game the saved-game fuzzer and its seed writer both use, mounted at
// "/fuzz": two locations of two explore sections each.
namespace FuzzSupport
{
inline const MemoryFiles& savedGameFiles()
{
    static const MemoryFiles files = {
        {"game_config.xml", R"(<game_config><start_location src="a.loc"/></game_config>)"},
        {"a.loc", "<location><sections><explore name='side'/><explore name='close'/></sections></location>"},
        {"b.loc", "<location><sections><explore name='side'/><explore name='close'/></sections></location>"},
    };
    return files;
}
}
