/*
 * Keeps the whole store as one XML document in memory and edits that document directly. Loading
 * parses it, and indexing then collects raw pointers to its profile elements, in the same order as
 * the base class's names, and to the archive elements of the current profile only. Lookups go
 * through these lists, so whatever removes or replaces an element must also update them. Flushing
 * prints the document to text.
 */
#include "engine/internals/serialize/serializer_xml.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/durable_file.h"
#include "engine/internals/serialize/serialize_archive_xml_loading.h"
#include "engine/internals/serialize/serialize_archive_xml_saving.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{
// Reads a leading decimal integer as the C library's %d conversion does
// ("3a" reads 3); none when the text does not begin with one or overflows.
std::optional<std::int32_t> leadingInteger(const char* text)
{
    // strtol sets errno on overflow but does not reset it on success, so an older ERANGE would
    // otherwise make a good number look bad.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // An end equal to the start means no digits were found. The limits matter where long has 64
    // bits: 2147483648 fits there without ERANGE but not in the result.
    if (end == text || errno == ERANGE || value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}
}

SerializerXml::SerializerXml(const std::filesystem::path& filePath, std::int32_t backupCount, FileOperations& files)
    : Serializer(filePath, backupCount, files)
{
    LoggerPrefix prefix("%s (%s)", typeName().c_str(), filePath.c_str());
    load();
    // Has to follow load, which only fills the document. It is also needed when nothing was read,
    // because it creates the root element that the other methods rely on.
    indexDocument();
}

SerializerXml::~SerializerXml()
{
    // Flushed here because printing needs this class's flushImpl and document, which no longer
    // exist in the base destructor.
    if (hasUnflushedChanges())
        flush();
}

bool SerializerXml::parseStore(const DurableFile::ReadResult& file, TiXmlDocument& document)
{
    // Parse gets no size and reads up to a zero byte, so the buffer must be zero-terminated.
    document.Parse(reinterpret_cast<const char*>(file.bytes.get()));
    if (isWellFormedStore(document))
        return true;
    // Two kinds of damage end here: text that is not XML, for which the parser has a description,
    // and valid XML of the wrong shape, for which it has none.
    if (document.Error())
        ORB_LOG_ERROR("the file is damaged: %s", document.ErrorDesc());
    else
        ORB_LOG_ERROR("the file is damaged: it does not hold a list of profiles");
    return false;
}

bool SerializerXml::readImpl(DurableFile::ReadResult& file, bool)
{
    // Nothing of a damaged document is kept.
    if (parseStore(file, document_))
        return true;
    // Clear deletes the nodes but leaves the error state, so both calls are needed to get back to
    // an empty document that indexDocument can build on.
    document_.Clear();
    document_.ClearError();
    return false;
}

void SerializerXml::indexDocument()
{
    xmlProfiles_ = document_.FirstChildElement("profiles");
    if (!xmlProfiles_)
    {
        // A store that starts empty gets its root here. The document owns the new element from
        // this call on.
        TiXmlNode* root = document_.LinkEndChild(new TiXmlElement("profiles"));
        xmlProfiles_ = root ? root->ToElement() : nullptr;
        ORB_CHECK(xmlProfiles_);
    }

    // Points into the attribute's own text, so it must not be used after SetAttribute changes
    // "current" below.
    const char* currentName = xmlProfiles_->Attribute("current");
    for (TiXmlElement* profile = xmlProfiles_->FirstChildElement("profile"); profile;
         profile = profile->NextSiblingElement("profile"))
    {
        profileElements_.push_back(profile);
        // The name cannot be null here: isWellFormedStore refuses a document with an unnamed
        // profile.
        const std::string name = profile->Attribute("name");
        onProfileLoaded(name);
        if (currentName && name == currentName)
            initCurrentProfileIndex(getNumProfiles() - 1);
    }
    if (!getCurrentProfileIndex())
    {
        if (currentName)
            ORB_LOG_WARNING("can't find current profile '%s' - trying to use first available", currentName);
        else
            ORB_LOG_WARNING("current profile not set - trying to use first available");
        if (getNumProfiles() > 0)
        {
            // The attribute has to follow the chosen index, since the next flush prints the
            // document as it stands.
            xmlProfiles_->SetAttribute("current", getProfileName(0));
            initCurrentProfileIndex(0);
        }
    }
    // Comes last because it lists the archives of the profile that was made current above.
    refreshArchiveElements();
}

bool SerializerXml::isWellFormedStore(const TiXmlDocument& document)
{
    if (document.Error())
        return false;
    const TiXmlElement* root = document.RootElement();
    if (!root || std::strcmp(root->Value(), "profiles") != 0)
        return false;
    // Checks only the root's direct children. A root without children passes as an empty store,
    // and unnamed archives are left to refreshArchiveElements.
    for (const TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement())
        if (std::strcmp(child->Value(), "profile") != 0 || !child->Attribute("name"))
            return false;
    return true;
}

TiXmlElement* SerializerXml::currentProfileElement() const
{
    const auto current = getCurrentProfileIndex();
    return current ? profileElements_[*current] : nullptr;
}

void SerializerXml::refreshArchiveElements()
{
    // Cleared before the early returns, so that no pointers of the former profile remain when none
    // is current.
    archiveElements_.clear();
    if (!getCurrentProfileIndex())
        return;
    TiXmlElement* xmlProfile = currentProfileElement();
    ORB_CHECK(xmlProfile);
    if (!xmlProfile)
        return;
    for (TiXmlElement* archive = xmlProfile->FirstChildElement("archive"); archive;
         archive = archive->NextSiblingElement("archive"))
    {
        // An unnamed archive cannot be looked up but stays in the document, so a flush writes it
        // out again.
        if (archive->Attribute("name"))
            archiveElements_.push_back(archive);
        else
            ORB_LOG_ERROR("%s::refreshArchiveElements() - skipping unnamed archive", typeName().c_str());
    }
}

TiXmlElement* SerializerXml::findArchiveElement(const std::string& wanted) const
{
    for (TiXmlElement* archive : archiveElements_)
    {
        const char* name = archive->Attribute("name");
        ORB_CHECK(name);
        if (name && wanted == name)
            return archive;
    }
    return nullptr;
}

std::unique_ptr<Serializer::ProfileArchives> SerializerXml::readProfileArchivesImpl(DurableFile::ReadResult& file,
                                                                                    const std::string& name)
{
    // A separate document, so that looking into a backup leaves the store's own one untouched.
    TiXmlDocument document;
    if (!parseStore(file, document))
        return nullptr;
    for (const TiXmlElement* profile = document.RootElement()->FirstChildElement("profile"); profile;
         profile = profile->NextSiblingElement("profile"))
    {
        if (name != profile->Attribute("name"))
            continue;
        auto archives = std::make_unique<HeldArchives>();
        // A deep copy is needed because the local document deletes its elements when this method
        // returns.
        archives->profile.reset(profile->Clone()->ToElement());
        return archives;
    }
    return nullptr;
}

std::unique_ptr<Serializer::ProfileArchives> SerializerXml::swapProfileArchivesImpl(
    std::uint32_t index, std::unique_ptr<ProfileArchives> archives)
{
    auto& incoming = static_cast<HeldArchives&>(*archives);
    TiXmlElement* own = profileElements_[index];
    auto previous = std::make_unique<HeldArchives>();
    // Copied before the replacement, which deletes the profile's present element together with its
    // archives.
    previous->profile.reset(own->Clone()->ToElement());
    // The document takes a copy in the element's place.
    TiXmlNode* replaced = xmlProfiles_->ReplaceChild(own, *incoming.profile);
    ORB_CHECK(replaced);
    if (replaced)
        profileElements_[index] = replaced->ToElement();
    // The listed archives were children of the deleted element, so for the current profile the
    // list has to be rebuilt.
    if (getCurrentProfileIndex() == index)
        refreshArchiveElements();
    return previous;
}

std::span<const std::span<const std::uint8_t>> SerializerXml::flushImpl()
{
    // A printer's text only grows, so each flush prints with a new one.
    printer_.emplace();
    // Stream printing leaves out indentation and line breaks, which keeps the file small.
    printer_->SetStreamPrinting();
    document_.Accept(&*printer_);
    // The span points into the printer's text. Both are members so that the chunk outlives this
    // call, until the next flush replaces the printer.
    image_ = {reinterpret_cast<const std::uint8_t*>(printer_->CStr()), printer_->Size()};
    return {&image_, 1};
}

void SerializerXml::switchToProfileImpl(std::uint32_t index)
{
    const char* profileName = profileElements_[index]->Attribute("name");
    ORB_CHECK(profileName);
    ORB_CHECK(xmlProfiles_);
    if (profileName && xmlProfiles_)
        xmlProfiles_->SetAttribute("current", profileName);
    // Works from the base class's current index and not from the parameter, so that index must
    // already be the new one when this method is called.
    refreshArchiveElements();
}

void SerializerXml::addProfileImpl(const std::string& name)
{
    auto* profile = new TiXmlElement("profile");
    profile->SetAttribute("name", name);
    // Linked at the end, which matches the position that its pointer takes in profileElements_.
    TiXmlNode* linked = xmlProfiles_->LinkEndChild(profile);
    TiXmlElement* xmlProfile = linked ? linked->ToElement() : nullptr;
    ORB_CHECK(xmlProfile);
    profileElements_.push_back(xmlProfile);
}

void SerializerXml::deleteProfileImpl(std::uint32_t index)
{
    // Removing the profile deletes its archives as well, so their pointers go first. The
    // comparison needs the current index as it was before the deletion.
    if (getCurrentProfileIndex() == index)
        archiveElements_.clear();
    // Deletes the element; the line after it only drops the pointer left in the list.
    xmlProfiles_->RemoveChild(profileElements_[index]);
    profileElements_.erase(profileElements_.begin() + index);
}

SerializeArchivePtr SerializerXml::getLoadArchiveImpl(const std::string& name, std::optional<std::int32_t> requested,
                                                      std::int32_t& version)
{
    TiXmlElement* archive = findArchiveElement(name);
    if (!archive)
        return nullptr;
    // An archive without a version attribute passes for the requested version: asked for 4 it
    // reports 4, and asked for none it reports 0.
    std::int32_t stored = requested.value_or(0);
    if (const char* text = archive->Attribute("version"))
    {
        // A version of "3a" counts as 3. One without a leading number makes the load fail, but
        // without setting the mismatch flag.
        const auto parsed = leadingInteger(text);
        if (!parsed)
        {
            ORB_LOG_ERROR("invalid version '%s' of archive '%s'", text, name.c_str());
            return nullptr;
        }
        stored = *parsed;
    }
    if (requested && *requested != stored)
    {
        markVersionMismatch();
        return nullptr;
    }
    version = stored;
    return new SerializeArchiveXmlLoading(archive);
}

SerializeArchivePtr SerializerXml::getSaveArchiveImpl(const std::string& name, std::int32_t version)
{
    TiXmlElement* xmlProfile = currentProfileElement();
    ORB_CHECK(xmlProfile);
    if (!xmlProfile)
        return nullptr;
    // Appends without looking for an archive of the same name. The old one must have been deleted
    // before, or findArchiveElement would keep returning it, as it takes the first match.
    auto* created = new TiXmlElement("archive");
    created->SetAttribute("version", version);
    created->SetAttribute("name", name);
    TiXmlNode* linked = xmlProfile->LinkEndChild(created);
    TiXmlElement* xmlArchive = linked ? linked->ToElement() : nullptr;
    ORB_CHECK(xmlArchive);
    if (!xmlArchive)
        return nullptr;
    // Keeps the list in step, so the new archive can be found without a refresh.
    archiveElements_.push_back(xmlArchive);
    return new SerializeArchiveXmlSaving(xmlArchive);
}

bool SerializerXml::deleteArchiveImpl(const std::string& name)
{
    TiXmlElement* archive = findArchiveElement(name);
    if (!archive)
        return false;
    // Taken off the list before RemoveChild deletes the element, so that the list holds no
    // dangling pointer.
    std::erase(archiveElements_, archive);
    archive->Parent()->RemoveChild(archive);
    return true;
}
