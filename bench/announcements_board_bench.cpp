// One frame of the notice board's play at ten loose papers, each with three
// thumbtacks standing in the way of the papers after it: every paper swings
// one step, is tested against the earlier papers' thumbtacks, and the board
// recomputes which papers are held and which magnets are busy after each.
// Beside it a plain loop doing the same point-in-turned-quad tests and alpha
// look-ups on records of the same papers. The papers are turned back to the
// same angle before every frame on both sides. Prints
//   ratio board_swing wall <x> cpu <y>
#include "bench/baseline_ratio.h"
#include "bench/headless_explore_systems.h"

#include "game/src/gamecore/tests/test_model.h"
#include "game/src/spec/minigames/02_announcements_board/fsm/board.h"
#include "game/src/spec/minigames/02_announcements_board/gamecore/gamecore_pz02.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/math/quaternion.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
using FsmStates::LocationStates::Puzzles::AnnouncementsBoard::Board;
using Gamecore::Puzzles::AnnouncementsBoard::Model;

constexpr int kPapers = 10;
constexpr int kThumbtacks = 3;
// In radians, as inverseTurn() uses it: about 115 degrees from hanging straight.
constexpr float kReleased = 2.0f;
constexpr float kPaperSize = 100.0f; // "/scenes/attic/safe.png"
// Half the picture's width, so a paper hangs from the middle of its top edge. It has to agree with
// the pivot written in configText().
constexpr float kPaperPivotX = 50.0f;

// Pins stand 95 apart, from 60 to 915, and the papers are 100 wide, so neighbours hanging straight
// overlap by 5.
float pinX(int paper)
{
    return 60.0f + 95.0f * float(paper);
}

// Thumbtacks below and beside each pin, where the next paper's swing passes.
Vector3 thumbtackAt(int paper, int thumbtack)
{
    // For paper 0 the three points are (100, 130), (115, 155) and (130, 180).
    return Vector3(pinX(paper) + 40.0f + 15.0f * float(thumbtack), 130.0f + 25.0f * float(thumbtack), -1.0f);
}

// Pins and thumbtacks come from the same helpers BareBoard uses. The heights, depths, pivots and
// magnets are written out here and again there, so a change to one needs the same change in the
// other.
std::string configText()
{
    std::string text = "<config><scripts><on_enter src=''/><on_exit src=''/><on_finish src=''/><on_help src=''/>"
                       "</scripts><skip allow_after_seconds='10'/><after_solved_idle_time value='1'/>"
                       "<extra_resource_dependencies/><magnet_hint font='f' posX='0' posY='0' posZ='0'/>"
                       "<angle_threshold degrees='10'/><papers>";
    for (int p = 0; p < kPapers; ++p)
    {
        text += "<paper><texture src='/scenes/attic/safe.png'/><position x='" + std::to_string(pinX(p)) +
                "' y='100' z='-2'/><pivot x='50' y='0'/><final_angle value='0'/><thumbtacks>";
        for (int t = 0; t < kThumbtacks; ++t)
        {
            const Vector3 at = thumbtackAt(p, t);
            text += "<thumbtack><texture src='/scenes/attic/shard.png'/><position x='" + std::to_string(at.x) +
                    "' y='" + std::to_string(at.y) + "' z='-1'/><pivot x='12' y='12'/></thumbtack>";
        }
        text += "</thumbtacks></paper>";
    }
    return text + "</papers><magnets>"
                  "<magnet><texture src='/scenes/attic/shard.png'/><position x='900' y='600' z='-1'/>"
                  "<pivot x='12' y='12'/><angle degrees='0'/></magnet>"
                  "<magnet><texture src='/scenes/attic/shard.png'/><position x='950' y='650' z='-1'/>"
                  "<pivot x='12' y='12'/><angle degrees='0'/></magnet></magnets></config>";
}

struct BoardWorld
{
    // The order matters: the model is built on the test world, its configuration is loaded from
    // the text, and then the board is made from the scene and the loaded model. The members are
    // declared in the same order, so the board is destroyed first and the scene last.
    BoardWorld() : scene("board bench", 1024, 768)
    {
        startHeadlessExploreSystems(L"board bench");
        world = std::make_unique<GamecoreTest::TestModel>();
        model = std::make_unique<Model>(world->model, std::string("/bench/board.xml"));
        model->getConfig().loadConfigFromText(configText(), "/bench/board.xml", true);
        board = std::make_unique<Board>(scene, *model);
    }

    // Resets the safe angle as well as the angle; otherwise a blocked paper would fall back to
    // where an earlier frame had left it.
    void turnBack()
    {
        for (int p = 0; p < kPapers; ++p)
        {
            model->setPaperAngle(std::size_t(p), kReleased);
            board->setPaperSafeAngle(std::size_t(p), kReleased);
        }
    }

    Scene2d scene;
    std::unique_ptr<GamecoreTest::TestModel> world;
    std::unique_ptr<Model> model;
    std::unique_ptr<Board> board;
};

BoardWorld& boardWorld()
{
    static BoardWorld made;
    return made;
}

void BM_Engine_BoardSwing(benchmark::State& state)
{
    BoardWorld& made = boardWorld();
    // With no papers loaded the loop would time an empty board and still give a ratio, so the
    // benchmark is stopped with an error instead.
    if (made.model->getConfig().getPaperCount() != kPapers)
    {
        state.SkipWithError("the board's configuration did not load");
        return;
    }
    for (auto _ : state)
    {
        made.turnBack();
        made.board->swingLoosePapers();
        benchmark::DoNotOptimize(made.model->getPaperAngle(kPapers - 1));
    }
}
BENCHMARK(BM_Engine_BoardSwing)->Unit(benchmark::kMicrosecond);

// The same board as plain records: each paper's pin, turn and angles, the
// points it is tested at, and an alpha mask of the picture's size.
struct BarePaper
{
    Vector3 pin;
    // The turn from scene space back into the paper's own space; it has to be renewed whenever
    // angle changes, before covers() is called.
    Quaternion inverse;
    float angle = 0.0f;
    float safeAngle = 0.0f;
    bool fixed = false;
};

struct BareBoard
{
    // The mask is opaque throughout, so a point inside the picture's bounds counts as a hit; the
    // look-up is kept for its cost.
    BareBoard() : mask(std::size_t(kPaperSize * kPaperSize), true)
    {
        for (int p = 0; p < kPapers; ++p)
        {
            papers.push_back({Vector3(pinX(p), 100.0f, -2.0f), Quaternion(0, 0, 0, 1)});
            for (int t = 0; t < kThumbtacks; ++t)
                thumbtacks.push_back(thumbtackAt(p, t));
        }
        // A paper's far corners are about 112 from its pin at y = 100, so no paper can reach these
        // magnets. Every paper stays loose, and each magnet test runs through all the papers.
        magnets = {Vector3(900, 600, -1), Vector3(950, 650, -1)};
        busy.assign(magnets.size(), false);
    }

    // A turn about z by -angle, hence the negated sine of the half angle. For 2.0 it is about (0,
    // 0, -0.841, 0.540).
    static Quaternion inverseTurn(float angle)
    {
        return Quaternion(0.0f, 0.0f, -std::sin(angle / 2.0f), std::cos(angle / 2.0f));
    }

    // Takes the point relative to the pin, turns it back and shifts it by the pivot to get picture
    // coordinates. A paper pinned at (60, 100) with angle 0 and the point (100, 130) give hx = 90
    // and hy = 30, so mask entry 3090 is read. The bounds test keeps the index within 0 to 9999.
    bool covers(const BarePaper& paper, const Vector3& point) const
    {
        const Vector3 local = paper.inverse.rotate(Vector3(point.x, point.y, 0.0f) - paper.pin);
        const float hx = local.x + kPaperPivotX;
        const float hy = local.y;
        if (!(hx > 0.0f && hx < kPaperSize && hy > 0.0f && hy < kPaperSize))
            return false;
        return mask[std::size_t(hx) + std::size_t(hy) * std::size_t(kPaperSize)];
    }

    bool underMagnet(const BarePaper& paper) const
    {
        for (const Vector3& magnet : magnets)
            if (covers(paper, magnet))
                return true;
        return false;
    }

    bool blocked(int index) const
    {
        // Thumbtacks are stored paper by paper, so the first index * kThumbtacks belong to the
        // earlier papers: none for paper 0, 27 for paper 9.
        for (int t = 0; t < index * kThumbtacks; ++t)
            if (covers(papers[std::size_t(index)], thumbtacks[std::size_t(t)]))
                return true;
        return false;
    }

    void recompute()
    {
        for (std::size_t m = 0; m < magnets.size(); ++m)
        {
            busy[m] = false;
            for (const BarePaper& paper : papers)
                busy[m] = busy[m] || covers(paper, magnets[m]);
        }
        for (BarePaper& paper : papers)
            paper.fixed = underMagnet(paper);
    }

    void swing()
    {
        for (int i = 0; i < kPapers; ++i)
        {
            BarePaper& paper = papers[std::size_t(i)];
            if (underMagnet(paper))
                continue;
            // Snapping to 0 within 0.4 stops a step of 0.39 from carrying the paper back and forth
            // across the middle. From the released angle of 2.0 one step leads to 1.61.
            if (std::fabs(paper.angle) <= 0.4f)
                paper.angle = 0.0f;
            else
            {
                paper.angle += paper.angle < 0.0f ? 0.39f : -0.39f;
                paper.inverse = inverseTurn(paper.angle);
                // The new turn must be in place before this test. A blocked paper goes back to its
                // last free angle; a free one records where it is now.
                if (blocked(i))
                    paper.angle = paper.safeAngle;
                else
                    paper.safeAngle = paper.angle;
            }
            // The angle may have been snapped or put back since, so the turn is derived again
            // before the magnets are tested.
            paper.inverse = inverseTurn(paper.angle);
            // Done after each paper and not once per frame, to match the board's work.
            recompute();
        }
    }

    std::vector<BarePaper> papers;
    std::vector<Vector3> thumbtacks;
    std::vector<Vector3> magnets;
    std::vector<bool> busy;
    std::vector<bool> mask;
};

void BM_Bare_BoardSwing(benchmark::State& state)
{
    BareBoard bare;
    for (auto _ : state)
    {
        // Stands for turnBack() and is timed like it.
        for (BarePaper& paper : bare.papers)
            paper.angle = paper.safeAngle = kReleased;
        bare.swing();
        benchmark::DoNotOptimize(bare.papers.back().angle);
    }
}
BENCHMARK(BM_Bare_BoardSwing)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    return BaselineRatio::runInterleaved(argc, argv, {{"board_swing", "BM_Engine_BoardSwing", "BM_Bare_BoardSwing"}},
                                         9);
}
