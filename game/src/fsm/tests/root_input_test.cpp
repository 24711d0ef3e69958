/*
 * Checks how window and keyboard input turns into the events that the regions see, read from the
 * lines of region 0's probe. Input enters in two ways: the push calls queue SDL events that arrive
 * during a later step, while calls to the root's own handlers act at once, without a frame. The
 * tests cover dragging, loss of focus, shortcuts and the screensaver edition, some of them on an
 * edited copy of the sample's configuration.
 */
#include "game/src/fsm/tests/root_probes.h"

#include "engine/internals/logger/testing/temporary_folder.h"
#include "platform/system/keyboard_layouts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace
{
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using Mouse = FsmEvents::MouseEvent;

// The probe of region 0's lines about the given kinds of event.
Lines seen(std::initializer_list<const char*> kinds)
{
    // The lines keep their recorded order, whatever the order of the kinds, and lose their "r0 "
    // prefix. A line that matches two of the kinds is returned twice, so the kinds should not
    // overlap.
    Lines lines;
    for (const std::string& line : GameHarness::events())
        for (const char* kind : kinds)
            if (line.starts_with(std::string("r0 ") + kind))
                lines.push_back(line.substr(3));
    return lines;
}

// A data folder like the sample's with its configuration edited: each pair
// replaces a piece of the sample's text.
class EditedData
{
public:
    EditedData(std::initializer_list<std::pair<std::string, std::string>> edits)
    {
        const fs::path sample = fs::path(ORB_GAME_DATA_DIR) / "resources";
        const fs::path resources = folder_ / "resources";
        fs::create_directory(resources);
        // Everything but the configuration is linked, not copied. Were config.xml linked too, the
        // write below would go through the link and change the sample itself.
        for (const auto& entry : fs::directory_iterator(sample))
            if (entry.path().filename() != "config.xml")
                fs::create_symlink(entry.path(), resources / entry.path().filename());
        std::ifstream in(sample / "config.xml");
        std::ostringstream text;
        text << in.rdbuf();
        std::string config = text.str();
        for (const auto& [from, to] : edits)
        {
            // Only the first occurrence is replaced, and each edit works on the result of the one
            // before. A piece that is not found throws, so a test cannot go on with an unedited
            // configuration by mistake.
            const std::size_t at = config.find(from);
            if (at == std::string::npos)
                throw std::runtime_error("not in the sample: " + from);
            config.replace(at, from.size(), to);
        }
        std::ofstream(resources / "config.xml") << config;
    }

    const fs::path& path() const { return folder_.path(); }

private:
    // Belongs to this object, so a test declares its data before the game that reads it and the
    // game goes first.
    TemporaryFolder folder_;
};

class RootInputTest : public testing::Test
{
protected:
    void SetUp() override { resetProbes(); }
    void TearDown() override { resetProbes(); }

    // Region 0 takes every drag offer.
    static void acceptDrags()
    {
        // The offer is answered through the pointer the event carries, not through the result.
        // Returning unhandled lets the event go on to the other regions.
        RegionProbe0::reaction() = [](RegionProbe0&, const Fini::Event& event) {
            if (event.getTypeId() == FsmEvents::DragAndDrop::typeId())
                *static_cast<const FsmEvents::DragAndDrop&>(event).accepted = true;
            return Fini::Result::unhandled();
        };
    }
};

TEST_F(RootInputTest, SdlInputArrivesAsEvents)
{
    GameHarness game;
    game.pushKey(true, SDL_SCANCODE_A);
    game.pushText("\xC3\xA9");
    game.pushKey(false, SDL_SCANCODE_A);
    game.pushMouseMove(300, 200);
    game.pushButton(true, SDL_BUTTON_LEFT, 300, 200);
    game.pushButton(false, SDL_BUTTON_LEFT, 310, 205);
    game.pushButton(true, SDL_BUTTON_RIGHT, 310, 205);
    game.pushButton(false, SDL_BUTTON_RIGHT, 310, 205);
    game.pushButton(true, SDL_BUTTON_MIDDLE, 310, 205);
    game.pushButton(false, SDL_BUTTON_MIDDLE, 310, 205);
    GameHarness::events().clear();
    game.step(0.01f);
    // The first number is the kind: for keys 0 is down, 1 up and 2 a character; for the mouse 0
    // and 1 are left down and up, 2 and 3 right, 4 and 5 middle, and 6 a move. The two text bytes
    // are one UTF-8 character, code 233. The drag offer comes ahead of the left press it belongs
    // to.
    const Lines expected = {"key 0 65",           "key 2 233",       "key 1 65",        "mouse 6 300 200",
                            "drag offer 300 200", "mouse 0 300 200", "mouse 1 310 205", "mouse 2 310 205",
                            "mouse 3 310 205",    "mouse 4 310 205", "mouse 5 310 205"};
    EXPECT_EQ(seen({"key", "mouse", "drag"}), expected);
}

TEST_F(RootInputTest, HeldPressOnADraggableBecomesPickUpAndDrop)
{
    // Moving makes the offer wait longer than holding still.
    EditedData data({{"default_delay=\"0.3\"", "default_delay=\"0.6\""}});
    struct Case
    {
        const char* name;
        bool accept;
        float moveBy;  // pixels to the right before holding
        int holdSteps; // steps of 0.15 s
        Lines expected;
    };
    // Once the delay is over, a release is sent at the point of the press, which makes the pick-up
    // a full click; the real release then becomes a press and a release where the button came up.
    // Held still, two steps of 0.15 s reach the 0.3 s needed. After a move of 4 pixels two steps
    // are too few and four reach 0.6 s. A move by 1.9 is cut to 101, one pixel, and still counts
    // as holding still.
    const Case cases[] = {
        {"held still for the short delay",
         true,
         0,
         2,
         {"drag offer 100 100", "mouse 0 100 100", "mouse 1 100 100", "mouse 0 200 150", "mouse 1 200 150"}},
        {"released before the delay", true, 0, 1, {"drag offer 100 100", "mouse 0 100 100", "mouse 1 200 150"}},
        {"moved waits the long delay",
         true,
         4,
         2,
         {"drag offer 100 100", "mouse 0 100 100", "mouse 6 104 100", "mouse 1 200 150"}},
        {"moved and held the long delay",
         true,
         4,
         4,
         {"drag offer 100 100", "mouse 0 100 100", "mouse 6 104 100", "mouse 1 100 100", "mouse 0 200 150",
          "mouse 1 200 150"}},
        {"a move under the threshold is no move",
         true,
         1.9f,
         2,
         {"drag offer 100 100", "mouse 0 100 100", "mouse 6 101 100", "mouse 1 100 100", "mouse 0 200 150",
          "mouse 1 200 150"}},
        {"offer not taken", false, 0, 4, {"drag offer 100 100", "mouse 0 100 100", "mouse 1 200 150"}},
    };
    GameHarness game({data.path(), {}});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The reaction set by an earlier row is still in place, so a row that refuses the offer
        // has to remove it.
        if (c.accept)
            acceptDrags();
        else
            resetProbes();
        GameHarness::events().clear();
        RenderWnd& window = game.window();
        game.root().onLeftButtonDown(window, 100, 100);
        if (c.moveBy > 0)
            game.root().onMouseMove(window, static_cast<uint32_t>(100 + c.moveBy), 100);
        for (int i = 0; i < c.holdSteps; ++i)
            game.step(0.15f);
        // Released away from the press, so the coordinates tell the drop from the pick-up.
        game.root().onLeftButtonUp(window, 200, 150);
        EXPECT_EQ(seen({"mouse 0", "mouse 1", "mouse 6", "drag"}), c.expected);
    }
}

// Leaving ends the drop where the mouse left; the real release later is plain.
TEST_F(RootInputTest, LeavingTheWindowEndsAPendingDrag)
{
    GameHarness game;
    acceptDrags();
    RenderWnd& window = game.window();
    game.root().onLeftButtonDown(window, 100, 100);
    game.step(0.3f);
    // The pick-up was completed by the step above; its lines are dropped so that only what leaving
    // and releasing cause is compared.
    GameHarness::events().clear();
    game.root().onMouseLeave(window, 0, 50);
    game.root().onLeftButtonUp(window, 200, 150);
    EXPECT_EQ(seen({"mouse"}), (Lines{"mouse 0 0 50", "mouse 9 0 50", "mouse 1 200 150"}));
}

TEST_F(RootInputTest, DeactivationPausesAndInputResumesTwoUpdatesAfterReactivation)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> words;
        bool autoPause;
    };
    // The sample turns auto-pause off for "/dev" only.
    const Case cases[] = {{"auto-pause", {}, true}, {"no auto-pause", {"/dev"}, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The words are given to the game when it is made, so each row needs a game of its own.
        GameHarness game({ORB_GAME_DATA_DIR, c.words});
        RenderWnd& window = game.window();
        GameHarness::events().clear();
        game.root().onActiveChanged(window, false);
        game.step(0.5f);
        game.root().onKeyDown(window, 65);
        EXPECT_EQ(seen({"open options"}).size(), c.autoPause ? 1u : 0u);
        // With auto-pause the update still arrives, but with no time passed; without it the full
        // 0.5 s go through. The key is dropped in both cases.
        EXPECT_EQ(seen({"update"}), Lines{c.autoPause ? "update 0.000000" : "update 0.500000"});
        EXPECT_TRUE(seen({"key"}).empty());

        game.root().onActiveChanged(window, true);
        for (int update = 1; update <= 3; ++update)
        {
            GameHarness::events().clear();
            game.step(0.5f);
            game.root().onKeyDown(window, 65);
            // The key is sent after the step, so that update already counts: keys arrive from
            // update number inputResumeUpdates on. Time, unlike input, runs again from the first
            // update.
            EXPECT_EQ(seen({"key"}).size(), update < FsmStates::RootBase::inputResumeUpdates ? 0u : 1u) << update;
            EXPECT_EQ(seen({"update"}), Lines{"update 0.500000"});
        }
        EXPECT_TRUE(seen({"open options"}).empty());
    }
}

// The window reports a lost focus half a second of frames late, a regained one at once.
TEST_F(RootInputTest, FocusChangesReachTheRootThroughTheWindow)
{
    GameHarness game;
    game.pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    GameHarness::events().clear();
    float stepped = 0.0f;
    // The limit of 2 s turns a focus loss that is never reported into a failed expectation instead
    // of an endless loop.
    while (game.root().isActive() && stepped < 2.0f)
    {
        game.step(0.1f);
        stepped += 0.1f;
    }
    EXPECT_FALSE(game.root().isActive());
    EXPECT_GE(stepped, 0.5f);
    EXPECT_TRUE(game.root().isInputSuspended());
    game.step(0.1f);
    // Counted over the whole loss, the waiting frames included: the options are opened once, not
    // once per frame.
    EXPECT_EQ(seen({"open options"}).size(), 1u);

    game.pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    game.step(0.1f);
    EXPECT_TRUE(game.root().isActive());
}

TEST_F(RootInputTest, ShortcutsActAndTheirKeysStillArrive)
{
    constexpr uint32_t shift = 16, control = 17, alt = 18, f4 = 115;
    struct Case
    {
        const char* name;
        uint32_t held;
        uint32_t released;
        bool switches;
    };
    // The release of one key while the other is held decides. Shift switches the layout only under
    // control, whereas alt and control switch it under shift. The last row holds F4, which is no
    // modifier, and nothing switches.
    const Case cases[] = {
        {"shift released under control", control, shift, true}, {"shift released under alt", alt, shift, false},
        {"alt released under shift", shift, alt, true},         {"control released under shift", shift, control, true},
        {"control released alone", f4, control, false},
    };
    GameHarness game;
    RenderWnd& window = game.window();
    // The sample's second layout must be one the system accepts.
    Platform::KeyboardLayouts::installLayout("00000407", "00000407");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Taken anew for each row, since a switch made by one row stays for the next.
        const std::size_t before = game.root().getKeyboardLayoutIndex();
        game.root().onKeyDown(window, c.held);
        game.root().onKeyDown(window, c.released);
        GameHarness::events().clear();
        game.root().onKeyUp(window, c.released);
        game.root().onKeyUp(window, c.held);
        EXPECT_EQ(game.root().getKeyboardLayoutIndex() != before, c.switches);
        EXPECT_EQ(seen({"key 1"}), (Lines{"key 1 " + std::to_string(c.released), "key 1 " + std::to_string(c.held)}));
    }

    GameHarness::events().clear();
    game.root().onKeyDown(window, alt);
    game.root().onKeyDown(window, f4);
    // The quit is requested by the key press itself, with no step in between, and both keys still
    // reach the region.
    EXPECT_TRUE(game.quitRequested());
    EXPECT_EQ(seen({"key 0"}), (Lines{"key 0 18", "key 0 115"}));
    // The layouts are installed through a static call, outside the game, so the test has to undo
    // this itself. It uses only expectations that let it run on, so this line is reached even
    // after a failure.
    Platform::KeyboardLayouts::reset();
}

TEST_F(RootInputTest, ScreensaverQuitsOnAnyKeyOrCharacter)
{
    EditedData data({{"<edition type=\"original\"/>", "<edition type=\"screensaver\"/>"}});
    for (const bool character : {false, true})
    {
        SCOPED_TRACE(character ? "character" : "key");
        GameHarness game({data.path(), {"/dev"}});
        GameHarness::events().clear();
        if (character)
            game.pushText("a");
        else
            game.pushKey(true, SDL_SCANCODE_SPACE);
        // Pushed input waits for a step. It is then used up by the quit, and region 0 sees no key
        // or character.
        game.step(0.1f);
        EXPECT_TRUE(game.quitRequested());
        EXPECT_TRUE(seen({"key"}).empty());
    }
}
}
