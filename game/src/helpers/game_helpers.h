#pragma once

#include "engine/internals/animation/animation_set.h"
#include "engine/internals/engine/gui/gui_types.h"

#include <string>

class SceneNode;

namespace Fini
{
class StateBase;
}

namespace Helpers
{
class ResourcePack;

// Adds to a 2D object's set a track of its alpha: held at startAlpha for
// delaySeconds, then falling linearly to 0 in durationSeconds.
void addLinearFadeOutAnimation(AnimationSet<SceneNode>& set, float durationSeconds, float startAlpha,
                               float delaySeconds, int priority);

// The "src" of every "<texture" tag of a particle layout's text, as written,
// into the pack's textures. The text is scanned, not parsed.
void scanParticleLayoutTextures(ResourcePack& pack, const std::string& layoutPath);
// The textures of every layout a particle set names (each layout is scanned
// twice: here and when it is added to the pack).
void scanParticleSetTextures(ResourcePack& pack, const std::string& setPath);

// Posts to the state's machine the FsmEvents::Callbacks event that a GUI
// manager's notification stands for; other notifications post nothing. Called
// from GUI manager callbacks.
void postGuiCallbackEvent(Gui::WidgetType widgetType, Fini::StateBase& state, Gui::CommonEvent kind);
}
