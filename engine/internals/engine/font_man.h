#pragma once

#include "engine/internals/engine/font.h"
#include "engine/internals/engine/font_aliases.h"
#include "engine/internals/engine/shared_file_bytes.h"
#include "engine/externals/rs/typed/resource_man.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <mutex>
#include <string>
#include <thread>

// Fonts by name: each read once from "<name>.font", shared, reloaded when its
// file changes and replaced by the default font when it is missing. Short
// names come from the alias table "/font_aliases.xml", read once. Every
// thread that rasterises glyphs gets a FreeType library of its own. Loader
// threads building views ask for fonts while the main thread does, so the
// table of fonts is used under one lock.
class FontMan : public ResourceMan<Font, FontMan>
{
public:
    static constexpr const char* AliasFile = "/font_aliases.xml";

    FontMan();
    // Releases every thread's library; no face outlives a font call.
    ~FontMan() override;

    // The alias's font when the name is an alias (compared exactly), else the
    // font of that name.
    Pointer getFont(const std::string& name);
    // The calling thread's library, made on its first request; the reference
    // stays valid while the manager lives.
    FT_Library& getLibrary();
    // Face files, one copy for every font that names the same one.
    SharedFileBytes& faceFiles() { return faceFiles_; }

    // Installs the font every failed load falls back to.
    void setDefaultFont(Pointer font);

    void resourceChanged(const std::string& path) override;

private:
    void loadAliases();

    std::mutex fontsMutex_;
    std::map<std::thread::id, FT_Library> libraries_;
    std::mutex librariesMutex_;
    FontAliases aliases_;
    SharedFileBytes faceFiles_;
};
