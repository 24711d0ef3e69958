#pragma once

#include "game/src/snd/sound_fx_callback.h"

#include <string>

namespace Gamecore::Sections
{
class ExploreObject;
}

// Runs an object's "onSfxFinished" handler when a sound a script started for
// it ends by itself: the sound player owns it for as long as the sound lives.
// The handler gets the object's id and the sound's name as Lua strings.
class ObjSfxCallback : public SoundFxCallback
{
public:
    ObjSfxCallback(std::string soundName, Gamecore::Sections::ExploreObject& object);

    void onSfxFinished(int id) override;

private:
    std::string soundName_;
    Gamecore::Sections::ExploreObject& object_;
};
