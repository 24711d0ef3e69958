#pragma once

#include <string>
#include <vector>

// What the test states and events did, in order.
namespace Journal
{
std::vector<std::string>& entries();
void clear();
void add(std::string entry);
}
