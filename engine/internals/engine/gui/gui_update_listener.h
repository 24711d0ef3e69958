#pragma once

#include "engine/externals/rs/resource_update_callback.h"

#include <string>
#include <vector>

namespace Gui
{
class GuiManager;

// Watches the files one layout was built from and reloads the layout when
// one of them changes. A manager makes a new one at the start of every load.
class GuiUpdateListener : public ResourceUpdateCallback
{
public:
    explicit GuiUpdateListener(GuiManager& manager) : manager_(manager) {}

    // Appends path unless it is listed already.
    void addFile(const std::string& path);
    const std::vector<std::string>& getFiles() const { return files_; }
    bool isWatching(const std::string& path) const;

    // A reload that gets past reading the layout file destroys this listener:
    // nothing of it is used after the reload.
    void resourceChanged(const std::string& path) override;

private:
    GuiManager& manager_;
    std::vector<std::string> files_;
};
}
