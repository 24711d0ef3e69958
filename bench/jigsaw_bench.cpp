// The jigsaw's two costly steps at a hundred pieces: the deal, repeated until
// no piece is attachable, from a fixed seed; and the pick of the piece under
// the cursor among a hundred overlapping pieces. Each runs beside a baseline
// doing the same work on plain arrays: the deal's draws, placing and attach
// tests, and the same inverse turns and alpha look-ups. Prints
//   ratio jigsaw_deal wall <x> cpu <y>
//   ratio jigsaw_pick wall <x> cpu <y>
// and the deal's "deals" counter: how many deals a run needed.
#include "bench/baseline_ratio.h"
#include "bench/headless_explore_systems.h"

#include "game/src/gamecore/tests/test_model.h"
#include "game/src/spec/minigames/10_jigsaw/fsm/fsm_pz10_piece_pick.h"
#include "game/src/spec/minigames/10_jigsaw/gamecore/gamecore_pz10.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/math/quaternion.h"
#include "engine/internals/math/random15.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace
{
constexpr int kSide = 10;
constexpr int kPieces = kSide * kSide;
// Both deal benchmarks reseed Random15 with this before each timed run, so every iteration repeats
// the same work and the two sides start from the same point of the generator.
constexpr std::uint32_t kSeed = 1234;
// Has to equal the attach threshold written in configText, since the model takes its limit from
// the configuration while the bare deal uses this constant.
constexpr float kThreshold = 5.0f;
constexpr float kCell = 60.0f;

// A 10 by 10 picture of 60 by 60 cells drawn on 80 by 80 pictures, the
// border pieces at the frame, dealt over the whole screen.
std::string configText()
{
    std::string text = "<config><scripts><on_enter src=''/><on_exit src=''/><on_finish src=''/><on_help src=''/>"
                       "</scripts><skip allow_after_seconds='10'/><after_solved_idle_time value='1'/>"
                       "<extra_resource_dependencies/><piece_params><z start='0.9' step='-0.001'/>"
                       "<rotation step_degrees='90' extra_textures='0'/>"
                       "<start_pos_bounds left='0' top='0' right='1024' bottom='768'/>"
                       "<move_pos_bounds left='0' top='0' right='1024' bottom='768'/>"
                       "<attach threshold='5' walls_enabled='1'/><drag start_time='0.2'/></piece_params>"
                       "<sounds><drop src=''/><take src=''/><rotate src=''/><win src=''/></sounds>"
                       "<hints><rotate fade_speed='1' show_time='1'/></hints>"
                       "<pieces texture_prefix='p' first_index='0'>";
    for (int i = 0; i < kPieces; ++i)
    {
        const int row = i / kSide;
        const int column = i % kSide;
        std::string neighbours;
        // Lists the neighbours above, left, right and below, with -1 for a side past the edge.
        // Piece 0 gets "1,10,w" and the inner piece 55 gets "45,54,56,65,", trailing comma
        // included.
        for (const int n : {row > 0 ? i - kSide : -1, column > 0 ? i - 1 : -1, column < kSide - 1 ? i + 1 : -1,
                            row < kSide - 1 ? i + kSide : -1})
            if (n >= 0)
                neighbours += std::to_string(n) + ",";
        if (row == 0 || column == 0 || row == kSide - 1 || column == kSide - 1)
            neighbours += "w";
        // The 600 by 600 picture is centred on the 1024 by 768 screen, so it starts at 212, 84,
        // and the added 30 is half a cell. Piece 0 lies at 242, 114 and piece 99 at 782, 654.
        text += "<piece index='" + std::to_string(i) + "' neighbours='" + neighbours +
                "' pivot_x='40' pivot_y='40' x='" + std::to_string(212 + 30 + 60 * column) + "' y='" +
                std::to_string(84 + 30 + 60 * row) + "' width='80' height='80'/>";
    }
    return text + "</pieces></config>";
}

// The jigsaw is built on the world's model, so the world is declared first: it is made before the
// jigsaw and destroyed after it.
struct Systems
{
    Systems()
    {
        startHeadlessExploreSystems(L"jigsaw bench");
        world = std::make_unique<GamecoreTest::TestModel>();
        jigsaw = std::make_unique<Gamecore::Puzzles::Jigsaw::Model>(world->model, std::string("/bench/jigsaw.xml"));
        jigsaw->getConfig().loadConfigFromText(configText(), "/bench/jigsaw.xml", true);
    }

    std::unique_ptr<GamecoreTest::TestModel> world;
    std::unique_ptr<Gamecore::Puzzles::Jigsaw::Model> jigsaw;
};

// Built on the first call and shared by the benchmarks, so each of them can run alone through a
// filter and the set-up is paid only once.
Systems& systems()
{
    static Systems made;
    return made;
}

void BM_Engine_JigsawDeal(benchmark::State& state)
{
    Gamecore::Puzzles::Jigsaw::Model& model = *systems().jigsaw;
    unsigned deals = 0;
    for (auto _ : state)
    {
        // The reset comes before the seeding, so nothing it does can shift the random sequence
        // that the deal starts from.
        model.reset();
        Random15::seed(kSeed);
        deals += model.randomize();
    }
    state.counters["deals"] = benchmark::Counter(deals, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Engine_JigsawDeal)->Unit(benchmark::kMicrosecond);

// The same deal on plain arrays.
struct BareDeal
{
    // Copies the solved layout out of the model's own configuration, so both sides test the same
    // places and neighbours, and the look-ups stay outside the timed loop.
    BareDeal()
    {
        const auto& config = systems().jigsaw->getConfig();
        for (int i = 0; i < kPieces; ++i)
        {
            const auto& piece = config.getPieceConfig(i);
            places.push_back(piece.getPosition());
            neighbours.push_back(piece.getNeighbours());
            frame.push_back(piece.touchesWall());
        }
    }

    // Returns a number from -1 up to but not including 1. The top 23 bits of the state become the
    // mantissa of a float whose exponent bits give 2 to 4, and 3 is taken off: all bits clear
    // gives 2 - 3 = -1.
    float draw()
    {
        state *= 16807u;
        const std::uint32_t bits = (state >> 9) | 0x40000000u;
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        return value - 3.0f;
    }

    // Tells whether some piece could be attached as it lies, to the frame or to a neighbour; the
    // deal is repeated while this holds. It stops at the first such piece, so only an accepted
    // deal pays for the full scan.
    bool attachable() const
    {
        for (int i = 0; i < kPieces; ++i)
        {
            // A border piece attaches to the frame only when upright and within the threshold of
            // its solved place on both axes, a distance of exactly 5 included.
            if (frame[i] && angles[i] == 0 && std::fabs(x[i] - places[i].x) <= kThreshold &&
                std::fabs(y[i] - places[i].y) <= kThreshold)
                return true;
            const float turn = static_cast<float>(angles[i]) * 0.017453292f;
            for (const int n : neighbours[i])
            {
                // The solved offset to the neighbour is turned by the piece's own angle to find
                // where the neighbour would have to lie. For piece 0 at 90 degrees and neighbour 1
                // the offset 60, 0 becomes 0, 60, so piece 1 must be turned by 90 too and lie
                // about 60 below.
                const float dx = places[n].x - places[i].x;
                const float dy = places[n].y - places[i].y;
                if (angles[n] == angles[i] &&
                    std::fabs(x[n] - (x[i] + dx * std::cos(turn) - dy * std::sin(turn))) <= kThreshold &&
                    std::fabs(y[n] - (y[i] + dx * std::sin(turn) + dy * std::cos(turn))) <= kThreshold)
                    return true;
            }
        }
        return false;
    }

    // Deals until nothing is attachable and returns the number of deals, the last included. After
    // 100 deals it gives up, and the layout may then still hold an attachable pair.
    unsigned deal()
    {
        // The lowest bit is set because an odd state times the odd factor stays odd, also when it
        // wraps. A state of zero would stay zero and make each draw -1.
        state = static_cast<std::uint32_t>(Random15::next()) | 1u;
        unsigned deals = 0;
        do
        {
            std::vector<int> order(kPieces);
            std::iota(order.begin(), order.end(), 0);
            Random15::shuffle(order);
            for (const int i : order)
            {
                // Centre plus half the range times the draw: y falls within 40 to 728 and x within
                // 40 to 984, which keeps an 80 by 80 piece on the screen. The first draw goes to
                // y, so swapping the two lines changes the layout.
                y[i] = std::round(384.0f + (40.0f - 728.0f) / 2 * draw());
                x[i] = std::round(512.0f + (40.0f - 984.0f) / 2 * draw());
                // Since 160 is a multiple of 4, the remainder picks among the four quarter turns:
                // 5 gives 450 and so 90 degrees, 163 gives 3 and so 270.
                angles[i] = Random15::next() % 160 * 90 % 360;
            }
            ++deals;
        } while (attachable() && deals < 100);
        return deals;
    }

    std::vector<Vector2> places;
    std::vector<std::vector<int>> neighbours;
    std::vector<bool> frame;
    float x[kPieces] = {};
    float y[kPieces] = {};
    int angles[kPieces] = {};
    std::uint32_t state = 1;
};

void BM_Bare_JigsawDeal(benchmark::State& state)
{
    BareDeal bare;
    unsigned deals = 0;
    for (auto _ : state)
    {
        Random15::seed(kSeed);
        deals += bare.deal();
        // Keeps the compiler from dropping the placing as unused work.
        benchmark::DoNotOptimize(bare.x);
    }
    state.counters["deals"] = benchmark::Counter(deals, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Bare_JigsawDeal)->Unit(benchmark::kMicrosecond);

// A hundred pieces of one picture with transparent parts, turned by quarters
// and stacked about the cursor, the nearest at the bottom of the stack.
struct Pile
{
    Pile() : scene("jigsaw pick", 1024, 768)
    {
        const boost::intrusive_ptr<Texture> texture = TextureMan::instance()->loadResource("/inventory/grapple");
        for (int i = 0; i < kPieces; ++i)
        {
            SceneObject2d* piece = scene.createObject2d(CrcString("piece"));
            scene.getWorld().attachChild(*piece);
            piece->setTexture(texture->createInst().get());
            piece->setSize(kCell, kCell);
            // The pivot is the middle of the piece, so its position is its centre; the bare pick
            // relies on this when it adds half a cell.
            piece->setPivot({kCell / 2, kCell / 2});
            // A quaternion takes half the angle, so steps of an eighth of a turn here make quarter
            // turns about z.
            const float half = static_cast<float>(i % 4) * 0.7853982f;
            piece->setRotation(Quaternion(0.0f, 0.0f, std::sin(half), std::cos(half)));
            // The centres spread over 500 to 506 and 400 to 404, so all pieces overlap at the
            // cursor. Depth runs from 0.8 for piece 0 to 0.899 for piece 99, and the smaller value
            // is the nearer.
            piece->setPosition({500.0f + static_cast<float>(i % 7), 400.0f + static_cast<float>(i % 5),
                                0.9f - 0.001f * static_cast<float>(kPieces - i)});
            piece->refresh();
            pieces.push_back(piece);
        }
    }

    Scene2d scene;
    std::vector<SceneObject2d*> pieces;
};

Pile& pile()
{
    // The systems must be up before the pile loads its texture, and being made first they are also
    // destroyed after it.
    systems();
    static Pile made;
    return made;
}

void BM_Engine_JigsawPick(benchmark::State& state)
{
    const std::vector<SceneObject2d*>& pieces = pile().pieces;
    for (auto _ : state)
        benchmark::DoNotOptimize(FsmStates::LocationStates::Puzzles::Jigsaw::findNearestHit(pieces, 503.0f, 402.0f));
}
BENCHMARK(BM_Engine_JigsawPick);

// The same pieces as plain records with an alpha mask of the picture's size.
void BM_Bare_JigsawPick(benchmark::State& state)
{
    struct Record
    {
        Vector3 position;
        Quaternion inverse;
    };
    std::vector<Record> records;
    for (const SceneObject2d* piece : pile().pieces)
    {
        const Quaternion& r = piece->getRotation();
        // For a unit quaternion the negated vector part is the inverse turn; it is worked out
        // here, outside the timed loop.
        records.push_back({piece->getPosition(), Quaternion(-r.x, -r.y, -r.z, r.w)});
    }
    constexpr int kMask = 64;
    std::vector<bool> mask(std::size_t(kMask) * kMask);
    // A disc of radius 32 about the middle is opaque and the corners are transparent: entry 0 has
    // 32 * 32 + 32 * 32 = 2048, not below 1024.
    for (int i = 0; i < kMask * kMask; ++i)
        mask[i] =
            (i % kMask - kMask / 2) * (i % kMask - kMask / 2) + (i / kMask - kMask / 2) * (i / kMask - kMask / 2) <
            kMask * kMask / 4;
    for (auto _ : state)
    {
        int found = -1;
        float nearest = 0.0f;
        for (int i = 0; i < kPieces; ++i)
        {
            const Record& record = records[i];
            // A piece no nearer than the hit so far is passed over before the costlier turn and
            // mask look-up; of two at equal depth the earlier one stays.
            if (found >= 0 && !(record.position.z < nearest))
                continue;
            // Turns the cursor into the piece's own axes. For piece 0, unturned at 500, 400, it is
            // 3, 2 from the centre, so hx is 33 and hy 32, which read column 34 and row 33 of the
            // mask.
            const Vector3 local = record.inverse.rotate(Vector3(503.0f, 402.0f, 0.0f) - record.position);
            const float hx = local.x + kCell / 2;
            const float hy = local.y + kCell / 2;
            if (!(hx > 0.0f && hx < kCell && hy > 0.0f && hy < kCell))
                continue;
            const auto mx = static_cast<std::size_t>(hx / kCell * (kMask - 1));
            const auto my = static_cast<std::size_t>(hy / kCell * (kMask - 1));
            if (mask[mx + kMask * my])
            {
                found = i;
                nearest = record.position.z;
            }
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_Bare_JigsawPick);
} // namespace

int main(int argc, char** argv)
{
    // Each entry ties the name printed in a ratio line to its two benchmarks by their registered
    // names, so renaming a benchmark function means changing its string here.
    return BaselineRatio::runInterleaved(argc, argv,
                                         {{"jigsaw_deal", "BM_Engine_JigsawDeal", "BM_Bare_JigsawDeal"},
                                          {"jigsaw_pick", "BM_Engine_JigsawPick", "BM_Bare_JigsawPick"}},
                                         9);
}
