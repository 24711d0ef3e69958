#pragma once

#include "engine/internals/engine/font_man.h"
#include "engine/internals/engine/tests/render_test_world.h"

// The render test world with the font manager and its default font.
class TextTestWorld : public RenderTestWorld
{
public:
    void SetUp() override
    {
        RenderTestWorld::SetUp();
        FontMan::initialize();
        FontMan::instance()->setDefaultFont(FontMan::instance()->getFont("/engine/fonts/system"));
    }

    void TearDown() override
    {
        FontMan::shutdown();
        RenderTestWorld::TearDown();
    }

    // A font of the sample face at another size, made from a description in memory.
    static FontPtr sampleFont(const std::string& name, int size, float border)
    {
        const std::string xml = "<font><ttf src=\"dejavusans.ttf\" size=\"" + std::to_string(size) + "\" border=\"" +
                                std::to_string(border) + "\"/></font>";
        return new Font("/engine/fonts/" + name, xml.data(), xml.size());
    }
};
