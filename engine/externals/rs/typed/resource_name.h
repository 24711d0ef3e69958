#pragma once

#include <string>

// The name a manager knows a resource by: no leading dots, slashes only, no
// extension, "." and ".." folded, a leading "/", lower case. So
// Textures\Wall.PNG and ./textures/./wall.jpg both name /textures/wall.
std::string normalizeResourceName(const char* filename);

void toLowerInPlace(std::string& text);
std::string toLowerCopy(std::string text);
