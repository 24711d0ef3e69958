#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/journal_events.h"

#include "engine/internals/engine/gui/gui_callbacks.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "fini/ex/abstract_state.h"

#include <boost/ptr_container/ptr_vector.hpp>

#include <memory>

namespace FsmStates
{
// The base of the journal screen: it keeps the journal's layouts (later ones
// lie above earlier ones), updates and draws them when the open/close state
// below allows it, holds one game pause while the journal shows, and turns the
// layouts' widget notifications into the GUI sound callbacks.
class JournalBase : public Fini::Ex::AbstractState<JournalBase>, public Gui::GuiManagerCallback
{
public:
    using GuiManagers = boost::ptr_vector<Gui::GuiManager>;

    static void declare(Fini::StateDesc& desc);

    ~JournalBase() override;

    // Posts a pause or an unpause when the value changes.
    void setPaused(bool paused);
    bool isPaused() const { return paused_; }

    // Takes the layout and observes it; null throws the container's error.
    void addGuiManager(std::unique_ptr<Gui::GuiManager> manager);
    GuiManagers& getGuiManagers() { return guiManagers_; }
    const GuiManagers& getGuiManagers() const { return guiManagers_; }
    // Whether a widget of some layout lies at the point.
    bool isWidgetAt(int x, int y) const;

    void onWidgetEvent(Gui::GuiManager& manager, Gui::CommonEvent event, Gui::WidgetType type) override;

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const FsmEvents::Render& event);
    Fini::Result react(const JournalEvents::Render& event);
    Fini::Result react(const JournalEvents::RequestUpdate& event);
    Fini::Result react(const JournalEvents::RequestRender& event);

    // Ask the states below whether the layouts may be updated or drawn now;
    // false when one of them vetoed.
    bool requestUpdate();
    bool requestRender();

protected:
    JournalBase() = default;

    virtual void beforeUpdate(float dt) {}
    virtual void afterUpdate(float dt) {}
    virtual void beforeRender() {}
    virtual void afterRender() {}

private:
    template <class Request>
    bool request();
    Fini::Result acceptRequest();

    GuiManagers guiManagers_;
    bool requestDiscarded_ = false;
    bool paused_ = false;
};
}
