#pragma once

#include "serialize/serialize_utils.h"
#include "serialize/serializer.h"

#include <memory>

// The profile store in "profiles.bin": every profile and archive kept in
// memory, each archive's payload in the tagged binary form.
class SerializerBinary : public Serializer
{
public:
    struct Const
    {
        // Archive payloads are kept in whole granules so that saving an
        // archive of about the same size again reuses its allocation.
        static constexpr std::uint32_t archiveGranularity = 1024;
    };

    SerializerBinary(const std::filesystem::path& filePath, std::int32_t backupCount,
                     FileOperations& files = FileOperations::system());
    ~SerializerBinary() override;

private:
    struct ArchiveRecord
    {
        std::string name;
        std::int32_t version = 0;
        // The payload lies in the file image as read until the archive is
        // saved again; from then on it is kept in data, in whole granules
        // whose bytes after the used size are zero.
        const std::uint8_t* stored = nullptr;
        SerializeUtils::Bytes data;
        std::uint32_t usedSize = 0;

        bool isEmpty() const { return usedSize == 0; }
        const std::uint8_t* payload() const { return stored ? stored : data.data(); }
    };

    struct ProfileRecord
    {
        std::string name;
        std::vector<std::unique_ptr<ArchiveRecord>> archives;
    };

    void load();
    void parse(std::size_t fileSize);
    ArchiveRecord* findArchive(const std::string& name) const;

    std::span<const std::span<const std::uint8_t>> flushImpl() override;
    void switchToProfileImpl(std::uint32_t index) override;
    void addProfileImpl(const std::string& name) override;
    void deleteProfileImpl(std::uint32_t index) override;
    SerializeArchivePtr getLoadArchiveImpl(const std::string& name, std::optional<std::int32_t> requested,
                                           std::int32_t& version) override;
    SerializeArchivePtr getSaveArchiveImpl(const std::string& name, std::int32_t version) override;
    bool deleteArchiveImpl(const std::string& name) override;

    // The file as it was read; archives not saved since borrow their payloads
    // from it, so it lives as long as the store.
    std::unique_ptr<std::uint8_t[]> fileImage_;
    // What a flush writes around the payloads: names, counts and sizes.
    SerializeUtils::Bytes buffer_;
    // The file a flush writes: chunks of buffer_ and payloads in turn.
    std::vector<std::span<const std::uint8_t>> chunks_;
    std::vector<std::unique_ptr<ProfileRecord>> profiles_;
};
