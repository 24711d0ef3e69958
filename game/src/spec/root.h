#pragma once

#include "game/src/fsm/root_base.h"
#include "game/src/spec/cursor_tooltip_settings.h"

#include "fini/ex/state_impl.h"

#include <boost/intrusive_ptr.hpp>

#include <vector>

class Sound;
class SpecFsmConfig;

namespace FsmStates
{
// The product's top state: the shared root with the product's window title
// and configuration, the cursors' tooltip placements, and the interface
// sounds the other states ask for with their notifications.
class Root : public Fini::Ex::TopState<Root, RootBase>
{
public:
    // Played as Velto's panels open by themselves.
    static constexpr const char* veltophoneCallSound = "sound/sfx/ui/sfx_veltophone_appears";

    Root();

    static void declare(Fini::StateDesc& desc);

    SpecFsmConfig& getSpecConfig() const { return *specConfig_; }
    // For the current cursor; the reactive tooltip takes "idle"'s while no cursor shows.
    CursorTooltipPlacement getCursorTooltipSettings() const;
    CursorTooltipPlacement getReactiveTooltipSettings() const;

    SystemRequirements getSystemRequirements() const override;
    bool isIdleCursor(const CrcString& cursor) const override;

    // Each plays its sound and leaves the notification to whoever else wants it.
    template <class Notification>
    Fini::Result react(const Notification& notification);
    Fini::Result react(const FsmEvents::Callbacks::PopupDialogOpened& notification);
    Fini::Result react(const FsmEvents::Callbacks::HobItemFound& notification);

private:
    // The base owns the configuration; the root keeps its product type.
    explicit Root(SpecFsmConfig* config);

    void loadSpecificCursorSettings();
    void loadInterfaceSounds();
    Fini::Result playInterfaceSound(const char* sound);

    SpecFsmConfig* const specConfig_;
    CursorTooltipSettings cursorTooltipSettings_;
    // Held loaded for the root's whole life.
    std::vector<boost::intrusive_ptr<Sound>> interfaceSounds_;
};
}
