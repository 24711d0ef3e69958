#include "serialize/serialize_archive_bin_vec_saving.h"

#include "serialize/wide_text.h"

#include <cstring>

using SerializeUtils::Tag;

SerializeArchiveBinVecSaving::SerializeArchiveBinVecSaving(SerializeUtils::Bytes& buffer, std::uint32_t granularity,
                                                           std::uint32_t& position)
    : buffer_(&buffer), granularity_(granularity), position_(&position)
{
}

void SerializeArchiveBinVecSaving::write(const void* bytes, std::uint32_t count)
{
    if (count == 0)
        return;
    SerializeUtils::adjustWriteBuffer(*position_, count, *buffer_, granularity_);
    std::memcpy(buffer_->data() + *position_, bytes, count);
    *position_ += count;
}

void SerializeArchiveBinVecSaving::writeTag(Tag tag)
{
    const auto value = static_cast<std::int32_t>(tag);
    write(&value, sizeof(value));
}

template <class T>
SerializeArchive& SerializeArchiveBinVecSaving::writeTagged(Tag tag, const T& value)
{
    writeTag(tag);
    write(&value, sizeof(T));
    return *this;
}

SerializeArchive& SerializeArchiveBinVecSaving::operator%(Serializable& object)
{
    writeTag(Tag::Serializable);
    const std::uint32_t lengthPosition = *position_;
    const std::uint32_t placeholder = 0;
    write(&placeholder, sizeof(placeholder));
    object.serialize(*this);
    const std::uint32_t length = *position_ - lengthPosition - sizeof(std::uint32_t);
    std::memcpy(buffer_->data() + lengthPosition, &length, sizeof(length));
    return *this;
}

SerializeArchive& SerializeArchiveBinVecSaving::operator%(std::wstring& value)
{
    const std::u16string units = WideText::toUtf16(value);
    const std::uint32_t count = SerializeUtils::checkedLength(units.size());
    writeTag(Tag::WideString);
    write(&count, sizeof(count));
    write(units.data(), SerializeUtils::checkedLength(units.size() * sizeof(char16_t)));
    return *this;
}

SerializeArchive& SerializeArchiveBinVecSaving::operator%(std::string& value)
{
    const std::uint32_t count = SerializeUtils::checkedLength(value.size());
    writeTag(Tag::String);
    write(&count, sizeof(count));
    write(value.data(), count);
    return *this;
}

SerializeArchive& SerializeArchiveBinVecSaving::operator%(double& value)
{
    return writeTagged(Tag::Double, value);
}

SerializeArchive& SerializeArchiveBinVecSaving::operator%(float& value)
{
    return writeTagged(Tag::Float, value);
}

SerializeArchive& SerializeArchiveBinVecSaving::operator%(std::uint64_t& value)
{
    return writeTagged(Tag::Uint64, value);
}

SerializeArchive& SerializeArchiveBinVecSaving::operator%(std::int64_t& value)
{
    return writeTagged(Tag::Int64, value);
}

SerializeArchive& SerializeArchiveBinVecSaving::operator%(std::uint32_t& value)
{
    return writeTagged(Tag::Uint32, value);
}

SerializeArchive& SerializeArchiveBinVecSaving::operator%(std::int32_t& value)
{
    return writeTagged(Tag::Int32, value);
}

SerializeArchive& SerializeArchiveBinVecSaving::operator%(std::uint16_t& value)
{
    return writeTagged(Tag::Uint16, value);
}

SerializeArchive& SerializeArchiveBinVecSaving::operator%(std::int16_t& value)
{
    return writeTagged(Tag::Int16, value);
}

SerializeArchive& SerializeArchiveBinVecSaving::operator%(std::uint8_t& value)
{
    return writeTagged(Tag::Uint8, value);
}

SerializeArchive& SerializeArchiveBinVecSaving::operator%(std::int8_t& value)
{
    return writeTagged(Tag::Int8, value);
}

SerializeArchive& SerializeArchiveBinVecSaving::operator%(bool& value)
{
    return writeTagged(Tag::Bool, value);
}
