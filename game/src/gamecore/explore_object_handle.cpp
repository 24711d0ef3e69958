/*
 * Keeps an object's location, section and object names as strings, so no pointer into the model is
 * held, and walks down those names on each resolve.
 */
#include "game/src/gamecore/explore_object_handle.h"

#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/section.h"
#include "engine/internals/logger/logger.h"

namespace Gamecore::Sections
{
ExploreObjectHandle::ExploreObjectHandle(const ExploreObject& object)
    : location_(object.getSection().getLocation().getName()), section_(object.getSection().getName()),
      object_(object.getName()), path_(object.getFullPath())
{
}

ExploreObject* ExploreObjectHandle::resolve(const Model& model) const
{
    // A location on the loading thread is not read until its load ends.
    const LocationBase* location = model.findLocation(location_);
    // Each step passes null on to the next, so a missing location, one still loading or a missing
    // section all end in the one warning below.
    Section* section = location && location->isLoaded() ? location->getSection(section_) : nullptr;
    Explore* explore = section ? section->getExplore() : nullptr;
    ExploreObject* object = explore ? explore->getObject(object_) : nullptr;
    if (!object)
        ORB_LOG_WARNING("Object '%s' no longer exists; its request is skipped", path_.c_str());
    return object;
}
}
