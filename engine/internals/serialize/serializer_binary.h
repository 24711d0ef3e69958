#pragma once

#include "engine/internals/serialize/serialize_utils.h"
#include "engine/internals/serialize/serializer.h"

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
        // saved again; from then on it is kept in data, in whole granules.
        // The bytes after the used size are never read (loading reads zeros
        // there): what a longer payload left there stays, so that saving the
        // archive again writes over it without growing and clearing data anew.
        const std::uint8_t* stored = nullptr;
        SerializeUtils::Bytes data;
        std::uint32_t usedSize = 0;

        bool isEmpty() const { return usedSize == 0; }
        const std::uint8_t* payload() const { return stored ? stored : data.data(); }
        // Copies a payload that lies in a file image into data.
        void ownPayload();
    };

    using Archives = std::vector<std::unique_ptr<ArchiveRecord>>;

    struct ProfileRecord
    {
        std::string name;
        Archives archives;
    };

    using Profiles = std::vector<std::unique_ptr<ProfileRecord>>;

    struct HeldArchives : ProfileArchives
    {
        Archives archives;
    };

    // The profiles of an image into profiles, each as soon as it is read
    // whole; throws SerializeUtils::Exception at damage. The records borrow
    // their payloads from the image.
    static void parse(const DurableFile::ReadResult& file, std::string& currentName, Profiles& profiles);
    ArchiveRecord* findArchive(const std::string& name) const;

    bool readImpl(DurableFile::ReadResult& file, bool keepDamaged) override;
    std::unique_ptr<ProfileArchives> readProfileArchivesImpl(DurableFile::ReadResult& file,
                                                             const std::string& name) override;
    std::unique_ptr<ProfileArchives> swapProfileArchivesImpl(std::uint32_t index,
                                                             std::unique_ptr<ProfileArchives> archives) override;

    std::span<const std::span<const std::uint8_t>> flushImpl() override;
    void switchToProfileImpl(std::uint32_t index) override;
    void addProfileImpl(const std::string& name) override;
    void deleteProfileImpl(std::uint32_t index) override;
    SerializeArchivePtr getLoadArchiveImpl(const std::string& name, std::optional<std::int32_t> requested,
                                           std::int32_t& version) override;
    SerializeArchivePtr getSaveArchiveImpl(const std::string& name, std::int32_t version) override;
    bool deleteArchiveImpl(const std::string& name) override;

    // The file as it was read (the profiles file or its backup); archives not
    // saved since borrow their payloads from it, so it lives as long as the store.
    std::unique_ptr<std::uint8_t[]> fileImage_;
    // What a flush writes around the payloads: names, counts and sizes.
    SerializeUtils::Bytes buffer_;
    // The file a flush writes: chunks of buffer_ and payloads in turn.
    std::vector<std::span<const std::uint8_t>> chunks_;
    Profiles profiles_;
};
