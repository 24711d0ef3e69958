/*
 * Turns one object's serialization into a list of typed values that can be replayed without the
 * object. A Recorder is handed to the object as its archive and appends each value to a list the
 * caller owns; pass then feeds that list to another archive. Recording comes first even for
 * loading, since the recorded entries fix which types are read and how long each run is.
 */
#pragma once

#include "engine/internals/serialize/serialize_archive.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

// The values an object writes to an archive, in order, with its nesting left
// out; passed again through any archive they are the object's record as one
// plain archive. A run of values stays a run, as the object passes it.
namespace RecordedValues
{
// The bytes are an owned copy of the values, while run keeps the description they were passed
// with. Its values pointer is valid for replay only once pass has set it.
struct Run
{
    std::vector<std::byte> bytes;
    SerializeArchive::ValueRun run;
};

using Value = std::variant<std::wstring, std::string, double, float, std::uint64_t, std::int64_t, std::uint32_t,
                           std::int32_t, std::uint16_t, std::int16_t, std::uint8_t, std::int8_t, bool, Run>;
using Values = std::vector<Value>;

// Writes (loading archives read) the values in order.
inline void pass(SerializeArchive& arc, Values& values)
{
    for (Value& value : values)
        std::visit(
            [&arc](auto& v) {
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, Run>)
                {
                    // The recorded pointer still refers to the source object's memory, and copying
                    // a list gives the bytes a new address, so it is set anew on each pass.
                    v.run.values = v.bytes.data();
                    std::size_t done = 0;
                    arc.serializeRun(v.run, done);
                }
                else
                {
                    arc % v;
                }
            },
            value);
}

// A saving archive that keeps what is written.
class Recorder : public SerializeArchive
{
public:
    explicit Recorder(Values& values) : values_(values) {}

    bool isLoading() const override { return false; }
    bool isSaving() const override { return true; }

    void serializeRun(const ValueRun& run, std::size_t& done) override
    {
        // The buffer is sized in bytes: 512 values of 4 bytes become one entry of 2048 bytes, not
        // 512 entries.
        Run copy{std::vector<std::byte>(run.count * run.valueSize), run};
        std::memcpy(copy.bytes.data(), run.values, copy.bytes.size());
        values_.emplace_back(std::move(copy));
        // Reports the whole run as handled.
        done = run.count;
    }

    SerializeArchive& operator%(Serializable& object) override
    {
        // The object writes into this same recorder, so two ints inside it add two int entries and
        // no marker for the object.
        object.serialize(*this);
        return *this;
    }
    SerializeArchive& operator%(std::wstring& value) override { return keep(value); }
    SerializeArchive& operator%(std::string& value) override { return keep(value); }
    SerializeArchive& operator%(double& value) override { return keep(value); }
    SerializeArchive& operator%(float& value) override { return keep(value); }
    SerializeArchive& operator%(std::uint64_t& value) override { return keep(value); }
    SerializeArchive& operator%(std::int64_t& value) override { return keep(value); }
    SerializeArchive& operator%(std::uint32_t& value) override { return keep(value); }
    SerializeArchive& operator%(std::int32_t& value) override { return keep(value); }
    SerializeArchive& operator%(std::uint16_t& value) override { return keep(value); }
    SerializeArchive& operator%(std::int16_t& value) override { return keep(value); }
    SerializeArchive& operator%(std::uint8_t& value) override { return keep(value); }
    SerializeArchive& operator%(std::int8_t& value) override { return keep(value); }
    SerializeArchive& operator%(bool& value) override { return keep(value); }

private:
    template <class T>
    SerializeArchive& keep(const T& value)
    {
        // The variant takes the alternative of exactly type T, so an 8-bit 5 stays 8-bit and
        // replays through the same overload.
        values_.emplace_back(value);
        return *this;
    }

    // Must outlive the recorder. It is appended to, never cleared, so a second object's values
    // follow the first's.
    Values& values_;
};
}
