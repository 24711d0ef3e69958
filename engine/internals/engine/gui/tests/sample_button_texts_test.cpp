// The texts on the sample's button bars drawn headless and read back: each
// lies inside its bar, as far from its top as from its bottom, and as far from
// its left as from its right unless it is a list place's. The render world
// comes from the environment of button_checkbox_test.cpp in the same program.
#include "engine/internals/engine/gui/tests/gui_test_support.h"

#include "engine/internals/engine/font_man.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/localizer.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/tests/drawing_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace GuiTest;

namespace
{
// Capitals and letters reaching above them, none below the baseline: the
// shape button texts are centred for.
class BackLocalizer : public Gui::Localizer
{
public:
    std::wstring localize(const std::string&) override { return L"Back"; }
};

struct Box
{
    int left = 0;
    int top = 0;
    int right = 0; // exclusive
    int bottom = 0;
};

// White text over the blue bars and the sample's dark panels: only text is this red.
bool isText(std::uint32_t rgb)
{
    return (rgb >> 16) > 0x98u;
}

class SampleButtonTextsTest : public LayoutTest
{
protected:
    static void SetUpTestSuite() { FontMan::initialize(); }
    static void TearDownTestSuite() { FontMan::shutdown(); }

    void SetUp() override
    {
        previous_ = Gui::GuiManager::getDefaultLocalizer();
        Gui::GuiManager::setDefaultLocalizer(new BackLocalizer);
    }
    void TearDown() override { Gui::GuiManager::setDefaultLocalizer(previous_); }

    Gui::LocalizerPtr previous_;
};

TEST_F(SampleButtonTextsTest, TextsSitCentredInTheirBars)
{
    const struct
    {
        const char* layout;
        const char* button;
        bool centredAcross;
    } cases[] = {
        {"/dialogs/message/layout.gui", "button_ok", true},
        {"/dialogs/message_with_picture/layout.gui", "button_ok", true},
        {"/dialogs/confirmation/layout.gui", "button_yes", true},
        {"/dialogs/confirmation/layout.gui", "button_no", true},
        {"/dialogs/tutorial_info/layout.gui", "button_ok", true},
        {"/cutscenes/intro/intro.gui", "next", true},
        {"/cutscenes/intro/intro.gui", "skip", true},
        {"/cutscenes/lens/lens.gui", "next", true},
        {"/cutscenes/lens/lens.gui", "skip", true},
        {"/menu/options/layout_nogame.gui", "button_goto_main_menu", true},
        {"/menu/options/layout_ingame.gui", "button_resume_game", true},
        {"/menu/options/layout_ingame.gui", "button_goto_main_menu", true},
        {"/menu/credits/layout.gui", "button_goto_main_menu", true},
        {"/survey/survey.gui", "close", true},
        {"/minigames/pz06_assembly_room_door/resources/reset.gui", "reset_button", true},
        {"/location_selector/location_selector.gui", "button00", false},
        {"/location_selector/location_selector.gui", "prev", true},
        {"/location_selector/location_selector.gui", "next", true},
        {"/location_selector/item_selector.gui", "prev", true},
        {"/location_selector/item_selector.gui", "remove_all", true},
        {"/location_selector/item_selector.gui", "next", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.layout) + " " + c.button);
        const std::unique_ptr<Gui::GuiManager> manager = load(c.layout);
        // The first update sizes the pictures and texts, the second copies the sizes back.
        manager->update(0.0f);
        manager->update(0.0f);
        ASSERT_EQ(errors(), std::vector<std::string>());
        Box bar;
        find<Gui::Widget>(*manager, c.button).extendBoundingRect(bar.left, bar.top, bar.right, bar.bottom);
        const std::shared_ptr<DrawingTest::SceneCaptureStage> frame = DrawingTest::drawFrame(manager->getScene());

        // Text is looked for around the bar too, far enough to find it beside
        // the bar but short of the next bar.
        Box text{bar.right, bar.bottom, bar.left, bar.top};
        for (int y = std::max(bar.top - 8, 0); y < std::min(bar.bottom + 8, 768); ++y)
            for (int x = std::max(bar.left - 24, 0); x < std::min(bar.right + 24, 1024); ++x)
                if (isText(frame->rgbAt(x, y)))
                {
                    text = {std::min(text.left, x), std::min(text.top, y), std::max(text.right, x + 1),
                            std::max(text.bottom, y + 1)};
                }
        ASSERT_LT(text.left, text.right) << "no text drawn";
        EXPECT_GE(text.left, bar.left);
        EXPECT_LE(text.right, bar.right);
        EXPECT_GE(text.top, bar.top);
        EXPECT_LE(text.bottom, bar.bottom);
        EXPECT_NEAR(text.top - bar.top, bar.bottom - text.bottom, 2)
            << "text rows " << text.top << " to " << text.bottom << " on a bar from " << bar.top << " to "
            << bar.bottom;
        if (c.centredAcross)
            EXPECT_NEAR(text.left - bar.left, bar.right - text.right, 2)
                << "text columns " << text.left << " to " << text.right << " on a bar from " << bar.left << " to "
                << bar.right;
    }
}
} // namespace
