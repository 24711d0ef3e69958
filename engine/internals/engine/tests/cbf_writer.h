#pragma once

#include "engine/internals/math/vector3.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Writes binary scene archives (".cbf") field by field, independently of the
// engine's own serialization, so that tests can give the loader files as an
// offline tool would write them, or damaged on purpose.
namespace Cbf
{
using Bytes = std::string;

struct TexChannel
{
    std::vector<float> coords;
    std::uint32_t dimensions = 2;
};

// A mesh component with a static mesh; arrays are written as given.
struct Mesh
{
    int kind = 1;
    int primitive = 0;
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<std::uint32_t> colours;
    std::vector<TexChannel> channels;
    std::vector<std::uint32_t> indices;
    std::uint32_t format = 0;
    std::string material = "materials/quad_tex";
    std::vector<std::pair<std::uint32_t, float>> floatParams;
    float opacity = 1.0f;
    std::optional<std::int32_t> storedPositionCount; // written in place of the real one
};

// One member of an animation set: a position key animation (type 1) when
// keys are given or positionKeys is set, else a float key animation (type 4),
// which has no record.
struct Member
{
    float start = 0.0f;
    std::uint32_t priority = 0;
    float weight = 1.0f;
    bool looped = false;
    int applier = 1;
    std::vector<std::pair<Vector3, float>> keys; // value, time step
    std::optional<std::int32_t> storedKeyCount{};
    bool positionKeys = false;
};

struct AnimationSet
{
    std::string name;
    std::vector<Member> members;
    bool looped = false;
};

struct Node;

// A child entry: plain nodes (1) and perspective cameras (3) have records;
// any other type id is written alone.
struct Child
{
    int type = 1;
    std::vector<Node> node; // zero or one
};

struct Node
{
    std::string name;
    Vector3 position;
    float scale = 1.0f;
    bool enabled = true;
    std::vector<Mesh> meshes;
    std::vector<int> foreignComponents;            // type ids written alone, before the meshes
    std::vector<std::optional<AnimationSet>> sets; // empty controller slots stay
    std::vector<Child> children;
    float cameraFov = 45.0f; // for type 3 children
    // Written in place of the real counts.
    std::optional<std::uint32_t> storedComponentCount;
    std::optional<std::uint32_t> storedSlotCount;
    std::optional<std::uint32_t> storedChildCount;
};

class Writer
{
public:
    Writer& i32(std::int32_t value) { return raw(value); }
    Writer& u32(std::uint32_t value) { return raw(value); }
    Writer& f32(float value) { return raw(value); }
    Writer& flag(bool value) { return raw(static_cast<std::uint8_t>(value ? 1 : 0)); }
    Writer& text(const std::string& value);
    Writer& vec3(const Vector3& value) { return f32(value.x).f32(value.y).f32(value.z); }
    Writer& quat(float x, float y, float z, float w) { return f32(x).f32(y).f32(z).f32(w); }

    Writer& scene(const Node& world);
    Writer& node(const Node& node);
    Writer& camera(const Node& node);
    Writer& mesh(const Mesh& mesh);
    Writer& animationSet(const AnimationSet& set);

    const Bytes& bytes() const { return bytes_; }

private:
    template <class T>
    Writer& raw(const T& value)
    {
        bytes_.append(reinterpret_cast<const char*>(&value), sizeof(value));
        return *this;
    }
    template <class T, class Each>
    Writer& vector(const std::vector<T>& values, Each each, std::optional<std::int32_t> storedCount = {})
    {
        i32(storedCount.value_or(static_cast<std::int32_t>(values.size())));
        for (const T& value : values)
            each(value);
        return *this;
    }
    Writer& nodeFields(const Node& node);

    Bytes bytes_;
};

// A whole file holding the scene record of this world.
inline Bytes sceneFile(const Node& world)
{
    return Writer().scene(world).bytes();
}
} // namespace Cbf
