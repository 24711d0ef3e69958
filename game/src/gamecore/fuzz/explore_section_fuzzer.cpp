#include "gamecore/explore.h"
#include "gamecore/explore_hob_link.h"
#include "gamecore/explore_object.h"
#include "gamecore/tests/test_model.h"

#include "logger/global_config.h"
#include "rs/resource_system.h"
#include "serialize/serialize_archive_bin_vec_loading.h"
#include "serialize/serialize_archive_bin_vec_saving.h"
#include "serialize/serialize_utils.h"

#include <physfs.h>
#include <tinyxml.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace
{
bool setUp()
{
    GlobalConfig::initialize(false, false);
    PHYSFS_init(nullptr);
    Rs::ResourceSystem::initialize(1);
    return true;
}

std::uint32_t crc32(std::string_view data)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : data)
    {
        crc ^= static_cast<std::uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void put16(std::string& out, std::uint32_t value)
{
    out.push_back(char(value & 0xFF));
    out.push_back(char((value >> 8) & 0xFF));
}

void put32(std::string& out, std::uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// A read-only stream over one input's archive. PhysicsFS's own memory
// stream keeps its copies once a file was read from it (3.2), so every
// copy here is a stream of its own.
struct MemoryStream
{
    std::string_view data;
    std::uint64_t position = 0;
};

PHYSFS_Io* makeStream(std::string_view data);

PHYSFS_sint64 streamRead(PHYSFS_Io* io, void* buffer, PHYSFS_uint64 length)
{
    auto& stream = *static_cast<MemoryStream*>(io->opaque);
    const std::uint64_t count = std::min<std::uint64_t>(length, stream.data.size() - stream.position);
    std::memcpy(buffer, stream.data.data() + stream.position, count);
    stream.position += count;
    return PHYSFS_sint64(count);
}

int streamSeek(PHYSFS_Io* io, PHYSFS_uint64 offset)
{
    auto& stream = *static_cast<MemoryStream*>(io->opaque);
    if (offset > stream.data.size())
        return 0;
    stream.position = offset;
    return 1;
}

PHYSFS_sint64 streamTell(PHYSFS_Io* io) { return PHYSFS_sint64(static_cast<MemoryStream*>(io->opaque)->position); }

PHYSFS_sint64 streamLength(PHYSFS_Io* io)
{
    return PHYSFS_sint64(static_cast<MemoryStream*>(io->opaque)->data.size());
}

PHYSFS_Io* streamDuplicate(PHYSFS_Io* io) { return makeStream(static_cast<MemoryStream*>(io->opaque)->data); }

void streamDestroy(PHYSFS_Io* io)
{
    delete static_cast<MemoryStream*>(io->opaque);
    delete io;
}

PHYSFS_Io* makeStream(std::string_view data)
{
    return new PHYSFS_Io{0,
                         new MemoryStream{data},
                         streamRead,
                         nullptr,
                         streamSeek,
                         streamTell,
                         streamLength,
                         streamDuplicate,
                         nullptr,
                         streamDestroy};
}

// A zip archive of stored (uncompressed) files, the form PhysicsFS mounts
// from memory.
std::string makeZip(const std::vector<std::pair<std::string, std::string_view>>& files)
{
    std::string archive;
    std::string directory;
    for (const auto& [name, data] : files)
    {
        const std::uint32_t offset = std::uint32_t(archive.size());
        const std::uint32_t crc = crc32(data);
        const std::uint32_t size = std::uint32_t(data.size());
        put32(archive, 0x04034B50u);
        put16(archive, 10);
        put16(archive, 0);
        put16(archive, 0);
        put32(archive, 0);
        put32(archive, crc);
        put32(archive, size);
        put32(archive, size);
        put16(archive, std::uint32_t(name.size()));
        put16(archive, 0);
        archive += name;
        archive += data;

        put32(directory, 0x02014B50u);
        put16(directory, 10);
        put16(directory, 10);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, crc);
        put32(directory, size);
        put32(directory, size);
        put16(directory, std::uint32_t(name.size()));
        put32(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, offset);
        directory += name;
    }
    const std::uint32_t directoryOffset = std::uint32_t(archive.size());
    archive += directory;
    put32(archive, 0x06054B50u);
    put32(archive, 0);
    put16(archive, std::uint32_t(files.size()));
    put16(archive, std::uint32_t(files.size()));
    put32(archive, std::uint32_t(directory.size()));
    put32(archive, directoryOffset);
    put16(archive, 0);
    return archive;
}
}

// The input is a section element's text; after a zero byte the object
// script every object of it may name ("object.lua", also serving as each
// script template and as the stage scripts of a hob child); after a second
// one the file the include elements name
// ("include.xml"). The section is built, saved, loaded back and destroyed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = setUp();
    (void)ready;

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::array<std::string_view, 3> parts;
    std::size_t start = 0;
    for (std::string_view& part : parts)
    {
        if (start > input.size())
            break;
        const std::size_t end = std::min(input.find('\0', start), input.size());
        part = input.substr(start, end - start);
        start = end + 1;
    }
    const std::string archive = makeZip({
        {"fuzz/object.lua", parts[1]},
        {"fuzz/include.xml", parts[2]},
        {"script_templates/stdafx.lua", {}},
        {"script_templates/pickable.lua", parts[1]},
        {"script_templates/pickable_using_item.lua", parts[1]},
        {"script_templates/goto_location.lua", parts[1]},
        {"script_templates/goto_section.lua", parts[1]},
        {"script_templates/default_explore_hob.lua", parts[1]},
    });
    PHYSFS_Io* stream = makeStream(archive);
    if (!PHYSFS_mountIo(stream, "fuzz.zip", "/", 0))
        std::abort();

    TiXmlDocument document;
    document.Parse(std::string(parts[0]).c_str());
    if (const TiXmlElement* root = document.RootElement())
    {
        GamecoreTest::TestModel world("/fuzz/place.loc");
        Gamecore::Section& section = world.location->addSection(
            std::make_unique<Gamecore::Sections::Explore>(*root, *world.location, true, "section",
                                                          "/fuzz/section.xml"),
            false);
        Gamecore::Sections::Explore& explore = *section.getExplore();
        explore.hasObjectLeadingToSection("well");
        explore.hasObjectLeadingToLocation("/fuzz/place.loc");
        // Round "r" of a hob child, its first two stages; no stage script
        // runs before the save.
        if (Gamecore::Sections::ExploreHobLink* link = explore.getHobLink())
        {
            link->initHobRound("r", 1);
            link->initHobRound("r", 0);
            link->hasUnfoundTarget(false);
            link->findAllTargets();
        }

        SerializeUtils::Bytes bytes;
        std::uint32_t used = 0;
        {
            SerializeArchiveBinVecSaving saving(bytes, 256, used);
            explore.serialize(saving);
        }
        SerializeArchiveBinVecLoading loading(bytes.data(), used);
        explore.serialize(loading);
        world.location->clear();
    }

    if (!PHYSFS_unmount("fuzz.zip"))
        std::abort();
    return 0;
}
