#pragma once

#include "engine/internals/serialize/byte_reader.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_utils.h"

// Reads the tagged binary form from bytes it borrows; they must stay unchanged
// while the archive lives. Only moves forward. A zero tail after the bytes
// reads as zero padding that is not stored.
class SerializeArchiveBinVecLoading : public SerializeArchive
{
public:
    explicit SerializeArchiveBinVecLoading(const SerializeUtils::Bytes& bytes);
    SerializeArchiveBinVecLoading(const std::uint8_t* data, std::size_t size, std::size_t zeroTail = 0);

    bool isLoading() const override { return true; }
    bool isSaving() const override { return false; }
    void skip() override;
    std::uint64_t maxValuesLeft() const override;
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

    std::size_t position() const { return reader_.position(); }

private:
    // Reads a tag; a different one than expected is logged and reading goes
    // on as the expected type.
    void expectTag(SerializeUtils::Tag expected);
    [[gnu::cold, gnu::noinline]] static void reportUnexpectedTag(std::int32_t tag, SerializeUtils::Tag expected);
    template <class T>
    SerializeArchive& readTagged(SerializeUtils::Tag tag, T& value);
    template <class T>
    [[gnu::noinline]] SerializeArchive& readTaggedPastStoredBytes(SerializeUtils::Tag tag, T& value);
    template <std::size_t ValueSize>
    void readRun(const ValueRun& run, std::size_t& done);

    ByteReader reader_;
};
