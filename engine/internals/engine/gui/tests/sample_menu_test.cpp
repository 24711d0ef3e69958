// The sample menu of the data folder drawn headless: its views swap on hover,
// press and check. The render world comes from the environment of
// button_checkbox_test.cpp in the same program.
#include "engine/internals/engine/gui/tests/gui_test_support.h"

#include "engine/internals/engine/font_man.h"
#include "engine/internals/engine/gui/checkbox.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/tests/drawing_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace DrawingTest;
using namespace GuiTest;
using Gui::GuiManager;

namespace
{
// The flat colours of tools/make-menu-pictures.
constexpr uint32_t kButtonNormal = 0x3060C0u;
constexpr uint32_t kButtonHover = 0x40C040u;
constexpr uint32_t kButtonPressed = 0xC04040u;
constexpr uint32_t kCheckOff = 0x808080u;
constexpr uint32_t kCheckHover = 0xA0A0A0u;
constexpr uint32_t kCheckOn = 0xF0D000u;
constexpr uint32_t kProgressFull = 0x20A0A0u;
constexpr uint32_t kTileDark = 0x604020u;
constexpr uint32_t kTileLight = 0xC0A080u;

struct Area
{
    int left;
    int top;
    int right;
    int bottom;
};
constexpr Area kPlay{100, 100, 228, 132};
constexpr Area kMusic{100, 200, 132, 232};
constexpr Area kLoading{100, 260, 350, 276}; // 3/4 of the way from 100 to 300 wide

class SampleMenuTest : public LayoutTest
{
protected:
    // The menu's labels and edit box need fonts, which the interactive world leaves out.
    static void SetUpTestSuite() { FontMan::initialize(); }
    static void TearDownTestSuite() { FontMan::shutdown(); }

    void SetUp() override
    {
        manager_ = load("/menu/sample_menu.gui");
        ASSERT_EQ(errors(), std::vector<std::string>());
        step([] {});
    }

    // Runs an input step, lets two updates place the views, then draws.
    void step(const std::function<void()>& input)
    {
        input();
        manager_->update(0.0f);
        manager_->update(0.0f);
        frame_ = drawFrame(manager_->getScene());
    }

    void mouse(int type, int x, int y)
    {
        step([&] { manager_->onMouseEvent(type, x, y, 0); });
    }

    int wrongPixels(const Area& area, const std::function<uint32_t(int, int)>& expected) const
    {
        int wrong = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (!closeRgb(frame_->rgbAt(x, y), expected(x, y)) && wrong++ < 8)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << "): got " << std::hex << frame_->rgbAt(x, y)
                                  << ", expected " << expected(x, y);
        return wrong;
    }

    int wrongPixels(const Area& area, uint32_t rgb) const
    {
        return wrongPixels(area, [rgb](int, int) { return rgb; });
    }

    void TearDown() override { manager_.reset(); }

    std::unique_ptr<GuiManager> manager_;
    std::shared_ptr<SceneCaptureStage> frame_;
};

TEST_F(SampleMenuTest, ViewsSwapOnHoverPressAndCheck)
{
    using namespace Gui;
    EXPECT_EQ(wrongPixels(kPlay, kButtonNormal), 0);
    EXPECT_EQ(wrongPixels(kMusic, kCheckOff), 0);
    EXPECT_EQ(wrongPixels(kLoading, 0u), 0);

    const struct
    {
        const char* what;
        int mouse;
        int x;
        int y;
        uint32_t play;
        uint32_t music;
        uint32_t loading; // the progress bar is shown by pressing "play"
    } cases[] = {
        {"hover play", MET_MouseMove, 150, 110, kButtonHover, kCheckOff, 0u},
        {"press play", MET_LeftButtonDown, 150, 110, kButtonPressed, kCheckOff, kProgressFull},
        {"release play", MET_LeftButtonUp, 150, 110, kButtonHover, kCheckOff, kProgressFull},
        {"hover music", MET_MouseMove, 110, 210, kButtonNormal, kCheckHover, kProgressFull},
        {"press music", MET_LeftButtonDown, 110, 210, kButtonNormal, kCheckHover, kProgressFull},
        {"check music", MET_LeftButtonUp, 110, 210, kButtonNormal, kCheckOn, kProgressFull},
        {"leave music", MET_MouseMove, 600, 500, kButtonNormal, kCheckOn, kProgressFull},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        mouse(c.mouse, c.x, c.y);
        EXPECT_EQ(wrongPixels(kPlay, c.play), 0);
        EXPECT_EQ(wrongPixels(kMusic, c.music), 0);
        EXPECT_EQ(wrongPixels(kLoading, c.loading), 0);
    }
    EXPECT_TRUE(find<CheckBox>(*manager_, "music").isChecked());
    EXPECT_TRUE(find<Widget>(*manager_, "volume").isVisible()); // the check's influence
    EXPECT_EQ(errors(), std::vector<std::string>());
}

TEST_F(SampleMenuTest, FloorTilesRepeatAcrossTheScreen)
{
    // 16 by 16 tiles, dark over light, shifted down by 4.
    EXPECT_EQ(wrongPixels({0, 704, 1024, 768},
                          [](int, int y) { return (y - 704 - 4 + 16) % 16 < 8 ? kTileDark : kTileLight; }),
              0);
}
} // namespace
