/*
 * Holds a material's parameters by key: textures, two kinds of vectors and floats, and saves or
 * restores them through one serialize method. Texture entries stay sorted by key, which the binary
 * search in lowerBound depends on, so insertions must go through setTexture. An entry may exist
 * yet hold no texture, and this state survives saving and loading.
 */
#include "engine/internals/engine/material_params.h"

#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_core.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_containers.h"

#include <algorithm>
#include <string>

namespace
{

// What an empty texture entry stores in place of an instance's state, so that
// every entry has the same shape.
class EmptyInstanceRecord : public Serializable
{
public:
    void serialize(SerializeArchive& arc) override { arc % frame_ % time_; }

private:
    std::uint32_t frame_ = 0;
    float time_ = 0.0f;
};

} // namespace

// Null means either that the key has no entry or that its entry is set to no texture; findEntry
// tells the two apart.
TextureInst* MaterialParams::getTexture(Key key) const
{
    for (const auto& [entryKey, textureInst] : textures_)
        if (entryKey == key)
            return textureInst.get();
    return nullptr;
}

MaterialParams::TextureMap::iterator MaterialParams::findEntry(Key key)
{
    const auto entry = lowerBound(key);
    return entry != textures_.end() && entry->first == key ? entry : textures_.end();
}

void MaterialParams::setTexture(Key key, TextureInst* textureInst)
{
    const auto entry = lowerBound(key);
    // Inserting at the lower bound keeps the order: with keys 3 and 9, key 5 goes in before 9. A
    // null texture still makes or keeps an entry.
    if (entry != textures_.end() && entry->first == key)
        entry->second = textureInst;
    else
        textures_.emplace(entry, key, textureInst);
}

MaterialParams::TextureMap::iterator MaterialParams::lowerBound(Key key)
{
    return std::lower_bound(textures_.begin(), textures_.end(), key,
                            [](const auto& entry, Key wanted) { return entry.first < wanted; });
}

void MaterialParams::forEachTexture(const std::function<void(TextureInst&)>& visitor) const
{
    for (const auto& [key, textureInst] : textures_)
    {
        if (textureInst)
            visitor(*textureInst);
    }
}

void MaterialParams::serialize(SerializeArchive& arc)
{
    if (arc.isSaving())
    {
        std::uint32_t count = std::uint32_t(textures_.size());
        arc % count;
        for (auto& [key, textureInst] : textures_)
        {
            std::uint32_t storedKey = key;
            // An entry set to no texture goes with an empty name.
            std::string name = textureInst ? textureInst->getTexture()->getName().text : std::string();
            EmptyInstanceRecord emptyRecord;
            Serializable& record = textureInst ? static_cast<Serializable&>(*textureInst) : emptyRecord;
            // Key, name, record is the order the loading branch reads back, so both must change
            // together.
            arc % storedKey % name % record;
        }
    }
    else
    {
        std::uint32_t count = 0;
        arc % count;
        for (std::uint32_t i = 0; i < count; ++i)
        {
            std::uint32_t key = 0;
            std::string name;
            arc % key % name;
            boost::intrusive_ptr<TextureInst> textureInst;
            if (name.empty())
            {
                EmptyInstanceRecord emptyRecord;
                // Read and dropped, so that the archive stands at the next entry's key.
                arc % emptyRecord;
            }
            else
            {
                // The instance has to be created from the named texture before its saved state can
                // be read into it.
                textureInst = TextureMan::instance()->loadResource(name)->createInst();
                arc % *textureInst;
            }
            // A key stored twice keeps its first texture.
            if (findEntry(key) == textures_.end())
                setTexture(key, textureInst.get());
        }
    }

    // Shared by both directions; the order of these three calls is part of the stored format.
    serializeMapContainer(arc, vectors3_);
    serializeMapContainer(arc, vectors2_);
    serializeMapContainer(arc, floats_);
}
