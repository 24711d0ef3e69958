#pragma once

#include <string>

namespace FsmStates::MenuStates
{
// A typed profile name as the store keeps it: UTF-8, without the characters
// at either end that the global locale takes for space or blank.
std::string profileNameFromText(const std::wstring& text);
}
