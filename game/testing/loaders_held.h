#pragma once

#include "engine/externals/rs/resource_system.h"

// Keeps the loader threads from taking new steps while it lives: what is not
// loaded by then stays so, however fast the machine.
class LoadersHeld
{
public:
    LoadersHeld() { Rs::ResourceSystem::instance().setLoadersHeld(true); }
    ~LoadersHeld() { Rs::ResourceSystem::instance().setLoadersHeld(false); }
    LoadersHeld(const LoadersHeld&) = delete;
    LoadersHeld& operator=(const LoadersHeld&) = delete;
};
