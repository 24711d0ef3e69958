/*
 * Prepares what the fuzzers share: process-wide systems that stay up between inputs, and a file
 * list completed with script templates for a memory mount.
 */
#include "game/src/gamecore/fuzz/game_fuzz_setup.h"

#include "engine/internals/logger/global_config.h"
#include "engine/externals/rs/resource_system.h"

#include <physfs.h>

#include <string>

namespace FuzzSupport
{
void setUpGameSystems()
{
    static const bool ready = [] {
        GlobalConfig::initialize(false, false);
        PHYSFS_init(nullptr);
        Rs::ResourceSystem::initialize(1);
        return true;
    }();
    (void)ready;
}

// The entries hold views, so the text behind script must stay alive until a MemoryMount has copied
// it.
MemoryFiles withScriptTemplates(MemoryFiles files, std::string_view script)
{
    files.emplace_back("script_templates/stdafx.lua", std::string_view());
    for (const char* name : {"pickable", "pickable_using_item", "goto_location", "goto_section", "default_explore_hob"})
        files.emplace_back("script_templates/" + std::string(name) + ".lua", script);
    return files;
}
}
