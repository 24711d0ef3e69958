#pragma once

#include "engine/internals/serialize/serializer.h"

#include <tinyxml.h>

#include <memory>
#include <optional>

// The profile store in "profiles.dat": one XML document holding every
// profile, each archive an element whose children are its values.
class SerializerXml : public Serializer
{
public:
    SerializerXml(const std::filesystem::path& filePath, std::int32_t backupCount,
                  FileOperations& files = FileOperations::system());
    ~SerializerXml() override;

private:
    struct HeldArchives : ProfileArchives
    {
        // A profile element apart from any document.
        std::unique_ptr<TiXmlElement> profile;
    };

    // Finds the profiles in the document read, or makes an empty list.
    void indexDocument();
    // Parses an image into the document; false, with the damage logged, when
    // it does not hold a whole list of profiles.
    static bool parseStore(const DurableFile::ReadResult& file, TiXmlDocument& document);
    static bool isWellFormedStore(const TiXmlDocument& document);
    void refreshArchiveElements();
    TiXmlElement* findArchiveElement(const std::string& name) const;
    TiXmlElement* currentProfileElement() const;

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

    TiXmlDocument document_;
    TiXmlElement* xmlProfiles_ = nullptr;
    std::vector<TiXmlElement*> profileElements_;
    std::vector<TiXmlElement*> archiveElements_;
    // The printed document, kept until the next flush.
    std::optional<TiXmlPrinter> printer_;
    std::span<const std::uint8_t> image_;
};
