#pragma once

#include "gamecore/location_base.h"
#include "gamecore/tests/pump_until.h"

#include <string>
#include <vector>

namespace Gamecore::Sections
{
class Explore;
}

// The sample game's location files read the way the location reads them,
// for tests and benchmarks that need the real sections before the location's
// own file reading exists.
namespace GamecoreTest
{
// Every ".loc" file below folder of the virtual file system, sorted.
std::vector<std::string> findLocationFiles(const std::string& folder = "/scenes");

// Builds the explore sections the location file lists into the location
// ("main_explore" without content modes, "explore" with), each from the file
// its src names when it has one. Returns them in file order.
std::vector<Gamecore::Sections::Explore*> addSectionsFromLocationFile(Gamecore::LocationBase& location);
}
