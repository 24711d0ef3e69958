#include "engine/material_params.h"

#include "engine/texture.h"
#include "engine/texture_core.h"
#include "engine/texture_man.h"
#include "serialize/serialize_archive.h"

#include <string>

namespace
{

// One nested record: the count, then each key and value in key order. On
// loading the map is emptied first and a repeated key keeps its first value.
template <class Value>
class MapRecord : public Serializable
{
public:
    explicit MapRecord(std::map<MaterialParams::Key, Value>& map) : map_(map) {}

    void serialize(SerializeArchive& arc) override
    {
        if (arc.isSaving())
        {
            std::int32_t count = std::int32_t(map_.size());
            arc % count;
            for (auto& [key, value] : map_)
            {
                std::uint32_t storedKey = key;
                arc % storedKey % value;
            }
            return;
        }
        map_.clear();
        std::int32_t count = 0;
        arc % count;
        for (std::int32_t i = 0; i < count; ++i)
        {
            std::uint32_t key = 0;
            Value value{};
            arc % key % value;
            map_.emplace(key, value);
        }
    }

private:
    std::map<MaterialParams::Key, Value>& map_;
};

} // namespace

TextureInst* MaterialParams::getTexture(Key key) const
{
    const auto entry = textures_.find(key);
    return entry == textures_.end() ? nullptr : entry->second.get();
}

void MaterialParams::setTexture(Key key, TextureInst* textureInst)
{
    textures_[key] = textureInst;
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
            std::string name = textureInst->getTexture()->getName().text;
            arc % storedKey % name % *textureInst;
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
            boost::intrusive_ptr<TextureInst> textureInst = TextureMan::instance()->loadResource(name)->createInst();
            arc % *textureInst;
            textures_.emplace(key, textureInst);
        }
    }

    MapRecord<Vector3> vectors3(vectors3_);
    MapRecord<Vector2> vectors2(vectors2_);
    MapRecord<float> floats(floats_);
    arc % vectors3 % vectors2 % floats;
}
