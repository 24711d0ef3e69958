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

// The failed checks logged since the last clear.
namespace FailedChecks
{
std::vector<std::string>& messages();
void clear();
// True when one logged check names the condition, as in "(condition)".
bool contains(const std::string& condition);
}
