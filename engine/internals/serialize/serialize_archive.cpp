/*
 * Holds the fallback behaviour of archives that do not override skip, runs or the value limit, and
 * breaks names, paths and math types down into the strings and floats that concrete archives
 * handle. The same operator serves both directions, so component order here is part of the stored
 * format. Most math types go through serializeNested, while a matrix passes its elements straight
 * to the archive.
 */
#include "engine/internals/serialize/serialize_archive.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/math/aabb.h"
#include "engine/internals/math/matrix44.h"
#include "engine/internals/math/quaternion.h"
#include "engine/internals/math/sphere.h"
#include "engine/internals/math/vector2.h"
#include "engine/internals/math/vector3.h"
#include "engine/internals/math/vector4.h"
#include "engine/internals/serialize/dummy_serializable.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <limits>

SerializeArchive::~SerializeArchive() = default;

void SerializeArchive::skip()
{
    ORB_NOENTRY();
}

// The count lives in the caller's variable and moves on only after passOne returns. If the third
// value throws, done is left at 2.
void SerializeArchive::serializeRun(const ValueRun& run, std::size_t& done)
{
    auto* values = static_cast<std::byte*>(run.values);
    for (done = 0; done < run.count; ++done)
        run.passOne(*this, values + done * run.valueSize);
}

// The largest value means no known limit, so a stored count compared with it is never refused.
std::uint64_t SerializeArchive::maxValuesLeft() const
{
    return std::numeric_limits<std::uint64_t>::max();
}

SerializeArchive& operator%(SerializeArchive& arc, CrcString& name)
{
    if (arc.isLoading())
    {
        // Loading goes through a local text and rebuilds the whole name; reading into name.text
        // alone would leave the old CRC beside the new text.
        std::string text;
        arc % text;
        name = CrcString(text);
        return arc;
    }
    ORB_CHECK(arc.isSaving());
    return arc % name.text;
}

SerializeArchive& operator%(SerializeArchive& arc, std::filesystem::path& path)
{
    return serializeNested(arc, path, [](SerializeArchive& a, std::filesystem::path& p) {
        // Filled from the path in both directions: saving writes it, loading overwrites it and
        // then assigns it back.
        std::string text = p.string();
        a % text;
        if (a.isLoading())
            p = text;
    });
}

SerializeArchive& operator%(SerializeArchive& arc, Vector2& value)
{
    return serializeNested(arc, value, [](SerializeArchive& a, Vector2& v) { a % v.x % v.y; });
}

SerializeArchive& operator%(SerializeArchive& arc, Vector3& value)
{
    return serializeNested(arc, value, [](SerializeArchive& a, Vector3& v) { a % v.x % v.y % v.z; });
}

SerializeArchive& operator%(SerializeArchive& arc, Vector4& value)
{
    return serializeNested(arc, value, [](SerializeArchive& a, Vector4& v) { a % v.x % v.y % v.z % v.w; });
}

SerializeArchive& operator%(SerializeArchive& arc, Quaternion& value)
{
    return serializeNested(arc, value, [](SerializeArchive& a, Quaternion& q) { a % q.x % q.y % q.z % q.w; });
}

SerializeArchive& operator%(SerializeArchive& arc, Aabb& value)
{
    return serializeNested(arc, value, [](SerializeArchive& a, Aabb& box) { a % box.min_ % box.max_; });
}

SerializeArchive& operator%(SerializeArchive& arc, Sphere& value)
{
    return serializeNested(arc, value, [](SerializeArchive& a, Sphere& s) { a % s.center_ % s.radius_; });
}

SerializeArchive& operator%(SerializeArchive& arc, Matrix44& value)
{
    // With no enclosing object, a reader that skips stored values has to pass sixteen floats, not
    // one object.
    for (auto& row : value.m)
        for (float& element : row)
            arc % element;
    return arc;
}
