/*
 * Decodes a stream in which a 32-bit tag precedes each value, with all reads moving the one
 * position inside reader_. Plain values and runs take a fast path when their bytes are all stored,
 * and otherwise fall back to reading piece by piece. A wrong tag is only logged, whereas a bad
 * length or an object that ends in the wrong place throws. Skipping relies on the tag and the
 * stored count alone, so it needs no knowledge of the object being passed over.
 */
#include "engine/internals/serialize/serialize_archive_bin_vec_loading.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/wide_text.h"

#include <boost/core/demangle.hpp>

#include <typeinfo>

using SerializeUtils::Tag;

// An empty vector may return any pointer from data(), so null is passed for it.
SerializeArchiveBinVecLoading::SerializeArchiveBinVecLoading(const SerializeUtils::Bytes& bytes)
    : SerializeArchiveBinVecLoading(bytes.empty() ? nullptr : bytes.data(), bytes.size())
{
}

SerializeArchiveBinVecLoading::SerializeArchiveBinVecLoading(const std::uint8_t* data, std::size_t size,
                                                             std::size_t zeroTail)
    : reader_(data, size, zeroTail)
{
}

std::uint64_t SerializeArchiveBinVecLoading::maxValuesLeft() const
{
    // Every value takes at least its tag.
    return reader_.bytesLeft() / sizeof(std::int32_t);
}

void SerializeArchiveBinVecLoading::reportUnexpectedTag(std::int32_t tag, Tag expected)
{
    ORB_LOG_ERROR("Serialize: versioning error. Unexpected type %d (expecting %d)", tag, static_cast<int>(expected));
}

inline void SerializeArchiveBinVecLoading::expectTag(Tag expected)
{
    // The tag is consumed even when it is wrong, so the caller's next read starts at the value
    // bytes.
    const auto tag = reader_.read<std::int32_t>();
    if (tag != static_cast<std::int32_t>(expected)) [[unlikely]]
        reportUnexpectedTag(tag, expected);
}

// Slow path of readTagged, for a tag and value that do not both lie in the stored bytes. It reads
// the tag again, so it depends on the failed readStored having left the position alone.
template <class T>
SerializeArchive& SerializeArchiveBinVecLoading::readTaggedPastStoredBytes(Tag tag, T& value)
{
    expectTag(tag);
    value = reader_.read<T>();
    return *this;
}

template <class T>
inline SerializeArchive& SerializeArchiveBinVecLoading::readTagged(Tag tag, T& value)
{
    std::int32_t found;
    if (!reader_.readStored(found, value)) [[unlikely]]
        return readTaggedPastStoredBytes(tag, value);
    // The value has already been taken and is kept despite a mismatch. The position moves by the
    // expected size: a stored 8-bit value read as 32-bit uses 8 bytes instead of 5, so the next
    // read starts 3 bytes too far.
    if (found != static_cast<std::int32_t>(tag)) [[unlikely]]
        reportUnexpectedTag(found, tag);
    return *this;
}

void SerializeArchiveBinVecLoading::serializeRun(const ValueRun& run, std::size_t& done)
{
    // Turns the run-time value size into a compile-time one, so that the copies in readRun have a
    // constant length. Sizes that visitValueSize does not take go value by value.
    if (!SerializeUtils::visitValueSize(run.valueSize, [&]<std::size_t Size>() { readRun<Size>(run, done); }))
        SerializeArchive::serializeRun(run, done);
}

template <std::size_t ValueSize>
void SerializeArchiveBinVecLoading::readRun(const ValueRun& run, std::size_t& done)
{
    constexpr std::size_t stride = sizeof(std::int32_t) + ValueSize;
    // Dividing avoids the overflow that count times stride could cause. For floats the stride is
    // 8, so 100 stored bytes hold 12 whole entries and a run of 13 takes the slow path.
    if (reader_.storedBytesLeft() / stride < run.count)
    {
        // Into the zero tail or past the end: value by value.
        SerializeArchive::serializeRun(run, done);
        return;
    }
    const std::uint8_t* in = reader_.current();
    auto* out = static_cast<std::byte*>(run.values);
    for (std::size_t i = 0; i < run.count; ++i, in += stride)
    {
        std::int32_t tag;
        // Entries are packed without padding, so a tag may lie at an unaligned address; memcpy
        // allows that where a pointer cast would not.
        std::memcpy(&tag, in, sizeof(tag));
        std::memcpy(out + i * ValueSize, in + sizeof(tag), ValueSize);
        if (tag != static_cast<std::int32_t>(run.tag)) [[unlikely]]
            reportUnexpectedTag(tag, run.tag);
    }
    // The loop worked on a raw pointer, so the reader is moved past the whole run only now.
    reader_.advance(run.count * stride);
    done = run.count;
}

SerializeArchive& SerializeArchiveBinVecLoading::operator%(Serializable& object)
{
    expectTag(Tag::Serializable);
    const std::uint64_t length = reader_.read<std::uint32_t>();
    // The length counts the bytes after itself. With the length field ending at position 8 and one
    // 32-bit number inside, it is 8 and the end is 16. Adding in 64 bits keeps a huge stored
    // length from wrapping.
    const std::uint64_t expectedEnd = reader_.position() + length;
    object.serialize(*this);
    // Reading too little is as wrong as reading too much, since the next value would start in the
    // wrong place. The object's fields have already been overwritten when this throws.
    if (reader_.position() != expectedEnd)
    {
        ORB_LOG_ERROR("%s::onEndSerializable(): object end position does not match! actual: %llu, expected: %llu",
                      boost::core::demangle(typeid(*this).name()).c_str(),
                      static_cast<unsigned long long>(reader_.position()),
                      static_cast<unsigned long long>(expectedEnd));
        throw TiXmlExt::Exception();
    }
    return *this;
}

SerializeArchive& SerializeArchiveBinVecLoading::operator%(std::wstring& value)
{
    expectTag(Tag::WideString);
    const std::uint64_t count = reader_.read<std::uint32_t>();
    // Checked before the string is allocated, as a damaged count could otherwise ask for about 8
    // GB.
    if (count * sizeof(char16_t) > reader_.bytesLeft())
        throw SerializeUtils::Exception();
    std::u16string units(count, u'\0');
    reader_.read(units.data(), count * sizeof(char16_t));
    value = WideText::fromUtf16(units);
    return *this;
}

SerializeArchive& SerializeArchiveBinVecLoading::operator%(std::string& value)
{
    expectTag(Tag::String);
    value = reader_.readString32();
    return *this;
}

SerializeArchive& SerializeArchiveBinVecLoading::operator%(double& value)
{
    return readTagged(Tag::Double, value);
}

SerializeArchive& SerializeArchiveBinVecLoading::operator%(float& value)
{
    return readTagged(Tag::Float, value);
}

SerializeArchive& SerializeArchiveBinVecLoading::operator%(std::uint64_t& value)
{
    return readTagged(Tag::Uint64, value);
}

SerializeArchive& SerializeArchiveBinVecLoading::operator%(std::int64_t& value)
{
    return readTagged(Tag::Int64, value);
}

SerializeArchive& SerializeArchiveBinVecLoading::operator%(std::uint32_t& value)
{
    return readTagged(Tag::Uint32, value);
}

SerializeArchive& SerializeArchiveBinVecLoading::operator%(std::int32_t& value)
{
    return readTagged(Tag::Int32, value);
}

SerializeArchive& SerializeArchiveBinVecLoading::operator%(std::uint16_t& value)
{
    return readTagged(Tag::Uint16, value);
}

SerializeArchive& SerializeArchiveBinVecLoading::operator%(std::int16_t& value)
{
    return readTagged(Tag::Int16, value);
}

SerializeArchive& SerializeArchiveBinVecLoading::operator%(std::uint8_t& value)
{
    return readTagged(Tag::Uint8, value);
}

SerializeArchive& SerializeArchiveBinVecLoading::operator%(std::int8_t& value)
{
    return readTagged(Tag::Int8, value);
}

SerializeArchive& SerializeArchiveBinVecLoading::operator%(bool& value)
{
    // Any stored byte other than 0 reads as true; a bool never holds another value.
    std::uint8_t byte = 0;
    readTagged(Tag::Bool, byte);
    value = byte != 0;
    return *this;
}

void SerializeArchiveBinVecLoading::skip()
{
    const auto tag = reader_.read<std::int32_t>();
    // The range check must come first, because the tag is used below as an index into the size
    // table.
    if (tag < 0 || tag > static_cast<std::int32_t>(Tag::Serializable))
    {
        ORB_LOG_ERROR("Serialize: invalid type %d at skip position", tag);
        throw TiXmlExt::Exception();
    }
    // Value bytes after the tag of the fixed-size types, by tag.
    static constexpr std::uint8_t fixedSizes[] = {0, 1, 1, 1, 2, 2, 4, 4, 8, 8, 4, 8};
    std::uint64_t length = 0;
    // Types below String have a size fixed by their tag; from String on, a 32-bit count follows
    // the tag.
    if (tag < static_cast<std::int32_t>(Tag::String))
    {
        length = fixedSizes[tag];
    }
    else
    {
        const std::uint64_t count = reader_.read<std::uint32_t>();
        // The count's unit depends on the type: 3 means 6 bytes for a wide string, 12 for a word
        // array and 3 for the rest. An object's count is its length in bytes, so it is passed over
        // whole, nested objects included.
        switch (static_cast<Tag>(tag))
        {
        case Tag::WideString:
            length = count * sizeof(char16_t);
            break;
        case Tag::WordArray:
            length = count * sizeof(std::uint32_t);
            break;
        default:
            length = count;
            break;
        }
    }
    // Compared before moving, so the position never passes the end; the tag and any count have
    // been consumed by then.
    if (length > reader_.bytesLeft())
    {
        ORB_LOG_ERROR("Serialize: can't skip element - not enough data");
        throw TiXmlExt::Exception();
    }
    reader_.advance(length);
}
