// The safe in a fixture section of the running game: its disks built from
// the model, turned by drags stepped with fixed frames, skipped, shuffled,
// and its hints flown leg by leg.
#include "game/src/spec/minigames/09_safe_cracking/fsm/fsm_pz09.h"
#include "game/src/spec/minigames/09_safe_cracking/fsm/fsm_pz09_rotate.h"
#include "game/src/spec/minigames/09_safe_cracking/gamecore/gamecore_pz09.h"

#include "game/src/fsm/game_events.h"
#include "game/src/fsm/gameplay.h"
#include "game/src/fsm/location/puzzles/tests/attic_safe.h"
#include "game/src/fsm/location/puzzles/tests/fixture_minigame.h"
#include "game/src/fsm/location/tests/location_play.h"

#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/logger/global_config.h"
#include "engine/internals/math/random15.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
using FsmStates::LocationStates::Puzzles::SafeCracking::Active;
using FsmStates::LocationStates::Puzzles::SafeCracking::Puzzle;
using FsmStates::LocationStates::Puzzles::SafeCracking::RotateCentralSafeDisk;
using FsmStates::LocationStates::Puzzles::SafeCracking::RotateLeftSafeDisk;
using FsmStates::LocationStates::Puzzles::SafeCracking::RotateRightSafeDisk;
using FsmStates::LocationStates::Puzzles::SafeCracking::RotateSafeDiskBase;
using FsmStates::LocationStates::Puzzles::SafeCracking::SolvedIdle;
using Gamecore::Puzzles::SafeCracking::Model;
using LocationPlay::active;
using LocationPlay::frame;
using MinigameTest::FixtureMinigame;
using MinigameTest::FixtureMinigameData;
using Strings = std::vector<std::string>;
using Windows = std::array<int, 4>;

constexpr float pi = 3.1415927f;
// The left knob's centre and the disks' radius: the other knobs stand at
// 460 and 620.
constexpr float knobX = 300.0f;
constexpr float knobY = 400.0f;
constexpr float radius = 80.0f;
const std::string resources = "minigames/pz09_safe_cracking/resources/";
const std::string sounds = "sound/sfx/minigames/pz09_safe_cracking/";

std::string fileText(const std::string& sampleFile)
{
    std::ifstream in(std::filesystem::path(ORB_GAME_DATA_DIR) / "resources" / sampleFile, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string configText(const std::string& solution)
{
    return "<config><scripts><on_enter src=''/><on_exit src=''/><on_finish src=''/><on_help src=''/></scripts>"
           "<skip allow_after_seconds='100'/><after_solved_idle_time value='0.5'/><extra_resource_dependencies>"
           "<dir src='/minigames/pz09_safe_cracking/resources'/><dir src='/sound/sfx/minigames/pz09_safe_cracking'/>"
           "</extra_resource_dependencies>"
           "<radius value='80'/><danger_radius value='20'/><solution digits='" +
           solution + "'/><hints extra_play_time='0.25'/></config>";
}

// The knob and digit pictures and the two sounds, borrowed from the sample data.
std::map<std::string, std::string> safeFiles()
{
    std::map<std::string, std::string> files{
        {resources + "knob.png", fileText("scenes/attic/safe.png")},
        {sounds + "sfx_safe_right.ogg", fileText("sound/sfx/ether/sfx_ether_symbol_right.ogg")},
        {sounds + "sfx_safe_win.ogg", fileText("sound/sfx/ether/sfx_ether_symbol_stops.ogg")},
    };
    for (int digit = 0; digit < 10; ++digit)
        files[resources + std::to_string(digit) + ".png"] = fileText("menu/tile.png");
    return files;
}

const std::string knobScene = "<scene><object2d name='handle_left'><texture src='/scenes/attic/safe.png'/>"
                              "<pivot x='50' y='50'/><position x='300' y='400' z='10'/></object2d></scene>";

class SafeCrackingTest : public ::testing::Test
{
protected:
    // A new game on the fixture: the previous one ends first.
    void start(const FixtureMinigame& fixture, const std::function<void(Model&)>& setUp = {})
    {
        harness_.reset();
        data_ = std::make_unique<FixtureMinigameData>(fixture);
        harness_ = std::make_unique<GameHarness>(data_->options());
        MinigameTest::enterFixtureMinigame(game(), [&](Gamecore::PuzzleModel& entered) {
            if (setUp)
                setUp(dynamic_cast<Model&>(entered));
        });
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(LocationPlay::stepUntil(game(), [&] { return active<Active>(game()) != nullptr; }));
        MinigameTest::HudProbe::seen().clear();
    }

    void startSafe(const std::string& solution = "7233", const std::function<void(Model&)>& setUp = {})
    {
        start({"safe_cracking", configText(solution), knobScene, safeFiles()}, setUp);
    }

    GameHarness& game() const { return *harness_; }
    Puzzle& puzzle() const { return *active<Puzzle>(game()); }
    Model& safe() const { return *puzzle().getSafe(); }

    Windows windows() const
    {
        return {safe().getWindowDigit(0), safe().getWindowDigit(1), safe().getWindowDigit(2), safe().getWindowDigit(3)};
    }

    // The digit a node shows, or -1 when it shows none.
    int shown(int disk, int slot) const
    {
        const SceneObject2d* node = puzzle().getDiskNumbers(disk, slot);
        if (!node || !node->hasTexture())
            return -1;
        const std::string name = node->getTexture()->getTextureResource().getName().text;
        return name.back() - '0';
    }

    // The digits drawn at each of the four windows, left to right.
    std::vector<Strings> drawnAtWindows() const
    {
        std::vector<Strings> drawn(4);
        for (int window = 0; window < 4; ++window)
            for (int disk = 0; disk < 3; ++disk)
                for (int slot = 0; slot < 6; ++slot)
                {
                    const Vector3 at = puzzle().getDiskNumbers(disk, slot)->getPosition();
                    const float windowX = knobX - radius + 2.0f * radius * float(window);
                    if (shown(disk, slot) >= 0 && std::fabs(at.x - windowX) < 1.0f && std::fabs(at.y - knobY) < 1.0f)
                        drawn[window].push_back(std::to_string(shown(disk, slot)));
                }
        return drawn;
    }

    // The point of the disk's circle at that angle (degrees, clockwise from the right).
    static std::pair<int, int> onCircle(int disk, float degrees, float distance = radius)
    {
        const float angle = degrees * pi / 180.0f;
        return {int(std::lround(knobX + 2.0f * radius * float(disk) + distance * std::cos(angle))),
                int(std::lround(knobY + distance * std::sin(angle)))};
    }

    // Presses on the knob right of its centre and moves round the centre from
    // there (0 degrees) by the given turn, a frame for each move; far from
    // the centre, so that whole pixels give the angle within half a degree.
    void dragBy(int disk, float degrees)
    {
        const auto [knobAtX, knobAtY] = onCircle(disk, 0.0f, 30.0f);
        game().pushButton(true, SDL_BUTTON_LEFT, knobAtX, knobAtY);
        game().step(frame);
        const int moves = int(std::ceil(std::fabs(degrees) / 10.0f));
        for (int i = 1; i <= moves; ++i)
        {
            const auto [x, y] = onCircle(disk, degrees * float(i) / float(moves), 100.0f);
            game().pushMouseMove(x, y, SDL_BUTTON_LMASK);
            game().step(frame);
        }
    }

    void release(int disk, float degrees)
    {
        const auto [x, y] = onCircle(disk, degrees, degrees == 0.0f ? 30.0f : 100.0f);
        game().pushButton(false, SDL_BUTTON_LEFT, x, y);
        game().step(frame);
    }

    RotateSafeDiskBase* dragged() const
    {
        if (auto* left = active<RotateLeftSafeDisk>(game()))
            return left;
        if (auto* centre = active<RotateCentralSafeDisk>(game()))
            return centre;
        return active<RotateRightSafeDisk>(game());
    }

    std::size_t played(const std::string& name) const
    {
        std::size_t count = 0;
        for (const std::string& sound : MinigameTest::soundsPlaying(game()))
            count += sound.find(name) != std::string::npos;
        return count;
    }

    // The hint flights and hint notices the HUD was asked for.
    static Strings hintRequests()
    {
        Strings lines;
        for (const std::string& line : MinigameTest::HudProbe::seen())
            if (line.rfind("PlayHintVfx", 0) == 0 || line.rfind("NotifyHint", 0) == 0)
                lines.push_back(line);
        return lines;
    }

    std::unique_ptr<FixtureMinigameData> data_;
    std::unique_ptr<GameHarness> harness_;
};

TEST_F(SafeCrackingTest, TheDisksAreBuiltFromTheModel)
{
    startSafe("7233", [](Model& model) {
        model.getDisk(1).moveSlots(-1);
        model.getDisk(1).addAngle(pi / 3.0f);
        model.getDisk(2).setDigit(4, 9);
    });
    ASSERT_NE(puzzle().getKnob(2), nullptr);
    EXPECT_EQ(puzzle().getKnob(1)->getName().text, "handle_center");
    EXPECT_EQ(puzzle().getKnob(2)->getName().text, "handle_right");
    EXPECT_FLOAT_EQ(puzzle().getKnob(1)->getPosition().x, 460.0f);
    EXPECT_FLOAT_EQ(puzzle().getKnob(2)->getPosition().x, 620.0f);
    EXPECT_FLOAT_EQ(puzzle().getKnob(2)->getPosition().z, 10.0f);
    EXPECT_EQ(shown(2, 4), 9);
    EXPECT_EQ(shown(0, 5), 7);
    // Slot 0 of the centre disk stood at its left point and is turned by a sixth.
    const Vector3 turned = puzzle().getDiskNumbers(1, 0)->getPosition();
    EXPECT_NEAR(turned.x, 460.0f + radius * std::cos(pi + pi / 3.0f), 0.01f);
    EXPECT_NEAR(turned.y, knobY + radius * std::sin(pi + pi / 3.0f), 0.01f);
    EXPECT_FLOAT_EQ(turned.z, 9.7f);
    EXPECT_NEAR(puzzle().getDiskNumbers(0, 3)->getPosition().x, 380.0f, 0.01f);
    EXPECT_EQ(game().log().errors(), Strings{});
}

// A drag released off a sixth snaps a degree a frame to the nearest one and
// turns the slots against the turn on the screen.
TEST_F(SafeCrackingTest, ReleasedDragsSnapADegreeAFrameAndCommitTheirSteps)
{
    const struct
    {
        float degrees;
        float snappedDegrees;
        int leftSlot;
        // A turn undone is remarked on.
        std::size_t remarks;
    } cases[] = {{95.0f, 120.0f, 4, 0}, {89.0f, 60.0f, 5, 0},   {-100.0f, -120.0f, 2, 0},
                 {20.0f, 0.0f, 0, 1},   {-40.0f, -60.0f, 1, 0}, {-25.0f, 0.0f, 0, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.degrees);
        startSafe();
        ASSERT_FALSE(HasFatalFailure());
        dragBy(2, c.degrees);
        ASSERT_NE(dragged(), nullptr);
        EXPECT_NEAR(dragged()->getDragAngle() * 180.0f / pi, c.degrees, 0.6f);
        release(2, c.degrees);
        ASSERT_NE(dragged(), nullptr);
        EXPECT_TRUE(dragged()->isSnapping());
        int frames = 0;
        while (dragged() && frames < 200)
        {
            game().step(frame);
            ++frames;
        }
        EXPECT_NEAR(float(frames), std::fabs(c.snappedDegrees - c.degrees) + 1.0f, 2.0f);
        EXPECT_NEAR(safe().getDisk(2).getAngle() * 180.0f / pi, c.snappedDegrees, 0.001f);
        EXPECT_EQ(safe().getDisk(2).getLeftSlot(), c.leftSlot);
        EXPECT_NE(active<Active>(game()), nullptr);
        EXPECT_EQ(
            MinigameTest::HudProbe::timesSeen("ShowReactiveTooltip game/minigames/safe_cracking/reactives/turned_back"),
            c.remarks);
    }
}

TEST_F(SafeCrackingTest, AReleaseOnASixthCommitsAtOnce)
{
    startSafe();
    ASSERT_FALSE(HasFatalFailure());
    // A plain click: no turn, the sound, nothing changed.
    dragBy(0, 0.0f);
    release(0, 0.0f);
    EXPECT_NE(active<Active>(game()), nullptr);
    EXPECT_EQ(windows(), (Windows{7, 7, 2, 3}));
    EXPECT_EQ(safe().getDisk(0).getLeftSlot(), 0);
    EXPECT_EQ(played("sfx_safe_right"), 1u);

    // The centre disk's own slot at window 1 holds a 2 under the left disk's
    // 7: a click hands window 1 back as it shows.
    dragBy(1, 0.0f);
    release(1, 0.0f);
    EXPECT_NE(active<Active>(game()), nullptr);
    EXPECT_EQ(windows(), (Windows{7, 7, 2, 3}));
    EXPECT_EQ(shown(0, 3), 7);
}

// Turning the centre disk carries window 1's 7 onto its circle and brings a 2
// into window 1, written into the left disk's slot there.
TEST_F(SafeCrackingTest, TurningADiskHandsItsSharedDigitsOver)
{
    startSafe("7233", [](Model& model) { model.getDisk(1).setDigit(5, 4); });
    ASSERT_FALSE(HasFatalFailure());
    dragBy(1, 45.0f);
    // The centre disk holds both of its windows while it turns.
    EXPECT_EQ(shown(0, 3), -1);
    EXPECT_EQ(shown(2, 0), -1);
    EXPECT_EQ(shown(1, 0), 7);
    EXPECT_FALSE(LocationPlay::active<FsmStates::Gameplay>(game())->queryExitCurrentSection());
    std::optional<CrcString> cursor;
    game().root().getFsm().processEvent(LocationEvents::UpdateCursor(460, 400, &cursor));
    EXPECT_EQ(cursor, CrcString("holding"));

    release(1, 45.0f);
    ASSERT_TRUE(LocationPlay::stepUntil(game(), [&] { return active<Active>(game()) != nullptr; }));
    // A sixth clockwise: slot 5 (a 4) comes to the left window.
    EXPECT_EQ(safe().getDisk(1).getLeftSlot(), 5);
    EXPECT_EQ(windows(), (Windows{7, 4, 2, 3}));
    EXPECT_EQ(shown(0, 3), 4);
    EXPECT_EQ(shown(1, 0), 7);
    // The right disk's copy of window 2 stays hidden until that disk turns.
    EXPECT_EQ(shown(2, 0), -1);
}

// A window two disks share draws its owner's digit alone, at rest, after a
// turn and after a skip.
TEST_F(SafeCrackingTest, EveryWindowDrawsOneDigit)
{
    startSafe("7233");
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<Strings> fresh{{"7"}, {"7"}, {"2"}, {"3"}};
    EXPECT_EQ(drawnAtWindows(), fresh);
    dragBy(1, 60.0f);
    release(1, 60.0f);
    ASSERT_TRUE(LocationPlay::stepUntil(game(), [&] { return active<Active>(game()) != nullptr; }));
    const std::vector<Strings> turned{{"7"}, {"2"}, {"2"}, {"3"}};
    EXPECT_EQ(drawnAtWindows(), turned);
    Harness::post(game(), GameEvents::SkipMinigame());
    ASSERT_TRUE(LocationPlay::stepUntil(game(), [&] { return active<SolvedIdle>(game()) != nullptr; }));
    const std::vector<Strings> solved{{"7"}, {"2"}, {"3"}, {"3"}};
    EXPECT_EQ(drawnAtWindows(), solved);
}

TEST_F(SafeCrackingTest, TheDeadZoneFreezesTheDiskUntilTheMouseLeavesIt)
{
    startSafe();
    ASSERT_FALSE(HasFatalFailure());
    dragBy(1, 40.0f);
    const float before = dragged()->getDragAngle();
    game().pushMouseMove(462, 401, SDL_BUTTON_LMASK);
    game().step(frame);
    EXPECT_FLOAT_EQ(dragged()->getDragAngle(), before);
    // Out again at the top: the turn goes on from there.
    const auto [x, y] = onCircle(1, 270.0f, 30.0f);
    game().pushMouseMove(x, y, SDL_BUTTON_LMASK);
    game().step(frame);
    EXPECT_FLOAT_EQ(dragged()->getDragAngle(), before);
    const auto [x2, y2] = onCircle(1, 290.0f, 30.0f);
    game().pushMouseMove(x2, y2, SDL_BUTTON_LMASK);
    game().step(frame);
    EXPECT_NEAR((dragged()->getDragAngle() - before) * 180.0f / pi, 20.0f, 1.0f);
}

TEST_F(SafeCrackingTest, TheTwoTurnsOfTheCodeOpenTheSafe)
{
    startSafe("7233");
    ASSERT_FALSE(HasFatalFailure());
    dragBy(1, 60.0f);
    release(1, 60.0f);
    ASSERT_TRUE(LocationPlay::stepUntil(game(), [&] { return active<Active>(game()) != nullptr; }));
    dragBy(2, 60.0f);
    release(2, 60.0f);
    ASSERT_TRUE(LocationPlay::stepUntil(game(), [&] { return active<SolvedIdle>(game()) != nullptr; }));
    EXPECT_EQ(windows(), (Windows{7, 2, 3, 3}));
    EXPECT_EQ(played("sfx_safe_win"), 1u);
    ASSERT_TRUE(LocationPlay::stepUntil(game(), [&] { return safe().isFinished(); }));
    EXPECT_EQ(game().log().errors(), Strings{});
}

TEST_F(SafeCrackingTest, SkipAndShuffleBuildTheDisksAnew)
{
    startSafe("1234");
    ASSERT_FALSE(HasFatalFailure());
    Harness::post(game(), GameEvents::SkipMinigame());
    ASSERT_TRUE(LocationPlay::stepUntil(game(), [&] { return active<SolvedIdle>(game()) != nullptr; }));
    EXPECT_EQ(shown(0, 0), 1);
    EXPECT_EQ(shown(0, 3), 2);
    EXPECT_EQ(shown(1, 3), 3);
    EXPECT_EQ(shown(2, 3), 4);

    startSafe();
    ASSERT_FALSE(HasFatalFailure());
    const bool dev = GlobalConfig::instance().devMode_;
    game().pushText("r");
    game().step(frame, 2);
    EXPECT_EQ(shown(0, 1), 7) << "not shuffled outside the development mode";
    GlobalConfig::instance().devMode_ = true;
    Random15::setSource([] { return 0; });
    game().pushText("r");
    game().step(frame, 2);
    Random15::setSource({});
    GlobalConfig::instance().devMode_ = dev;
    // The last of the digits comes first: window 0 shows a 3.
    EXPECT_EQ(windows(), (Windows{3, 7, 2, 3}));
    EXPECT_EQ(shown(0, 0), 3);
    EXPECT_NE(active<Active>(game()), nullptr);
}

TEST_F(SafeCrackingTest, WithoutTheLeftKnobTheSafeCanOnlyBeSkipped)
{
    for (const std::string& scene : {std::string("<scene><object2d name='other'><texture src='/scenes/attic/safe.png'/>"
                                                 "<position x='300' y='400' z='10'/></object2d></scene>"),
                                     std::string("<scene><node name='handle_left'/></scene>")})
    {
        start({"safe_cracking", configText("7233"), scene, safeFiles()});
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_FALSE(puzzle().hasDisks());
        EXPECT_FALSE(game().log().errors().empty());
        Harness::post(game(), HudEvents::HintRequested());
        game().step(frame);
        EXPECT_EQ(hintRequests(), Strings{"NotifyHintUnavailable"});
        Harness::post(game(), GameEvents::SkipMinigame());
        ASSERT_TRUE(LocationPlay::stepUntil(game(), [&] { return safe().isFinished(); }));
    }
    EXPECT_TRUE(game().log().contains("scene node \"handle_left\" has wrong type"));
}

// The fresh game wanting 3 9 9 3: window 3's 3 flies from the bottle, then
// through windows 2 and 1 to window 0, one arc about each disk.
TEST_F(SafeCrackingTest, HintsFlyTheirLegsInOrderAndTheLastArrivalIsIgnored)
{
    startSafe("3993");
    ASSERT_FALSE(HasFatalFailure());
    Harness::post(game(), HudEvents::HintRequested());
    game().step(frame);
    Harness::post(game(), HudEvents::HintRequested());
    game().step(frame);
    ASSERT_NE(puzzle().getActiveHints().find(0), nullptr);
    ASSERT_NE(puzzle().getActiveHints().find(1), nullptr);
    const Puzzle::ActiveHint first = *puzzle().getActiveHints().find(0);
    EXPECT_EQ(first.diskIndexes_, (std::vector<int>{2, 1, 0}));
    ASSERT_EQ(first.positions_.size(), 4u);
    EXPECT_NEAR(first.positions_[0].x, 700.0f, 0.01f);
    EXPECT_NEAR(first.positions_[1].x, 540.0f, 0.01f);
    EXPECT_NEAR(first.positions_[3].x, 220.0f, 0.01f);
    const Strings requested{"PlayHintVfx 0 at 700,400", "NotifyHintUsed", "PlayHintVfx 1 at 700,400", "NotifyHintUsed"};
    EXPECT_EQ(hintRequests(), requested);

    // The HUD flies each leg and tells of its arrival: three arcs, and the
    // arrival of the last finds no record.
    MinigameTest::HudProbe::seen().clear();
    const auto legsOfFirst = [&] {
        const Strings lines = hintRequests();
        return std::count(lines.begin(), lines.end(), "PlayHintVfx 0 along a curve");
    };
    ASSERT_TRUE(LocationPlay::stepUntil(
        game(), [&] { return legsOfFirst() == 3; }, 3000));
    EXPECT_EQ(puzzle().getActiveHints().find(0), nullptr);
    game().step(frame, 300);
    EXPECT_EQ(legsOfFirst(), 3);
    EXPECT_EQ(game().log().errors(), Strings{});
}

// A skip builds the puzzle anew while the hint flies: the old one hears nothing.
TEST_F(SafeCrackingTest, APuzzleLeftDuringAFlightIsNotCalledBack)
{
    startSafe("3993");
    ASSERT_FALSE(HasFatalFailure());
    Harness::post(game(), HudEvents::HintRequested());
    game().step(frame);
    Harness::post(game(), GameEvents::SkipMinigame());
    game().step(frame, 600);
    EXPECT_TRUE(safe().isFinished());
    EXPECT_EQ(puzzle().getActiveHints().find(0), nullptr);
    const Strings lines = hintRequests();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "PlayHintVfx 0 along a curve"), 0);
}
}
