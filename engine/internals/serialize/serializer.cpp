#include "serialize/serializer.h"

#include "logger/logger.h"
#include "serialize/durable_file.h"

#include <boost/core/demangle.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <typeinfo>

namespace
{
std::string lowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The path up to the last dot of its last component, or all of it when that
// component has no dot.
std::string withoutExtension(const std::filesystem::path& path)
{
    const std::string text = path.string();
    const std::size_t slash = text.rfind('/');
    const std::size_t dot = text.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return text;
    return text.substr(0, dot);
}

bool fileExists(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}
}

Serializer::Serializer(std::filesystem::path filePath, std::int32_t backupCount)
    : filePath_(std::move(filePath)), basePath_(withoutExtension(filePath_)), backupCount_(backupCount)
{
    temporaryPath_ = basePath_ + ".tmp";
}

Serializer::~Serializer() = default;

std::string Serializer::typeName() const
{
    return boost::core::demangle(typeid(*this).name());
}

std::filesystem::path Serializer::getBackupPath(int slot) const
{
    char suffix[24];
    std::snprintf(suffix, sizeof(suffix), ".%02d.bak", slot);
    return basePath_ + suffix;
}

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
    if (index >= getNumProfiles())
    {
        ORB_LOG_ERROR("%s::switchToProfile(%u) - invalid profile index", typeName().c_str(), index);
        return false;
    }
    currentProfile_ = index;
    switchToProfileImpl(index);
    return true;
}

std::optional<std::uint32_t> Serializer::addProfile(const std::string& name)
{
    if (hasProfile(name))
    {
        ORB_LOG_ERROR("%s::addProfile('%s') - duplicate profile name", typeName().c_str(), name.c_str());
        return std::nullopt;
    }
    addProfileImpl(name);
    profileNames_.push_back(name);
    return getNumProfiles() - 1;
}

bool Serializer::deleteProfile(std::uint32_t index)
{
    if (index >= getNumProfiles())
    {
        ORB_LOG_ERROR("%s::deleteProfile(%u) - invalid profile index", typeName().c_str(), index);
        return false;
    }
    deleteProfileImpl(index);
    profileNames_.erase(profileNames_.begin() + index);
    if (!currentProfile_ || *currentProfile_ < index)
        return true;
    if (*currentProfile_ > index)
    {
        --*currentProfile_;
        return true;
    }
    currentProfile_.reset();
    if (index < getNumProfiles())
        switchToProfile(index);
    return true;
}

SerializeArchivePtr Serializer::getLoadArchive(const std::string& name, std::optional<std::int32_t> specificVersion)
{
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
    deleteArchiveImpl(name);
    SerializeArchivePtr arc = getSaveArchiveImpl(name, version);
    ORB_CHECK(arc);
    return arc;
}

bool Serializer::deleteArchive(const std::string& name)
{
    return currentProfile_ && deleteArchiveImpl(name);
}

void Serializer::onProfileLoaded(const std::string& name)
{
    ORB_CHECK(!hasProfile(name));
    profileNames_.push_back(name);
}

void Serializer::initCurrentProfileIndex(std::uint32_t index)
{
    ORB_CHECK(index < getNumProfiles());
    if (index < getNumProfiles())
        currentProfile_ = index;
}

bool Serializer::flush()
{
    if (fileProtected_)
    {
        ORB_LOG_ERROR("%s: \"%s\" could not be read at start, so it is not overwritten", typeName().c_str(),
                      filePath_.c_str());
        return false;
    }
    if (!DurableFile::write(temporaryPath_, flushImpl()))
        return false;
    backup();
    if (DurableFile::replace(temporaryPath_, filePath_))
        return true;
    DurableFile::remove(temporaryPath_);
    return false;
}

void Serializer::backup()
{
    if (backupCount_ <= 0)
        return;
    LoggerPrefix prefix("%s::backup()", typeName().c_str());
    if (!fileExists(filePath_))
        return;

    int freeSlot = 0;
    for (int slot = 1; slot <= backupCount_ && freeSlot == 0; ++slot)
        if (!fileExists(getBackupPath(slot)))
            freeSlot = slot;

    if (areFilesEqual(temporaryPath_, filePath_))
    {
        ORB_LOG_INFO("file hasn't changed since last backup, skipping backup");
        return;
    }
    if (freeSlot == 0)
    {
        ORB_LOG_INFO("all backup slots taken, deleting the oldest one and renaming other backups...");
        rotateBackups();
        freeSlot = backupCount_;
    }
    const std::filesystem::path target = getBackupPath(freeSlot);
    ORB_LOG_INFO("copying \"%s\" to \"%s\"", filePath_.c_str(), target.c_str());
    copyToBackup(target);
}

void Serializer::rotateBackups()
{
    // Each rename replaces the slot below in one step: the oldest goes, the
    // others move down, and the newest slot is left free.
    if (backupCount_ == 1)
    {
        DurableFile::remove(getBackupPath(1));
        return;
    }
    for (int slot = 2; slot <= backupCount_; ++slot)
        DurableFile::replace(getBackupPath(slot), getBackupPath(slot - 1));
}

bool Serializer::copyToBackup(const std::filesystem::path& backupPath)
{
    const DurableFile::ReadResult current = DurableFile::read(filePath_);
    if (current.status != DurableFile::ReadStatus::Read)
        return false;
    const std::filesystem::path partial = basePath_ + ".bak.tmp";
    if (DurableFile::write(partial, current.bytes) && DurableFile::replace(partial, backupPath))
        return true;
    DurableFile::remove(partial);
    return false;
}

bool Serializer::areFilesEqual(const std::filesystem::path& path1, const std::filesystem::path& path2)
{
    if (path1 == path2)
        return true;
    std::ifstream file1(path1, std::ios::binary);
    std::ifstream file2(path2, std::ios::binary);
    if (!file1 || !file2)
        return false;
    std::error_code error1;
    std::error_code error2;
    if (std::filesystem::file_size(path1, error1) != std::filesystem::file_size(path2, error2) || error1 || error2)
        return false;
    constexpr std::size_t chunkSize = 10240;
    std::vector<char> chunk1(chunkSize);
    std::vector<char> chunk2(chunkSize);
    while (file1 && file2)
    {
        file1.read(chunk1.data(), chunkSize);
        file2.read(chunk2.data(), chunkSize);
        if (file1.gcount() != file2.gcount() ||
            !std::equal(chunk1.begin(), chunk1.begin() + file1.gcount(), chunk2.begin()))
            return false;
    }
    return file1.eof() && file2.eof();
}
