/*
 * Prepares the tooltip when the mouse enters an item and reveals it later: the enter reaction
 * picks the plain or the clue config, fills and places text and picture and starts showCountdown_,
 * and Update makes them visible when it runs out. The order inside the enter reaction matters,
 * since keeping the tooltip on screen needs the widths of a text and picture already set. Leaving
 * the item, closing the inventory and a forced hide all go through hide().
 */
#include "game/src/spec/topmost_bubbles/inventory_tooltip.h"

#include "game/src/gamecore/inventory.h"
#include "game/src/gamecore/inventory_item_description.h"
#include "game/src/gamecore/model.h"
#include "game/src/spec/game.h"
#include "game/src/spec/root.h"
#include "game/src/spec/spec_fsm_config.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/scene_text.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_frame_plain.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"
#include "fini/state_registration.h"
#include "game/src/localization/string_base.h"
#include "engine/internals/logger/logger.h"

#include <algorithm>

namespace FsmStates::TopmostBubbleStates
{
namespace
{
const Fini::StateRegistration<InventoryTooltip> inventoryTooltipRegistration;

// Measured as soon as it is put up, so loaded now rather than in the background.
TexturePtr loadPictureAtOnce(const std::string& path)
{
    // The loading mode belongs to the shared manager, so the previous mode is put back after this
    // one load.
    TextureMan& textures = *TextureMan::instance();
    const bool async = textures.isAsyncLoading();
    textures.setAsyncLoading(false);
    TexturePtr texture = textures.loadResource(path);
    textures.setAsyncLoading(async);
    return texture;
}

const Gamecore::Inventory* modelInventory(const Game& game)
{
    // Null without a model; the enter reaction then falls back to the default item description.
    return game.hasModel() ? &game.getModel().getInventory() : nullptr;
}
}

// image_ refers to an object created in scene_'s scene, so scene_ has to stay declared before
// image_ in the class: members are initialised in declaration order.
InventoryTooltip::InventoryTooltip()
    : config_(ancestor<Root>().getSpecConfig().inventoryTooltip_),
      clueConfig_(ancestor<Root>().getSpecConfig().inventoryTooltipClue_), inventory_(modelInventory(ancestor<Game>())),
      scene_("scene_inventory_tooltip", "inventory_tooltip_text"),
      image_(*scene_.getScene().createObject2d(CrcString("inventory_tooltip_image")))
{
    scene_.getScene().getWorld().attachChild(image_);
    image_.setVisible(false);
}

void InventoryTooltip::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<InventoryTooltip, FsmEvents::Update, FsmEvents::Render, GameplayEvents::MouseEnterInventoryItem,
                       GameplayEvents::NonPickableInventoryItemClick, GameplayEvents::MouseLeaveInventoryItem,
                       FsmEvents::Callbacks::InventoryClosing, FsmEvents::Callbacks::InventoryForceClose,
                       TopmostBubbleEvents::ForceHideAllBubbles>(desc);
}

bool InventoryTooltip::isShown() const
{
    return scene_.getText().isVisible();
}

Fini::Result InventoryTooltip::react(const FsmEvents::Update& event)
{
    // An empty countdown means that nothing waits to be shown. Resetting it here makes
    // TooltipShown go out once for each countdown that runs out, not once a frame.
    if (showCountdown_ && (*showCountdown_ -= event.dt) <= 0.0f)
    {
        showCountdown_.reset();
        scene_.getText().setVisible(true);
        image_.setVisible(hasImage_);
        postEvent(FsmEvents::Callbacks::TooltipShown());
    }
    scene_.update(event.dt);
    return Fini::Result::unhandled();
}

Fini::Result InventoryTooltip::react(const FsmEvents::Render&)
{
    scene_.render();
    return Fini::Result::unhandled();
}

Fini::Result InventoryTooltip::react(const GameplayEvents::MouseEnterInventoryItem& event)
{
    const Gamecore::InventoryItemDescription& description =
        inventory_ ? inventory_->getItemDescriptionOrDefault(event.itemName)
                   : Gamecore::InventoryItemDescription::getDefault();
    const std::string& picture = description.getTooltipImage();
    hasImage_ = !picture.empty() && showPicture(picture);
    const InventoryTooltipConfig& config = hasImage_ ? clueConfig_ : config_;
    Vector2 imageAt(float(event.x + config.imageCenterOffset[0]), float(event.y + config.imageCenterOffset[1]));
    Vector2 textAt(float(event.x + config.textOffset[0]), float(event.y + config.textOffset[1]));
    showCountdown_ = config.showDelay;

    SceneText& text = scene_.getText();
    scene_.applyFont(config.font);
    text.setTextAndColor(StringBase::instance()->getString(description.getTooltipText()), config.font.color);

    const float right = std::max(textAt.x + text.getWidth(), imageAt.x + image_.getWidth());
    // Text and picture move left by the same amount and so keep their places relative to each
    // other. If the text starts at 900, is 200 wide and reaches farthest, right is 1100, the
    // excess is 76 and the text starts at 824.
    if (right > screenWidth)
    {
        textAt.x -= right - screenWidth;
        imageAt.x -= right - screenWidth;
    }
    image_.setPosition(Vector3(imageAt.x, imageAt.y, 0.0f));
    text.setPosition(Vector3(textAt.x, textAt.y, 0.0f));
    // Moving from slot to slot, a shown tooltip shows the new item at once.
    if (isShown())
        image_.setVisible(hasImage_);
    return Fini::Result::unhandled();
}

bool InventoryTooltip::showPicture(const std::string& path)
{
    const TexturePtr texture = loadPictureAtOnce(path);
    const TextureCore* core = texture->getCurrentCore();
    // No core, no frames or a first frame that is not plain all end in false, and the caller then
    // uses the config without a picture.
    const TextureFrame* anyFrame = core && core->getFrameCount() > 0 ? core->getFrame(0) : nullptr;
    const TextureFramePlain* frame = anyFrame ? anyFrame->asPlain() : nullptr;
    ORB_CHECK(frame);
    if (!frame)
        return false;
    image_.setTexture(texture->createInst().get());
    // A frame 80 wide and 60 high gets the pivot (40, 60), the middle of its lower edge.
    image_.setPivot(Vector2(float(frame->getWidth() / 2), float(frame->getHeight())));
    image_.refresh();
    return true;
}

Fini::Result InventoryTooltip::react(const GameplayEvents::NonPickableInventoryItemClick&)
{
    // Cuts the wait short: the next Update finds the countdown at or below zero and shows the
    // tooltip. With the tooltip already shown the countdown is empty and the click changes
    // nothing.
    if (showCountdown_)
        showCountdown_ = 0.0f;
    return Fini::Result::unhandled();
}

Fini::Result InventoryTooltip::react(const GameplayEvents::MouseLeaveInventoryItem&)
{
    return hide();
}

Fini::Result InventoryTooltip::react(const FsmEvents::Callbacks::InventoryClosing&)
{
    return hide();
}

Fini::Result InventoryTooltip::react(const FsmEvents::Callbacks::InventoryForceClose&)
{
    return hide();
}

Fini::Result InventoryTooltip::react(const TopmostBubbleEvents::ForceHideAllBubbles&)
{
    return hide();
}

Fini::Result InventoryTooltip::hide()
{
    // Without this reset a tooltip whose item was left during the delay would still appear.
    showCountdown_.reset();
    scene_.getText().setVisible(false);
    image_.setVisible(false);
    return Fini::Result::unhandled();
}
}
