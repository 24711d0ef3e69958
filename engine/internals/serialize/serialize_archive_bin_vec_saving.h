#pragma once

#include "serialize/serialize_archive.h"
#include "serialize/serialize_utils.h"

// Writes the tagged binary form into a byte vector it does not own, at a
// write position it does not own either; both survive the archive. The vector
// grows only by whole multiples of the granularity.
class SerializeArchiveBinVecSaving : public SerializeArchive
{
public:
    SerializeArchiveBinVecSaving(SerializeUtils::Bytes& buffer, std::uint32_t granularity, std::uint32_t& position);

    bool isLoading() const override { return false; }
    bool isSaving() const override { return true; }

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
    void write(const void* bytes, std::uint32_t count);
    template <class T>
    SerializeArchive& writeTagged(SerializeUtils::Tag tag, const T& value);
    void writeTag(SerializeUtils::Tag tag);

    SerializeUtils::Bytes* buffer_;
    std::uint32_t granularity_;
    std::uint32_t* position_;
};
