#pragma once

#include "serialize/file_operations.h"
#include "serialize/serialize_archive.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The player profiles of the installation, kept in one profiles file. A
// profile has a name and holds named, versioned archives. Everything changes
// in memory; flush rewrites the file whole, keeping numbered backups of the
// previous one ("profiles.01.bak" the oldest). The two stores derive from it
// and own the data and the file format. Every file call goes through the
// file operations the store was given.
class Serializer
{
public:
    Serializer(const Serializer&) = delete;
    Serializer& operator=(const Serializer&) = delete;
    virtual ~Serializer();

    std::uint32_t getNumProfiles() const { return static_cast<std::uint32_t>(profileNames_.size()); }
    const std::string& getProfileName(std::uint32_t index) const { return profileNames_.at(index); }
    // Names compare with ASCII letters folded to lower case.
    std::optional<std::uint32_t> findProfile(const std::string& name) const;
    bool hasProfile(const std::string& name) const { return findProfile(name).has_value(); }
    std::optional<std::uint32_t> getCurrentProfileIndex() const { return currentProfile_; }

    bool switchToProfile(std::uint32_t index);
    // The new profile's index, or none for a duplicate name. The current
    // profile does not change.
    std::optional<std::uint32_t> addProfile(const std::string& name);
    bool deleteProfile(std::uint32_t index);

    // The named archive of the current profile, or null when there is none or
    // when a version is asked for and the stored one differs (which also sets
    // the version-mismatch flag).
    SerializeArchivePtr getLoadArchive(const std::string& name, std::optional<std::int32_t> specificVersion = {});
    // A saving archive that replaces the named archive of the current profile.
    // Throws std::runtime_error when no profile is current.
    SerializeArchivePtr getSaveArchive(const std::string& name, std::int32_t version);
    // Removes the named archive of the current profile; whether it existed.
    bool deleteArchive(const std::string& name);

    // Writes the profiles file through the temporary file, keeping first a
    // backup of the previous one when backups are kept, and before the first
    // flush over a damaged file that file itself, once, as "profiles.bin.damaged"
    // (or "profiles.dat.damaged").
    // True once the new file is in place and synced. False when any step
    // failed: the profiles file then holds its previous content, whole, except
    // when only the final sync of the folder failed: then the new content is in
    // place but a power cut may still bring the previous one back. A failed
    // backup fails the flush, so no version of the file is ever replaced
    // without its backup.
    bool flush();

    // Set when the profiles file existed but could not be understood.
    bool isCorrupted() const { return corrupted_; }
    void clearCorrupted() { corrupted_ = false; }
    // Set by getLoadArchive when the archive exists with another version.
    bool isVersionMismatch() const { return versionMismatch_; }
    void clearVersionMismatch() { versionMismatch_ = false; }

    const std::filesystem::path& getFilePath() const { return filePath_; }
    const std::filesystem::path& getTemporaryPath() const { return temporaryPath_; }
    // Backup slot 1 to the backup count.
    std::filesystem::path getBackupPath(int slot) const;
    // Where a damaged profiles file is kept.
    std::filesystem::path getDamagedPath() const;

    static bool areFilesEqual(const std::filesystem::path& path1, const std::filesystem::path& path2,
                              FileOperations& files = FileOperations::system());

protected:
    Serializer(std::filesystem::path filePath, std::int32_t backupCount, FileOperations& files);

    // Used while reading the file.
    void onProfileLoaded(const std::string& name);
    void initCurrentProfileIndex(std::uint32_t index);
    // The file existed but could not be understood; it is kept before the
    // first flush replaces it.
    void markCorrupted()
    {
        corrupted_ = true;
        damagedFileToKeep_ = true;
    }
    void markVersionMismatch() { versionMismatch_ = true; }
    // A profiles file that exists but could not be read is never replaced.
    void protectUnreadableFile() { fileProtected_ = true; }

    // The run-time class name, for log lines.
    std::string typeName() const;

    FileOperations& files() const { return *files_; }

private:
    // The whole store as the bytes of the profiles file, in chunks that are
    // written one after the other. They stay valid until the next change.
    virtual std::span<const std::span<const std::uint8_t>> flushImpl() = 0;
    virtual void switchToProfileImpl(std::uint32_t index) = 0;
    virtual void addProfileImpl(const std::string& name) = 0;
    virtual void deleteProfileImpl(std::uint32_t index) = 0;
    virtual SerializeArchivePtr getLoadArchiveImpl(const std::string& name, std::optional<std::int32_t> requested,
                                                   std::int32_t& version) = 0;
    virtual SerializeArchivePtr getSaveArchiveImpl(const std::string& name, std::int32_t version) = 0;
    virtual bool deleteArchiveImpl(const std::string& name) = 0;

    bool keepDamagedFile();
    bool backup();
    bool rotateBackups();
    // Copies the profiles file to the partial copy beside it.
    bool writePartialCopy();

    std::filesystem::path filePath_;
    std::filesystem::path temporaryPath_;
    std::string basePath_;
    std::filesystem::path partialCopyPath_;
    FileOperations* files_;
    std::int32_t backupCount_;
    std::vector<std::string> profileNames_;
    std::optional<std::uint32_t> currentProfile_;
    bool corrupted_ = false;
    bool versionMismatch_ = false;
    bool fileProtected_ = false;
    bool damagedFileToKeep_ = false;
};
