// The screens drawn for real into their render targets on the sample data,
// read back from the target: a goal struck out, the house with the player's
// place and a goal's pin, a story page; the pixels drawn all within the area
// the screen reports; a target drawn again only when what it shows changed;
// and a target without a frame.
#include "game/src/spec/journal/modes/journal_mode_goals.h"
#include "game/src/spec/journal/modes/journal_mode_map.h"
#include "game/src/spec/journal/modes/journal_mode_story.h"
#include "game/src/spec/journal/modes/tests/journal_modes_world.h"

#include "engine/internals/engine/gui/button.h"
#include "engine/internals/engine/gui/label.h"
#include "engine/internals/engine/render_stage.h"
#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/render_wnd.h"
#include "engine/internals/engine/tests/drawing_test_support.h"
#include "engine/internals/engine/tests/render_test_world.h"
#include "engine/internals/engine/gui/image.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_core.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_frame_plain.h"
#include "engine/internals/engine_dx/render_system_dx.h"
#include "game/src/spec/journal/gamecore/maps/map.h"

#include <functional>
#include <memory>
#include <utility>

namespace
{
using namespace JournalModesTest;
using DrawingTest::blendOverBlack;
using DrawingTest::blendRgb;
using DrawingTest::closeRgb;

// Draws the mode into the target within a frame, then reads the target back.
class ModeCapture : public RenderStage
{
public:
    // Keeps references, so the mode and the target must outlive the frame that runs this stage.
    ModeCapture(FsmStates::JournalMode& mode, Texture& target) : mode_(mode), target_(target) {}

    void execute() override
    {
        // Rendering comes before the target is bound for reading, so the pixels read are those the
        // mode left there, whether it drew just now or kept an earlier picture.
        mode_.render(target_);
        RenderSystem& renderSystem = *RenderSystem::instance();
        // Bound on the device alone: reading leaves the frame's version, which
        // a target being drawn into changes.
        renderSystem.setTextureRenderTarget(*target_.getCore()->getFrame(0)->asPlain());
        // The whole target, copied out as four bytes a pixel, row by row. A capture therefore
        // keeps its picture when the same target is drawn into later.
        pixels_ = RenderTestWorld::device().readPixels({0, 0, 1024, 768});
        // Puts the window's targets back for whatever follows in the frame.
        renderSystem.setWindowRenderTargets();
    }

    const std::vector<std::uint8_t>& pixels() const { return pixels_; }

    // The bytes lie in the order blue, green, red, alpha, so 30 40 C0 FF reads as 0xC04030. Alpha
    // is dropped, and a pixel that is clear and one that is opaque black both give 0.
    std::uint32_t rgbAt(int x, int y) const
    {
        const std::uint8_t* p = &pixels_[(std::size_t(y) * 1024 + std::size_t(x)) * 4];
        return (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
    }

private:
    FsmStates::JournalMode& mode_;
    Texture& target_;
    std::vector<std::uint8_t> pixels_;
};

class ModeDrawingTest : public ModesTest
{
protected:
    // One target serves all draws of a test that name no other, which lets a test see whether a
    // second draw keeps the first picture.
    ModeDrawingTest() : target_(TextureMan::instance()->createPlainTexture("/rtt_journal_mode_test", TF_A8R8G8B8)) {}

    std::shared_ptr<ModeCapture> draw(FsmStates::JournalMode& mode) { return draw(mode, *target_); }
    static std::shared_ptr<ModeCapture> draw(FsmStates::JournalMode& mode, Texture& target)
    {
        // Enabling and one update come before the frame, since an update is where a screen applies
        // pending changes, such as building the story page. The zero step lets no time pass.
        mode.setEnabled(true);
        mode.update(0.0f);
        auto capture = std::make_shared<ModeCapture>(mode, target);
        ::DrawingTest::drawFrameWith(capture);
        return capture;
    }

    Gamecore::Map& house() const { return host_.journal().getMap(0); }

    TestHost host_;
    boost::intrusive_ptr<Texture> target_;
};

// A marker added and then removed makes a finished goal, while one just added stays open. The test
// compares the same spot on the two rows.
TEST_F(ModeDrawingTest, AFinishedGoalIsStruckOutOverItsButton)
{
    house().addMarker("goal_gate");
    house().addMarker("goal_desk_shard");
    house().removeMarker("goal_gate");
    FsmStates::JournalModeGoals screen(host_);
    const auto capture = draw(screen);

    // Just left of the text, where only the button's band and the strike lie.
    auto* strike = findIn<Gui::RenderableWidget>(*find<Gui::Button>(screen.getBase(), "btn_goal_00"), "strikethrough");
    ASSERT_TRUE(strike->isVisible());
    // The strike's own position is moved by 140 and 120 into the target's coordinates, then one
    // pixel in and two down to get off its corner.
    const int x = 140 + strike->getX() + 1;
    const int y = 120 + strike->getY() + 2;
    // The button's band is faint: 0x14 is 20, so its opacity is 20/255, about 0.08, and 0x7A5A30
    // over black comes to roughly 0x0A0704. The strike is then blended over that result, not over
    // black.
    const std::uint32_t band = blendOverBlack(0x7A5A30, float(0x14) / 255.0f);
    EXPECT_TRUE(closeRgb(capture->rgbAt(x, y), blendRgb(0x5A2A10, band, FsmStates::JournalModeGoals::doneOpacity)))
        << std::hex << capture->rgbAt(x, y);
    // The same spot 60 pixels lower falls on the next goal's row, where the band must show alone.
    EXPECT_TRUE(closeRgb(capture->rgbAt(x, y + 60), band)) << "the goal still open is not struck";
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

TEST_F(ModeDrawingTest, TheHouseShowsThePlayersPlaceAndTheGoalsPin)
{
    house().setEnabled(true);
    house().addKnownLocation("yard");
    house().addKnownLocation("workshop");
    house().addMarker("goal_gate");
    // Inside the yard's zone, clear of its edge; the pin's head, and the workshop.
    const int yardX = 262, yardY = 320, pinX = 382, pinY = 333, workshopX = 500, workshopY = 300;

    // Drawn before the player is placed, this picture gives the background colours the second one
    // is measured against. Locations and marker are set up before both screens, so the player's
    // place is the difference between them.
    FsmStates::JournalModeMap elsewhere(host_);
    const auto plain = draw(elsewhere);
    elsewhere.setEnabled(false);
    host_.placePlayer("present_days", "yard");
    FsmStates::JournalModeMap screen(host_);
    const auto shown = draw(screen);

    // The highlight is half transparent, 128/255, so the expected colour is worked out from the
    // plain picture's pixel at the same point.
    EXPECT_TRUE(closeRgb(shown->rgbAt(yardX, yardY), blendRgb(0x70B0FF, plain->rgbAt(yardX, yardY), 128.0f / 255.0f)))
        << std::hex << shown->rgbAt(yardX, yardY) << " over " << plain->rgbAt(yardX, yardY);
    // Compared exactly, with no tolerance, because nothing at this point should differ between the
    // two pictures.
    EXPECT_EQ(shown->rgbAt(workshopX, workshopY), plain->rgbAt(workshopX, workshopY)) << "known, not pointed at";
    EXPECT_TRUE(closeRgb(shown->rgbAt(pinX, pinY), 0xC04030)) << std::hex << shown->rgbAt(pinX, pinY);
    EXPECT_NE(plain->rgbAt(300, 200), 0u) << "the map picture";
    EXPECT_EQ(plain->rgbAt(150, 650), 0u) << "off the page the target stays clear";
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

TEST_F(ModeDrawingTest, AStoryPageShowsItsTextWithTheFirstPagesBookmark)
{
    // A single note is at index 0, which has no previous page, so the first page's bookmark is the
    // one to show.
    host_.journal().getMap(0).addMarker("note_stool");
    FsmStates::JournalModeStory screen(host_);
    const auto capture = draw(screen);
    ASSERT_TRUE(screen.getPage());

    // The point lies on the bookmark, and its colour tells that it was drawn.
    EXPECT_TRUE(closeRgb(capture->rgbAt(794, 60), 0xA03028)) << std::hex << capture->rgbAt(794, 60);
    int inked = 0;
    // Samples every second pixel both ways, 150 rows of 362 points. The threshold of 200 asks for
    // a fair amount of text without fixing the exact glyph shapes.
    for (int y = 160; y < 460; y += 2)
        for (int x = 150; x < 874; x += 2)
            inked += capture->rgbAt(x, y) != 0;
    EXPECT_GT(inked, 200) << "the note's lines";
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

// Sets up the house so that each of the three screens has something to show, then checks every
// pixel of the target against the area the screen reports.
TEST_F(ModeDrawingTest, EveryPixelAScreenDrawsLiesInTheAreaItReports)
{
    house().setEnabled(true);
    house().addKnownLocation("yard");
    house().addMarker("goal_gate");
    house().addMarker("goal_desk_shard");
    house().addMarker("note_stool");
    host_.placePlayer("present_days", "yard");
    FsmStates::JournalModeGoals goals(host_);
    FsmStates::JournalModeMap map(host_);
    FsmStates::JournalModeStory story(host_);
    const std::pair<const char*, FsmStates::JournalMode*> screens[] = {
        {"goals", &goals}, {"map", &map}, {"story", &story}};
    for (const auto& [name, screen] : screens)
    {
        SCOPED_TRACE(name);
        EXPECT_FALSE(screen->getDrawnArea()) << "before the first drawing";
        const auto capture = draw(*screen);
        screen->setEnabled(false);
        ASSERT_TRUE(screen->getDrawnArea());
        const DrawSignature::Area area = *screen->getDrawnArea();
        // An area as large as the target would make the check for pixels outside it pass whatever
        // was drawn.
        EXPECT_LT((area.right - area.left) * (area.bottom - area.top), 1024u * 768u) << "part of the target";
        std::size_t inside = 0;
        std::size_t outside = 0;
        for (std::uint32_t y = 0; y < 768; ++y)
            for (std::uint32_t x = 0; x < 1024; ++x)
            {
                const std::uint8_t* p = &capture->pixels()[(std::size_t(y) * 1024 + x) * 4];
                // Alpha counts too, so an opaque black pixel is also taken as drawn. This relies
                // on the target being cleared to zero in all four channels.
                const bool drawn = (p[0] | p[1] | p[2] | p[3]) != 0;
                // The right and bottom edges are exclusive: an area from 100 to 200 holds columns
                // 100 to 199.
                const bool within = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
                (within ? inside : outside) += drawn ? 1 : 0;
            }
        // Without this a screen that drew nothing would pass the next check.
        EXPECT_GT(inside, 0u);
        EXPECT_EQ(outside, 0u) << "pixels drawn outside " << area.left << "," << area.top << " " << area.right << ","
                               << area.bottom;
    }
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

// A picture of its own on the goal's page, in place of the stamp: one
// colour, which a test changes as a finished load would.
class StampPicture
{
public:
    // Gives the image a texture with one frame that the test can refill. The frame is filled
    // before it is added, so the image has a picture from its first draw.
    explicit StampPicture(Gui::Image& stamp)
        : texture_(TextureMan::instance()->createTexture("/journal_test_stamp")),
          frame_(RenderSystem::instance()->createTextureFramePlain("/journal_test_stamp"))
    {
        fill(0xFF2040A0u);
        texture_->getCore()->addFrame(frame_.get(), 0.0f);
        stamp.setTexture(texture_->createInst().get());
        stamp.setVisible(true);
    }

    // Writes new pixels into the same frame, leaving the widget and its texture as they were. A
    // screen can notice this change through the frame alone. The 16 by 16 picture takes 256
    // pixels, 1024 bytes.
    void fill(std::uint32_t argb)
    {
        const std::vector<std::uint32_t> pixels(std::size_t(size) * size, argb);
        frame_->updateCommon(TU_Default, size, size, TF_A8R8G8B8, reinterpret_cast<const std::uint8_t*>(pixels.data()),
                             std::uint32_t(pixels.size() * 4));
    }

private:
    static constexpr std::uint32_t size = 16;
    boost::intrusive_ptr<Texture> texture_;
    boost::intrusive_ptr<TextureFramePlain> frame_;
};

// Each case draws twice to show that an unchanged screen keeps its target, applies one change,
// then draws again and counts. A last draw into another target gives the full picture to compare
// with, so a skipped draw that left a stale picture would fail as well.
TEST_F(ModeDrawingTest, TheTargetIsDrawnAgainOnlyWhenWhatItShowsChanged)
{
    house().addMarker("goal_gate");
    house().addMarker("goal_desk_shard");
    house().removeMarker("goal_desk_shard");
    // One change, whether the target must be drawn again after it, and the action that makes it.
    // The name labels the trace of a failure.
    struct Case
    {
        const char* change;
        bool redrawn;
        std::function<void(FsmStates::JournalModeGoals&, StampPicture&)> apply;
    };
    const Case cases[] = {
        {"nothing", false, [](auto&, auto&) {}},
        {"a goal's text", true,
         [](FsmStates::JournalModeGoals& screen, StampPicture&) {
             findIn<Gui::Label>(*find<Gui::Button>(screen.getBase(), "btn_goal_00"), "lbl_goal")
                 ->setTextId("Another goal");
         }},
        {"the finished goal, hovered", true,
         [](FsmStates::JournalModeGoals& screen, StampPicture&) { screen.setHoveredGoal(1u); }},
        {"the picture's pixels, as a load ends", true,
         [](FsmStates::JournalModeGoals&, StampPicture& stamp) { stamp.fill(0xFF30C040u); }},
        {"the page shown", true, [](FsmStates::JournalModeGoals& screen, StampPicture&) { screen.showGoalDetails(1); }},
        {"the device, reset", true,
         [](FsmStates::JournalModeGoals&, StampPicture&) {
             // The two notices are sent in the order of a reset. No widget changes here, yet the
             // target must be drawn again.
             RenderSystemDX& renderSystem = *RenderSystemDX::instance();
             renderSystem.notifyBeforeDeviceReset();
             renderSystem.notifyAfterDeviceReset();
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.change);
        // A new screen for each case starts the draw count at zero and carries no change over from
        // the case before.
        FsmStates::JournalModeGoals screen(host_);
        ASSERT_TRUE(screen.getDetails());
        StampPicture stamp(*find<Gui::Image>(*screen.getDetails(), "completed"));
        draw(screen);
        // The exact count matters, as the expectations below build on it: 1 after two equal draws,
        // 2 after a change that shows, and one more for the fresh target.
        ASSERT_EQ(screen.getDrawCount(), 1u);
        draw(screen);
        EXPECT_EQ(screen.getDrawCount(), 1u) << "the same picture again";

        c.apply(screen, stamp);
        // A widget takes a change into its scene at the next update.
        screen.update(0.0f);
        // Goes into the same target as before, so a screen that sees no change may leave it as it
        // is.
        const auto kept = draw(screen);
        EXPECT_EQ(screen.getDrawCount(), c.redrawn ? 2u : 1u);
        // A target this screen has not drawn into, so it cannot rely on a kept picture and must
        // draw in full, even in the case where nothing changed.
        const boost::intrusive_ptr<Texture> fresh =
            TextureMan::instance()->createPlainTexture("/rtt_journal_mode_fresh", TF_A8R8G8B8);
        const auto full = draw(screen, *fresh);
        EXPECT_EQ(screen.getDrawCount(), c.redrawn ? 3u : 2u) << "a target of its own is drawn";
        // Compares all bytes, alpha included, with no tolerance.
        EXPECT_TRUE(kept->pixels() == full->pixels()) << "the kept target shows what a full draw does";
    }
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

// Clears the window, then draws the mode into a target without frames.
class FramelessCapture : public RenderStage
{
public:
    explicit FramelessCapture(FsmStates::JournalMode& mode) : mode_(mode) {}
    void execute() override
    {
        // The texture is created and given no frame, so there is nothing to draw into.
        const boost::intrusive_ptr<Texture> frameless = TextureMan::instance()->createTexture("/rtt_frameless");
        // Gives the window a known colour first, so that anything the mode drew there by mistake
        // at the pixel read below could be told from it.
        RenderSystem::instance()->clear(3, 0xFF204080u, 1.0f, std::nullopt);
        mode_.render(*frameless);
        // Reads one pixel of the window, with no target bound in between by this stage.
        pixels = RenderTestWorld::device().readPixels({0, 0, 1, 1});
    }
    std::vector<std::uint8_t> pixels;

private:
    FsmStates::JournalMode& mode_;
};

// Rendering must log a failed check that mentions the frame and must not fall back to drawing into
// the window.
TEST_F(ModeDrawingTest, ATargetWithoutAFrameIsAFailedCheckAndNothingIsDrawn)
{
    FsmStates::JournalModeStory screen(host_);
    screen.setEnabled(true);
    auto capture = std::make_shared<FramelessCapture>(screen);
    ::DrawingTest::drawFrameWith(capture);
    EXPECT_TRUE(log_.hasFailedCheck("frame"));
    // One pixel is four bytes. An assertion, because the lines below index into it.
    ASSERT_EQ(capture->pixels.size(), 4u);
    // Blue comes first in memory and red third, so the clear colour 0xFF204080 gives 0x80 at byte
    // 0 and 0x20 at byte 2.
    EXPECT_EQ(capture->pixels[0], 0x80) << "the window keeps its colour";
    EXPECT_EQ(capture->pixels[2], 0x20);
}
}
