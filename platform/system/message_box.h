#pragma once

#include <string>

namespace Platform
{
// Tells the user of an error: the title and text go to standard error, and
// into a modal message box when a display is there to show one (not with the
// headless video drivers).
void showErrorMessage(const std::string& title, const std::string& text);
}
