#pragma once

#include "engine/internals/engine/animation_man.h"
#include "engine/internals/engine/animation_set_man.h"
#include "engine/internals/engine/font_man.h"
#include "engine/internals/engine/material_man.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/engine_dx/render_system_dx.h"
#include "engine/internals/logger/global_config.h"
#include "engine/externals/rs/resource_system.h"
#include "engine/internals/sound_al/sound_system_al.h"

#include <physfs.h>

#include <cstdlib>
#include <filesystem>

// What an explore section's view needs, readied once for a benchmark program:
// logging, PhysicsFS with the sample data, the resource system, the headless
// device, sound (views load theirs) and the scene's managers, loading at once.
inline void startHeadlessExploreSystems(const wchar_t* windowTitle)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    GlobalConfig::initialize(false, false);
    PHYSFS_init(nullptr);
    const std::filesystem::path data = std::filesystem::path(ORB_SAMPLE_DATA_DIR) / "resources";
    PHYSFS_mount(data.c_str(), nullptr, 1);
    Rs::ResourceSystem::initialize(1);
    RenderSystemDX::initialize(windowTitle);
    SoundSystemAL::initialize();
    MaterialMan::instance()->setAsyncLoading(false);
    TextureMan::instance()->setAsyncLoading(false);
    AnimationMan::initialize();
    AnimationSetMan::initialize();
    FontMan::initialize();
}
