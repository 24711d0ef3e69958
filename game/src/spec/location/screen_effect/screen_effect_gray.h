#pragma once

#include "fsm/location/render.h"
#include "fsm/location/screen_effect.h"
#include "fsm/location/screen_picture.h"

#include "fini/ex/state_impl.h"

namespace FsmStates::LocationStates
{
// The location shown in gray. For now it only draws the view through a
// grayscale material; its splash comes later.
class ScreenEffectGray : public Fini::Ex::State<Render, ScreenEffectGray, 0, ScreenEffect>
{
public:
    static constexpr int effectType = 100;
    static constexpr const char* sceneName = "screen_effect_gray";
    static constexpr const char* material = "/materials/quad_tex_grayscale";

    ScreenEffectGray();

    void update(float dt) override;
    void renderToTexture(Texture& view) override;
    void render(Texture& view) override;

private:
    ScreenPicture picture_;
};
}
