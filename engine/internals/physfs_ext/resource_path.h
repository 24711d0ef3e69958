#pragma once

#include <string>

// Turns a file reference found in a data file into an absolute virtual path:
// a relative reference is resolved against the folder of base, the virtual
// path of the referring file; "." and ".." are folded, backslashes become
// slashes and the result begins with "/".
std::string makeAbsoluteResourcePath(const char* reference, std::string base);
