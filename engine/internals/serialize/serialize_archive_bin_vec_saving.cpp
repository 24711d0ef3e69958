/*
 * Encodes values as a 32-bit tag followed by the value bytes, appended at the caller's write
 * position. Space is obtained through room() before each copy, and the position moves on
 * afterwards. Because the buffer grows in steps, it can be longer than what was written; the
 * position, not the vector's size, marks the end of the data. Objects get their length filled in
 * once their contents are written.
 */
#include "engine/internals/serialize/serialize_archive_bin_vec_saving.h"

#include "engine/internals/serialize/wide_text.h"

#include <cstring>
#include <limits>

using SerializeUtils::Tag;

// Writing starts at the position's current value, which need not be 0, so an archive can continue
// after earlier data.
SerializeArchiveBinVecSaving::SerializeArchiveBinVecSaving(SerializeUtils::Bytes& buffer, std::uint32_t granularity,
                                                           std::uint32_t& position)
    : buffer_(&buffer), granularity_(granularity), position_(&position)
{
}

void SerializeArchiveBinVecSaving::putBytes(const void* bytes, std::uint32_t count)
{
    // An empty string has nothing to copy and needs no room.
    if (count == 0)
        return;
    // The source must lie outside the buffer, since room() may move the buffer's storage before
    // the copy.
    std::memcpy(room(count), bytes, count);
    *position_ += count;
}

void SerializeArchiveBinVecSaving::serializeRun(const ValueRun& run, std::size_t& done)
{
    if (!SerializeUtils::visitValueSize(run.valueSize, [&]<std::size_t Size>() { writeRun<Size>(run, done); }))
        SerializeArchive::serializeRun(run, done);
}

template <std::size_t ValueSize>
void SerializeArchiveBinVecSaving::writeRun(const ValueRun& run, std::size_t& done)
{
    constexpr std::size_t stride = sizeof(std::int32_t) + ValueSize;
    // Computed in 64 bits because the position is a 32-bit number that must not wrap. A run of
    // 1000 floats takes 8000 bytes, so from position 20 it ends at 8020.
    const std::uint64_t bytes = std::uint64_t(run.count) * stride;
    if (*position_ + bytes > std::numeric_limits<std::uint32_t>::max())
    {
        // More than an archive holds: it fails at the same value as ever.
        SerializeArchive::serializeRun(run, done);
        return;
    }
    // Growing once for the whole run grows the buffer as growing for each value would.
    std::uint8_t* at = room(static_cast<std::uint32_t>(bytes));
    const auto tag = static_cast<std::int32_t>(run.tag);
    const auto* in = static_cast<const std::byte*>(run.values);
    for (std::size_t i = 0; i < run.count; ++i, at += stride)
    {
        // Tag and value sit together without padding, the same layout the loading archive steps
        // through.
        std::memcpy(at, &tag, sizeof(tag));
        std::memcpy(at + sizeof(tag), in + i * ValueSize, ValueSize);
    }
    *position_ += static_cast<std::uint32_t>(bytes);
    done = run.count;
}

SerializeArchive& SerializeArchiveBinVecSaving::operator%(Serializable& object)
{
    putTagged(Tag::Serializable, std::uint32_t(0));
    // Kept as an offset, not a pointer, because writing the object may grow the vector and move
    // its storage.
    const std::uint32_t lengthPosition = *position_ - sizeof(std::uint32_t);
    object.serialize(*this);
    // The length leaves out its own field. An object begun at position 0 has its length at 4; with
    // one 32-bit number inside, writing ends at 16 and the length is 16 - 4 - 4 = 8.
    const std::uint32_t length = *position_ - lengthPosition - sizeof(std::uint32_t);
    std::memcpy(buffer_->data() + lengthPosition, &length, sizeof(length));
    return *this;
}

SerializeArchive& SerializeArchiveBinVecSaving::operator%(std::wstring& value)
{
    const std::u16string units = WideText::toUtf16(value);
    const std::uint32_t count = SerializeUtils::checkedLength(units.size());
    putTagged(Tag::WideString, count);
    // The byte count is checked apart from the unit count, as doubling can exceed 32 bits when the
    // units alone do not: 2147483648 units make 4294967296 bytes.
    putBytes(units.data(), SerializeUtils::checkedLength(units.size() * sizeof(char16_t)));
    return *this;
}

SerializeArchive& SerializeArchiveBinVecSaving::operator%(std::string& value)
{
    // Counts bytes without a terminator, so embedded zero characters survive.
    const std::uint32_t count = SerializeUtils::checkedLength(value.size());
    putTagged(Tag::String, count);
    putBytes(value.data(), count);
    return *this;
}

SerializeArchive& SerializeArchiveBinVecSaving::operator%(double& value)
{
    return putTagged(Tag::Double, value);
}

SerializeArchive& SerializeArchiveBinVecSaving::operator%(float& value)
{
    return putTagged(Tag::Float, value);
}

SerializeArchive& SerializeArchiveBinVecSaving::operator%(std::uint64_t& value)
{
    return putTagged(Tag::Uint64, value);
}

SerializeArchive& SerializeArchiveBinVecSaving::operator%(std::int64_t& value)
{
    return putTagged(Tag::Int64, value);
}

SerializeArchive& SerializeArchiveBinVecSaving::operator%(std::uint32_t& value)
{
    return putTagged(Tag::Uint32, value);
}

SerializeArchive& SerializeArchiveBinVecSaving::operator%(std::int32_t& value)
{
    return putTagged(Tag::Int32, value);
}

SerializeArchive& SerializeArchiveBinVecSaving::operator%(std::uint16_t& value)
{
    return putTagged(Tag::Uint16, value);
}

SerializeArchive& SerializeArchiveBinVecSaving::operator%(std::int16_t& value)
{
    return putTagged(Tag::Int16, value);
}

SerializeArchive& SerializeArchiveBinVecSaving::operator%(std::uint8_t& value)
{
    return putTagged(Tag::Uint8, value);
}

SerializeArchive& SerializeArchiveBinVecSaving::operator%(std::int8_t& value)
{
    return putTagged(Tag::Int8, value);
}

SerializeArchive& SerializeArchiveBinVecSaving::operator%(bool& value)
{
    // Copies the bool's own bytes; the loading side reads exactly one, so the format relies on a
    // one-byte bool.
    return putTagged(Tag::Bool, value);
}
