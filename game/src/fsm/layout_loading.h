#pragma once

#include "engine/gui/gui_manager.h"
#include "engine/texture_man.h"

#include <memory>
#include <string>

namespace FsmStates
{
// A layout whose pictures are loaded before it returns: widgets take their
// size from their pictures, and a screen must not show half drawn.
inline std::unique_ptr<Gui::GuiManager> loadLayoutAtOnce(const std::string& path, const std::string& name = "")
{
    TextureMan& textures = *TextureMan::instance();
    const bool async = textures.isAsyncLoading();
    textures.setAsyncLoading(false);
    std::unique_ptr<Gui::GuiManager> gui = Gui::GuiManager::loadLayout(name, path);
    textures.setAsyncLoading(async);
    return gui;
}
}
