/*
 * Reads the file into memory and hands it to the sound system to decode; a file that yields no
 * bytes gives null without reaching the decoder.
 */
#include "engine/internals/sound_al/sound_loader_ogg.h"

#include "engine/internals/sound_al/sound_al.h"
#include "engine/internals/sound_al/sound_system_al.h"

#include "engine/internals/physfs_ext/physfs_ext.h"

std::unique_ptr<SoundCore> SoundLoaderOgg::load()
{
    std::size_t size = 0;
    const std::unique_ptr<std::uint8_t[]> bytes = PhysFsExt::bufferFromFile(getPath().c_str(), size);
    if (!bytes)
        return nullptr;
    return SoundSystemAL::instance().loadFromOgg(getResource().getName().text.c_str(), bytes.get(), size);
}
