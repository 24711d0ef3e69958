#pragma once

#include "engine/internals/intrusive_ptr/intrusive_ptr_base.h"
#include "engine/internals/serialize/serializable.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

class CrcString;
struct Aabb;
struct Matrix44;
struct Quaternion;
struct Sphere;
struct Vector2;
struct Vector3;
struct Vector4;

namespace SerializeUtils
{
enum class Tag : std::int32_t;
}

// What a Serializable writes to and reads from. Every value carries its type
// in the stored form, so a reader whose calls do not match the data notices.
// Every operator% writes its value on a saving archive and overwrites it on a
// loading one, and returns the archive so that calls chain.
class SerializeArchive : public virtual IntrusivePtrBase
{
public:
    SerializeArchive(const SerializeArchive&) = delete;
    SerializeArchive& operator=(const SerializeArchive&) = delete;
    ~SerializeArchive() override;

    virtual bool isLoading() const = 0;
    virtual bool isSaving() const = 0;
    // Passes over the next stored value without reading it.
    virtual void skip();

    virtual SerializeArchive& operator%(Serializable& object) = 0;
    // Wide strings are kept as UTF-16 in both stored forms.
    virtual SerializeArchive& operator%(std::wstring& value) = 0;
    virtual SerializeArchive& operator%(std::string& value) = 0;
    virtual SerializeArchive& operator%(double& value) = 0;
    virtual SerializeArchive& operator%(float& value) = 0;
    virtual SerializeArchive& operator%(std::uint64_t& value) = 0;
    virtual SerializeArchive& operator%(std::int64_t& value) = 0;
    virtual SerializeArchive& operator%(std::uint32_t& value) = 0;
    virtual SerializeArchive& operator%(std::int32_t& value) = 0;
    virtual SerializeArchive& operator%(std::uint16_t& value) = 0;
    virtual SerializeArchive& operator%(std::int16_t& value) = 0;
    virtual SerializeArchive& operator%(std::uint8_t& value) = 0;
    virtual SerializeArchive& operator%(std::int8_t& value) = 0;
    virtual SerializeArchive& operator%(bool& value) = 0;

    // Values of one type in a row, each stored as its own operator% call
    // stores it; serializeValues (serialize/serialize_containers.h) makes one.
    struct ValueRun
    {
        void* values;
        std::size_t count;
        std::size_t valueSize;
        SerializeUtils::Tag tag; // of every value in the tagged binary form
        // Passes the value at the address through operator%.
        void (*passOne)(SerializeArchive& arc, void* value);
    };
    // Passes the run's values in order, counting in done those passed (also
    // when one throws). The binary archives pass a run without a call per
    // value.
    virtual void serializeRun(const ValueRun& run, std::size_t& done);

    // The most values a loading archive can still hold; a stored element count
    // above it is damage, refused before anything is allocated for it.
    virtual std::uint64_t maxValuesLeft() const;

    // The version stored with the archive in the profile store; 0 otherwise.
    std::int32_t getVersion() const { return version_; }
    void setVersion(std::int32_t version) { version_ = version; }

protected:
    SerializeArchive() = default;

private:
    std::int32_t version_ = 0;
};

using SerializeArchivePtr = boost::intrusive_ptr<SerializeArchive>;

// A name goes as its text; loading recomputes its CRC.
SerializeArchive& operator%(SerializeArchive& arc, CrcString& name);
// A path goes as a nested object holding its text.
SerializeArchive& operator%(SerializeArchive& arc, std::filesystem::path& path);

// Vectors and quaternions go as nested objects of their float components in
// order; a box as a nested object of its two corners; a sphere as a nested
// object of its centre and radius; a matrix as its sixteen floats row by row,
// without nesting.
SerializeArchive& operator%(SerializeArchive& arc, Vector2& value);
SerializeArchive& operator%(SerializeArchive& arc, Vector3& value);
SerializeArchive& operator%(SerializeArchive& arc, Vector4& value);
SerializeArchive& operator%(SerializeArchive& arc, Quaternion& value);
SerializeArchive& operator%(SerializeArchive& arc, Aabb& value);
SerializeArchive& operator%(SerializeArchive& arc, Sphere& value);
SerializeArchive& operator%(SerializeArchive& arc, Matrix44& value);
