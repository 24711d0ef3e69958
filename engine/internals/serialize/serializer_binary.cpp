/*
 * Keeps the profiles as records in memory and translates them to and from one length-prefixed
 * binary image. Reading parses the image into records whose payloads still point into it, so the
 * image has to outlive them. Saving an archive first needs its old record emptied, and from then
 * on the payload lives in the record's own buffer. Flushing writes only names, counts and sizes
 * into a separate buffer and strings them together with the payloads as chunks, without copying
 * the payloads.
 */
#include "engine/internals/serialize/serializer_binary.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/byte_reader.h"
#include "engine/internals/serialize/durable_file.h"
#include "engine/internals/serialize/serialize_archive_bin_vec_loading.h"
#include "engine/internals/serialize/serialize_archive_bin_vec_saving.h"

SerializerBinary::SerializerBinary(const std::filesystem::path& filePath, std::int32_t backupCount,
                                   FileOperations& files)
    : Serializer(filePath, backupCount, files)
{
    LoggerPrefix prefix("%s (%s)", typeName().c_str(), filePath.c_str());
    // Called here and not in the base constructor, because reading the file goes through readImpl,
    // which is dispatched to this class only once the base part is complete.
    load();
}

SerializerBinary::~SerializerBinary()
{
    // The flush has to happen in this destructor: it needs flushImpl and the records, and both are
    // gone by the time the base destructor runs.
    if (hasUnflushedChanges())
        flush();
}

void SerializerBinary::ArchiveRecord::ownPayload()
{
    if (!stored)
        return;
    // Rounds up to whole granules: 1500 bytes give (1500 + 1023) / 1024 = 2 granules, so data gets
    // 2048 bytes, the last 548 of them zero.
    const std::uint32_t granules = (usedSize + Const::archiveGranularity - 1) / Const::archiveGranularity;
    data.assign(std::size_t(granules) * Const::archiveGranularity, 0);
    std::copy(stored, stored + usedSize, data.begin());
    // From here payload() returns data, so the image may be freed.
    stored = nullptr;
}

bool SerializerBinary::readImpl(DurableFile::ReadResult& file, bool keepDamaged)
{
    // Parsing fills locals first. When a damaged file is refused, the store is unchanged and the
    // caller still owns the bytes.
    std::string currentName;
    Profiles profiles;
    bool whole = true;
    try
    {
        parse(file, currentName, profiles);
    }
    catch (const SerializeUtils::Exception&)
    {
        whole = false;
    }
    if (!whole && !keepDamaged)
    {
        ORB_LOG_ERROR("the file is damaged");
        return false;
    }
    if (!whole)
        ORB_LOG_ERROR("the file is damaged; %zu profile(s) before the damage were kept", profiles.size());
    // Moving the pointer leaves the array at its address, so the payload pointers that parse took
    // stay valid.
    fileImage_ = std::move(file.bytes);
    for (std::unique_ptr<ProfileRecord>& profile : profiles)
    {
        onProfileLoaded(profile->name);
        if (profile->name == currentName)
            initCurrentProfileIndex(getNumProfiles() - 1);
        profiles_.push_back(std::move(profile));
    }
    // The fallback to the first profile is for whole files only. After damage the named profile
    // may simply not have been reached, so none is made current here.
    if (whole && !getCurrentProfileIndex())
    {
        ORB_LOG_WARNING("can't find current profile '%s' - trying to use first available", currentName.c_str());
        if (getNumProfiles() > 0)
            initCurrentProfileIndex(0);
    }
    return whole;
}

void SerializerBinary::parse(const DurableFile::ReadResult& file, std::string& currentName, Profiles& profiles)
{
    ByteReader reader(file.bytes.get(), file.size);
    currentName = reader.readString32();
    const auto profileCount = reader.read<std::uint32_t>();
    // Every count below is bounded by the bytes left: each entry it counts
    // reads at least one length field or throws.
    for (std::uint32_t p = 0; p < profileCount; ++p)
    {
        auto profile = std::make_unique<ProfileRecord>();
        profile->name = reader.readString32();
        const auto archiveCount = reader.read<std::uint32_t>();
        for (std::uint32_t a = 0; a < archiveCount; ++a)
        {
            auto record = std::make_unique<ArchiveRecord>();
            record->name = reader.readString32();
            record->version = reader.read<std::int32_t>();
            const auto size = reader.read<std::uint32_t>();
            // Taken before the skip, since the reader stands at the first payload byte only now.
            record->stored = reader.current();
            reader.advance(size);
            record->usedSize = size;
            profile->archives.push_back(std::move(record));
        }
        // Added only after its last archive was read: with damage inside the second of three
        // profiles, the caller finds just the first one in the list.
        profiles.push_back(std::move(profile));
    }
}

std::unique_ptr<Serializer::ProfileArchives> SerializerBinary::readProfileArchivesImpl(DurableFile::ReadResult& file,
                                                                                       const std::string& name)
{
    std::string currentName;
    Profiles profiles;
    try
    {
        parse(file, currentName, profiles);
    }
    catch (const SerializeUtils::Exception&)
    {
        ORB_LOG_ERROR("the file is damaged");
        return nullptr;
    }
    for (std::unique_ptr<ProfileRecord>& profile : profiles)
    {
        // With duplicate names the first profile in the file is taken.
        if (profile->name != name)
            continue;
        // The image goes with this call.
        for (std::unique_ptr<ArchiveRecord>& record : profile->archives)
            record->ownPayload();
        auto archives = std::make_unique<HeldArchives>();
        archives->archives = std::move(profile->archives);
        return archives;
    }
    return nullptr;
}

std::unique_ptr<Serializer::ProfileArchives> SerializerBinary::swapProfileArchivesImpl(
    std::uint32_t index, std::unique_ptr<ProfileArchives> archives)
{
    // The cast is unchecked: the holder must come from this class, through readProfileArchivesImpl
    // or an earlier swap.
    auto& incoming = static_cast<HeldArchives&>(*archives);
    // The holder passed in goes back out with the profile's former archives, so swapping it in
    // again undoes the exchange.
    std::swap(incoming.archives, profiles_[index]->archives);
    return archives;
}

// Also returns records emptied by deleteArchiveImpl, so a caller that wants content has to test
// isEmpty itself.
SerializerBinary::ArchiveRecord* SerializerBinary::findArchive(const std::string& name) const
{
    const auto current = getCurrentProfileIndex();
    if (!current)
        return nullptr;
    for (const auto& record : profiles_[*current]->archives)
        if (record->name == name)
            return record.get();
    return nullptr;
}

std::span<const std::span<const std::uint8_t>> SerializerBinary::flushImpl()
{
    using SerializeUtils::writeString;
    using SerializeUtils::writeValue;

    // The framing goes to buffer_, which may move as it grows, so the chunks
    // are first noted as where each payload follows the framing written so far.
    struct Payload
    {
        std::uint32_t framingEnd;
        const ArchiveRecord* record;
    };
    std::vector<Payload> payloads;
    // Writing restarts at the front of buffer_, which keeps its allocation between flushes. The
    // end of the framing is therefore position, not the size of the buffer.
    std::uint32_t position = 0;
    const auto current = getCurrentProfileIndex();
    writeString(position, buffer_, current ? getProfileName(*current) : std::string());
    writeValue(position, buffer_, static_cast<std::uint32_t>(profiles_.size()));
    for (const auto& profile : profiles_)
    {
        writeString(position, buffer_, profile->name);
        // Emptied records are skipped below, so they must not be counted either; otherwise parse
        // would take the next profile's bytes for an archive.
        std::uint32_t nonEmpty = 0;
        for (const auto& record : profile->archives)
            nonEmpty += record->isEmpty() ? 0 : 1;
        writeValue(position, buffer_, nonEmpty);
        for (const auto& record : profile->archives)
        {
            if (record->isEmpty())
                continue;
            writeString(position, buffer_, record->name);
            writeValue(position, buffer_, record->version);
            writeValue(position, buffer_, record->usedSize);
            payloads.push_back({position, record.get()});
        }
    }

    chunks_.clear();
    std::uint32_t framingStart = 0;
    // With framing ends at 40 and 70 and a final position of 90, the chunks are bytes 0 to 40, the
    // first payload, bytes 40 to 70, the second payload, and bytes 70 to 90.
    for (const Payload& payload : payloads)
    {
        chunks_.emplace_back(buffer_.data() + framingStart, payload.framingEnd - framingStart);
        chunks_.emplace_back(payload.record->payload(), payload.record->usedSize);
        framingStart = payload.framingEnd;
    }
    // Holds the framing after the last payload, such as profiles without archives. It has length
    // zero when a payload comes last, and is the whole file when there are no payloads.
    chunks_.emplace_back(buffer_.data() + framingStart, position - framingStart);
    return chunks_;
}

// Nothing to update: the base class holds the index, and flushImpl looks up the current name from
// it.
void SerializerBinary::switchToProfileImpl(std::uint32_t) {}

void SerializerBinary::addProfileImpl(const std::string& name)
{
    auto profile = std::make_unique<ProfileRecord>();
    profile->name = name;
    profiles_.push_back(std::move(profile));
}

void SerializerBinary::deleteProfileImpl(std::uint32_t index)
{
    // Later profiles move down by one, so indices into profiles_ have to be shifted together with
    // the base class's names.
    profiles_.erase(profiles_.begin() + index);
}

SerializeArchivePtr SerializerBinary::getLoadArchiveImpl(const std::string& name, std::optional<std::int32_t> requested,
                                                         std::int32_t& version)
{
    const ArchiveRecord* record = findArchive(name);
    // A deleted archive counts as missing, whatever version was asked for, and does not set the
    // mismatch flag.
    if (!record || record->isEmpty())
        return nullptr;
    if (requested && *requested != record->version)
    {
        markVersionMismatch();
        return nullptr;
    }
    version = record->version;
    // Read as if padded with zeros to whole granules, as a saved archive is.
    const std::uint32_t granules = (record->usedSize + Const::archiveGranularity - 1) / Const::archiveGranularity;
    // The last argument is the number of padding zeros: a used size of 1500 gives 2048 - 1500 =
    // 548.
    return new SerializeArchiveBinVecLoading(record->payload(), record->usedSize,
                                             std::size_t(granules) * Const::archiveGranularity - record->usedSize);
}

SerializeArchivePtr SerializerBinary::getSaveArchiveImpl(const std::string& name, std::int32_t version)
{
    ArchiveRecord* record = findArchive(name);
    if (record)
    {
        const ArchiveRecord& arc = *record;
        // An existing record must have gone through deleteArchiveImpl first. That also clears
        // stored; if it were still set, payload() would go on returning the old bytes instead of
        // data.
        ORB_CHECK(arc.isEmpty());
    }
    else
    {
        auto created = std::make_unique<ArchiveRecord>();
        created->name = name;
        // Stays valid after the move into the list, since the record itself is on the heap and
        // only its owner moves.
        record = created.get();
        profiles_[*getCurrentProfileIndex()]->archives.push_back(std::move(created));
    }
    record->version = version;
    return new SerializeArchiveBinVecSaving(record->data, Const::archiveGranularity, record->usedSize);
}

bool SerializerBinary::deleteArchiveImpl(const std::string& name)
{
    ArchiveRecord* record = findArchive(name);
    if (!record)
        return false;
    // The record and its data buffer stay in the list, so the next save under this name finds and
    // refills them. Until then flushes leave it out.
    record->stored = nullptr;
    record->usedSize = 0;
    return true;
}
