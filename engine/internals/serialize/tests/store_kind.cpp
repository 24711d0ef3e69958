/*
 * Turns the store format a test asks for into a file name, a label and an open serializer, so one
 * test body can run on both formats.
 */
#include "engine/internals/serialize/tests/store_kind.h"

#include "engine/internals/serialize/serializer_binary.h"
#include "engine/internals/serialize/serializer_xml.h"

std::string storeFileName(Store store)
{
    return store == Store::Binary ? "profiles.bin" : "profiles.dat";
}

std::string storeLabel(Store store)
{
    return store == Store::Binary ? "Binary" : "Xml";
}

std::unique_ptr<Serializer> openStore(Store store, const std::filesystem::path& path, std::int32_t backups,
                                      FileOperations& files)
{
    // Both branches pass the same arguments, so the formats differ just in the class.
    if (store == Store::Binary)
        return std::make_unique<SerializerBinary>(path, backups, files);
    return std::make_unique<SerializerXml>(path, backups, files);
}
