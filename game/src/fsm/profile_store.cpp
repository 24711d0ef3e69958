/*
 * Picks the store by one test, whether "profiles.dat" exists; an error while looking counts as
 * absent, so the binary store is opened then.
 */
#include "game/src/fsm/profile_store.h"

#include "engine/internals/serialize/serializer_binary.h"
#include "engine/internals/serialize/serializer_xml.h"

std::unique_ptr<Serializer> openProfileStore(const std::filesystem::path& folder, std::int32_t backupCount)
{
    const std::filesystem::path xmlStore = folder / "profiles.dat";
    std::error_code error;
    if (std::filesystem::exists(xmlStore, error))
        return std::make_unique<SerializerXml>(xmlStore, backupCount);
    return std::make_unique<SerializerBinary>(folder / "profiles.bin", backupCount);
}
