#pragma once

#include <string>
#include <vector>

class SerializeArchive;

// The looped sounds of a saved game: name and file of every sound on the
// effects thread, then of every sound on the environment thread.
struct LoopedSoundsRecord
{
    struct Sound
    {
        std::string name;
        std::string file;
    };

    // Loading throws TiXmlExt::Exception on a damaged archive.
    void serialize(SerializeArchive& arc);

    std::vector<Sound> effects;
    std::vector<Sound> environment;
};
