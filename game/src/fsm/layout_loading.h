#pragma once

#include "engine/gui/gui_manager.h"
#include "engine/texture_man.h"
#include "rs/thread_groups_scope.h"

#include <memory>
#include <string>

namespace FsmStates
{
// A layout whose pictures are loaded before it returns: widgets take their
// size from their pictures, and a screen must not show half drawn. The
// pictures join the static group, not the current location's: the HUD and
// the journal outlive the location they were built in, whose groups are
// unloaded when it is left.
inline std::unique_ptr<Gui::GuiManager> loadLayoutAtOnce(const std::string& path, const std::string& name = "")
{
    const Rs::ThreadGroupsScope staticGroups;
    TextureMan& textures = *TextureMan::instance();
    const bool async = textures.isAsyncLoading();
    textures.setAsyncLoading(false);
    std::unique_ptr<Gui::GuiManager> gui = Gui::GuiManager::loadLayout(name, path);
    textures.setAsyncLoading(async);
    return gui;
}
}
