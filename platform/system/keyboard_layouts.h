#pragma once

#include <string>
#include <vector>

namespace Platform
{
// The input-language layout text entry uses, named by an eight-digit
// hexadecimal layout id ("00000409" is US English). The desktop's layout is
// never switched: this is process state only, starting with "00000409"
// active and installed. Main thread only.
namespace KeyboardLayouts
{
std::string activeLayout();

// Activates an installed layout; false, with nothing changed, for others.
// A layout installed with a replacement activates the replacement instead,
// as a system does that substitutes a layout it cannot load.
bool loadAndActivate(const std::string& id);

// Replaces the installed set; the active layout stays as it is.
void setInstalledLayouts(const std::vector<std::string>& ids);
void installLayout(const std::string& id, const std::string& activatesAs);

// Back to the state at start.
void reset();
}
}
