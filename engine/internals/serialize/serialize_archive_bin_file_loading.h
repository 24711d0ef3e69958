#pragma once

#include "engine/internals/serialize/serialize_archive.h"

struct PHYSFS_File;

// Reads the untagged binary form (binary scenes) from a virtual-file-system
// file opened and closed by its creator, from the file's current offset.
// Nested objects are read inline. A value cut short by the end of the data,
// and a stored length that points past the end of the file, are logged and
// throw SerializeUtils::Exception.
class SerializeArchiveBinFileLoading : public SerializeArchive
{
public:
    explicit SerializeArchiveBinFileLoading(PHYSFS_File* file);

    bool isLoading() const override { return true; }
    bool isSaving() const override { return false; }
    void skip() override;
    std::uint64_t maxValuesLeft() const override;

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
    void read(void* out, std::uint64_t count);
    template <class T>
    SerializeArchive& readPlain(T& value);
    // Reads a length and checks that unitSize times it is still in the file.
    std::uint64_t readLength(std::uint64_t unitSize);
    std::uint64_t bytesLeft() const;

    PHYSFS_File* file_;
};
