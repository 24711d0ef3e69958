#pragma once

#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_utils.h"

#include <cstring>

// Writes the tagged binary form into a byte vector it does not own, at a
// write position it does not own either; both survive the archive. The vector
// grows only by whole multiples of the granularity.
class SerializeArchiveBinVecSaving : public SerializeArchive
{
public:
    SerializeArchiveBinVecSaving(SerializeUtils::Bytes& buffer, std::uint32_t granularity, std::uint32_t& position);

    bool isLoading() const override { return false; }
    bool isSaving() const override { return true; }
    void serializeRun(const ValueRun& run, std::size_t& done) override;

    SerializeArchive& operator%(Serializable& object) override;
    SerializeArchive& operator%(std::wstring& value) override;
    SerializeArchive& operator%(std::string& value) override;
    SerializeArchive& operator%(double& value) override;
    SerializeArchive& operator%(float& value) override;
    SerializeArchive& operator%(std::uint64_t& value) override;
    SerializeArchive& operator%(std::int64_t& value) override;
    SerializeArchive& operator%(std::uint32_t& value) override;
    SerializeArchive& operator%(std::int32_t& value) override;
    SerializeArchive& operator%(std::uint16_t& value) override;
    SerializeArchive& operator%(std::int16_t& value) override;
    SerializeArchive& operator%(std::uint8_t& value) override;
    SerializeArchive& operator%(std::int8_t& value) override;
    SerializeArchive& operator%(bool& value) override;

private:
    // Where count more bytes go, the buffer grown first when they do not fit.
    std::uint8_t* room(std::uint32_t count)
    {
        if (std::uint64_t(*position_) + count > buffer_->size()) [[unlikely]]
            SerializeUtils::adjustWriteBuffer(*position_, count, *buffer_, granularity_);
        return buffer_->data() + *position_;
    }

    // The tag and the value in one step: growing for both at once grows the
    // buffer exactly as growing for each in turn would.
    template <class T>
    SerializeArchive& putTagged(SerializeUtils::Tag tag, const T& value)
    {
        const auto tagValue = static_cast<std::int32_t>(tag);
        std::uint8_t* at = room(sizeof(tagValue) + sizeof(T));
        std::memcpy(at, &tagValue, sizeof(tagValue));
        std::memcpy(at + sizeof(tagValue), &value, sizeof(T));
        *position_ += sizeof(tagValue) + sizeof(T);
        return *this;
    }

    void putBytes(const void* bytes, std::uint32_t count);
    template <std::size_t ValueSize>
    void writeRun(const ValueRun& run, std::size_t& done);

    SerializeUtils::Bytes* buffer_;
    std::uint32_t granularity_;
    std::uint32_t* position_;
};
