#pragma once

#include "fsm/hud/section_base.h"
#include "fsm/hud/section_closed_base.h"
#include "fsm/hud/section_open_base.h"
#include "spec/hud/hud.h"

#include "fini/ex/state_impl.h"

#include <memory>

namespace FsmStates::HudStates
{
class VeltoEmotionOpen;
class VeltoEmotionClosed;

// Stands in for Velto's emotion panel until it comes: an independent section without widgets,
// so that the HUD's show, hide and exclusive requests find their region.
class VeltoEmotion : public Fini::Ex::DefaultState<Hud, VeltoEmotion, HudBase::VeltoEmotionRegion, SectionBase>
{
protected:
    // No widgets, so nothing to hide.
    std::unique_ptr<Gamecore::ReversibleAnimation> initGuiImpl() override;
};

class VeltoEmotionOpen
    : public Fini::Ex::DefaultState<
          VeltoEmotion, VeltoEmotionOpen, 0,
          SectionOpenBase<HudEvents::HideVeltoEmotion, VeltoEmotionOpen, VeltoEmotionClosed, VeltoEmotion>>
{
};

class VeltoEmotionClosed
    : public Fini::Ex::State<VeltoEmotion, VeltoEmotionClosed, 0,
                             IndependentSectionClosedBase<HudEvents::ShowVeltoEmotion, VeltoEmotionOpen>>
{
};
}
