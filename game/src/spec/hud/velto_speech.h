#pragma once

#include "fsm/hud/section_base.h"
#include "fsm/hud/section_closed_base.h"
#include "fsm/hud/section_open_base.h"
#include "spec/hud/hud.h"

#include "fini/ex/state_impl.h"

#include <memory>

namespace FsmStates::HudStates
{
class VeltoSpeechOpen;
class VeltoSpeechClosed;

// Stands in for Velto's speech panel until it comes: a section without widgets,
// so that the HUD's show and hide requests find their region. The panel will
// take the inventory's place while Velto talks; until it can be read and
// closed, it leaves the inventory where it is.
class VeltoSpeech : public Fini::Ex::DefaultState<Hud, VeltoSpeech, HudBase::VeltoSpeechRegion, SectionBase>
{
protected:
    // No widgets, so nothing to hide.
    std::unique_ptr<Gamecore::ReversibleAnimation> initGuiImpl() override;
};

class VeltoSpeechOpen
    : public Fini::Ex::DefaultState<
          VeltoSpeech, VeltoSpeechOpen, 0,
          SectionOpenBase<HudEvents::HideVeltoSpeech, VeltoSpeechOpen, VeltoSpeechClosed, VeltoSpeech>>
{
};

class VeltoSpeechClosed
    : public Fini::Ex::State<VeltoSpeech, VeltoSpeechClosed, 0,
                             IndependentSectionClosedBase<HudEvents::ShowVeltoSpeech, VeltoSpeechOpen>>
{
};
}
