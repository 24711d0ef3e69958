#include "game/src/fsm/obj_sfx_callback.h"

#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"

#include <utility>

ObjSfxCallback::ObjSfxCallback(std::string soundName, Gamecore::Sections::ExploreObject& object)
    : soundName_(std::move(soundName)), object_(object)
{
}

void ObjSfxCallback::onSfxFinished(int /*id*/)
{
    // The name comes from a script: it goes in as a value, never as source.
    // An object between two states hears nothing.
    if (Gamecore::Sections::ExploreObjectState* state = object_.getCurrentStateIfStable())
        state->executeEvent("onSfxFinished", {object_.getSectionPath(), soundName_});
}
