/*
 * Runs the game through GameHarness and checks what its root state offers: saved settings, system
 * figures, keyboard layouts, the alphabet, cursors, the overlay, window modes and preloading. The
 * region probes let a test steer the root: a reaction to UpdateCursor picks the cursor, and one to
 * Render paints a known background. A typical test prepares its options or data folder, builds a
 * harness, acts on the root, steps or captures frames, and then compares state, pixels or the
 * captured log. Anything start-up reads has to be in place before the harness is built. Probe
 * reactions, the figures source and the installed layouts are static and outlive a game, so the
 * fixture puts them back around each test.
 */
#include "game/src/fsm/tests/root_probes.h"
#include "game/src/fsm/tests/root_test_data.h"

#include "game/src/helpers/user_data_folder.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/render_wnd.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/logger/global_config.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"
#include "engine/internals/particle/particle_emitter.h"
#include "platform/system/keyboard_layouts.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serializer.h"
#include "engine/internals/serialize/serializer_xml.h"
#include "engine/internals/sound/sound_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>

namespace
{
namespace fs = std::filesystem;

class RootServicesTest : public testing::Test
{
protected:
    void SetUp() override { resetProbes(); }
    void TearDown() override
    {
        // Runs after the test body has returned, so a game held there is already gone when the
        // probes lose their reactions.
        resetProbes();
        // A test's source may capture a reference to one of its own cases. Dropping it here keeps
        // a later game from calling it after that case is gone.
        FsmStates::RootBase::setFiguresSource(nullptr);
        Platform::KeyboardLayouts::reset();
    }

    // Region 0 asks for this cursor on every update.
    static void wantCursor(const char* name)
    {
        // The id is computed once and captured by value, so the reaction does not depend on the
        // caller's string. Each call replaces region 0's whole reaction, which means a second
        // wantCursor() simply changes the answer from the next update on.
        RegionProbe0::reaction() = [cursor = CrcString(name)](RegionProbe0&, const Fini::Event& event) {
            // The event carries a pointer to the answer, and the type id check is what makes the
            // cast valid.
            if (event.getTypeId() == FsmEvents::UpdateCursor::typeId())
                *static_cast<const FsmEvents::UpdateCursor&>(event).cursor = cursor;
            // The answer is already written through the event, so the probe still reports it as
            // unhandled and does not claim it.
            return Fini::Result::unhandled();
        };
    }

    // Effects, environment, music: the order in which the settings record holds its volumes. Tests
    // compare the result as a whole, so a swapped pair shows up as well.
    static std::vector<float> volumes(const GameHarness& game)
    {
        const FsmStates::RootBase& root = game.root();
        return {root.getSoundFxThread().getVolume(), root.getSoundEnvThread().getVolume(),
                root.getMusicThread().getVolume()};
    }
};

TEST_F(RootServicesTest, SettingsOutliveTheRunThatSavedThem)
{
    // Declared before both games, so the folder and the file in it outlive the first run and are
    // still there for the second.
    TemporaryFolder dataHome;
    GameHarness::Options options;
    options.dataHome = dataHome.path();
    // With no profile named, the first run starts without one, which is the state in which
    // saveSettings() must write nothing.
    options.profile.clear();
    const std::vector<float> configured = {0.8f, 0.6f, 0.5f};
    {
        // The block ends this game before the next one starts, so whatever the second run finds
        // must have come through the file.
        GameHarness game(options);
        game.step(0.1f);
        EXPECT_EQ(volumes(game), configured); // no profile yet
        FsmStates::RootBase& root = game.root();
        Serializer& store = root.getSerializer();
        EXPECT_EQ(store.getFilePath().parent_path(), dataHome.path() / "Drovik" / "Orbelline");
        root.saveSettings(); // without a profile: nothing
        EXPECT_FALSE(fs::exists(store.getFilePath()));

        ASSERT_TRUE(store.switchToProfile(*store.addProfile("anna")));
        // Each value differs from the configured one in its place (0.8, 0.6, 0.5), so a volume
        // that was not restored cannot pass unnoticed. Quarters are exact in binary, which allows
        // the plain equality check after the round trip through the file.
        root.getSoundFxThread().setVolume(0.25f);
        root.getSoundEnvThread().setVolume(0.5f);
        root.getMusicThread().setVolume(0.75f);
        // Both options are true by default, as the end of this test shows, so false proves that
        // they were stored.
        root.setTextAutoAdvanceEnabled(false);
        root.getRenderWnd().setKeepAspectRatio(false);
        root.saveSettings();
        EXPECT_TRUE(fs::exists(store.getFilePath()));
        EXPECT_TRUE(game.log().contains("Total physical RAM: "));
    }
    GameHarness game(options);
    FsmStates::RootBase& root = game.root();
    // Checked before any step: the settings have to be in force when start-up ends, not after the
    // first frame.
    EXPECT_EQ(volumes(game), (std::vector<float>{0.25f, 0.5f, 0.75f}));
    EXPECT_FALSE(root.isTextAutoAdvanceEnabled());
    EXPECT_FALSE(root.getRenderWnd().isKeepAspectRatio());
    game.step(0.1f);
    // Each figure is logged exactly once over start-up and the first frame; a repeated report
    // would fail here just as a lacking one would.
    for (const char* line : {"Total physical RAM: ", "Free physical RAM: ", "Estimated available RAM: ",
                             "Total Texture Memory available: ", "Neighbour locations loading depth: "})
        EXPECT_EQ(game.log().count(line), 1u) << line;

    // An archive of another version counts as absent: the configured volumes apply.
    {
        // The other tests write this record as version 3. The values here are all unlike the
        // defaults (0.1 and false), so reading even one of them would show in the checks below.
        // The block lets go of the archive before loadSettings() opens the record again.
        const SerializeArchivePtr old = root.getSerializer().getSaveArchive("settings", 2);
        float volume = 0.1f;
        bool flag = false;
        *old % volume % volume % volume % flag % flag % flag % flag;
    }
    root.loadSettings();
    EXPECT_EQ(volumes(game), configured);
    EXPECT_TRUE(root.isTextAutoAdvanceEnabled());
    EXPECT_TRUE(root.getRenderWnd().isKeepAspectRatio());
}

TEST_F(RootServicesTest, DamagedSettingsInTheXmlStoreLeaveTheDefaults)
{
    TemporaryFolder dataHome;
    const fs::path folder = dataHome / "Drovik/Orbelline";
    // The store is opened directly here, before any game has run in this data home, so the test
    // makes the folder itself.
    fs::create_directories(folder);
    {
        // The store logs, and logging needs the start-up options.
        GlobalConfig::initialize(false, false);
        SerializerXml store(folder / "profiles.dat", 0);
        EXPECT_TRUE(store.switchToProfile(*store.addProfile("anna")));
        // The three volumes, then nothing.
        const SerializeArchivePtr arc = store.getSaveArchive("settings", 3);
        // A whole record holds seven values, three volumes and four flags, so reading this one
        // fails at the first flag. The 0.1 is a valid volume: if loadSettings() applied values as
        // it read them, 0.1 would remain instead of the configured 0.8, 0.6 and 0.5.
        float volume = 0.1f;
        *arc % volume % volume % volume;
        // The game below reads the file through a store of its own, so the record has to be on
        // disk by then.
        EXPECT_TRUE(store.flush());
        GlobalConfig::shutdown();
    }
    GameHarness::Options options;
    options.dataHome = dataHome.path();
    GameHarness game(options);
    // Guards the checks that follow: only an XML store would read the record written above.
    EXPECT_NE(dynamic_cast<SerializerXml*>(&game.root().getSerializer()), nullptr);
    EXPECT_EQ(game.root().getSerializer().getCurrentProfileIndex(), 0u);
    EXPECT_EQ(volumes(game), (std::vector<float>{0.8f, 0.6f, 0.5f}));
    EXPECT_TRUE(game.log().contains("FsmStates::Root::loadSettings(): damaged settings"))
        << testing::PrintToString(game.log().lines());
}

// A damaged or hand-edited record: each volume out of 0 to 1 takes the
// nearer end, one that is no number the configured default, with one warning
// naming the record and the profile; the rest of the record applies.
TEST_F(RootServicesTest, VolumesOutOfRangeInTheRecordAreClampedWithOneWarning)
{
    // A NaN compares false with both ends of the range, so a plain clamp gives it no nearer end;
    // that is why it falls back to the configured volume, while the infinities go to 1 and 0.
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        std::vector<float> stored;
        std::vector<float> applied;
        // The part of the warning that lists the offending volumes, or null where the record is in
        // range and no warning may appear.
        const char* told;
    };
    // In the sixth case -nan becomes the configured 0.8, 1e30 becomes 1 and -inf becomes 0, and
    // all three are named in a single warning. In the last case 0 and 1 are themselves within the
    // range, so nothing is said.
    const Case cases[] = {
        {{nan, 0.25f, 0.5f}, {0.8f, 0.25f, 0.5f}, "(effects nan)"},
        {{0.25f, inf, 0.5f}, {0.25f, 1.0f, 0.5f}, "(environment inf)"},
        {{0.25f, 0.5f, -inf}, {0.25f, 0.5f, 0.0f}, "(music -inf)"},
        {{1e30f, 0.5f, 0.5f}, {1.0f, 0.5f, 0.5f}, "(effects 1e+30)"},
        {{0.25f, -0.5f, 0.5f}, {0.25f, 0.0f, 0.5f}, "(environment -0.5)"},
        {{-nan, 1e30f, -inf}, {0.8f, 1.0f, 0.0f}, "(effects -nan, environment 1e+30, music -inf)"},
        {{0.0f, 1.0f, 0.5f}, {0.0f, 1.0f, 0.5f}, nullptr},
    };
    // One game serves all cases: each case writes the record anew and loads it over the settings
    // of the case before.
    GameHarness game;
    FsmStates::RootBase& root = game.root();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.stored));
        {
            const SerializeArchivePtr arc = root.getSerializer().getSaveArchive("settings", 3);
            // The archive operator needs variables it may write to, and the case is const, so the
            // values are copied first.
            std::vector<float> stored = c.stored;
            bool windowed = false;
            // This flag and the auto-advance one are false, against defaults of true, so the
            // checks below show that the rest of the record applies even when a volume was out of
            // range.
            bool keepAspectRatio = false;
            bool customCursor = true;
            bool autoAdvance = false;
            *arc % stored[0] % stored[1] % stored[2] % windowed % keepAspectRatio % customCursor % autoAdvance;
        }
        // Cleared for each case, so that the count below covers this load alone.
        game.log().clear();
        root.loadSettings();
        EXPECT_EQ(volumes(game), c.applied);
        EXPECT_FALSE(root.getRenderWnd().isKeepAspectRatio());
        EXPECT_FALSE(root.isTextAutoAdvanceEnabled());
        const std::string warning = "FsmStates::Root::loadSettings(): the record \"settings\" of profile \"" +
                                    std::string(Harness::seededProfileName) + "\" in \"" +
                                    root.getSerializer().getFilePath().string() + "\" holds volumes out of 0 to 1 ";
        EXPECT_EQ(game.log().count(warning), c.told ? 1u : 0u) << testing::PrintToString(game.log().lines());
        if (c.told)
        {
            EXPECT_TRUE(game.log().contains(warning + c.told + ", clamped"));
        }
        // Out-of-range volumes earn a warning and no more: the load still counts as a success.
        EXPECT_TRUE(game.log().errors().empty()) << testing::PrintToString(game.log().errors());
    }
}

TEST_F(RootServicesTest, AnUnusableUserDataFolderStopsStartUp)
{
    TemporaryFolder folder;
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // game starts. No folder can be created beneath a plain file, which is what makes this data
    // home unusable.
    std::ofstream(folder / "file") << "not a folder";
    GameHarness::Options options;
    options.dataHome = folder / "file";
    // The destructor of an object whose constructor throws does not run, so start-up has to undo
    // its own finished steps on the way out. The second game below depends on that.
    EXPECT_THROW(GameHarness game(options), Helpers::UserDataFolderError);
    // What had started is stopped again: the next game starts as usual.
    GameHarness game;
    EXPECT_TRUE(game.step(0.1f));
}

TEST_F(RootServicesTest, RequirementFiguresSetTheNeighbourDepthAndTheWarning)
{
    struct Case
    {
        SystemRequirements::Figures figures;
        int depth;
        bool warning;
    };
    // The first two cases differ in texture memory alone: 600 meets the requirement and 512 does
    // not, yet both load to depth 2. In the third there is texture memory to spare, so the low RAM
    // figures must be what brings the warning and the depth of 1.
    const Case cases[] = {
        {{1024, 512, 600}, 2, false},
        {{1024, 512, 512}, 2, true},
        {{600, 0, 2048}, 1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.figures.totalRam << "/" << c.figures.freeRam << "/"
                                        << c.figures.textureMemory);
        // Set before the game is built, because the figures are read during start-up. The case is
        // captured by reference and outlives the game declared in the same pass of the loop.
        FsmStates::RootBase::setFiguresSource([&c] { return c.figures; });
        GameHarness game;
        EXPECT_EQ(game.root().getNeighbourLoadingDepth(), c.depth);
        EXPECT_EQ(game.root().needShowSystemRequirementsWarning(), c.warning);
        EXPECT_TRUE(game.log().contains("Total physical RAM: " + std::to_string(c.figures.totalRam)));
        EXPECT_TRUE(game.log().contains("Total Texture Memory available: " + std::to_string(c.figures.textureMemory) +
                                        " (600 required)"));
        if (c.warning)
        {
            // Reporting the warning as shown withdraws the request for it, so it is not asked for
            // again.
            game.root().onShowSystemRequirementsWarning();
            EXPECT_FALSE(game.root().needShowSystemRequirementsWarning());
        }
    }
}

TEST_F(RootServicesTest, LayoutSwitchingPassesOverARefusedLayout)
{
    // After the configuration's first layout, "00000409".
    RootTestData data({{"<layout>00000407</layout>", "<layout>00000419</layout>"}});
    // Only the first configured layout is installed, so the next one in the list is bound to be
    // refused.
    Platform::KeyboardLayouts::setInstalledLayouts({"00000409"});
    GameHarness game({data.path(), {}});
    FsmStates::RootBase& root = game.root();
    EXPECT_EQ(Gui::GuiManager::getDefaultKeyboardLayout(), "00000409");
    game.log().clear();

    // From index 0 the switch tries 00000419, is refused, moves on and comes round to 00000409.
    // The index therefore ends where it began, with one complaint and one success in the log.
    root.switchToNextTextInputKeyboardLayout();
    EXPECT_EQ(root.getKeyboardLayoutIndex(), 0u);
    EXPECT_EQ(game.log().count("Can't switch keyboard layout to 00000419!"), 1u);
    EXPECT_EQ(game.log().count("Keyboard layout switched to 00000409"), 1u);
    EXPECT_EQ(Gui::GuiManager::getDefaultKeyboardLayout(), "00000409");

    // Once it is installed the same call stops at 00000419, index 1: the earlier refusal has not
    // struck it off the list.
    Platform::KeyboardLayouts::installLayout("00000419", "00000419");
    root.switchToNextTextInputKeyboardLayout();
    EXPECT_EQ(root.getKeyboardLayoutIndex(), 1u);
    EXPECT_EQ(Gui::GuiManager::getDefaultKeyboardLayout(), "00000419");
}

TEST_F(RootServicesTest, TheAlphabetIsTheConfiguredOne)
{
    // Turning use_default off leaves the extra characters as the whole alphabet. They are given
    // unsorted and with repeats, and "cabba" must come out as "abc".
    RootTestData data({{"<alphabet use_default=\"1\" extra_characters=\"äöüß\"/>",
                        "<alphabet use_default=\"0\" extra_characters=\"cabba\"/>"}});
    GameHarness game({data.path(), {}});
    EXPECT_EQ(Gui::GuiManager::getDefaultAlphabet(), L"abc");
}

TEST_F(RootServicesTest, CursorsKeepTheFirstOfAnIdAndWhatWasReadBeforeDamage)
{
    struct Case
    {
        const char* name;
        // Null leaves the sample's cursor file as it is; an empty string puts an empty file in its
        // place.
        const char* file;
        std::vector<std::string> ids;
        const char* message;
    };
    // The broken cursor lacks its hotspot attributes, so reading stops there with an exception,
    // but "goto", read before it, stays usable.
    const Case cases[] = {
        {"the sample",
         nullptr,
         {"active",
          "coin",
          "coin_highlighted",
          "exit",
          "exit_left",
          "exit_right",
          "go_Lforward",
          "go_Rforward",
          "go_forward",
          "go_left",
          "go_right",
          "goto",
          "holding",
          "holding_journal",
          "idle",
          "idle_journal",
          "incorrect",
          "interact",
          "interact_journal",
          "pencil",
          "pickup",
          "use"},
         nullptr},
        {"a duplicate id",
         R"(<cursors><cursor id="idle" src="goto.png" hotspot_x="16" hotspot_y="0"/>
                     <cursor id="idle" src="idle.png" hotspot_x="0" hotspot_y="0"/></cursors>)",
         {"idle"},
         nullptr},
        {"a broken cursor",
         R"(<cursors><cursor id="goto" src="goto.png" hotspot_x="16" hotspot_y="0"/>
                     <cursor id="idle" src="idle.png"/></cursors>)",
         {"goto"},
         "could not parse file \"/cursors/cursors.xml\": TiXmlExt::AttributeException caught"},
        {"no file", "", {}, "could not parse file \"/cursors/cursors.xml\": "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Declared outside the game's options and before the game, so a replaced data folder
        // exists for as long as the game may read from it.
        std::optional<RootTestData> data;
        if (c.file)
            data.emplace(RootTestData::Edits{}, RootTestData::Edits{{"cursors/cursors.xml", c.file}});
        GameHarness::Options options;
        if (data)
            options.dataFolder = data->path();
        GameHarness game(options);
        std::vector<std::string> ids;
        for (const auto& [id, cursor] : game.root().getCursors())
            ids.push_back(id.text);
        // The expected ids are listed in sorted order, so the test does not depend on the order in
        // which the container yields them.
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, c.ids);
        if (c.message)
            EXPECT_TRUE(game.log().contains(c.message)) << testing::PrintToString(game.log().lines());
        else
            EXPECT_TRUE(game.log().messagesAtLevel(LogLevel::Error).empty())
                << testing::PrintToString(game.log().lines());
    }
}

TEST_F(RootServicesTest, TheCursorIsDrawnAtTheMouseOverWhatTheStatesDrew)
{
    GameHarness game;
    wantCursor("active");
    // Region 1 fills the frame with 3366CC, so a pixel the cursor does not cover has a known
    // colour.
    RegionProbe1::reaction() = [](RegionProbe1&, const Fini::Event& event) {
        if (event.getTypeId() == FsmEvents::Render::typeId())
            RenderSystem::instance()->clear(1, 0xFF3366CC, 1.0f, std::nullopt);
        return Fini::Result::unhandled();
    };
    // Drops the alpha byte, since the checks are about the visible colour only.
    const auto rgb = [](const GameHarness::Frame& frame, uint32_t px, uint32_t py) {
        return frame.pixel(px, py) & 0xFFFFFFu;
    };
    // Pictures load on the loader thread: the first frames may still show the default one.
    const auto frameShowing = [&](uint32_t colour) {
        // Captures until the colour appears under the cursor, at most 100 frames. The empty check
        // comes first because no pixel can be read before the first capture. If the colour never
        // comes, the last frame is returned and the caller's checks fail instead of the test
        // hanging.
        GameHarness::Frame frame;
        for (int i = 0; i < 100 && (frame.pixels.empty() || rgb(frame, 200, 150) != colour); ++i)
            frame = game.captureFrame(0.02f);
        return frame;
    };
    // The pixels are checked in frame coordinates while the mouse event takes window coordinates,
    // so the point is converted once and used for both the move and the press.
    const auto [x, y] = game.window().transformToWindowSpace(200, 150);
    game.pushMouseMove(static_cast<int>(x), static_cast<int>(y));

    GameHarness::Frame frame = frameShowing(0x40C040u);
    EXPECT_EQ(rgb(frame, 200, 150), 0x40C040u); // the disc's centre is its hotspot
    EXPECT_EQ(rgb(frame, 210, 150), 0x40C040u);
    EXPECT_EQ(rgb(frame, 200, 130), 0x3366CCu); // beyond the disc
    EXPECT_EQ(rgb(frame, 20, 20), 0x3366CCu);

    // Held: the pressed picture, placed by its own hotspot two pixels lower.
    game.pushButton(true, SDL_BUTTON_LEFT, static_cast<int>(x), static_cast<int>(y));
    frame = frameShowing(0x208020u);
    EXPECT_EQ(rgb(frame, 200, 150), 0x208020u);
    EXPECT_EQ(rgb(frame, 200, 160), 0x208020u);
    EXPECT_EQ(rgb(frame, 200, 136), 0x3366CCu);

    // A cursor that is not in the file shows nothing.
    wantCursor("nowhere");
    // One frame is enough here, as there is no picture to wait for.
    frame = game.captureFrame(0.02f);
    EXPECT_EQ(rgb(frame, 200, 150), 0x3366CCu);
}

TEST_F(RootServicesTest, TheDevelopmentOverlayIsLoadedAndDrawnOnlyWithTheSwitch)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> words;
        bool overlay;
    };
    const Case cases[] = {{"without the switch", {}, false}, {"with the switch", {"/dev"}, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameHarness game({ORB_GAME_DATA_DIR, c.words});
        // Black ground makes the search for the label simple: a pixel in the corner that is not
        // black must come from the overlay.
        RegionProbe1::reaction() = [](RegionProbe1&, const Fini::Event& event) {
            if (event.getTypeId() == FsmEvents::Render::typeId())
                RenderSystem::instance()->clear(1, 0xFF000000, 1.0f, std::nullopt);
            return Fini::Result::unhandled();
        };
        Gui::GuiManager* overlay = game.root().getOverlayGui();
        ASSERT_EQ(overlay != nullptr, c.overlay);
        if (overlay)
        {
            EXPECT_EQ(overlay->getSourcePath(), "/overlay.gui");
            EXPECT_NE(overlay->getRootWidget().findWidget(CrcString("dev"), false), nullptr);
        }
        // The label's yellow text over the black the states drew, in the top left corner.
        const auto yellowInCorner = [](const GameHarness::Frame& frame) {
            // Yellow has no blue, so a pixel counts when its low byte is 0 and the rest is not:
            // FFFF00 passes, while black and white both fail.
            for (uint32_t y = 0; y < 24; ++y)
                for (uint32_t x = 0; x < 40; ++x)
                    if ((frame.pixel(x, y) & 0xFFFFFFu) != 0 && (frame.pixel(x, y) & 0xFFu) == 0)
                        return true;
            return false;
        };
        bool drawn = false;
        // Up to 20 frames give the label time to appear. Without the switch all 20 are examined,
        // and none may show it.
        for (int i = 0; i < 20 && !drawn; ++i)
            drawn = yellowInCorner(game.captureFrame(0.02f));
        EXPECT_EQ(drawn, c.overlay);
        EXPECT_TRUE(game.log().messagesAtLevel(LogLevel::Error).empty()) << testing::PrintToString(game.log().lines());
    }
}

TEST_F(RootServicesTest, WithoutTheCustomCursorTheSystemArrowStandsForTheIdleOne)
{
    GameHarness game;
    FsmStates::RootBase& root = game.root();
    EXPECT_FALSE(root.getRenderWnd().isSystemCursor());
    Serializer& store = root.getSerializer();
    // The record belongs to the current profile, so the switch has to come before the archive is
    // written.
    ASSERT_TRUE(store.switchToProfile(*store.addProfile("anna")));
    {
        const SerializeArchivePtr arc = store.getSaveArchive("settings", 3);
        float volume = 0.5f;
        // Only the custom cursor is turned off; the other flags keep their usual values.
        bool windowed = false, keepAspect = true, customCursor = false, autoAdvance = true;
        *arc % volume % volume % volume % windowed % keepAspect % customCursor % autoAdvance;
    }
    root.loadSettings();
    EXPECT_TRUE(root.getRenderWnd().isSystemCursor());

    SceneObject2d& cursor = *root.getCursorObject();
    wantCursor("idle");
    game.step(0.1f);
    // The cursor object stays visible but carries no texture, so the system arrow shows alone.
    // Other cursors, such as "goto", still bring their own picture.
    EXPECT_TRUE(cursor.isVisible());
    EXPECT_EQ(cursor.getTexture(), nullptr);
    wantCursor("goto");
    game.step(0.1f);
    EXPECT_NE(cursor.getTexture(), nullptr);
    EXPECT_EQ(root.getCurrentCursor(), CrcString("goto"));
}

TEST_F(RootServicesTest, OnlyTheCursorWithParticlesShowsThem)
{
    GameHarness game;
    const auto& cursors = game.root().getCursors();
    SceneNode* particles = cursors.at(CrcString("pickup")).particles;
    ASSERT_NE(particles, nullptr);
    EXPECT_FALSE(particles->isEnabled());
    EXPECT_EQ(cursors.at(CrcString("idle")).particles, nullptr);
    wantCursor("pickup");
    game.step(0.1f, 5);
    EXPECT_TRUE(particles->isEnabled());
    // Clearing removes the particles but leaves the node enabled while its cursor is still the one
    // asked for; only a change of cursor disables it.
    game.root().getFsm().processEvent(FsmEvents::ForceClearCursorParticles());
    EXPECT_TRUE(particles->isEnabled());
    wantCursor("idle");
    game.step(0.1f);
    EXPECT_FALSE(particles->isEnabled());
}

// Leaving a location clears the cursor's particles: with its emitters
// stopped and its live particles removed, none is left to wait for. The
// trail here has a terminator that ignores the age, so a spark once born
// never dies; the exit must not wait for it.
TEST_F(RootServicesTest, CursorParticlesThatNeverDieAreClearedAtOnce)
{
    std::ifstream layout(ORB_SHELL_FIXTURES_DIR "/endless_trail.psysl");
    std::ostringstream endlessTrail;
    endlessTrail << layout.rdbuf();
    // A fixture that cannot be opened reads as an empty string, and the test would then run
    // without the endless trail it is about.
    ASSERT_FALSE(endlessTrail.str().empty());
    RootTestData data({}, {{"cursors/trail.psysl", endlessTrail.str()}});
    GameHarness game({data.path(), {}});
    FsmStates::RootBase& root = game.root();
    SceneNode* particles = root.getCursors().at(CrcString("pickup")).particles;
    ASSERT_NE(particles, nullptr);
    // Adds up the live particles of the node's own components. Components that are not particle
    // meshes yield null and are skipped.
    const auto liveCount = [particles] {
        unsigned count = 0;
        for (SceneNodeComponent* component : particles->getComponents())
            if (ParticleMesh::Component* mesh = ParticleMesh::asParticleComponent(*component))
                count += mesh->getEmitter()->liveCount();
        return count;
    };
    wantCursor("pickup");
    // Twenty steps of 0.1 s should give about 20 sparks; the bound of 15 leaves room for a slow
    // start.
    game.step(0.1f, 20);
    ASSERT_GE(liveCount(), 15u) << "one spark every 0.1 s for 2 s, none dead";
    EXPECT_TRUE(game.log().messagesAtLevel(LogLevel::Error).empty()) << testing::PrintToString(game.log().lines());

    game.log().clear();
    // No frame is stepped before the count, so the zero is the work of the event itself and not of
    // sparks dying.
    root.getFsm().processEvent(FsmEvents::ForceClearCursorParticles());
    EXPECT_EQ(liveCount(), 0u);
    EXPECT_TRUE(particles->isEnabled());
    EXPECT_TRUE(ParticleMesh::isEmittingRecursive(*particles)) << "emitting again, as before";
    EXPECT_TRUE(game.log().lines().empty()) << testing::PrintToString(game.log().lines());
    game.step(0.1f);
    EXPECT_GT(liveCount(), 0u) << "the trail goes on";
}

TEST_F(RootServicesTest, WindowedModeOnlyWhereAllowed)
{
    // The offscreen desktop is 1024 by 768: a framed window of that size does not fit its work area.
    struct Case
    {
        const char* name;
        std::vector<std::string> words;
        bool windowed;
    };
    const Case cases[] = {
        {"the work-area test refuses", {}, false},
        {"the development switch allows it", {"/dev"}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameHarness game({ORB_GAME_DATA_DIR, c.words});
        FsmStates::RootBase& root = game.root();
        game.step(0.1f); // the settings' full screen is applied
        // Both cases must begin in full screen, or the check for a lacking full-screen window
        // below would prove nothing.
        ASSERT_NE(RenderSystem::instance()->getFullscreenWindow(), nullptr);
        EXPECT_EQ(root.isWindowedModeAllowed(), c.windowed);
        game.log().clear();
        root.setWindowedMode(true);
        game.step(0.1f);
        EXPECT_EQ(RenderSystem::instance()->getFullscreenWindow() == nullptr, c.windowed);
        EXPECT_EQ(game.log().contains("FsmStates::Root::setWindowedMode(true): windowed mode is not allowed!"),
                  !c.windowed);
    }
}

TEST_F(RootServicesTest, CommonResourcesPreloadWithoutComplaint)
{
    GameHarness game;
    // Drops the messages of start-up, so that only the preload and the frame after it are judged.
    game.log().clear();
    game.root().preloadCommonResources();
    game.step(0.1f);
    EXPECT_TRUE(game.log().messagesAtLevel(LogLevel::Error).empty()) << testing::PrintToString(game.log().lines());
    EXPECT_TRUE(game.log().messagesAtLevel(LogLevel::Critical).empty()) << testing::PrintToString(game.log().lines());
}

TEST_F(RootServicesTest, TheScreensaverRunsWindowedWithoutACursor)
{
    RootTestData data({{"<edition type=\"original\"/>", "<edition type=\"screensaver\"/>"}});
    // The work-area test refuses a window on this offscreen desktop, as the windowed mode test
    // shows; the development switch lifts that.
    GameHarness game({data.path(), {"/dev"}});
    game.step(0.1f);
    EXPECT_EQ(RenderSystem::instance()->getFullscreenWindow(), nullptr);
    EXPECT_EQ(game.root().getCursorObject(), nullptr);
    EXPECT_TRUE(game.root().getCursors().empty());
}
}
