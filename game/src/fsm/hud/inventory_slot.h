#pragma once

#include "engine/internals/interp/value_changer.h"
#include "engine/internals/math/vector1.h"

#include <string>

class Material;

namespace Gui
{
class Image;
class Label;
}

namespace FsmStates::HudStates
{
// One cell of the inventory bar: its background, the item's picture and the
// count of a collectable item, and the fade of the picture and the count.
class InventorySlot
{
public:
    InventorySlot(Gui::Image& frame, Gui::Image& item, Gui::Label& count, float fadeSpeed);

    Gui::Image& getFrame() const { return *frame_; }
    Gui::Image& getItem() const { return *item_; }
    Gui::Label& getCount() const { return *count_; }
    float getOpacity() const { return alpha_.current_.x; }

    // The picture, fully opaque at once.
    void showPicture(const std::string& texturePath);
    void fadeOut();
    void setCountText(const std::wstring& text);
    // Set only when it differs: a new material costs the drawing a state change.
    void setMaterial(Material& material);

    // Advances the fade and puts it on the picture and the count.
    void updateFade(float dt);

private:
    Gui::Image* frame_;
    Gui::Image* item_;
    Gui::Label* count_;
    ValueChanger<Vector1> alpha_;
};
}
