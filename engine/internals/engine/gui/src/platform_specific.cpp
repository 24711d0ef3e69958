/*
 * Reads, sets and probes the keyboard layout of the system. Setting and probing both remember the
 * layout active beforehand, so that it can be restored.
 */
#include "engine/internals/engine/gui/platform_specific.h"

#include "engine/internals/logger/logger.h"
#include "platform/system/keyboard_layouts.h"

namespace Gui::PlatformSpecific
{
namespace
{
bool activate(const std::string& name)
{
    // Success means that the system also reports the requested name back, not just that the call
    // went through.
    return Platform::KeyboardLayouts::loadAndActivate(name) && getKeyboardLayout() == name;
}

// Not through setKeyboardLayout: a failed rollback must not roll back again.
void rollBack(const std::string& previous)
{
    const bool rollbackOk = activate(previous);
    ORB_CHECK(rollbackOk);
}
} // namespace

std::string getKeyboardLayout()
{
    return Platform::KeyboardLayouts::activeLayout();
}

bool setKeyboardLayout(const std::string& name)
{
    const std::string previous = getKeyboardLayout();
    if (!Platform::KeyboardLayouts::loadAndActivate(name))
        return false;
    if (getKeyboardLayout() == name)
        return true;
    // The call succeeded but a different layout became active, so the earlier one is restored.
    rollBack(previous);
    return false;
}

bool canSetKeyboardLayout(const std::string& name)
{
    const std::string previous = getKeyboardLayout();
    // The only test is to try it: the layout really changes for a moment, then is put back
    // whatever the answer.
    const bool answer = activate(name);
    rollBack(previous);
    return answer;
}
}
