#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/gameplay_events.h"
#include "game/src/spec/spec_config_records.h"
#include "game/src/spec/topmost_bubbles/tooltip_scene.h"
#include "game/src/spec/topmost_bubbles/topmost_bubbles.h"

#include "fini/state_impl.h"

#include <optional>

class SceneObject2d;

namespace Gamecore
{
class Inventory;
}

namespace FsmStates::TopmostBubbleStates
{
// Names the inventory item under the cursor a while after the cursor entered
// its slot, with the item's picture above it for items that have one (the
// clue look), kept inside the screen's width.
class InventoryTooltip : public Fini::DefaultState<TopmostBubbles, InventoryTooltip, 0>
{
public:
    static constexpr float screenWidth = 1024.0f;

    InventoryTooltip();

    static void declare(Fini::StateDesc& desc);

    bool isShown() const;
    bool hasImage() const { return hasImage_; }
    const SceneText& getText() const { return scene_.getText(); }
    const SceneObject2d& getImage() const { return image_; }

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const FsmEvents::Render& event);
    Fini::Result react(const GameplayEvents::MouseEnterInventoryItem& event);
    Fini::Result react(const GameplayEvents::NonPickableInventoryItemClick& event);
    Fini::Result react(const GameplayEvents::MouseLeaveInventoryItem& event);
    Fini::Result react(const FsmEvents::Callbacks::InventoryClosing& event);
    Fini::Result react(const FsmEvents::Callbacks::InventoryForceClose& event);
    Fini::Result react(const TopmostBubbleEvents::ForceHideAllBubbles& event);

private:
    // Puts the picture on the image with its bottom centre at the image's
    // position; false when the picture has no frame to measure.
    bool showPicture(const std::string& path);
    Fini::Result hide();

    const InventoryTooltipConfig& config_;
    const InventoryTooltipConfig& clueConfig_;
    const Gamecore::Inventory* inventory_;
    bool hasImage_ = false;
    TooltipScene scene_;
    SceneObject2d& image_;
    std::optional<float> showCountdown_;
};
}
