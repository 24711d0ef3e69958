#pragma once

#include "engine/internals/engine/gui/bubble.h"
#include "engine/internals/engine/gui/tests/gui_test_support.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/tests/image_encoders.h"

#include <functional>
#include <string>

namespace GuiTest
{
// Bubble layouts over generated pictures: corners 10 by 10, top and bottom
// tiles 4 by 10, left and right tiles 10 by 4, a centre tile 4 by 4 and
// pointers 12 by 8, each part in a colour of its own kind.
class BubbleTest : public LayoutTest
{
protected:
    static constexpr uint32_t kCorner = 0xFFFF0000u;
    static constexpr uint32_t kSide = 0xFF00FF00u;
    static constexpr uint32_t kCenter = 0xFF0000FFu;
    static constexpr uint32_t kPointer = 0xFFFFFFFFu;
    static constexpr uint32_t kStripeA = 0xFFFFFF00u;
    static constexpr uint32_t kStripeB = 0xFF00FFFFu;

    BubbleTest()
    {
        solid("b/corner.tga", 10, 10, kCorner);
        solid("b/corner_wide.tga", 12, 10, kCorner);
        // Two texels of each colour, so repeats can be seen.
        picture("b/top.tga", 4, 10, [](int x, int) { return x < 2 ? kStripeA : kStripeB; });
        picture("b/bottom.tga", 4, 10, [](int x, int) { return x < 2 ? kStripeA : kStripeB; });
        solid("b/side.tga", 10, 4, kSide);
        solid("b/center.tga", 4, 4, kCenter);
        solid("b/pointer.tga", 12, 8, kPointer);
    }

    void picture(const std::string& name, uint16_t width, uint16_t height,
                 const std::function<uint32_t(int, int)>& argb)
    {
        const std::vector<uint8_t> bytes = TestImages::encodeArgbTga(width, height, argb);
        write(name, std::string(bytes.begin(), bytes.end()));
    }

    void solid(const std::string& name, uint16_t width, uint16_t height, uint32_t argb)
    {
        picture(name, width, height, [argb](int, int) { return argb; });
    }

    // A "bubble" element with every texture; leftTop replaces the left_top corner.
    static std::string bubble(const std::string& children, const char* leftTop = "b/corner.tga")
    {
        std::string pointers;
        for (const char* anchor :
             {"left_top", "right_top", "left_bottom", "right_bottom", "top", "bottom", "left", "right"})
            pointers += std::string("<") + anchor + R"( src="b/pointer.tga"/>)";
        return std::string(R"(<bubble id="bubble"><textures><corners><left_top src=")") + leftTop +
               R"("/><right_top src="b/corner.tga"/><left_bottom src="b/corner.tga"/>
            <right_bottom src="b/corner.tga"/></corners>
            <tiles><left src="b/side.tga"/><right src="b/side.tga"/><top src="b/top.tga"/>
            <bottom src="b/bottom.tga"/><center src="b/center.tga"/></tiles><pointers>)" +
               pointers + "</pointers></textures>" + children + "</bubble>";
    }

    // Loads a layout of one bubble and refreshes it once.
    std::unique_ptr<Gui::GuiManager> loadBubble(const std::string& element)
    {
        write("bubble.gui", "<gui>" + element + "</gui>");
        std::unique_ptr<Gui::GuiManager> manager = load("/bubble.gui");
        manager->update(0.0f);
        return manager;
    }

    static Vector2 at(const SceneObject2d& part) { return {part.getPosition().x, part.getPosition().y}; }
};
}
