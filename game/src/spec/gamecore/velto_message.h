#pragma once

#include "engine/internals/serialize/serializable.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <string>

namespace Gamecore
{
// One message of Velto's, waiting to be shown: the emotion animation's path,
// the text's id, the recorded voice and the script run when the player moves
// past it (both empty for none).
struct VeltoMessage : public Serializable
{
    std::string emotion;
    CrcString textId{""};
    std::string sound;
    std::string script;

    void serialize(SerializeArchive& arc) override;
};
}
