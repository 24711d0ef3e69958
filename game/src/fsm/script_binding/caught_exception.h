#pragma once

#include <string>

namespace ScriptBinding
{
// The text of the exception being handled; only inside a catch block. The
// engine's data errors carry no message of their own, so theirs names their
// class and what they point at; anything unknown gets a fixed text.
std::string caughtExceptionText();
}
