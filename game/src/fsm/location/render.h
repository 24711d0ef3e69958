#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/spec/location/location.h"

#include "fini/ex/state_impl.h"
#include "engine/internals/interp/value_changer.h"
#include "engine/internals/math/vector1.h"

#include <memory>
#include <optional>
#include <string>

class Scene2d;
class SceneNode;
class SceneObject2d;
class Texture;
namespace Gamecore
{
class Section;
}

namespace FsmStates
{
class Gameplay;
}

namespace FsmStates::LocationStates
{
class ScreenEffect;

// Region 4: draws the location. The section states draw themselves when
// asked (main view, then the section in front); an inset is clipped to its
// mask through the stencil and framed by the inset back scene. It also runs
// the crossfade between two locations: the previous location's picture, laid
// over the new one, fades out while input is swallowed.
class Render : public Fini::Ex::DefaultState<Location, Render, 4>
{
public:
    static constexpr unsigned sceneWidth = 1024;
    static constexpr unsigned sceneHeight = 768;
    static constexpr const char* defaultInsetBackScene = "hud/inset_back.xml";
    static constexpr const char* crossfadeTooltip = "_location_crossfade_";

    Render();
    ~Render() override;

    static void declare(Fini::StateDesc& desc);

    // The active screen effect registers and forgets itself here.
    void setScreenEffect(ScreenEffect* effect) { screenEffect_ = effect; }
    ScreenEffect* getScreenEffect() const { return screenEffect_; }
    // Whether the view goes to the screen through the current effect.
    bool drawsThroughEffect() const;

    // The location's picture in the current content mode, then the crossfade
    // layer, into the current target.
    void renderMain();
    // renderMain into the gameplay's location effect texture, which it answers.
    Texture& renderMainToTexture();

    // Fades speed per second for a time in seconds; a time of 0 or less fades
    // at once instead of dividing by it.
    static float fadeSpeed(float seconds);

    bool isCrossfading() const;
    // Absent while no section is active; else Gamecore::Section::ContentMode.
    std::optional<int> getContentMode() const { return contentMode_; }
    float getCrossfadeOpacity() const { return crossfadeOpacity_.current_.x; }
    SceneObject2d* getCrossfadeQuad() const { return crossfadeQuad_; }
    SceneObject2d& getMaskQuad() const { return *maskQuad_; }
    SceneNode* getInsetBackNode() const { return insetBackNode_; }
    const std::string& getInsetBackFile() const { return insetBackFile_; }

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const FsmEvents::RenderToTexture& event);
    Fini::Result react(const FsmEvents::Render& event);
    Fini::Result react(const FsmEvents::MouseEvent& event);
    Fini::Result react(const FsmEvents::KeyboardEvent& event);
    Fini::Result react(const FsmEvents::UpdateCursor& event);
    Fini::Result react(const FsmEvents::UpdateCursorTooltip& event);
    Fini::Result react(const LocationEvents::RenderToTexture& event);
    Fini::Result react(const LocationEvents::ActivateSection& event);
    Fini::Result react(const LocationEvents::InsetIn& event);
    Fini::Result react(const LocationEvents::InsetOut& event);
    Fini::Result react(const LocationEvents::SwitchScreenEffect& event);
    Fini::Result react(const LocationEvents::RestartCrossfade& event);

private:
    void loadInsetBackScene(const std::string& file);
    // The inset's mask from its layout; left as it was when the layout is unreadable.
    void readInsetMask(const Gamecore::Section& section);
    void renderScene(Scene2d& scene);
    void createCrossfadeQuad();
    void showCurrentCrossfadePicture();
    float crossfadeSpeed() const;

    Location& location_;
    Gameplay& gameplay_;
    ScreenEffect* screenEffect_ = nullptr;
    std::unique_ptr<Scene2d> insetBackScene_;
    std::unique_ptr<Scene2d> maskScene_;
    std::unique_ptr<Scene2d> crossfadeScene_;
    SceneNode* insetRootContainer_ = nullptr;
    SceneNode* insetBackNode_ = nullptr;
    std::string insetBackFile_;
    SceneObject2d* crossfadeQuad_ = nullptr;
    SceneObject2d* maskQuad_ = nullptr;
    ValueChanger<Vector1> crossfadeOpacity_;
    std::optional<int> contentMode_;
};
}
