#include "engine/gui/localizer.h"

#include "physfs_ext/physfs_ext.h"

namespace Gui
{
std::wstring LocalizerDefault::localize(const std::string& key)
{
    return PhysFsExt::utf8ToWString(key.c_str());
}
}
