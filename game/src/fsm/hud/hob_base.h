#pragma once

#include "game/src/fsm/fsm_config.h"
#include "game/src/fsm/hud/hud_events.h"
#include "game/src/fsm/hud/section_base.h"
#include "game/src/gamecore/damper.h"

#include "fini/ex/abstract_state.h"
#include "engine/internals/math/vector4.h"

#include <memory>
#include <string>
#include <vector>

namespace Gamecore::Sections
{
class Explore;
class ExploreHobLinkObject;
}

namespace Gui
{
class RenderableWidget;
class Widget;
}

namespace FsmStates::HudStates
{
// The list of what is still to be found in the section's hidden-object
// round: one entry per target with three looks (active, overlapped, all
// found), a text round's entries flashing when a hint points at them, and
// the penalty indicator the explore core switches.
class HobBase : public Fini::Ex::AbstractState<HobBase, SectionBase>
{
public:
    static constexpr const char* panelName = "hob_panel";
    static constexpr const char* labelsName = "hob_labels";
    static constexpr const char* imagesName = "hob_images";
    static constexpr const char* penaltyName = "hob_penalty";
    static constexpr const char* templatePath = "/hud/common/hob.tgui";

    enum ListType : int
    {
        TextList = 0,
        ImageList = 1,
    };

    struct Target
    {
        Gamecore::Sections::ExploreHobLinkObject* object_ = nullptr;
        Gui::RenderableWidget* active_ = nullptr;
        Gui::RenderableWidget* inactive_ = nullptr;
        Gui::RenderableWidget* overlapped_ = nullptr;
        Vector4 activeColor_;
        Vector4 overlappedColor_;
        Gamecore::Damper<float> flash_{1.0f, 1.0f, 1.0f};
        float restoreTime_ = 0.0f;
        // The picture an image entry shows, so an unchanged one is not set again.
        std::string shownTexture_;
    };

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const HudEvents::ResetHob& event);
    Fini::Result react(const HudEvents::UpdateHob& event);
    Fini::Result react(const HudEvents::SetHobPenaltyVisible& event);
    Fini::Result react(const HudEvents::NotifyHobHintUsed& event);

    int getListType() const { return listType_; }
    const std::vector<Target>& getTargets() const { return targets_; }
    Gui::Widget* getPanel() const { return panel_; }
    Gui::Widget* getLabels() const { return labels_; }
    Gui::Widget* getImages() const { return images_; }
    Gui::Widget* getPenalty() const { return penalty_; }

protected:
    HobBase();

    std::unique_ptr<Gamecore::ReversibleAnimation> initGuiImpl() override;
    void update(float dt) override;
    void onHideStarted() override;
    void onShown() override;
    // The panel sliding down by the configured distance.
    virtual std::unique_ptr<Gamecore::ReversibleAnimation> createHider();

private:
    void clearTargets();
    void initContent();
    void updateTargets();
    // The entry's widgets, placed in the next cell; a template that cannot be
    // read throws the toolkit's exception with nothing of the entry left and
    // item naming the template item being read.
    void addTarget(Gamecore::Sections::ExploreHobLinkObject& object, const char*& item);
    // The explore section the player is in, or the location's main one.
    Gamecore::Sections::Explore* findExploreSection() const;
    void setEntriesVisible(bool visible);

    const FsmConfigValues::Hud& settings_;
    bool guiValid_ = false;
    Gui::Widget* panel_ = nullptr;
    Gui::Widget* labels_ = nullptr;
    Gui::Widget* images_ = nullptr;
    Gui::Widget* penalty_ = nullptr;
    int listType_ = TextList;
    std::vector<Target> targets_;
};
}
