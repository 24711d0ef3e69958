#pragma once

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/externals/rs/thread_groups_scope.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace FsmStates
{
// Runs load with its pictures loaded before it returns, into the given
// resource groups or else the static group, not the current location's: the
// HUD and the journal outlive the location they were built in, whose groups
// are unloaded when it is left.
template <class Load>
auto loadAtOnce(Load load, std::optional<std::uint64_t> groups = std::nullopt)
{
    const Rs::ThreadGroupsScope scope(groups);
    TextureMan& textures = *TextureMan::instance();
    const bool async = textures.isAsyncLoading();
    textures.setAsyncLoading(false);
    auto loaded = load();
    textures.setAsyncLoading(async);
    return loaded;
}

// A layout whose pictures are loaded before it returns: widgets take their
// size from their pictures, and a screen must not show half drawn.
inline std::unique_ptr<Gui::GuiManager> loadLayoutAtOnce(const std::string& path, const std::string& name = "",
                                                         std::optional<std::uint64_t> groups = std::nullopt)
{
    return loadAtOnce([&] { return Gui::GuiManager::loadLayout(name, path); }, groups);
}
}
