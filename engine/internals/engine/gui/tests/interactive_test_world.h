#pragma once

#include "engine/internals/engine/gui/tests/gui_drawing_world.h"
#include "engine/internals/engine/gui/tests/gui_test_support.h"

#include "engine/internals/engine/animation_man.h"
#include "engine/internals/engine/animation_set_man.h"
#include "engine/internals/engine/tests/image_encoders.h"
#include "engine/internals/engine/tests/render_test_world.h"

#include <regex>

namespace GuiTest
{
// Layouts with 32 by 32 pictures and a one-second animation set. Influences
// aimed at missing ids leave "not found" lines: their order is the trace.
class InteractiveTest : public LayoutTest
{
protected:
    InteractiveTest()
    {
        for (const auto& [name, argb] : {std::pair{"red", 0xFFFF0000u}, {"green", 0xFF00FF00u}, {"blue", 0xFF0000FFu}})
        {
            const uint32_t colour = argb;
            const std::vector<uint8_t> bytes = TestImages::encodeArgbTga(32, 32, [&](int, int) { return colour; });
            write(std::string("pics/") + name + ".tga", std::string(bytes.begin(), bytes.end()));
        }
        write("anims/second.animset", R"(<animation_set><animation applier="position" priority="1" weight="1"
            start="0" looped="0" type="keys"><keys type="vector3"><vector3><key time="0">0 0 0</key>
            <key time="1">0 0 0</key></vector3></keys></animation></animation_set>)");
    }

    std::unique_ptr<Gui::GuiManager> loadScreen(const std::string& text)
    {
        write("screen.gui", text);
        std::unique_ptr<Gui::GuiManager> manager = load("/screen.gui");
        // The first update sizes the quads, the second copies the sizes back.
        manager->update(0.0f);
        manager->update(0.0f);
        return manager;
    }

    // Target ids of the influences applied since the last call.
    static std::vector<std::string> trace()
    {
        static const std::regex notFound("target widget \\(\"([^\"]*)\"\\) not found");
        std::vector<std::string> ids;
        std::smatch match;
        for (const std::string& line : LogCapture::instance().messagesAtLevel(3))
            if (std::regex_search(line, match, notFound))
                ids.push_back(match[1]);
        LogCapture::instance().clear();
        return ids;
    }
};
}
