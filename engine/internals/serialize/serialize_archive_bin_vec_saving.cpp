#include "serialize/serialize_archive_bin_vec_saving.h"

#include "serialize/wide_text.h"

#include <cstring>

using SerializeUtils::Tag;

SerializeArchiveBinVecSaving::SerializeArchiveBinVecSaving(SerializeUtils::Bytes& buffer, std::uint32_t granularity,
                                                           std::uint32_t& position)
    : buffer_(&buffer), granularity_(granularity), position_(&position)
{
}

void SerializeArchiveBinVecSaving::putBytes(const void* bytes, std::uint32_t count)
{
    if (count == 0)
        return;
    std::memcpy(room(count), bytes, count);
    *position_ += count;
}

SerializeArchive& SerializeArchiveBinVecSaving::operator%(Serializable& object)
{
    putTagged(Tag::Serializable, std::uint32_t(0));
    const std::uint32_t lengthPosition = *position_ - sizeof(std::uint32_t);
    object.serialize(*this);
    const std::uint32_t length = *position_ - lengthPosition - sizeof(std::uint32_t);
    std::memcpy(buffer_->data() + lengthPosition, &length, sizeof(length));
    return *this;
}

SerializeArchive& SerializeArchiveBinVecSaving::operator%(std::wstring& value)
{
    const std::u16string units = WideText::toUtf16(value);
    const std::uint32_t count = SerializeUtils::checkedLength(units.size());
    putTagged(Tag::WideString, count);
    putBytes(units.data(), SerializeUtils::checkedLength(units.size() * sizeof(char16_t)));
    return *this;
}

SerializeArchive& SerializeArchiveBinVecSaving::operator%(std::string& value)
{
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
    return putTagged(Tag::Bool, value);
}
