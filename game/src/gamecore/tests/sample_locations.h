#pragma once

#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/tests/pump_until.h"

#include <string>
#include <vector>

namespace Gamecore::Sections
{
class Explore;
}

// The sample game's location files, for tests and benchmarks that need the
// real sections without a whole game folder.
namespace GamecoreTest
{
// Every ".loc" file below folder of the virtual file system, sorted.
std::vector<std::string> findLocationFiles(const std::string& folder = "/scenes");

// Loads the location from its file and returns its explore sections, in
// name order.
std::vector<Gamecore::Sections::Explore*> addSectionsFromLocationFile(Gamecore::LocationBase& location);
}
