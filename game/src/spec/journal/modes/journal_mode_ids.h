#pragma once

#include "tinyxml_ext/crc_string.h"

namespace FsmStates::JournalModeIds
{
// The widget of a page or details layout that marks a goal as done.
inline const CrcString completed("completed");
}
