#pragma once

#include <string>

namespace Gamecore
{
class Model;
namespace Sections
{
class ExploreObject;

// Names an explore object by its location, section and name, for what
// outlives the dispatch it was made in: a reload of the location or a new
// model replaces the objects, so the object is looked up again on use.
class ExploreObjectHandle
{
public:
    explicit ExploreObjectHandle(const ExploreObject& object);

    // "location.section.object".
    const std::string& getPath() const { return path_; }
    const std::string& getName() const { return object_; }

    // The object of that path in the model now, without loading anything;
    // none, with a warning naming the path, when it no longer exists.
    ExploreObject* resolve(const Model& model) const;

private:
    std::string location_;
    std::string section_;
    std::string object_;
    std::string path_;
};
}
}
