/*
 * Loads values straight from a PhysicsFS file, whose own offset is the only read position. Plain
 * values are copied as their bytes lie in memory, while strings first have their stored length
 * checked against what is left of the file. Both paths end in one read function that throws when
 * the file gives too little. As no type is stored, calls in a different order from the saved one
 * give wrong values without being noticed.
 */
#include "engine/internals/serialize/serialize_archive_bin_file_loading.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/serialize_utils.h"
#include "engine/internals/serialize/wide_text.h"

#include <physfs.h>

SerializeArchiveBinFileLoading::SerializeArchiveBinFileLoading(PHYSFS_File* file) : file_(file) {}

// PhysicsFS reports an unknown length or position as a negative number. That counts as nothing
// left, so any length above zero is then refused.
std::uint64_t SerializeArchiveBinFileLoading::bytesLeft() const
{
    const PHYSFS_sint64 length = PHYSFS_fileLength(file_);
    const PHYSFS_sint64 offset = PHYSFS_tell(file_);
    if (length < 0 || offset < 0 || offset > length)
        return 0;
    return static_cast<std::uint64_t>(length - offset);
}

// Without tags a bool or 8-bit number takes a single byte, so 100 bytes left may hold 100 values.
std::uint64_t SerializeArchiveBinFileLoading::maxValuesLeft() const
{
    return bytesLeft();
}

void SerializeArchiveBinFileLoading::read(void* out, std::uint64_t count)
{
    // Empty strings end up here with a count of zero and leave the file untouched.
    if (count == 0)
        return;
    // A file cut short is damage: nothing after it can be trusted.
    const PHYSFS_sint64 bytesRead = PHYSFS_readBytes(file_, out, count);
    if (bytesRead < 0 || static_cast<std::uint64_t>(bytesRead) != count)
    {
        ORB_LOG_ERROR("Serialize: unexpected end of data (%llu bytes wanted, %lld read)",
                      static_cast<unsigned long long>(count), static_cast<long long>(bytesRead));
        throw SerializeUtils::Exception();
    }
}

template <class T>
SerializeArchive& SerializeArchiveBinFileLoading::readPlain(T& value)
{
    read(&value, sizeof(T));
    return *this;
}

// The product is formed in 64 bits, so a 32-bit count cannot wrap it. What is left is measured
// after the count itself was read: 5 units of 2 bytes need 10 bytes, so 9 left throws and 10
// passes. Callers allocate only after this check.
std::uint64_t SerializeArchiveBinFileLoading::readLength(std::uint64_t unitSize)
{
    std::uint32_t count = 0;
    read(&count, sizeof(count));
    const std::uint64_t left = bytesLeft();
    if (count * unitSize > left)
    {
        ORB_LOG_ERROR("Serialize: stored length %u runs past the end of the data (%llu bytes left)", count,
                      static_cast<unsigned long long>(left));
        throw SerializeUtils::Exception();
    }
    return count;
}

void SerializeArchiveBinFileLoading::skip()
{
    // Nothing stored tells the type or size of the next value, so there is no distance to move by.
    ORB_NOENTRY();
}

SerializeArchive& SerializeArchiveBinFileLoading::operator%(Serializable& object)
{
    // No length surrounds the object, so nothing here checks that it read as much as was written.
    object.serialize(*this);
    return *this;
}

SerializeArchive& SerializeArchiveBinFileLoading::operator%(std::wstring& value)
{
    // The count is in UTF-16 units, not characters: a character outside the basic plane counts as
    // two.
    const std::uint64_t count = readLength(sizeof(char16_t));
    std::u16string units(count, u'\0');
    read(units.data(), count * sizeof(char16_t));
    value = WideText::fromUtf16(units);
    return *this;
}

SerializeArchive& SerializeArchiveBinFileLoading::operator%(std::string& value)
{
    const std::uint64_t count = readLength(1);
    value.assign(count, '\0');
    read(value.data(), count);
    return *this;
}

SerializeArchive& SerializeArchiveBinFileLoading::operator%(double& value)
{
    return readPlain(value);
}
SerializeArchive& SerializeArchiveBinFileLoading::operator%(float& value)
{
    return readPlain(value);
}
SerializeArchive& SerializeArchiveBinFileLoading::operator%(std::uint64_t& value)
{
    return readPlain(value);
}
SerializeArchive& SerializeArchiveBinFileLoading::operator%(std::int64_t& value)
{
    return readPlain(value);
}
SerializeArchive& SerializeArchiveBinFileLoading::operator%(std::uint32_t& value)
{
    return readPlain(value);
}
SerializeArchive& SerializeArchiveBinFileLoading::operator%(std::int32_t& value)
{
    return readPlain(value);
}
SerializeArchive& SerializeArchiveBinFileLoading::operator%(std::uint16_t& value)
{
    return readPlain(value);
}
SerializeArchive& SerializeArchiveBinFileLoading::operator%(std::int16_t& value)
{
    return readPlain(value);
}
SerializeArchive& SerializeArchiveBinFileLoading::operator%(std::uint8_t& value)
{
    return readPlain(value);
}
SerializeArchive& SerializeArchiveBinFileLoading::operator%(std::int8_t& value)
{
    return readPlain(value);
}

SerializeArchive& SerializeArchiveBinFileLoading::operator%(bool& value)
{
    // Read through an integer, because a bool holding a byte other than 0 or 1 would be undefined
    // behaviour.
    std::uint8_t byte = 0;
    readPlain(byte);
    value = byte != 0;
    return *this;
}
