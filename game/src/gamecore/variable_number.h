#pragma once

#include <string>

namespace Gamecore
{
class Model;

// A game variable as a number: none counts as 0, and a text (all scripts
// can store) as the number it holds. Any other value logs an error and
// counts as 0.
double readNumberVariable(const Model& model, const std::string& name);
}
