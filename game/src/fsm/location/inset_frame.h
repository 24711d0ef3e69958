#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/spec/location/location.h"

#include "fini/state_impl.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Gamecore
{
class Model;
}
namespace Gui
{
class GuiManager;
}

namespace FsmStates
{
class Gameplay;
}

namespace FsmStates::LocationStates
{
// The frame around an inset section: the widgets of the section's inset
// layout, placed at the inset's top-left corner. Once the inset takes input,
// its close button or a press and release both outside the inset picture
// leave the inset.
class InsetFrame : public Fini::State<Location, InsetFrame, 2>
{
public:
    struct Parameters
    {
        std::string layoutPath;
        std::int32_t left = 0;
        std::int32_t top = 0;
        std::int32_t right = 0;
        std::int32_t bottom = 0;
    };

    static constexpr const char* guiName = "inset_frame";
    static constexpr const char* closeButton = "close_button";
    static constexpr const char* tooltipOwner = "_inset_frame_";

    InsetFrame();
    ~InsetFrame() override;

    static void declare(Fini::StateDesc& desc);

    bool isInputEnabled() const { return inputEnabled_; }
    bool isPressedOutside() const { return pressedOutside_; }
    Gui::GuiManager& getGui() const { return *gui_; }
    // Outside the current section's picture, found by a ray into its scene;
    // inside while there is no section with a view.
    bool isOutside(int x, int y) const;

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const FsmEvents::Render& event);
    Fini::Result react(const FsmEvents::MouseEvent& event);
    Fini::Result react(const FsmEvents::KeyboardEvent& event);
    Fini::Result react(const FsmEvents::UpdateCursor& event);
    Fini::Result react(const FsmEvents::UpdateCursorTooltip& event);
    Fini::Result react(const LocationEvents::DestroyInsetFrame& event);
    Fini::Result react(const LocationEvents::SetInsetInputEnabled& event);
    Fini::Result react(const LocationEvents::RenderInsetFrame& event);

private:
    bool isTutorialActive() const;
    // Enabled, no tutorial, and the player may leave the current section.
    bool isInputAllowed() const;
    void renderWidgets() const;
    void onCloseClicked();

    Gameplay& gameplay_;
    Location& location_;
    Gamecore::Model& model_;
    std::unique_ptr<Gui::GuiManager> gui_;
    std::int32_t left_ = 0;
    std::int32_t top_ = 0;
    std::int32_t right_ = 0;
    std::int32_t bottom_ = 0;
    bool inputEnabled_ = false;
    bool pressedOutside_ = false;
};
}
