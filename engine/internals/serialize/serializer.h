#pragma once

#include "engine/internals/serialize/durable_file.h"
#include "engine/internals/serialize/file_operations.h"
#include "engine/internals/serialize/serialize_archive.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

// The player profiles of the installation, kept in one profiles file. A
// profile has a name and holds named, versioned archives. Everything changes
// in memory; flush rewrites the file whole, keeping numbered backups of the
// previous one ("profiles.01.bak" the oldest). A damaged profiles file is
// read from its newest whole backup instead. Opening never writes: only a
// flush does, and the stores' destructors flush only changes not yet written.
// The two stores derive from it and own the data and the file format. Every
// file call goes through the file operations the store was given.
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

    // For a saved game that does not load: the current profile's archives
    // become those of the profile of the same name in the backup slot. False,
    // nothing changed, when that backup is missing, damaged or lacks the
    // profile. The profile's own archives are set aside until
    // keepRestoredProfile or revertRestoredProfile, which must come before
    // any other profile changes.
    bool restoreCurrentProfile(int slot);
    // The restored archives stay. The profiles file holds the damage: the
    // next flush keeps it as damaged and takes no backup slot for it.
    void keepRestoredProfile();
    // The profile's own archives come back.
    void revertRestoredProfile();
    // The current profile's saved game does not load, nor does any backup's:
    // the next flush keeps the profiles file as damaged and takes no backup
    // slot for it. Nothing is written before that flush.
    void markSavedGameDamaged() { markFileDamaged(); }

    // Writes the profiles file through the temporary file, keeping first a
    // backup of the previous one when backups are kept. A damaged file is
    // kept instead, once, as "profiles.bin.damaged" (or "profiles.dat.damaged"),
    // and takes no backup slot: backups hold whole versions only.
    // True once the new file is in place and synced. False when any step
    // failed: the profiles file then holds its previous content, whole, except
    // when only the final sync of the folder failed: then the new content is in
    // place but a power cut may still bring the previous one back. A failed
    // backup fails the flush, so no version of the file is ever replaced
    // without its backup.
    bool flush();
    // Why the last flush failed, such as no space left on the device; empty
    // after a flush that succeeded.
    const std::error_code& getFlushError() const { return flushError_; }

    // Set when the profiles file existed but could not be understood, and
    // when it was missing but a whole backup was read in its place.
    bool isCorrupted() const { return corrupted_; }
    void clearCorrupted() { corrupted_ = false; }
    // Set with the corrupted flag when a whole backup was read in place of
    // the damaged or missing profiles file.
    bool isRestoredFromBackup() const { return restoredFromBackup_; }
    // Whether the store was changed since it was opened or last flushed.
    bool hasUnflushedChanges() const { return changed_; }
    // Set by getLoadArchive when the archive exists with another version.
    bool isVersionMismatch() const { return versionMismatch_; }
    void clearVersionMismatch() { versionMismatch_ = false; }

    const std::filesystem::path& getFilePath() const { return filePath_; }
    const std::filesystem::path& getTemporaryPath() const { return temporaryPath_; }
    std::int32_t getBackupCount() const { return backupCount_; }
    // Backup slot 1 to the backup count, the highest the newest.
    std::filesystem::path getBackupPath(int slot) const;
    // Where a damaged profiles file is kept.
    std::filesystem::path getDamagedPath() const;

    static bool areFilesEqual(const std::filesystem::path& path1, const std::filesystem::path& path2,
                              FileOperations& files = FileOperations::system());

protected:
    // One profile's archives, held apart from the store.
    class ProfileArchives
    {
    public:
        virtual ~ProfileArchives() = default;
    };

    Serializer(std::filesystem::path filePath, std::int32_t backupCount, FileOperations& files);

    // Reads the profiles file, or the newest whole backup when it is
    // damaged or missing; the stores call it once they are constructed.
    void load();
    // Used while reading the file.
    void onProfileLoaded(const std::string& name);
    void initCurrentProfileIndex(std::uint32_t index);
    void markVersionMismatch() { versionMismatch_ = true; }

    // The run-time class name, for log lines.
    std::string typeName() const;

    FileOperations& files() const { return *files_; }

private:
    // Takes a profiles file's image as the store's content when it is whole,
    // or, with keepDamaged, whatever it holds before its damage; whether it
    // was whole. The bytes are moved out only when the content is taken.
    virtual bool readImpl(DurableFile::ReadResult& file, bool keepDamaged) = 0;
    // The named profile's archives in a profiles file's image; null when the
    // image is damaged or lacks the profile.
    virtual std::unique_ptr<ProfileArchives> readProfileArchivesImpl(DurableFile::ReadResult& file,
                                                                     const std::string& name) = 0;
    // Gives the profile these archives; returns those it had.
    virtual std::unique_ptr<ProfileArchives> swapProfileArchivesImpl(std::uint32_t index,
                                                                     std::unique_ptr<ProfileArchives> archives) = 0;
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

    DurableFile::ReadResult readFile(const std::filesystem::path& path) const;
    // fileState says what became of the profiles file, for the log.
    bool readNewestWholeBackup(const char* fileState);
    // Keeps errno as the flush's error unless one is kept already; false.
    bool noteFailure();
    // The file holds damage: it is kept before the first flush replaces it,
    // and no flush backs it up.
    void markFileDamaged()
    {
        damagedFileToKeep_ = true;
        fileDamaged_ = true;
    }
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
    bool restoredFromBackup_ = false;
    bool versionMismatch_ = false;
    // A profiles file that exists but could not be read is never replaced.
    bool fileProtected_ = false;
    bool damagedFileToKeep_ = false;
    bool fileDamaged_ = false;
    bool changed_ = false;
    std::error_code protectedReason_;
    std::error_code flushError_;
    // The current profile's own archives while restoreCurrentProfile's stand in.
    std::unique_ptr<ProfileArchives> setAsideArchives_;
};
