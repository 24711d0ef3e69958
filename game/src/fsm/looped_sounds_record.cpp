/*
 * Writes and reads the two sound lists of a saved game through one routine for both directions,
 * each list stored as a count followed by that many name and file pairs.
 */
#include "game/src/fsm/looped_sounds_record.h"

#include "engine/internals/serialize/serialize_archive.h"

#include <cstdint>

namespace
{
void serializeSounds(SerializeArchive& arc, std::vector<LoopedSoundsRecord::Sound>& sounds)
{
    std::uint32_t count = static_cast<std::uint32_t>(sounds.size());
    arc % count;
    if (arc.isSaving())
    {
        for (LoopedSoundsRecord::Sound& sound : sounds)
            arc % sound.name % sound.file;
        return;
    }
    // Grown as read, not reserved: a damaged count must not allocate.
    sounds.clear();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        LoopedSoundsRecord::Sound sound;
        arc % sound.name % sound.file;
        sounds.push_back(std::move(sound));
    }
}
}

void LoopedSoundsRecord::serialize(SerializeArchive& arc)
{
    // This order is the stored format, on saving and loading alike: effects first, then
    // environment.
    serializeSounds(arc, effects);
    serializeSounds(arc, environment);
}
