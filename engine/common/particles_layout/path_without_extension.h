#pragma once

#include <string>
#include <string_view>

// The path with the extension of its last component removed, the folder kept:
// "particles/fire/spark.png" gives "particles/fire/spark". The last component
// starts after the last "/", or, in a path without "/", after the last "\" or
// ":" (names written on other systems keep working).
std::string pathWithoutExtension(std::string_view path);
