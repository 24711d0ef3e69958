#pragma once

#include "game/src/fsm/location/render.h"
#include "game/src/fsm/location/screen_effect.h"
#include "game/src/fsm/location/screen_picture.h"

#include "fini/ex/state_impl.h"

namespace FsmStates::LocationStates
{
// No screen effect: Render draws the location as it is. Asked to, it shows a
// given view unchanged, through an opaque full-screen quad.
class ScreenEffectNone : public Fini::Ex::DefaultState<Render, ScreenEffectNone, 0, ScreenEffect>
{
public:
    static constexpr int effectType = 0;
    static constexpr const char* sceneName = "screen_effect_none";
    static constexpr const char* material = "/materials/quad_tex_opaque";

    ScreenEffectNone();

    const ScreenPicture& getPicture() const { return picture_; }

    void update(float dt) override;
    void renderToTexture(Texture& view) override;
    void render(Texture& view) override;

private:
    ScreenPicture picture_;
};
}
