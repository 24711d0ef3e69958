#pragma once

#include <string>
#include <vector>

namespace Helpers
{
// Lists of resource paths by type, gathered from folders, files and script
// dependencies, then sorted, freed of repeats and loaded through the resource
// managers so that they are in memory before they are shown. Particle layouts
// and sets add the textures they name. One thread at a time uses a pack.
class ResourcePack
{
public:
    using Names = std::vector<std::string>;

    void addTexture(const std::string& path);
    void addSound(const std::string& path);
    void addMaterial(const std::string& path);
    void addAnimationSet(const std::string& path);
    void addSection(const std::string& name);
    void addLocation(const std::string& path);
    // The textures of a ".psysl" layout.
    void addParticles(const std::string& path);
    // The textures of every layout of a ".pset" set.
    void addParticleSet(const std::string& path);
    // By the file's extension, in any case; files of other types are ignored.
    void addFile(const std::string& path);
    // Every file of a folder of the virtual file system.
    void addDirectory(const std::string& folder, bool recursive);

    // Sorts every list and drops repeats, once after each change.
    void normalize();
    // Normalizes, then loads textures, sounds, materials and animation sets
    // in this order; sections and locations are only listed.
    void load();

    // Loads one file through its manager by its extension, without a pack.
    static void loadFile(const std::string& path);
    static void loadDirectory(const std::string& folder, bool recursive);

    const Names& getTextures() const { return textures_; }
    const Names& getSounds() const { return sounds_; }
    const Names& getMaterials() const { return materials_; }
    const Names& getAnimationSets() const { return animationSets_; }
    const Names& getSections() const { return sections_; }
    const Names& getLocations() const { return locations_; }
    bool isChanged() const { return changed_; }

private:
    void append(Names& names, const std::string& name);

    Names textures_;
    Names sounds_;
    Names materials_;
    Names animationSets_;
    Names sections_;
    Names locations_;
    bool changed_ = false;
};
}
