/*
 * Default localization: the key itself, converted from UTF-8, is the text.
 */
#include "engine/internals/engine/gui/localizer.h"

#include "engine/internals/physfs_ext/physfs_ext.h"

namespace Gui
{
std::wstring LocalizerDefault::localize(const std::string& key)
{
    return PhysFsExt::utf8ToWString(key.c_str());
}
}
