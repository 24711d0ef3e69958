#pragma once

#include "game/src/spec/cursor_tooltip_placement.h"
#include "game/src/spec/spec_config_records.h"

#include "engine/internals/math/vector2.h"

#include <memory>

class Scene2d;
class SceneText;

namespace FsmStates::TopmostBubbleStates
{
// A 1024 by 768 scene of one text node, drawn over everything before it.
class TooltipScene
{
public:
    TooltipScene(const char* sceneName, const char* textName);
    ~TooltipScene();
    TooltipScene(const TooltipScene&) = delete;
    TooltipScene& operator=(const TooltipScene&) = delete;

    // The font, border flag and border colour of the block.
    void applyFont(const TextFontConfig& font);

    void update(float dt);
    void render() const;

    Scene2d& getScene() const { return *scene_; }
    SceneText& getText() const { return text_; }

private:
    std::unique_ptr<Scene2d> scene_;
    SceneText& text_;
};

// The cursor's position in whole pixels, as the tooltips start from it.
Vector2 wholePixels(const Vector2& cursor);

// Puts a cursor tooltip's text beside the cursor as the cursor's placement
// says, kept inside the clip rectangle.
void placeCursorTooltip(SceneText& text, const Vector2& cursor, const CursorTooltipConfig::Clip& clip,
                        const CursorTooltipPlacement& placement);
}
