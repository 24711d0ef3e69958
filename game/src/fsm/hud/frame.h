#pragma once

#include "game/src/fsm/hud/section_base.h"
#include "game/src/fx/anim_callback.h"
#include "game/src/spec/hud/hud.h"

#include "fini/ex/state_impl.h"

#include <memory>
#include <vector>

class Scene2d;

namespace Gui
{
class Widget;
}

namespace FsmStates::HudStates
{
// The HUD's decorative frame: it slides in and out with the whole HUD, and it
// owns a scene above the HUD in which scripts play animation sets. It has no
// open or closed child: it follows the HUD's show-all and hide-all itself.
class Frame : public Fini::Ex::DefaultState<Hud, Frame, 0, SectionBase>, public Fx::AnimCallback
{
public:
    static constexpr const char* frameWidgetName = "hud_frame";

    Frame();
    ~Frame() override;

    static void declare(Fini::StateDesc& desc);

    Gui::Widget* getFrameWidget() const { return frameWidget_; }
    Scene2d& getTopmostScene() const { return *topmostScene_; }

    Fini::Result react(const HudEvents::ShowAllOpenSections& event);
    Fini::Result react(const HudEvents::HideAllOpenSections& event);
    Fini::Result react(const HudEvents::PlayTopmostAnimset& event);
    Fini::Result react(const HudEvents::Render& event);

    void onAnimEnded(Fx::Anim& anim) override;

protected:
    std::unique_ptr<Gamecore::ReversibleAnimation> initGuiImpl() override;
    void update(float dt) override;

private:
    Gui::Widget* frameWidget_ = nullptr;
    std::unique_ptr<Scene2d> topmostScene_;
    // The topmost animations still playing; they delete themselves when they
    // end, and those cut short by the HUD's exit go with it.
    std::vector<Fx::Anim*> playing_;
};
}
