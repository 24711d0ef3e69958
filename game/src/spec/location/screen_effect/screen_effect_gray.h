#pragma once

#include "game/src/fsm/location/render.h"
#include "game/src/fsm/location/screen_effect.h"
#include "game/src/spec/location/screen_effect/screen_effect_gray_events.h"

#include "fini/ex/state_impl.h"

#include <array>
#include <memory>

class Scene2d;
class SceneNode;
class SceneObject2d;
class Texture;

namespace FsmStates::LocationStates
{
// The location shown grayed. On request it plays a splash: two animated
// quads blend a grayed and a coloured copy of the view, drawn beforehand
// into two render targets.
class ScreenEffectGray : public Fini::Ex::State<Render, ScreenEffectGray, 0, ScreenEffect>
{
public:
    static constexpr int effectType = 100;
    static constexpr const char* className = "FsmStates::LocationStates::ScreenEffectGray";
    static constexpr const char* grayMaterial = "/materials/quad_tex_half_gray";
    static constexpr const char* splashMaterial = "/materials/quad_tex_additive";
    static constexpr const char* grayscaleTarget = "gray_rtt_back_grayscale";
    static constexpr const char* coloredTarget = "gray_rtt_back_colored";
    static constexpr const char* grayscaleAnimset = "hud/gray_splash/%02d/grayscale.animset";
    static constexpr const char* coloredAnimset = "hud/gray_splash/%02d/colored.animset";
    static constexpr const char* splashSet = "anim";

    ScreenEffectGray();
    ~ScreenEffectGray() override;

    static void declare(Fini::StateDesc& desc);

    void update(float dt) override;
    // Draws the view grayed and in colour into the two targets, while the
    // splash plays.
    void renderToTexture(Texture& view) override;
    // The splash while it plays, else the grayed view; the view drawn last by
    // renderToTexture is shown.
    void render(Texture& view) override;

    Fini::Result react(const ScreenEffectGrayEvents::Play& event);
    Fini::Result react(const ScreenEffectGrayEvents::Reset& event);

    bool isSplashPlaying() const;
    int getSplashIndex() const { return splashIndex_; }
    Scene2d& getScene() const { return *scene_; }
    SceneObject2d& getGrayscaleTarget() const { return *animTargetGrayscale_; }
    SceneObject2d& getColoredTarget() const { return *animTargetColored_; }
    // The render targets the splash's two quads show.
    static Texture& grayscaleTexture();
    static Texture& coloredTexture();

private:
    SceneObject2d& createQuad(SceneNode& parent);
    SceneObject2d& createAnimTarget(const char* name, Texture& texture);
    void attachAnimsets(int splash);
    void attachAnimset(SceneObject2d& target, const char* pattern, int splash);
    void show(bool gray, bool plain, bool splash);
    void drawInto(Texture& target);
    void drawScene();

    std::unique_ptr<Scene2d> scene_;
    SceneObject2d* grayQuad_ = nullptr;
    SceneObject2d* plainQuad_ = nullptr;
    SceneNode* splashNode_ = nullptr;
    std::array<SceneObject2d*, 2> pictureQuads_{};
    SceneObject2d* animTargetGrayscale_ = nullptr;
    SceneObject2d* animTargetColored_ = nullptr;
    int splashIndex_ = ScreenEffectGrayEvents::Play::defaultSplash;
};
}
