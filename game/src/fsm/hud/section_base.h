#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/hud/hud_events.h"

#include "engine/internals/engine/gui/gui_callbacks.h"
#include "fini/ex/abstract_state.h"
#include "fini/event.h"
#include "fini/result.h"

#include <memory>
#include <string>

namespace Gamecore
{
class ReversibleAnimation;
}

namespace Gui
{
class GuiManager;
class Widget;
}

namespace FsmStates::HudStates
{
// What every HUD section shares: its look is one reversible animation, the
// hider (position 0 fully shown, its length fully hidden), kept apart from
// whether the section is open, which its closed and open children tell.
// Hiding the whole HUD moves the hiders of open sections but leaves them
// open, so showing it again brings back exactly those.
class SectionBase : public Fini::Ex::AbstractState<SectionBase>, public Gui::GuiManagerCallback
{
public:
    // Binds the GUI of the section whose id it carries.
    struct EventInit : Fini::EventTyped<EventInit>
    {
        explicit EventInit(int id) : id(id) {}
        int id;
    };

    // A show or hide asked before the section's GUI was bound, tried again.
    struct EventAnimate : Fini::EventTyped<EventAnimate>
    {
        EventAnimate(int id, bool show, bool immediate) : id(id), show(show), immediate(immediate) {}
        int id;
        bool show;
        bool immediate;
    };

    ~SectionBase() override;

    static void declare(Fini::StateDesc& desc);

    void onGuiReloaded(Gui::GuiManager& guiManager) override;
    void onWidgetEvent(Gui::GuiManager& manager, Gui::CommonEvent event, Gui::WidgetType type) override {}

    // Plays the hider toward shown or hidden; before the GUI is bound the
    // request waits for the binding.
    void animate(bool show, bool immediate);

    Gui::GuiManager& getGui() const { return gui_; }
    Gamecore::ReversibleAnimation* getHider() const { return hider_.get(); }
    bool isHiderReady() const { return hiderReady_; }
    bool isShowing() const { return showing_; }
    bool isHiding() const { return hiding_; }

    Fini::Result react(const EventInit& event);
    Fini::Result react(const EventAnimate& event);
    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const HudEvents::PostUpdate& event);

protected:
    SectionBase();

    // Finds the section's widgets and builds its hider (null for none).
    virtual std::unique_ptr<Gamecore::ReversibleAnimation> initGuiImpl() = 0;
    virtual void onGuiInitialized() {}
    virtual void update(float dt) {}
    // After the hider advanced.
    virtual void postUpdate(float dt) {}
    virtual void onAnimate(bool show, bool immediate) {}
    // A show starting from fully hidden, a hide from fully shown.
    virtual void onShowStarted() {}
    virtual void onHideStarted() {}
    virtual void onShown() {}
    virtual void onHidden() {}

    // A widget below the layout's root, or null.
    Gui::Widget* findWidget(const char* name) const;
    // The run-time class, for the messages about missing widgets.
    std::string className() const;

private:
    // Whether the running show or hide has come to its end.
    bool reachedEnd(float endProgress) const;

    Gui::GuiManager& gui_;
    std::unique_ptr<Gamecore::ReversibleAnimation> hider_;
    bool hiderReady_ = false;
    bool showing_ = false;
    bool hiding_ = false;
    int id_;
};
}
