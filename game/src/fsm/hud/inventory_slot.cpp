/*
 * Changes a cell's picture, count text and material, and fades the picture and the count together
 * through one shared opacity. Showing and fading out only steer that opacity; updateFade has to be
 * called with the elapsed time to put it on the widgets. The frame is stored and handed out but
 * takes no part in the fade.
 */
#include "game/src/fsm/hud/inventory_slot.h"

#include "engine/internals/engine/gui/image.h"
#include "engine/internals/engine/gui/label.h"
#include "engine/internals/engine/gui/renderable_widget_core.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"

namespace FsmStates::HudStates
{
// Value and target both start at 1, so nothing fades before fadeOut is called.
InventorySlot::InventorySlot(Gui::Image& frame, Gui::Image& item, Gui::Label& count, float fadeSpeed)
    : frame_(&frame), item_(&item), count_(&count), alpha_(Vector1(1.0f), Vector1(1.0f), fadeSpeed)
{
}

void InventorySlot::showPicture(const std::string& texturePath)
{
    item_->setTexture(TextureMan::instance()->loadResource(texturePath)->createInst().get());
    alpha_.setTarget(Vector1(1.0f), true);
}

void InventorySlot::fadeOut()
{
    // The texture stays set, so the picture remains to be seen while the opacity falls.
    alpha_.setTarget(Vector1(0.0f), false);
}

void InventorySlot::setCountText(const std::wstring& text)
{
    count_->setText(text);
}

void InventorySlot::setMaterial(Material& material)
{
    Gui::RenderableWidgetCore& core = item_->getCore();
    if (core.getMaterial() != &material)
        core.setMaterial(material);
}

void InventorySlot::updateFade(float dt)
{
    alpha_.update(dt);
    const float opacity = alpha_.current_.x;
    item_->getSceneNode().setRenderableOpacityAdditionRecursive(opacity);
    count_->getSceneNode().setRenderableOpacityAdditionRecursive(opacity);
}
}
