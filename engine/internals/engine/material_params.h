/*
 * Keeps the texture, vector and float parameters of one material instance under 32-bit keys hashed
 * from their names. The lookup table and the hash are constexpr, so a literal name can become a
 * key at compile time and the text need not be hashed again at each draw. Textures sit in a small
 * sorted vector whose entries share ownership of their instances, while vectors and floats sit in
 * maps that callers read and write directly.
 */
#pragma once

#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/math/vector2.h"
#include "engine/internals/math/vector3.h"
#include "engine/internals/serialize/serializable.h"

#include <boost/container/small_vector.hpp>
#include <boost/intrusive_ptr.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string_view>
#include <utility>

namespace MaterialParamsDetail
{
constexpr std::array<std::uint32_t, 256> makeCrcTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i)
    {
        std::uint32_t c = i;
        // Eight steps push one whole byte out at the low end, lowest bit first. For i = 128, seven
        // shifts bring the set bit down to 1, and the eighth leaves 0xEDB88320, which becomes
        // entry 128.
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

inline constexpr std::array<std::uint32_t, 256> CrcTable = makeCrcTable();

constexpr std::uint32_t hashName(const char* text, std::size_t length)
{
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < length; ++i)
        c = (c >> 8) ^ CrcTable[(c ^ std::uint8_t(text[i])) & 0xFF];
    c = ~c;
    // Swaps the byte order of the finished CRC. The text "123456789" has the CRC 0xCBF43926, so
    // its key is 0x2639F4CB; a key from an ordinary CRC-32 routine will not match until it is
    // swapped too.
    return (c >> 24) | ((c >> 8) & 0xFF00u) | ((c << 8) & 0xFF0000u) | (c << 24);
}
} // namespace MaterialParamsDetail

// Per-instance material parameters keyed by the hash of their names.
class MaterialParams : public Serializable
{
public:
    using Key = std::uint32_t;
    // Few entries, ordered by key, the first held in place: looked up on
    // every draw without a search through the heap.
    using TextureMap = boost::container::small_vector<std::pair<Key, boost::intrusive_ptr<TextureInst>>, 1>;

    // The standard CRC-32 of the name's bytes with its four bytes reversed.
    static constexpr Key hashName(const char* text, std::size_t length)
    {
        return MaterialParamsDetail::hashName(text, length);
    }
    static constexpr Key hashName(std::string_view text) { return hashName(text.data(), text.size()); }
    // The length is found by looking for the terminating zero, so text must not be null.
    static constexpr Key hashName(const char* text) { return hashName(std::string_view(text)); }

    // Where 2D objects, text and particles put their texture.
    static constexpr Key TextureDiffuse = MaterialParamsDetail::hashName("textureDiffuse", 14);

    MaterialParams() = default;
    MaterialParams(const MaterialParams&) = default;
    MaterialParams& operator=(const MaterialParams&) = default;

    TextureInst* getTexture(Key key) const;
    void setTexture(Key key, TextureInst* textureInst);
    TextureMap::iterator findEntry(Key key);
    TextureMap::iterator endEntry() { return textures_.end(); }
    // The entry must be a real one, not endEntry(). Later entries move down to close the gap,
    // which keeps the key order but makes iterators from this position onwards invalid.
    void eraseEntry(const TextureMap::iterator& entry) { textures_.erase(entry); }
    void forEachTexture(const std::function<void(TextureInst&)>& visitor) const;

    std::map<Key, Vector3>& getVectors3() { return vectors3_; }
    std::map<Key, Vector2>& getVectors2() { return vectors2_; }
    // Indexing this map with [] adds a missing key with the value 0, so use find to ask whether a
    // float is set.
    std::map<Key, float>& getFloats() { return floats_; }
    const TextureMap& getTextures() const { return textures_; }
    const std::map<Key, Vector3>& getVectors3() const { return vectors3_; }
    const std::map<Key, Vector2>& getVectors2() const { return vectors2_; }
    const std::map<Key, float>& getFloats() const { return floats_; }

    void serialize(SerializeArchive& arc) override;

private:
    TextureMap::iterator lowerBound(Key key);

    TextureMap textures_;
    std::map<Key, Vector3> vectors3_;
    std::map<Key, Vector2> vectors2_;
    std::map<Key, float> floats_;
};
