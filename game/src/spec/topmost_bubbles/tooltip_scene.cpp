/*
 * Holds the small scene a tooltip's text is drawn in, and the arithmetic that places a text beside
 * the cursor. The text starts hidden; its owner gives it a font and string, positions it and shows
 * it, then passes on updates and renders. Placement reads the text's measured size, so font and
 * string must be set before it.
 */
#include "game/src/spec/topmost_bubbles/tooltip_scene.h"

#include "engine/internals/engine/font_man.h"
#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera.h"
#include "engine/internals/engine/scene_text.h"

#include <algorithm>
#include <cmath>

namespace FsmStates::TopmostBubbleStates
{
namespace
{
constexpr std::uint32_t depthClear = 2;

// The near edge when the far one would reach the limit: one pixel short of it.
float clamped(float at, float size, float low, float high)
{
    if (at < low)
        return low;
    // With size 60 and a high limit of 1024, a start of 990 would end at 1050 and becomes 963.
    // Ending exactly on the limit also counts as too far.
    if (at + size >= high)
        return high - size - 1.0f;
    return at;
}
}

// The text belongs to the scene, so scene_ must stay declared before text_, which is bound from
// it.
TooltipScene::TooltipScene(const char* sceneName, const char* textName)
    : scene_(std::make_unique<Scene2d>(sceneName, 1024, 768)), text_(*scene_->createText(CrcString(textName)))
{
    scene_->getWorld().attachChild(text_);
    text_.setVisible(false);
}

// Defined here because the header only forward-declares Scene2d, and the unique_ptr needs the full
// type to delete it.
TooltipScene::~TooltipScene() = default;

void TooltipScene::applyFont(const TextFontConfig& font)
{
    text_.setFont(FontMan::instance()->getFont(font.fontPath));
    text_.setDrawBorders(font.drawBorder);
    text_.setBorderColor(font.borderColor);
}

void TooltipScene::update(float dt)
{
    scene_->update(dt);
}

void TooltipScene::render() const
{
    // Over whatever was drawn before, whatever its depth.
    RenderSystem::instance()->clear(depthClear, 0, 1.0f, std::nullopt);
    // A scene without a camera draws nothing, though the depth has been cleared by then.
    if (SceneCamera* camera = scene_->getCamera())
        camera->render(1.0f);
}

Vector2 wholePixels(const Vector2& cursor)
{
    // A cursor left of or above the screen counts as on its edge.
    return Vector2(std::floor(std::max(cursor.x, 0.0f)), std::floor(std::max(cursor.y, 0.0f)));
}

void placeCursorTooltip(SceneText& text, const Vector2& cursor, const CursorTooltipConfig::Clip& clip,
                        const CursorTooltipPlacement& placement)
{
    const float width = text.getWidth();
    const float height = text.getHeight();
    float x = cursor.x + placement.offsetX;
    float y = cursor.y + placement.offsetY;
    // Any other alignment leaves the text's start at the offset point.
    if (placement.alignH == CursorTooltipPlacement::alignCenter)
        x -= width / 2.0f;
    else if (placement.alignH == CursorTooltipPlacement::alignEnd)
        x -= width;
    if (placement.alignV == CursorTooltipPlacement::alignCenter)
        y -= height / 2.0f;
    else if (placement.alignV == CursorTooltipPlacement::alignEnd)
        y -= height;
    if (const Font* font = text.getFont())
        y += font->getAscender();
    // Rounding comes before the clamp, so the limits are tested against the rounded place.
    x = clamped(std::round(x), width, clip.left, clip.right);
    y = clamped(std::round(y), height, clip.top, clip.bottom);
    text.setPosition(Vector3(x, y, 0.0f));
}
}
