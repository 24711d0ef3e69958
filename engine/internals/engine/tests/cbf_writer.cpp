/*
 * Serialises in-memory descriptions of nodes, meshes and animation sets into one growing byte
 * string. The order of the calls is the file layout, so moving one shifts everything after it. A
 * scene starts at its world node, which recursively writes its components, animation slots and
 * children. Optional stored counts replace the real ones in the output while the real elements are
 * still written, so a count can be made to disagree with its contents.
 */
#include "engine/internals/engine/tests/cbf_writer.h"

#include <algorithm>

namespace Cbf
{
// The length goes first and no terminator follows: "abc" is written as the count 3 and three
// bytes, an empty string as the count 0 alone.
Writer& Writer::text(const std::string& value)
{
    u32(static_cast<std::uint32_t>(value.size()));
    bytes_ += value;
    return *this;
}

Writer& Writer::scene(const Node& world)
{
    return i32(1).node(world);
}

Writer& Writer::nodeFields(const Node& node)
{
    i32(1);
    quat(0, 0, 0, 1).quat(0, 0, 0, 1);
    vec3(node.position).vec3(Vector3(0, 0, 0)).vec3(Vector3(0, 0, 0));
    f32(node.scale).f32(1.0f);
    quat(0, 0, 0, 1).vec3(Vector3(0, 0, 0)).f32(1.0f);
    flag(true).flag(node.enabled).flag(false);
    text(node.name);
    // Without an override the count covers both kinds of component, so two meshes and one foreign
    // component give 3.
    u32(node.storedComponentCount.value_or(
        static_cast<std::uint32_t>(node.meshes.size() + node.foreignComponents.size())));
    // A foreign component is only its type number, with no body after it.
    for (int type : node.foreignComponents)
        i32(type);
    for (const Mesh& component : node.meshes)
        i32(4).mesh(component);
    u32(node.storedSlotCount.value_or(static_cast<std::uint32_t>(node.sets.size())));
    for (const std::optional<AnimationSet>& set : node.sets)
    {
        // An empty slot is a single false flag, yet it still counts as a slot.
        flag(set.has_value());
        if (set)
            flag(true).animationSet(*set).f32(1.0f);
    }
    flag(true);
    u32(node.storedChildCount.value_or(static_cast<std::uint32_t>(node.children.size())));
    for (const Child& child : node.children)
    {
        // The type is written even when the child has no node, leaving a type number without a
        // body.
        i32(child.type);
        if (child.node.empty())
            continue;
        // Type 3 needs the extra camera fields; other types get the plain node layout. Each child
        // is written with its whole subtree before the next sibling.
        if (child.type == 3)
            camera(child.node.front());
        else
            this->node(child.node.front());
    }
    return *this;
}

Writer& Writer::node(const Node& node)
{
    return nodeFields(node);
}

Writer& Writer::camera(const Node& node)
{
    // The node part includes the children, so the camera's own fields come after its entire
    // subtree.
    nodeFields(node);
    // View: view, projection, orthographic, depth sort, forward axis, view-projection.
    for (int matrix = 0; matrix < 2; ++matrix)
        for (int i = 0; i < 16; ++i)
            f32(i % 5 == 0 ? 1.0f : 0.0f);
    flag(false).flag(false).vec3(Vector3(0, 0, 1));
    // Indices 0, 5, 10 and 15 are the diagonal of a 4x4 matrix, so this writes an identity.
    for (int i = 0; i < 16; ++i)
        f32(i % 5 == 0 ? 1.0f : 0.0f);
    f32(1.0f).f32(1000.0f).flag(false);
    return f32(node.cameraFov).i32(0);
}

Writer& Writer::mesh(const Mesh& mesh)
{
    flag(false).flag(true).flag(false).f32(mesh.opacity).f32(1.0f);
    i32(mesh.kind).i32(mesh.primitive);
    // Vertex data.
    vector(
        mesh.positions, [this](const Vector3& v) { vec3(v); }, mesh.storedPositionCount);
    // Empty arrays hold the place of data that a mesh description does not supply.
    vector(std::vector<std::uint32_t>(), [this](std::uint32_t v) { u32(v); });
    vector(mesh.normals, [this](const Vector3& v) { vec3(v); });
    vector(mesh.colours, [this](std::uint32_t v) { u32(v); });
    vector(std::vector<float>(), [this](float v) { f32(v); });
    u32(0);
    vector(mesh.channels, [this](const TexChannel& channel) {
        vector(channel.coords, [this](float v) { f32(v); });
        u32(channel.dimensions);
    });
    for (int extra = 0; extra < 3; ++extra)
        vector(std::vector<Vector3>(), [this](const Vector3& v) { vec3(v); });
    vector(std::vector<std::uint8_t>(), [this](std::uint8_t v) { raw(v); });
    u32(mesh.format);
    // Index data, primitive type, box and sphere.
    vector(mesh.indices, [this](std::uint32_t v) { u32(v); });
    // The same primitive value as in the mesh header is repeated here.
    i32(mesh.primitive);
    // Bounds are written as zeros and not computed from the positions.
    vec3(Vector3(0, 0, 0)).vec3(Vector3(0, 0, 0)).vec3(Vector3(0, 0, 0)).f32(0.0f);
    // Material and its parameters: no textures, no vectors.
    text(mesh.material);
    u32(0).i32(0).i32(0);
    vector(mesh.floatParams,
           [this](const std::pair<std::uint32_t, float>& entry) { u32(entry.first).f32(entry.second); });
    // The component's box and sphere.
    return vec3(Vector3(0, 0, 0)).vec3(Vector3(0, 0, 0)).vec3(Vector3(0, 0, 0)).f32(0.0f);
}

Writer& Writer::animationSet(const AnimationSet& set)
{
    text(set.name);
    u32(static_cast<std::uint32_t>(set.members.size()));
    float length = 0.0f;
    for (const Member& member : set.members)
    {
        f32(member.start).u32(member.priority).f32(member.weight).flag(member.looped).i32(member.applier);
        // A member with no keys and no request for position keys ends after its type number and
        // does not extend the set's length.
        if (member.keys.empty() && !member.positionKeys)
        {
            i32(4);
            continue;
        }
        i32(1);
        // Sums the key durations while the keys are written, so the total is ready right after the
        // array.
        float keysLength = 0.0f;
        vector(
            member.keys,
            [this, &keysLength](const std::pair<Vector3, float>& key) {
                vec3(key.first).f32(key.second).flag(false);
                keysLength += key.second;
            },
            member.storedKeyCount);
        flag(false).f32(keysLength);
        // The set lasts until its latest member ends: a start of 0.5 with keys of 1.0 and 0.25
        // ends at 1.75.
        length = std::max(length, member.start + keysLength);
    }
    // The member count appears a second time, after the length.
    return flag(set.looped).f32(length).u32(static_cast<std::uint32_t>(set.members.size()));
}
} // namespace Cbf
