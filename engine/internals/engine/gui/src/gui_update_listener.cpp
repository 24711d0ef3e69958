/*
 * Keeps the list of files a layout was built from, each path once, and reloads the manager when
 * one of them is reported as changed.
 */
#include "engine/internals/engine/gui/gui_update_listener.h"

#include "engine/internals/engine/gui/gui_exceptions.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/logger/logger.h"

#include <boost/core/demangle.hpp>

#include <algorithm>
#include <typeinfo>

namespace Gui
{
void GuiUpdateListener::addFile(const std::string& path)
{
    if (!isWatching(path))
        files_.push_back(path);
}

bool GuiUpdateListener::isWatching(const std::string& path) const
{
    return std::find(files_.begin(), files_.end(), path) != files_.end();
}

void GuiUpdateListener::resourceChanged(const std::string& path)
{
    ORB_LOG_WARNING("GuiUpdateListener: %s has changed, reloading", path.c_str());
    // The load replaces the manager's listener and so destroys this object during the call. No
    // member may be used after reload(), and the handlers below log fixed text and the exception
    // only.
    GuiManager& manager = manager_;
    try
    {
        manager.reload();
    }
    catch (const Exception& e)
    {
        ORB_LOG_ERROR("GuiUpdateListener: reload failed (%s caught)", boost::core::demangle(typeid(e).name()).c_str());
    }
    catch (...)
    {
        ORB_LOG_ERROR("GuiUpdateListener: reload failed (unknown exception caught)");
    }
}
}
