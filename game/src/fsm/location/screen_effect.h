#pragma once

#include "game/src/fsm/fsm_config.h"
#include "game/src/fsm/fsm_events.h"

#include "fini/ex/abstract_state.h"
#include "fini/result.h"

class Texture;

namespace FsmStates::LocationStates
{
// The base of the screen-effect states below Render: the active one is
// Render's current screen effect while it lives. Render draws the location
// directly while the effect's type is 0; for any other type it draws the
// view into a texture and hands that texture to the effect's two passes.
class ScreenEffect : public Fini::Ex::AbstractState<ScreenEffect>
{
public:
    ~ScreenEffect() override;

    static void declare(Fini::StateDesc& desc);

    int getType() const { return type_; }

    // Seconds since the last frame.
    virtual void update(float dt) = 0;
    // Right after the location view was drawn into the texture.
    virtual void renderToTexture(Texture& view) = 0;
    // Draws the view to the current target through the effect.
    virtual void render(Texture& view) = 0;

    Fini::Result react(const FsmEvents::Update& event);

protected:
    explicit ScreenEffect(int type);

    // Where screen effects apply ("screen_effects" of the locations settings).
    const FsmConfig::Locations& getConfig() const { return *config_; }

private:
    int type_;
    const FsmConfig::Locations* config_;
};
}
