#pragma once

#include "engine/internals/engine/font_man.h"
#include "engine/internals/engine/gui/label.h"
#include "engine/internals/engine/gui/tests/gui_test_support.h"
#include "engine/internals/engine/tests/render_test_world.h"

// The device, the repository's data and the font manager with its default
// font: what labels need to be built and measured. Registered once per
// test program.
class LabelWorld : public RenderTestWorld
{
public:
    static constexpr const char* kDataDir = ORB_TEST_DATA_DIR "/../../../../data/resources";

    void SetUp() override
    {
        RenderTestWorld::SetUp();
        PHYSFS_mount(kDataDir, nullptr, 1);
        FontMan::initialize();
        FontMan::instance()->setDefaultFont(FontMan::instance()->getFont("/engine/fonts/system"));
    }

    void TearDown() override
    {
        FontMan::shutdown();
        RenderTestWorld::TearDown();
    }
};

// Layouts with labels, in the folder of a layout test.
class LabelTest : public GuiTest::LayoutTest
{
protected:
    static FontPtr systemFont() { return FontMan::instance()->getFont("/engine/fonts/system"); }

    std::unique_ptr<Gui::GuiManager> loadScreen(const std::string& body)
    {
        write("screen.gui", "<gui>" + body + "</gui>");
        return load("screen.gui");
    }
};
