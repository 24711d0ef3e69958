/*
 * Supplies the objects that tests save and load back. Each type has a single serialize() for both
 * directions, so the order of its statements is the stored order and can't differ between saving
 * and loading. EveryField::filled() sets every field and sameFields() compares every field; a new
 * field has to be added to serialize() and to both of these, or its loss goes unnoticed.
 */
#pragma once

#include "engine/internals/math/aabb.h"
#include "engine/internals/math/matrix44.h"
#include "engine/internals/math/quaternion.h"
#include "engine/internals/math/sphere.h"
#include "engine/internals/math/vector2.h"
#include "engine/internals/math/vector3.h"
#include "engine/internals/math/vector4.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_containers.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

// The object of the format examples: a float 0.5, a bool true, a vector of
// the ints 3 and 4, and the string abc.
struct ExampleObject : Serializable
{
    float half = 0.5f;
    bool flag = true;
    std::vector<std::int32_t> numbers{3, 4};
    std::string text = "abc";

    // The stored form follows from this order and the default values above, so changing either no
    // longer gives the object that the format examples describe.
    void serialize(SerializeArchive& arc) override
    {
        arc % half % flag;
        serializePlainContainer(arc, numbers);
        arc % text;
    }
};

struct InnerObject : Serializable
{
    std::int32_t id = 0;
    std::string label;

    // The constructor below suppresses the implicit default one, which EveryField needs for its
    // inner member.
    InnerObject() = default;
    InnerObject(std::int32_t i, std::string l) : id(i), label(std::move(l)) {}

    void serialize(SerializeArchive& arc) override { arc % id % label; }
    // Also used by the vector comparison of EveryField::objects.
    bool operator==(const InnerObject& o) const { return id == o.id && label == o.label; }
};

// One field of every kind an archive stores.
struct EveryField : Serializable
{
    bool flag = false;
    std::int8_t i8 = 0;
    std::uint8_t u8 = 0;
    std::int16_t i16 = 0;
    std::uint16_t u16 = 0;
    std::int32_t i32 = 0;
    std::uint32_t u32 = 0;
    std::int64_t i64 = 0;
    std::uint64_t u64 = 0;
    float f = 0.0f;
    double d = 0.0;
    std::string text;
    std::wstring wide;
    InnerObject inner;
    std::vector<InnerObject> objects;
    std::vector<Vector3> points;
    std::map<std::uint32_t, float> weights;
    std::map<std::uint32_t, Vector2> offsets;
    std::set<std::string> visited;
    Vector2 v2;
    Vector3 v3;
    Vector4 v4;
    Quaternion rotation;
    Aabb box;
    Sphere sphere;
    Matrix44 matrix;
    CrcString name{""};
    std::filesystem::path file;

    void serialize(SerializeArchive& arc) override
    {
        // Containers go through helper functions, which splits the chain in two; the order across
        // all these statements is still one sequence.
        arc % flag % i8 % u8 % i16 % u16 % i32 % u32 % i64 % u64 % f % d % text % wide % inner;
        serializePlainContainer(arc, objects);
        serializePlainContainer(arc, points);
        serializeMapContainer(arc, weights);
        serializeMapContainer(arc, offsets);
        serializeSetContainer(arc, visited);
        arc % v2 % v3 % v4 % rotation % box % sphere % matrix % name % file;
    }

    // Signed integers get their lowest value and unsigned ones their highest, so a lost sign or a
    // narrower type shows: 65535 read as a signed 16-bit number would come back as -1.
    static EveryField filled()
    {
        EveryField e;
        e.flag = true;
        e.i8 = -128;
        e.u8 = 255;
        e.i16 = -32768;
        e.u16 = 65535;
        e.i32 = std::numeric_limits<std::int32_t>::min();
        e.u32 = std::numeric_limits<std::uint32_t>::max();
        e.i64 = std::numeric_limits<std::int64_t>::min();
        e.u64 = std::numeric_limits<std::uint64_t>::max();
        // 0.1 has no exact binary form, so a text format must write enough digits to get the same
        // float back.
        e.f = 0.1f;
        // Far below the range of a float, so a detour through float would turn it into zero.
        e.d = -1.0e-300;
        // A letter of two UTF-8 bytes and the five characters that XML has to escape.
        e.text = "caf\xC3\xA9 <&\"'> end";
        // The middle character lies beyond 16 bits, so it takes two units where wchar_t has 16
        // bits and one where it has 32.
        e.wide = L"\u00E9t\u00E9 \U0001F600 \u4E2D";
        e.inner = {7, "seven"};
        e.objects = {{1, "one"}, {2, ""}};
        e.points = {{1.0f, 2.0f, 3.0f}, {-0.5f, 0.25f, 1e-20f}};
        e.weights = {{1, 0.5f}, {7, 2.0f}};
        e.offsets = {{3, {1.5f, -2.5f}}};
        e.visited = {"hall", "attic"};
        e.v2 = {1.0f, 2.0f};
        e.v3 = {3.0f, 4.0f, 5.0f};
        e.v4 = {6.0f, 7.0f, 8.0f, 9.0f};
        e.rotation = {0.0f, 0.70710677f, 0.0f, 0.70710677f};
        e.box = {{-1.0f, -2.0f, -3.0f}, {1.0f, 2.0f, 3.0f}};
        e.sphere = {{0.5f, 0.5f, 0.5f}, 2.0f};
        e.matrix = Matrix44(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
        e.name = CrcString("Gate");
        e.file = "/scenes/hall/hall.xml";
        return e;
    }
};

// Numbers are compared exactly, with no tolerance, because a reload must give back the same value.
// A NaN would never compare equal, so filled() must not contain one.
inline bool sameFields(const EveryField& a, const EveryField& b)
{
    return a.flag == b.flag && a.i8 == b.i8 && a.u8 == b.u8 && a.i16 == b.i16 && a.u16 == b.u16 && a.i32 == b.i32 &&
           a.u32 == b.u32 && a.i64 == b.i64 && a.u64 == b.u64 && a.f == b.f && a.d == b.d && a.text == b.text &&
           a.wide == b.wide && a.inner == b.inner && a.objects == b.objects && a.points == b.points &&
           a.weights == b.weights && a.offsets == b.offsets && a.visited == b.visited && a.v2 == b.v2 && a.v3 == b.v3 &&
           a.v4 == b.v4 && a.rotation == b.rotation && a.box.min_ == b.box.min_ && a.box.max_ == b.box.max_ &&
           a.sphere == b.sphere && a.matrix == b.matrix && a.name.text == b.name.text && a.name.crc == b.name.crc &&
           a.file == b.file;
}
