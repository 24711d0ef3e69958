/*
 * Keeps a list of named profiles, one of them current, and moves their archives between memory and
 * one file with numbered backups beside it. The storage format is left to the Impl methods; this
 * code handles profile indices, backups and failures. load() reads the file or, failing that, the
 * newest whole backup, and leaves flags that decide what flush() may do with the file on disk.
 * flush() writes a temporary file, secures the old content and only then replaces the file. A
 * restored profile stays provisional until keepRestoredProfile() or revertRestoredProfile() is
 * called, and the current profile must not be switched or deleted in between.
 */
#include "engine/internals/serialize/serializer.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/durable_file.h"

#include <boost/core/demangle.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <typeinfo>

namespace
{
// After a multi-byte character cut by the end of the text the XML parser
// reads up to three bytes past the terminator; the padding holds them.
constexpr std::size_t readPadding = 4;

std::string lowerAscii(std::string text)
{
    // Only A to Z change, whatever the locale; bytes of multi-byte characters stay as they are.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The path up to the last dot of its last component, or all of it when that
// component has no dot.
std::string withoutExtension(const std::filesystem::path& path)
{
    std::string text = path.string();
    const std::size_t slash = text.rfind('/');
    const std::size_t dot = text.rfind('.');
    // A dot before the last slash belongs to a folder: "save.d/profile" stays whole, while
    // "save.d/profile.xml" loses its ".xml".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return text;
    return text.substr(0, dot);
}

// Reads count bytes, or fewer at the end of the file; -1 on failure.
ssize_t readFull(FileOperations& files, int fd, char* bytes, std::size_t count)
{
    std::size_t done = 0;
    // One read may deliver less than asked for, so it is repeated until the buffer is full or the
    // file ends. A read interrupted by a signal is simply tried again.
    while (done < count)
    {
        const ssize_t got = files.read(fd, bytes + done, count - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(done);
}
}

// basePath_ is computed from the member filePath_, because the parameter has been moved from by
// then; filePath_ must therefore be declared before basePath_ in the class. files is kept as a
// pointer and must outlive the serializer.
Serializer::Serializer(std::filesystem::path filePath, std::int32_t backupCount, FileOperations& files)
    : filePath_(std::move(filePath)), basePath_(withoutExtension(filePath_)), files_(&files), backupCount_(backupCount)
{
    temporaryPath_ = basePath_ + ".tmp";
    partialCopyPath_ = basePath_ + ".bak.tmp";
}

Serializer::~Serializer() = default;

std::string Serializer::typeName() const
{
    // typeid of *this gives the derived class, so log messages tell the stores apart.
    return boost::core::demangle(typeid(*this).name());
}

std::filesystem::path Serializer::getBackupPath(int slot) const
{
    // Slot 3 of "/a/profile.xml" becomes "/a/profile.03.bak". A higher slot number is a newer
    // backup.
    char suffix[24];
    std::snprintf(suffix, sizeof(suffix), ".%02d.bak", slot);
    return basePath_ + suffix;
}

// Named after the whole file name: both stores may share a folder.
std::filesystem::path Serializer::getDamagedPath() const
{
    return filePath_.string() + ".damaged";
}

// Names that differ only in ASCII case count as the same, so "Bob" finds "BOB". As addProfile asks
// this through hasProfile, such a pair can't be added there.
std::optional<std::uint32_t> Serializer::findProfile(const std::string& name) const
{
    const std::string wanted = lowerAscii(name);
    for (std::uint32_t index = 0; index < profileNames_.size(); ++index)
        if (lowerAscii(profileNames_[index]) == wanted)
            return index;
    return std::nullopt;
}

bool Serializer::switchToProfile(std::uint32_t index)
{
    // The archives set aside by a restore belong to the current profile; after a switch, a revert
    // would put them into another one.
    ORB_CHECK(!setAsideArchives_);
    if (index >= getNumProfiles())
    {
        ORB_LOG_ERROR("%s::switchToProfile(%u) - invalid profile index", typeName().c_str(), index);
        return false;
    }
    currentProfile_ = index;
    switchToProfileImpl(index);
    changed_ = true;
    return true;
}

std::optional<std::uint32_t> Serializer::addProfile(const std::string& name)
{
    if (hasProfile(name))
    {
        ORB_LOG_ERROR("%s::addProfile('%s') - duplicate profile name", typeName().c_str(), name.c_str());
        return std::nullopt;
    }
    // The new profile goes to the end of the list, so existing indices stay valid. It does not
    // become the current one.
    addProfileImpl(name);
    profileNames_.push_back(name);
    changed_ = true;
    return getNumProfiles() - 1;
}

bool Serializer::deleteProfile(std::uint32_t index)
{
    ORB_CHECK(!setAsideArchives_);
    if (index >= getNumProfiles())
    {
        ORB_LOG_ERROR("%s::deleteProfile(%u) - invalid profile index", typeName().c_str(), index);
        return false;
    }
    deleteProfileImpl(index);
    profileNames_.erase(profileNames_.begin() + index);
    changed_ = true;
    if (!currentProfile_ || *currentProfile_ < index)
        return true;
    // The profiles behind the deleted one move down by one: with profile 2 current, deleting 0
    // makes the same profile number 1.
    if (*currentProfile_ > index)
    {
        --*currentProfile_;
        return true;
    }
    // The current profile itself is gone. The one that moved into its index takes over; if the
    // last in the list was deleted, there is none and no profile is current.
    currentProfile_.reset();
    if (index < getNumProfiles())
        switchToProfile(index);
    return true;
}

SerializeArchivePtr Serializer::getLoadArchive(const std::string& name, std::optional<std::int32_t> specificVersion)
{
    // Cleared before the first return, so a mismatch from an earlier call does not linger.
    versionMismatch_ = false;
    if (!currentProfile_)
        return nullptr;
    std::int32_t version = 0;
    SerializeArchivePtr arc = getLoadArchiveImpl(name, specificVersion, version);
    if (arc)
    {
        ORB_CHECK(!specificVersion || (version == *specificVersion));
        arc->setVersion(version);
    }
    return arc;
}

SerializeArchivePtr Serializer::getSaveArchive(const std::string& name, std::int32_t version)
{
    if (!currentProfile_)
    {
        ORB_NOENTRY();
        throw std::runtime_error("attempt to save with no current profile");
    }
    // An archive of the same name is dropped first, so saving replaces it. The deletion takes
    // place even if the caller then writes nothing into the new archive.
    deleteArchiveImpl(name);
    SerializeArchivePtr arc = getSaveArchiveImpl(name, version);
    ORB_CHECK(arc);
    changed_ = true;
    return arc;
}

bool Serializer::deleteArchive(const std::string& name)
{
    if (!currentProfile_ || !deleteArchiveImpl(name))
        return false;
    changed_ = true;
    return true;
}

bool Serializer::restoreCurrentProfile(int slot)
{
    if (!currentProfile_ || slot < 1 || slot > backupCount_)
        return false;
    const std::filesystem::path path = getBackupPath(slot);
    DurableFile::ReadResult file = readFile(path);
    if (file.status != DurableFile::ReadStatus::Read)
        return false;
    // The profile is looked up in the backup by name, since its index there may have been
    // different.
    const std::string& name = getProfileName(*currentProfile_);
    std::unique_ptr<ProfileArchives> archives;
    {
        LoggerPrefix prefix("%s (%s)", typeName().c_str(), path.c_str());
        archives = readProfileArchivesImpl(file, name);
    }
    if (!archives)
        return false;
    std::unique_ptr<ProfileArchives> own = swapProfileArchivesImpl(*currentProfile_, std::move(archives));
    // Only the first restore sets archives aside. After trying slot 3 and then slot 2, the
    // set-aside ones are still those from before slot 3, and what slot 3 gave is dropped.
    if (!setAsideArchives_)
        setAsideArchives_ = std::move(own);
    ORB_LOG_WARNING("%s: profile '%s' now holds its archives from \"%s\"", typeName().c_str(), name.c_str(),
                    path.c_str());
    return true;
}

void Serializer::keepRestoredProfile()
{
    if (!setAsideArchives_)
        return;
    setAsideArchives_.reset();
    // The file on disk is treated like a damaged one from now on, through the same call that
    // load() makes. changed_ is set only here, so a restore that is reverted does not set it.
    markFileDamaged();
    changed_ = true;
}

void Serializer::revertRestoredProfile()
{
    // The swap hands back the restored archives, which are dropped at once.
    if (setAsideArchives_ && currentProfile_)
        swapProfileArchivesImpl(*currentProfile_, std::move(setAsideArchives_));
    setAsideArchives_.reset();
}

void Serializer::load()
{
    DurableFile::ReadResult file = readFile(filePath_);
    if (file.status == DurableFile::ReadStatus::Missing)
    {
        // Removed by hand or by some tool: whole backups beside it still
        // hold the game, and a first start's flushes would push them out.
        if (readNewestWholeBackup("missing"))
            corrupted_ = true;
        return;
    }
    if (file.status == DurableFile::ReadStatus::Failed)
    {
        // It may read again later: it is never replaced.
        corrupted_ = true;
        fileProtected_ = true;
        // Taken while errno still holds the error of the failed read; flush() reports it as its
        // own error each time it refuses to write.
        protectedReason_ = std::error_code(errno, std::generic_category());
        return;
    }
    // Up to two kinds of further reads can follow a failure here, and onProfileLoaded expects
    // names not yet in the list, so a failed readImpl must not leave its profiles behind.
    if (readImpl(file, false))
        return;
    corrupted_ = true;
    markFileDamaged();
    // The damaged file itself is read again, now with true, only when no backup is whole.
    if (!readNewestWholeBackup("damaged"))
        readImpl(file, true);
}

DurableFile::ReadResult Serializer::readFile(const std::filesystem::path& path) const
{
    return DurableFile::read(*files_, path, readPadding);
}

bool Serializer::readNewestWholeBackup(const char* fileState)
{
    // Goes from the highest slot down, newest first. Slots that are empty or can't be read are
    // passed over without a message: with three slots and two taken, slot 3 is skipped and slot 2
    // tried.
    for (int slot = backupCount_; slot > 0; --slot)
    {
        const std::filesystem::path path = getBackupPath(slot);
        DurableFile::ReadResult backup = readFile(path);
        if (backup.status != DurableFile::ReadStatus::Read)
            continue;
        if (readImpl(backup, false))
        {
            restoredFromBackup_ = true;
            ORB_LOG_WARNING("the file is %s; its newest whole backup \"%s\" is read instead", fileState, path.c_str());
            return true;
        }
        ORB_LOG_WARNING("backup \"%s\" is damaged too", path.c_str());
    }
    return false;
}

void Serializer::onProfileLoaded(const std::string& name)
{
    ORB_CHECK(!hasProfile(name));
    // Unlike addProfile, this leaves changed_ alone and does not call addProfileImpl, as the
    // profile comes from stored data.
    profileNames_.push_back(name);
}

void Serializer::initCurrentProfileIndex(std::uint32_t index)
{
    ORB_CHECK(index < getNumProfiles());
    // An index out of range leaves the current profile as it was. Neither switchToProfileImpl nor
    // changed_ is involved, unlike in switchToProfile.
    if (index < getNumProfiles())
        currentProfile_ = index;
}

bool Serializer::flush()
{
    flushError_.clear();
    if (fileProtected_)
    {
        ORB_LOG_ERROR("%s: \"%s\" could not be read at start, so it is not overwritten", typeName().c_str(),
                      filePath_.c_str());
        flushError_ = protectedReason_;
        return false;
    }
    // Comes before anything is written: while the damaged file can't be kept, it is not
    // overwritten, and the next flush tries again.
    if (damagedFileToKeep_ && !keepDamagedFile())
        return false;
    if (!DurableFile::write(*files_, temporaryPath_, flushImpl()))
        return noteFailure();
    // A damaged file was kept aside: it must not push a whole backup out.
    if ((fileDamaged_ || backup()) && (DurableFile::replace(*files_, temporaryPath_, filePath_) || noteFailure()))
    {
        // The flags change only once the new file is in place. After a failure changed_ stays set,
        // so the data still counts as unsaved.
        fileDamaged_ = false;
        changed_ = false;
        return true;
    }
    DurableFile::remove(*files_, temporaryPath_);
    return false;
}

bool Serializer::noteFailure()
{
    // The first error of a flush wins; later ones come from the cleanup or from callers further
    // up. It must be called before anything else can change errno, and falls back to EIO when
    // errno is 0. Returning false lets it end a chain of || conditions.
    if (!flushError_)
        flushError_ = std::error_code(errno != 0 ? errno : EIO, std::generic_category());
    return false;
}

bool Serializer::keepDamagedFile()
{
    const std::filesystem::path damaged = getDamagedPath();
    ORB_LOG_WARNING("%s: keeping the damaged \"%s\" as \"%s\"", typeName().c_str(), filePath_.c_str(), damaged.c_str());
    // No file means nothing to keep, which counts as success. Otherwise the file is copied rather
    // than moved, so it stays in its place until the new one replaces it. An earlier damaged copy
    // is replaced.
    if (!DurableFile::exists(*files_, filePath_) ||
        (writePartialCopy() && DurableFile::replace(*files_, partialCopyPath_, damaged)))
    {
        damagedFileToKeep_ = false;
        return true;
    }
    noteFailure();
    DurableFile::remove(*files_, partialCopyPath_);
    ORB_LOG_ERROR("%s: can't keep the damaged \"%s\", so it is not overwritten", typeName().c_str(), filePath_.c_str());
    return false;
}

bool Serializer::backup()
{
    if (backupCount_ <= 0)
        return true;
    LoggerPrefix prefix("%s::backup()", typeName().c_str());
    if (!DurableFile::exists(*files_, filePath_))
        return true;

    // Zero means that all slots are taken. With three slots, of which 1 and 2 are taken, freeSlot
    // is 3 and newestSlot 2; with all taken, freeSlot is 0 and newestSlot 3; with none taken, they
    // are 1 and 0.
    int freeSlot = 0;
    for (int slot = 1; slot <= backupCount_ && freeSlot == 0; ++slot)
        if (!DurableFile::exists(*files_, getBackupPath(slot)))
            freeSlot = slot;

    // After a flush that failed once its backup was made, the newest backup
    // already holds the file.
    const int newestSlot = freeSlot == 0 ? backupCount_ : freeSlot - 1;
    // The first comparison covers a flush that would change nothing: the new content in the
    // temporary file equals the old. True tells flush() that the file may be replaced, not that a
    // backup was made.
    if (areFilesEqual(temporaryPath_, filePath_, *files_) ||
        (newestSlot > 0 && areFilesEqual(getBackupPath(newestSlot), filePath_, *files_)))
    {
        ORB_LOG_INFO("file hasn't changed since last backup, skipping backup");
        return true;
    }
    if (freeSlot == 0)
        ORB_LOG_INFO("all backup slots taken, deleting the oldest one and renaming other backups...");
    const std::filesystem::path target = getBackupPath(freeSlot == 0 ? backupCount_ : freeSlot);
    ORB_LOG_INFO("copying \"%s\" to \"%s\"", filePath_.c_str(), target.c_str());
    // The copy is whole before any backup moves, so a failed copy costs none.
    if (writePartialCopy() && (freeSlot != 0 || rotateBackups()) &&
        DurableFile::replace(*files_, partialCopyPath_, target))
        return true;
    // The error is noted before the cleanup, which may change errno.
    noteFailure();
    DurableFile::remove(*files_, partialCopyPath_);
    ORB_LOG_ERROR("can't back up \"%s\" to \"%s\", so it is not replaced", filePath_.c_str(), target.c_str());
    return false;
}

// With three slots, 2 replaces 1 and then 3 replaces 2. The loop has to go upward: moving 3 first
// would destroy the backup in 2 before it had moved to 1.
bool Serializer::rotateBackups()
{
    // Each rename replaces the slot below in one step: the oldest goes, the
    // others move down, and the newest slot is left for the copy, which
    // replaces it (with one slot, the copy alone replaces the oldest).
    for (int slot = 2; slot <= backupCount_; ++slot)
        if (!DurableFile::replace(*files_, getBackupPath(slot), getBackupPath(slot - 1)))
            return false;
    return true;
}

// Both backups and the kept damaged file are made through this one path and then renamed into
// place, so an interrupted copy does not show up under a final name. A file that is missing or
// unreadable gives false.
bool Serializer::writePartialCopy()
{
    const DurableFile::ReadResult current = DurableFile::read(*files_, filePath_);
    return current.status == DurableFile::ReadStatus::Read &&
           DurableFile::write(*files_, partialCopyPath_, current.content());
}

// A file that can't be opened or read makes the result false, so in backup() a doubt leads to
// another copy rather than to a skipped one.
bool Serializer::areFilesEqual(const std::filesystem::path& path1, const std::filesystem::path& path2,
                               FileOperations& files)
{
    if (path1 == path2)
        return true;
    const int fd1 = files.open(path1.c_str(), O_RDONLY | O_CLOEXEC, 0);
    const int fd2 = fd1 < 0 ? -1 : files.open(path2.c_str(), O_RDONLY | O_CLOEXEC, 0);
    bool equal = false;
    struct stat status1;
    struct stat status2;
    // Different sizes settle the question without reading any content.
    if (fd2 >= 0 && files.fstat(fd1, &status1) == 0 && files.fstat(fd2, &status2) == 0 &&
        status1.st_size == status2.st_size)
    {
        constexpr std::size_t chunkSize = 10240;
        std::vector<char> chunk1(chunkSize);
        std::vector<char> chunk2(chunkSize);
        for (;;)
        {
            // readFull fills each chunk unless the file ends, so different counts mean different
            // files and not just a short read. Two zero counts mean that both ended with all
            // chunks equal.
            const ssize_t count1 = readFull(files, fd1, chunk1.data(), chunkSize);
            const ssize_t count2 = readFull(files, fd2, chunk2.data(), chunkSize);
            if (count1 < 0 || count1 != count2 || !std::equal(chunk1.begin(), chunk1.begin() + count1, chunk2.begin()))
                break;
            if (count1 == 0)
            {
                equal = true;
                break;
            }
        }
    }
    if (fd2 >= 0)
        files.close(fd2);
    if (fd1 >= 0)
        files.close(fd1);
    return equal;
}
