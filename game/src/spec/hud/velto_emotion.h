#pragma once

#include "game/src/fsm/hud/hud_events.h"
#include "game/src/fsm/hud/section_base.h"
#include "game/src/fsm/hud/section_closed_base.h"
#include "game/src/fsm/hud/section_open_base.h"
#include "game/src/spec/hud/hud.h"

#include "fini/ex/state_impl.h"
#include "engine/internals/interp/value_changer.h"
#include "engine/internals/math/vector1.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <memory>
#include <optional>
#include <vector>

namespace Gui
{
class Image;
class Widget;
}

namespace FsmStates::HudStates
{
class VeltoEmotionOpen;
class VeltoEmotionClosed;

// Velto's face on the veltophone, framed by rays: it plays the emotion of the
// message he speaks, and its image and rays flicker gently all the time, the
// speech panel's glows in step. Its closed child opens both Velto panels
// with the root's veltophone call as soon as a message waits.
class VeltoEmotion : public Fini::Ex::DefaultState<Hud, VeltoEmotion, HudBase::VeltoEmotionRegion, SectionBase>
{
public:
    static constexpr const char* imageName = "velto_emotion_image";
    static constexpr const char* rayName = "velto_emotion_ray";
    static constexpr float imageFadeTime = 0.5f;
    static constexpr float rayScaleTime = 0.2f;

    static void declare(Fini::StateDesc& desc);

    Gui::Image* getEmotionImage() const { return emotionImage_; }
    float getFlicker() const { return flicker_.current_.x; }
    float getFlickerTarget() const { return flicker_.target_.x; }
    const std::optional<CrcString>& getCurrentEmotion() const { return currentEmotion_; }

    Fini::Result react(const HudEvents::RefreshVeltoEmotion& event);
    Fini::Result react(const HudEvents::FreezeVeltoEmotion& event);

protected:
    std::unique_ptr<Gamecore::ReversibleAnimation> initGuiImpl() override;
    void postUpdate(float dt) override;

private:
    void flickerStep(float dt);

    Gui::Image* emotionImage_ = nullptr;
    std::vector<Gui::Widget*> rayWidgets_;
    ValueChanger<Vector1> flicker_{Vector1(1.0f), Vector1(1.0f), 1.0f};
    std::optional<CrcString> currentEmotion_;
};

// Open, it keeps the HUD's own buttons locked.
class VeltoEmotionOpen
    : public Fini::Ex::DefaultState<
          VeltoEmotion, VeltoEmotionOpen, 0,
          SectionOpenBase<HudEvents::HideVeltoEmotion, VeltoEmotionOpen, VeltoEmotionClosed, VeltoEmotion>>
{
public:
    // The exclusive panel Velto's speech closed comes back this long after he has gone.
    static constexpr float exclusiveSectionRefreshDelay = 0.5f;

    VeltoEmotionOpen();
    ~VeltoEmotionOpen() override;
};

class VeltoEmotionClosed
    : public Fini::Ex::State<VeltoEmotion, VeltoEmotionClosed, 0,
                             IndependentSectionClosedBase<HudEvents::ShowVeltoEmotion, VeltoEmotionOpen>>
{
public:
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::Update& event);
};
}
