// The jigsaw played in a fixture section of the running game: taking,
// dragging, turning and dropping pieces, joining and locking, the skip and
// the hints.
#include "game/src/fsm/game_events.h"
#include "game/src/fsm/location/puzzles/tests/attic_safe.h"
#include "game/src/fsm/location/puzzles/tests/fixture_minigame.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/spec/minigames/10_jigsaw/fsm/fsm_pz10.h"
#include "game/src/spec/minigames/10_jigsaw/fsm/fsm_pz10_drag_piece.h"
#include "game/src/spec/minigames/10_jigsaw/fsm/fsm_pz10_states.h"
#include "game/src/spec/minigames/10_jigsaw/gamecore/gamecore_pz10.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/section.h"
#include "game/src/spec/location/location.h"
#include "engine/internals/engine/tests/image_encoders.h"
#include "engine/internals/math/random15.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace JigsawPlayTests
{
namespace
{
namespace Jigsaw = FsmStates::LocationStates::Puzzles::Jigsaw;
using Gamecore::Puzzles::Jigsaw::Model;
using LocationPlay::frame;
using MinigameTest::FixtureMinigame;
using MinigameTest::FixtureMinigameData;
using Strings = std::vector<std::string>;

// Written without a leading slash because the fixture's file table is keyed that way; soundPlays
// puts the slash in front when it compares with the paths reported as playing.
const std::string soundFolder = "sound/sfx/minigames/pz10_assembling_the_drawing/";

// A piece's picture, opaque but for a transparent column at its left edge.
std::string pieceTexture(std::uint16_t width = 100, std::uint16_t height = 100)
{
    // Only columns 0 to 9 are transparent, so a point inside a piece's box can still miss the
    // piece. The pick test relies on this.
    const std::vector<std::uint8_t> file =
        TestImages::encodeArgbTga(width, height, [](int x, int) { return x < 10 ? 0x00000000u : 0xFF808080u; });
    return std::string(file.begin(), file.end());
}

// With extra textures each piece is drawn 100 by 60 unturned and 60 by 100
// turned a quarter, the turned drawing being the unturned one turned.
std::string perspective()
{
    // The corners follow the quarter turn (x, y) to (60 - y, x): (0, 0) becomes (60, 0) and (100,
    // 0) becomes (60, 100). Both drawings list their corners in the same order, so corner a of one
    // matches corner a of the other.
    const std::string flat = "<triangle ax='0' ay='0' bx='100' by='0' cx='0' cy='60'/>"
                             "<triangle ax='100' ay='60' bx='0' by='60' cx='100' cy='0'/>";
    const std::string upright = "<triangle ax='60' ay='0' bx='60' by='100' cx='0' cy='0'/>"
                                "<triangle ax='0' ay='100' bx='0' by='0' cx='60' cy='100'/>";
    std::string text = "<perspective>";
    for (int i = 0; i < 4; ++i)
    {
        text += "<piece index='" + std::to_string(i) + "' num_triangles='2'>";
        // 90 and 270 leave a remainder when divided by 180 and get the upright drawing; 0 and 180
        // share the flat one.
        for (int angle = 0; angle < 360; angle += 90)
            text += "<version angle='" + std::to_string(angle) + "' " +
                    (angle % 180 ? "width='60' height='100'>" + upright : "width='100' height='60'>" + flat) +
                    "</version>";
        text += "</piece>";
    }
    return text + "</perspective>";
}

// Many numbers in the tests follow from this text: the depth layers from 0.9 in steps of 0.01, the
// 1024 by 768 move area, the join threshold of 5, the drop delay of 0.25 seconds and the hint's
// fade speed of 4. Change a value here and the expected numbers there have to change with it.
std::string configText(bool extraTextures)
{
    std::string text = "<config><scripts><on_enter src=''/><on_exit src=''/><on_finish src=''/><on_help src=''/>"
                       "</scripts><skip allow_after_seconds='10'/><after_solved_idle_time value='0.2'/>"
                       "<extra_resource_dependencies><dir src='/sound/sfx/minigames/pz10_assembling_the_drawing'/>"
                       "</extra_resource_dependencies>"
                       "<piece_params><z start='0.9' step='-0.01'/><rotation step_degrees='90' extra_textures='" +
                       std::string(extraTextures ? "1" : "0") +
                       "'/>"
                       "<start_pos_bounds left='0' top='0' right='1024' bottom='768'/>"
                       "<move_pos_bounds left='0' top='0' right='1024' bottom='768'/>"
                       "<attach threshold='5' walls_enabled='1'/><drag start_time='0.25'/></piece_params>"
                       "<sounds><drop src='drop.ogg'/><take src='take.ogg'/><rotate src='rotate.ogg'/>"
                       "<win src='win.ogg'/></sounds><hints><rotate fade_speed='4' show_time='0.5'/></hints>"
                       "<pieces texture_prefix='pieces/p' free_texture_suffix='_free' first_index='1'>";
    // 0 1
    // 2 3, only 0 and 1 at the frame.
    const char* neighbours[] = {"1,2,w", "0,3,w", "0,3", "1,2"};
    // The places form a two by two grid with 100 between centres: piece 3 gets x = 200 + 100 * (3
    // % 2) = 300 and y = 200 + 100 * (3 / 2) = 300. The pivot is the middle of the picture, hence
    // 30 down when the drawings are 60 high.
    for (int i = 0; i < 4; ++i)
        text += "<piece index='" + std::to_string(i) + "' neighbours='" + neighbours[i] + "' pivot_x='50' pivot_y='" +
                (extraTextures ? "30" : "50") + "' x='" + std::to_string(200 + 100 * (i % 2)) + "' y='" +
                std::to_string(200 + 100 * (i / 2)) + "' width='100' height='100'/>";
    return text + "</pieces>" + (extraTextures ? perspective() : "") + "</config>";
}

FixtureMinigame jigsawFixture(bool extraTextures)
{
    FixtureMinigame fixture{"jigsaw",
                            configText(extraTextures),
                            "<scene><object2d name='hint_rotate'><texture src='/scenes/attic/safe.png'/>"
                            "<position x='0' y='0' z='0'/></object2d></scene>",
                            {}};
    // File numbers start at 1 to match first_index in the configuration, so piece 0 uses p01 and
    // piece 3 uses p04.
    for (int i = 1; i <= 4; ++i)
    {
        const std::string name = "minigames/fixture/pieces/p0" + std::to_string(i);
        for (const std::string suffix : {"", "_free"})
        {
            if (!extraTextures)
                fixture.files[name + suffix + ".tga"] = pieceTexture();
            // The angle goes between the number and the suffix, as in p01_90_free.tga. The
            // condition also tests extraTextures, so the loop does nothing for the plain fixture,
            // which has one picture per suffix.
            for (int angle = 0; extraTextures && angle < 360; angle += 90)
                fixture.files[(name + "_" + std::to_string(angle)).append(suffix).append(".tga")] =
                    angle % 180 ? pieceTexture(60, 100) : pieceTexture(100, 60);
        }
    }
    // Long enough that a sound once started is still playing when a test on a
    // busy machine looks, whether the test expects it or not.
    const std::string tone = MinigameTest::secondsLongSound();
    for (const char* sound : {"drop.ogg", "take.ogg", "rotate.ogg", "win.ogg"})
        fixture.files[soundFolder + sound] = tone;
    return fixture;
}

Gamecore::Section& fixtureSection(GameHarness& game)
{
    return *LocationPlay::active<FsmStates::Location>(game)->getLocation()->getSection("fixture");
}

// Each variant is built once, on its first use, and then shared by the tests of the process. The
// second is not built unless a test asks for extra textures.
const FixtureMinigameData& fixtureData(bool extraTextures = false)
{
    static const FixtureMinigameData plain(jigsawFixture(false));
    if (!extraTextures)
        return plain;
    static const FixtureMinigameData perspectives(jigsawFixture(true));
    return perspectives;
}

// Where each piece lies when the game is entered: far apart and unturned
// unless a test says otherwise.
struct Start
{
    // No two neighbours lie near their solved offset and no piece lies near its place, so nothing
    // joins or locks on entry. The depths are the four configured layers, with piece 0 farthest
    // away.
    Vector3 positions[4] = {{700, 150, 0.9f}, {850, 300, 0.89f}, {700, 450, 0.88f}, {850, 600, 0.87f}};
    int angles[4] = {0, 0, 0, 0};
    // Runs after the positions and angles are set, so it can override them or bring the model to a
    // later stage of play.
    std::function<void(Model&)> more;
};

// Each test gets a game of its own, started from the shared fixture data. A test calls enter()
// first, since the accessors below need the minigame to be running.
class JigsawPlayTest : public ::testing::Test
{
protected:
    explicit JigsawPlayTest(bool extraTextures = false)
        : harness_(std::make_unique<GameHarness>(fixtureData(extraTextures).options()))
    {
    }

    void enter(const Start& start = {})
    {
        MinigameTest::enterFixtureMinigame(game(), [&](Gamecore::PuzzleModel& entered) {
            Model& m = static_cast<Model&>(entered);
            // The deal comes before the fixed positions and angles, which then overwrite it; in
            // the other order the start would be random.
            m.randomize();
            for (int i = 0; i < 4; ++i)
            {
                m.setPiecePosition(i, start.positions[i]);
                m.setPieceRotationAngle(i, start.angles[i]);
            }
            if (start.more)
                start.more(m);
        });
        ASSERT_FALSE(HasFatalFailure());
        // One frame lets the entry settle. The HUD record is cleared after it, so the tests count
        // only what their own actions cause.
        game().step(frame);
        MinigameTest::HudProbe::seen().clear();
    }

    Model& model() { return static_cast<Model&>(MinigameTest::fixtureModel(game())); }
    // The result of the state lookup is dereferenced unchecked, so this may be called only while
    // the puzzle state is active.
    Jigsaw::Puzzle& puzzle() { return *LocationPlay::active<Jigsaw::Puzzle>(game()); }
    bool dragging() { return LocationPlay::active<Jigsaw::DragPiece>(game()) != nullptr; }
    bool idle() { return LocationPlay::active<Jigsaw::Idle>(game()) != nullptr; }

    // The event is queued and then one frame is run, so its effect can be checked on return. That
    // frame also counts toward the drop delay, which is why the order and number of these calls
    // matter in the drag tests.
    void press(int x, int y, std::uint8_t button = SDL_BUTTON_LEFT)
    {
        game().pushButton(true, button, x, y);
        game().step(frame);
    }
    void release(int x, int y, std::uint8_t button = SDL_BUTTON_LEFT)
    {
        game().pushButton(false, button, x, y);
        game().step(frame);
    }
    void moveTo(int x, int y)
    {
        game().pushMouseMove(x, y, SDL_BUTTON_LMASK);
        game().step(frame);
    }
    bool soundPlays(const std::string& name)
    {
        const Strings sounds = MinigameTest::soundsPlaying(game());
        return std::find(sounds.begin(), sounds.end(), "/" + soundFolder + name) != sounds.end();
    }

    // The name has no file extension, but it does show the angle and the free suffix, which tells
    // which picture the piece is using.
    std::string textureOf(int piece)
    {
        return puzzle().getPieceObj(piece)->getTexture()->getTextureResource().getName().text;
    }

    // What the HUD was asked about hints, in order.
    static Strings hintRequests()
    {
        Strings lines;
        // rfind with position 0 matches only at the start of the line, so other HUD traffic is
        // skipped and the order of the hint lines is kept.
        for (const std::string& line : MinigameTest::HudProbe::seen())
            if (line.rfind("PlayHintVfx", 0) == 0 || line.rfind("NotifyHint", 0) == 0)
                lines.push_back(line);
        return lines;
    }

    GameHarness& game() const { return *harness_; }

    std::unique_ptr<GameHarness> harness_;
};

TEST_F(JigsawPlayTest, AQuickClickTakesAPieceAndTheNextReleaseDropsIt)
{
    enter();
    ASSERT_TRUE(idle());
    // Pressed on the piece's middle, so that the piece's position equals the cursor's throughout
    // the drag.
    press(700, 150);
    ASSERT_TRUE(dragging());
    EXPECT_TRUE(soundPlays("take.ogg"));
    // Released before the drop delay: the piece stays on the cursor.
    release(700, 150);
    EXPECT_TRUE(dragging());
    EXPECT_FALSE(soundPlays("drop.ogg"));
    moveTo(500, 520);
    EXPECT_EQ(puzzle().getPieceObj(0)->getPosition().x, 500.0f);
    EXPECT_EQ(puzzle().getPieceObj(0)->getPosition().y, 520.0f);
    EXPECT_EQ(model().getPiecePosition(0).x, 700.0f) << "the model waits for the drop";
    // At a tenth of a second a frame this release comes three frames after the press, 0.3 seconds
    // against a delay of 0.25, so it drops the piece. The first one came after 0.1 seconds.
    release(500, 520);
    game().step(frame);
    EXPECT_TRUE(idle());
    EXPECT_EQ(model().getPiecePosition(0).x, 500.0f);
    EXPECT_EQ(model().getPiecePosition(0).y, 520.0f);
    EXPECT_TRUE(soundPlays("drop.ogg"));
    EXPECT_EQ(Harness::errors(game()), "");
}

// Piece 0 locks because it is a frame piece at its own place; piece 2 has no frame side and can
// lock only through its join with 0.
TEST_F(JigsawPlayTest, APieceDroppedAtItsPlaceLocksAndItsNeighbourJoinsIt)
{
    enter();
    // Dragged from its middle to its place, released after the delay.
    press(700, 150);
    moveTo(200, 200);
    game().step(frame, 3);
    release(200, 200);
    game().step(frame);
    EXPECT_TRUE(model().isPieceLocked(0));
    EXPECT_EQ(model().getPiecePosition(0).x, 200.0f);
    // A locked piece shows its picture without the free pieces' suffix.
    EXPECT_EQ(textureOf(0), "/minigames/fixture/pieces/p01");
    EXPECT_EQ(textureOf(1), "/minigames/fixture/pieces/p02_free");

    // Piece 2 a little off its place below 0: it snaps and locks too.
    press(700, 450);
    // Three pixels off on each axis, about 4.2 in a straight line, and so within the threshold of
    // 5 whichever way it is measured. The join then moves the piece to exactly (200, 300).
    moveTo(203, 297);
    game().step(frame, 3);
    release(203, 297);
    game().step(frame);
    EXPECT_TRUE(model().arePiecesAttached(0, 2));
    EXPECT_TRUE(model().isPieceLocked(2));
    EXPECT_EQ(model().getPiecePosition(2).x, 200.0f);
    EXPECT_EQ(model().getPiecePosition(2).y, 300.0f);
    // The locked picture lies behind the free pieces.
    EXPECT_GT(model().getPiecePosition(2).z, model().getPiecePosition(3).z);

    // A locked piece can be neither taken nor turned, and says so.
    const std::string lockedRemark = "ShowReactiveTooltip game/minigames/jigsaw/reactives/locked_piece";
    EXPECT_EQ(MinigameTest::HudProbe::timesSeen(lockedRemark), 0u);
    press(200, 300);
    EXPECT_TRUE(idle());
    game().step(frame);
    EXPECT_EQ(MinigameTest::HudProbe::timesSeen(lockedRemark), 1u);
    std::optional<CrcString> cursor;
    // The event is handed straight to the state machine and the handler writes its answer through
    // the pointer, so no frame is needed before the check.
    game().root().getFsm().processEvent(LocationEvents::UpdateCursor(200, 300, &cursor));
    EXPECT_EQ(cursor, CrcString("idle"));
    game().root().getFsm().processEvent(LocationEvents::UpdateCursor(850, 300, &cursor));
    EXPECT_EQ(cursor, CrcString("interact"));
    EXPECT_EQ(Harness::errors(game()), "");
}

TEST_F(JigsawPlayTest, ARightReleaseTurnsAPieceAtRestAndWhileCarried)
{
    enter();
    // No press is sent: the turn happens on the release of the right button alone.
    release(700, 150, SDL_BUTTON_RIGHT);
    EXPECT_TRUE(idle());
    EXPECT_EQ(model().getPieceRotationAngle(0), 90);
    EXPECT_TRUE(soundPlays("rotate.ogg"));

    // At rest about its own middle, wherever it is clicked: it stays where it lies.
    release(880, 300, SDL_BUTTON_RIGHT);
    EXPECT_EQ(model().getPieceRotationAngle(1), 90);
    // The click was 30 to the right of the middle. A quarter turn about the cursor would have
    // carried the piece to (880, 270), so the unchanged position shows which point it turned
    // about.
    EXPECT_EQ(model().getPiecePosition(1).x, 850.0f);
    EXPECT_EQ(model().getPiecePosition(1).y, 300.0f);

    // While carried the piece turns and stays on the cursor; the drop delay
    // goes on from where it was.
    press(700, 450);
    release(700, 450, SDL_BUTTON_RIGHT);
    EXPECT_TRUE(dragging());
    EXPECT_EQ(model().getPieceRotationAngle(2), 90);
    release(700, 450);
    EXPECT_TRUE(dragging()) << "still within the delay";
    // The left release above came two frames after the press, 0.2 seconds in. With this frame the
    // next one comes at 0.4 seconds, past the delay of 0.25. Had the turn restarted the delay, the
    // timing would be different.
    game().step(frame);
    release(700, 450);
    game().step(frame);
    EXPECT_TRUE(idle());
    EXPECT_EQ(Harness::errors(game()), "");
}

// Pieces on every cell that do not make the drawing are remarked on at the
// drop that covers the last cell; the drops before it say nothing.
TEST_F(JigsawPlayTest, EveryCellCoveredWithTheDrawingWrongSaysSo)
{
    enter();
    const std::string remark = "ShowReactiveTooltip game/minigames/jigsaw/reactives/wrong_picture";
    // Takes a piece by its middle and drops it at the target. The three idle frames carry the drag
    // past the drop delay; without them the release would leave the piece on the cursor. The last
    // frame lets the drop be worked through.
    const auto carry = [&](int fromX, int fromY, int toX, int toY) {
        press(fromX, fromY);
        moveTo(toX, toY);
        game().step(frame, 3);
        release(toX, toY);
        game().step(frame);
    };
    // 0 and 1 lock in their places, 2 goes into 3's cell.
    carry(700, 150, 200, 200);
    carry(850, 300, 300, 200);
    // Piece 2 now lies below 1, which is not its neighbour, and it has no frame side, so it
    // neither joins nor locks. The cell at (200, 300) is still empty.
    carry(700, 450, 300, 300);
    EXPECT_FALSE(model().isPieceLocked(2));
    EXPECT_EQ(MinigameTest::HudProbe::timesSeen(remark), 0u) << "a cell is still bare";
    // 3 into 2's cell: every cell covered, the drawing wrong.
    carry(850, 600, 203, 303);
    // Piece 3 was dropped 3 pixels off the cell's centre on both axes and still counts as covering
    // it.
    EXPECT_FALSE(model().isSolved());
    EXPECT_EQ(MinigameTest::HudProbe::timesSeen(remark), 1u);
    EXPECT_EQ(Harness::errors(game()), "");
}

TEST_F(JigsawPlayTest, APauseWhileCarryingDropsWithoutTheDropSound)
{
    enter();
    press(700, 150);
    moveTo(400, 500);
    // No button is released here; the pause alone ends the drag. The piece is still put down where
    // it was carried, so the model gets the cursor's last position.
    Harness::post(game(), GameEvents::Pause());
    game().step(frame);
    Harness::post(game(), GameEvents::Unpause());
    game().step(frame, 2);
    EXPECT_FALSE(dragging());
    EXPECT_EQ(model().getPiecePosition(0).x, 400.0f);
    EXPECT_FALSE(soundPlays("drop.ogg"));
}

TEST_F(JigsawPlayTest, ABatchStopsAtTheEdgeOfTheMoveArea)
{
    enter();
    press(700, 150);
    // The piece is 50 from its middle to each edge, so its position may go no farther right than
    // 1024 - 50 = 974 and no higher than 0 + 50 = 50.
    moveTo(1010, 20);
    // Its 100 by 100 box stays inside 1024 by 768.
    EXPECT_EQ(puzzle().getPieceObj(0)->getPosition().x, 974.0f);
    EXPECT_EQ(puzzle().getPieceObj(0)->getPosition().y, 50.0f);
}

TEST_F(JigsawPlayTest, TheSkipPutsEveryPieceInPlaceAndFinishes)
{
    enter();
    Harness::post(game(), GameEvents::SkipMinigame());
    game().step(frame);
    // Solving and finishing are separate steps: the win sound plays on entering this state, and
    // the model counts as finished only once the idle time of 0.2 seconds has passed.
    EXPECT_TRUE(LocationPlay::active<Jigsaw::SolvedIdle>(game()));
    EXPECT_TRUE(model().isSolved());
    EXPECT_TRUE(soundPlays("win.ogg"));
    ASSERT_TRUE(LocationPlay::stepUntil(
        game(), [&] { return LocationPlay::active<Jigsaw::Solved>(game()); }, 20));
    EXPECT_TRUE(model().isFinished());
    EXPECT_EQ(Harness::errors(game()), "");
}

TEST_F(JigsawPlayTest, AFinishedJigsawComesBackSolvedWithoutTheWinSound)
{
    Start start;
    start.more = [](Model& m) {
        m.skip();
        // The four neighbouring pairs of the two by two grid. They are joined by hand, after the
        // skip has put the pieces in place, to give the model the state of a completed game before
        // the play starts.
        for (const auto& [first, second] : {std::pair{0, 1}, {0, 2}, {1, 3}, {2, 3}})
            m.attachPieces(first, second);
        m.finish();
    };
    enter(start);
    EXPECT_TRUE(LocationPlay::active<Jigsaw::Solved>(game()));
    EXPECT_FALSE(soundPlays("win.ogg"));
    EXPECT_EQ(puzzle().getPieceObj(3)->getPosition().x, 300.0f);
    EXPECT_EQ(Harness::errors(game()), "");
}

TEST_F(JigsawPlayTest, AHintShowsAPlaceBeforeATurn)
{
    Start start;
    // Half a turn keeps piece 1 from locking although it has a frame side. Pieces 2 and 3 have
    // none and nothing locked to join, which leaves piece 0.
    start.angles[1] = 180;
    enter(start);
    Harness::post(game(), HudEvents::HintRequested());
    game().step(frame);
    // Piece 0 is the only unturned one that could lock (at the frame); its
    // flight goes to it and then on to its place.
    EXPECT_EQ(hintRequests(), (Strings{"PlayHintVfx 0 at 700,150", "NotifyHintUsed"}));
    // Once the flight has reached the piece it goes on to the piece's place.
    ASSERT_TRUE(LocationPlay::stepUntil(
        game(), [&] { return hintRequests().size() == 3; }, 100));
    EXPECT_EQ(hintRequests().back(), "PlayHintVfx 0 at 200,200");
    // The next hint has the next id.
    Harness::post(game(), HudEvents::HintRequested());
    game().step(frame);
    // Two lines more than before: the flight to the piece and the notice that a hint was used. The
    // number after PlayHintVfx is the hint's id and not a piece index, so both flights of the
    // first hint carry 0 and this one carries 1 for the same piece.
    EXPECT_EQ(hintRequests().size(), 5u);
    EXPECT_EQ(hintRequests()[3], "PlayHintVfx 1 at 700,150");
}

TEST_F(JigsawPlayTest, WithoutAPlaceToShowATurnedPieceIsHintedAndItsIndicatorFades)
{
    // The two frame pieces turned; the others could not lock yet.
    Start start;
    start.angles[0] = 90;
    start.angles[1] = 270;
    enter(start);
    Harness::post(game(), HudEvents::HintRequested());
    game().step(frame);
    const Strings seen = hintRequests();
    ASSERT_EQ(seen.size(), 2u);
    // Either turned piece is a valid choice, so the test accepts both and remembers which one was
    // hinted in order to check the indicator's position later.
    const bool first = seen[0] == "PlayHintVfx 0 at 700,150";
    EXPECT_TRUE(first || seen[0] == "PlayHintVfx 0 at 850,300") << seen[0];
    EXPECT_EQ(seen[1], "NotifyHintUsed");

    SceneObject2d& indicator =
        *fixtureSection(game()).getScene()->getWorld().findNode(CrcString("hint_rotate"))->asObject2d();
    // The indicator stays invisible until the flight has reached the piece.
    EXPECT_EQ(indicator.getAlphaBase(), 0.0f);
    ASSERT_TRUE(LocationPlay::stepUntil(
        game(), [&] { return indicator.getAlphaBase() > 0.0f; }, 100));
    EXPECT_EQ(indicator.getPosition().x, first ? 700.0f : 850.0f);
    // Fading in at 4 a second in frames of a tenth, held half a second at
    // full, then fading out.
    std::vector<float> alphas;
    // Each sample is taken before the step, so the first is the value at which the wait above
    // stopped. Rounding to tenths removes the float error that adds up over the frames.
    for (int i = 0; i < 12; ++i)
    {
        alphas.push_back(std::round(indicator.getAlphaBase() * 10.0f) / 10.0f);
        game().step(frame);
    }
    // Each frame adds 4 * 0.1 = 0.4, so the third sample would be 1.2 and is held at 1. Five more
    // frames make up the half second at full, then the alpha falls by 0.4 a frame through 0.6 and
    // 0.2 to 0.
    EXPECT_EQ(alphas, (std::vector<float>{0.4f, 0.8f, 1, 1, 1, 1, 1, 1, 0.6f, 0.2f, 0, 0}));
    EXPECT_EQ(Harness::errors(game()), "");
}
// The scene-side operations, called on the shown puzzle.
class JigsawSceneTest : public JigsawPlayTest
{
protected:
    // Puts the pieces where the model says, at those depths.
    void place(const std::vector<Vector3>& positions)
    {
        // Only the positions are replaced. Joins, locks and angles from earlier in the test remain
        // when this is called again.
        for (int i = 0; i < static_cast<int>(positions.size()); ++i)
            model().setPiecePosition(i, positions[i]);
        puzzle().updateSceneFromModel();
    }

    std::vector<float> depths()
    {
        std::vector<float> z;
        z.reserve(4);
        // Read from the scene objects and not from the model, and rounded to thousandths so that
        // they can be compared exactly with the literals.
        for (int i = 0; i < 4; ++i)
            z.push_back(std::round(puzzle().getPieceObj(i)->getPosition().z * 1000.0f) / 1000.0f);
        return z;
    }
};

TEST_F(JigsawSceneTest, ThePickTakesTheNearestPieceAndOnEqualDepthsTheLowestIndex)
{
    enter();
    place({{400, 400, 0.5f}, {420, 420, 0.4f}, {440, 400, 0.4f}, {800, 600, 0.3f}});
    // All three boxes hold this point with an opaque pixel. Pieces 1 and 2 share the nearest
    // depth, 0.4, and the lower index wins.
    EXPECT_EQ(puzzle().findPieceByPos(430, 410), std::optional<int>(1));
    EXPECT_EQ(puzzle().findPieceByPos(370, 380), std::optional<int>(0)) << "only 0 lies there";
    // Piece 0's box starts at x = 400 - 50 = 350, so 352 falls on column 2 of the picture, inside
    // the transparent ten.
    EXPECT_EQ(puzzle().findPieceByPos(352, 380), std::nullopt) << "its transparent column";
    EXPECT_EQ(puzzle().findPieceByPos(20, 20), std::nullopt);
    place({{400, 400, 0.5f}, {420, 420, 0.6f}, {440, 400, 0.5f}, {800, 600, 0.3f}});
    EXPECT_EQ(puzzle().findPieceByPos(430, 410), std::optional<int>(0));
}

TEST_F(JigsawSceneTest, RaisedPiecesComeNearestAndNormalisingKeepsSharedLayers)
{
    enter();
    // The configured layers run from 0.9 toward the viewer by 0.01.
    place({{400, 400, 0.9f}, {500, 400, 0.89f}, {600, 400, 0.88f}, {700, 400, 0.87f}});
    puzzle().bringPieceBatchToFront(0);
    // A smaller z is nearer the viewer: one step in front of the nearest piece, 0.87 - 0.01.
    EXPECT_EQ(depths()[0], 0.86f);
    puzzle().normalizePieceDepths();
    // Layers are handed out again from the farthest piece: 1 gets 0.9, 2 gets 0.89, 3 gets 0.88
    // and the raised 0 gets 0.87. The order stays and the gap left behind closes.
    EXPECT_EQ(depths(), (std::vector<float>{0.87f, 0.9f, 0.89f, 0.88f}));

    place({{400, 400, 0.5f}, {500, 400, 0.5f}, {600, 400, 0.3f}, {700, 400, 0.3f}});
    puzzle().normalizePieceDepths();
    EXPECT_EQ(depths(), (std::vector<float>{0.9f, 0.9f, 0.89f, 0.89f}));

    model().lockPiece(1);
    puzzle().bringFreePiecesToFront();
    // The free pieces come 0.04 nearer and keep their order and shared layer: 0 goes from 0.9 to
    // 0.86, 2 and 3 from 0.89 to 0.85. The locked piece 1 stays where it was.
    EXPECT_EQ(depths(), (std::vector<float>{0.86f, 0.9f, 0.85f, 0.85f}));
}

TEST_F(JigsawSceneTest, ABatchBoxIsKeptInsideTheMoveArea)
{
    enter();
    // Each axis is corrected once, and the left edge goes first. A box 1200 wide cannot fit into
    // 1024: starting at -150 it is moved to the left edge, giving 0 + 50 = 50; starting at 50 it
    // is only too far right, giving 1024 - 1200 + 50 = -126.
    const struct
    {
        const char* what;
        // From the top left corner of the box to the position being clamped.
        Vector2 offset;
        Vector3 wanted;
        Vector2 size;
        Vector3 kept;
    } cases[] = {
        {"inside", {50, 50}, {500, 400, 0.5f}, {100, 100}, {500, 400, 0.5f}},
        {"beyond the left and top", {50, 50}, {20, -10, 0.5f}, {100, 100}, {50, 50, 0.5f}},
        {"beyond the right and bottom", {50, 50}, {1000, 760, 0.5f}, {100, 100}, {974, 718, 0.5f}},
        {"wider than the area, from the left", {50, 50}, {-100, 400, 0}, {1200, 100}, {50, 400, 0}},
        {"wider than the area, from inside", {50, 50}, {100, 400, 0}, {1200, 100}, {-126, 400, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Vector3 kept = puzzle().clampPieceBatchPosition(c.offset, c.wanted, c.size);
        EXPECT_EQ(kept, c.kept);
    }
}

TEST_F(JigsawSceneTest, ABatchTurnsAboutTheCursorOnWholePixels)
{
    enter();
    // 0, 1 and 2 joined in their solved layout, away from the frame.
    place({{500, 400, 0.5f}, {600, 400, 0.5f}, {500, 500, 0.5f}, {900, 700, 0.4f}});
    model().attachPieces(0, 1);
    model().attachPieces(0, 2);
    Vector2 size;
    Vector2 offset;
    puzzle().calcPieceBatchInfo(1, size, offset);
    // The box runs from (450, 350) to (650, 550), and the offset is that of the piece asked about:
    // 1 lies at (600, 400), which is (150, 50) from the corner.
    EXPECT_EQ(size, (Vector2{200, 200}));
    EXPECT_EQ(offset, (Vector2{150, 50}));

    puzzle().rotatePieceBatch(1, {550.5f, 450, 0});
    // The piece the turn was asked for comes first, followed by the rest of its batch.
    EXPECT_EQ(puzzle().lastMovedPieceBatch(), (std::vector<int>{1, 0, 2}));
    for (int i : {0, 1, 2})
        EXPECT_EQ(model().getPieceRotationAngle(i), 90) << i;
    EXPECT_EQ(model().getPieceRotationAngle(3), 0);
    // (x, y) about (550.5, 450) goes to (550.5 - (y - 450), 450 + (x - 550.5)),
    // halves away from zero.
    EXPECT_EQ(model().getPiecePosition(0), (Vector3{601, 400, 0.5f}));
    // Worked through: 550.5 - (400 - 450) = 600.5 becomes 601, and 450 + (600 - 550.5) = 499.5
    // becomes 500. The halves round the same way for the whole batch, so the pieces stay exactly
    // 100 apart and still fit each other.
    EXPECT_EQ(model().getPiecePosition(1), (Vector3{601, 500, 0.5f}));
    EXPECT_EQ(model().getPiecePosition(2), (Vector3{501, 400, 0.5f}));
    EXPECT_TRUE(model().arePiecesAttachable(0, 1));
    EXPECT_TRUE(model().arePiecesAttachable(0, 2));

    // The turned box.
    puzzle().updateSceneFromModel();
    puzzle().calcPieceBatchInfo(1, size, offset);
    EXPECT_NEAR(size.x, 200.0f, 1e-3f);
    EXPECT_NEAR(size.y, 200.0f, 1e-3f);
    // The turned box runs from (451, 350) to (651, 550), and piece 1 at (601, 500) is now in its
    // lower right part.
    EXPECT_NEAR(offset.x, 150.0f, 1e-3f);
    EXPECT_NEAR(offset.y, 150.0f, 1e-3f);
    EXPECT_EQ(Harness::errors(game()), "");
}

TEST_F(JigsawSceneTest, JoiningMovesTheBatchJustMovedOrTheFreeSideOntoTheLockedOne)
{
    enter();
    place({{500, 400, 0.5f}, {603, 398, 0.4f}, {900, 700, 0.3f}, {800, 600, 0.2f}});
    // Set by hand to what a drag of piece 1 would leave, because the join uses this list to decide
    // which side moves.
    puzzle().lastMovedPieceBatch() = {1};
    puzzle().attachPieceToPiece(0, 1);
    // The solved offset from 0 to 1 is (100, 0), so 1 goes from (603, 398) to (600, 400). It also
    // takes over the depth of the piece it joins.
    EXPECT_EQ(model().getPiecePosition(1), (Vector3{600, 400, 0.5f})) << "the moved piece goes to the resting one";
    EXPECT_EQ(model().getPiecePosition(0), (Vector3{500, 400, 0.5f}));

    // A free batch joining a locked piece locks whole and goes behind the free pieces.
    place({{200, 200, 0.5f}, {300, 200, 0.5f}, {203, 302, 0.2f}, {800, 600, 0.3f}});
    model().lockPiece(0);
    puzzle().lastMovedPieceBatch() = {2};
    puzzle().attachPieceToPiece(2, 0);
    EXPECT_EQ(model().getPiecePosition(2).x, 200.0f);
    EXPECT_EQ(model().getPiecePosition(2).y, 300.0f);
    // Piece 1 is included because it is still joined to 0 from the first half of the test.
    for (int i : {0, 1, 2})
        EXPECT_TRUE(model().isPieceLocked(i)) << i;
    EXPECT_FALSE(model().isPieceLocked(3));
    // Before the join piece 2 was the nearer of the two, at 0.2 against 0.3; locking has put it
    // behind the free piece.
    EXPECT_LT(model().getPiecePosition(3).z, model().getPiecePosition(2).z);
}
// The same play with a separate drawing for each angle, where a turn changes the picture and its
// size.
class JigsawPerspectiveTest : public JigsawPlayTest
{
protected:
    JigsawPerspectiveTest() : JigsawPlayTest(true) {}
};

TEST_F(JigsawPerspectiveTest, ATurnShowsTheNextDrawingWithThePointUnderTheCursorKept)
{
    enter();
    // The reference is kept across the turn, so the checks below see the same scene object with
    // its new size.
    const SceneObject2d& piece = *puzzle().getPieceObj(0);
    EXPECT_EQ(piece.getWidth(), 100.0f);
    EXPECT_EQ(piece.getHeight(), 60.0f);
    // The cursor on the image's (70, 40); in the drawing turned a quarter
    // that point is (20, 70).
    release(720, 160, SDL_BUTTON_RIGHT);
    EXPECT_EQ(model().getPieceRotationAngle(0), 90);
    // The turned drawing's corner must be at (720 - 20, 160 - 70) = (700, 90) to keep the point
    // under the cursor. The pivot (50, 30) is the same for each angle, which puts the position at
    // (750, 120). Unlike with plain textures, a turn at rest does move the piece here.
    EXPECT_EQ(model().getPiecePosition(0).x, 750.0f);
    EXPECT_EQ(model().getPiecePosition(0).y, 120.0f);
    EXPECT_EQ(piece.getWidth(), 60.0f);
    EXPECT_EQ(piece.getHeight(), 100.0f);
    EXPECT_EQ(textureOf(0), "/minigames/fixture/pieces/p01_90_free");
    EXPECT_EQ(puzzle().findPieceByPos(720, 160), std::optional<int>(0));
    EXPECT_EQ(Harness::errors(game()), "");
}
}
}
