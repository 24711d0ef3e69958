// One frame of the shuffle on a field of 20 by 20: 30 figures slide toward
// cells far off while they fade, and a dragged figure steps a cell. Beside
// it, a plain loop moves 30 values toward their targets, fades 30 opacities
// and tests and writes one cell of a board of the same size.
//
// BM_Engine_ShuffleFrame is the engine, BM_Bare_ShuffleFrame its baseline.
// Every 60 frames the slides are sent off again, outside the measured time.
// Repetitions run interleaved in random order; the last line gives the ratio
// of the medians:
//   ratio shuffle_frame wall <x> cpu <y>
#include "bench/baseline_ratio.h"
#include "bench/bench_game_folder.h"
#include "game/src/spec/minigames/07_shuffle/fsm/shuffle_play.h"
#include "game/src/spec/minigames/07_shuffle/gamecore/gamecore_pz07.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

namespace
{
using FsmStates::LocationStates::Puzzles::Shuffle::ShufflePlay;
using Gamecore::Puzzles::Shuffle::FigurePos;

constexpr int side = 20;
constexpr int sliding = 30;
constexpr int framesPerRound = 60;
constexpr float dt = 1.0f / 60.0f;
constexpr float cell = 32.0f;

struct Silence : ShufflePlay::Listener
{
    int playSound(ShufflePlay::Sound) override { return 0; }
    bool isSoundPlaying(int) const override { return false; }
    void onBlocked() override {}
};

// A field of 20 by 20 with 30 single cells in the top rows and one more, the
// dragged one, in the middle; fades last far longer than measured.
struct Field : BenchGameFolder
{
    Field() : BenchGameFolder("shuffle")
    {
        put("game_config.xml", "<game_config><start_location src=\"place.loc\"/></game_config>");
        put("place.loc", "<location><sections><main_explore name=\"main\"/></sections></location>");
        std::string row;
        for (int x = 0; x < side; ++x)
            row += '.';
        std::string cells;
        for (int y = 0; y < side; ++y)
            cells += "{" + row + "}";
        std::string figures;
        for (int i = 0; i <= sliding; ++i)
        {
            const FigurePos at = i < sliding ? FigurePos(i % side, i / side) : FigurePos(10, 10);
            figures += "<figure type=\"dot\"><placement x=\"" + std::to_string(at.x) + "\" y=\"" +
                       std::to_string(at.y) + "\"/></figure>";
        }
        const std::string path = put(
            "shuffle.xml",
            "<config><scripts><on_enter src=\"\"/><on_exit src=\"\"/><on_finish src=\"\"/><on_help src=\"\"/></scripts>"
            "<skip allow_after_seconds=\"10\"/><after_solved_idle_time value=\"1\"/><extra_resource_dependencies/>"
            "<field><position x=\"0\" y=\"0\" z=\"0\"/><cell_size width=\"32\" height=\"32\"/><cells data=\"" +
                cells +
                "\"/></field><figure_types><type name=\"dot\"><cells data=\"{x}\"/><texture src=\"dot.png\"/>"
                "<hint_offset x=\"0\" y=\"0\"/></type></figure_types>"
                "<figures z=\"1\" fade_delay=\"0\" fade_duration=\"1000000\">" +
                figures + "</figures><solutions/></config>");
        makeModel();
        waitWhileLoadingLocations();
        shuffle.emplace(*model, path);
        play.emplace(*shuffle, silence);
        for (std::int32_t i = 0; i < sliding; ++i)
        {
            play->startHint(i);
            play->onHintArrived(i);
        }
    }
    ~Field() { removeFolder(); }

    // Every sliding figure sets off toward the far side of the field.
    void sendOff(int round)
    {
        for (std::int32_t i = 0; i < sliding; ++i)
        {
            const FigurePos at = shuffle->figurePositions_[i];
            shuffle->figurePositions_[i] = FigurePos(at.x, round % 2 ? i / side : side - 1 - i / side);
            play->take(i, Vector2());
            play->drop();
        }
        play->take(sliding, Vector2());
    }

    Silence silence;
    std::optional<Gamecore::Puzzles::Shuffle::Model> shuffle;
    std::optional<ShufflePlay> play;
};

void BM_Engine_ShuffleFrame(benchmark::State& state)
{
    // Made once: the game's services start once a process.
    static Field field;
    int frame = 0;
    int round = 0;
    field.sendOff(round);
    for (auto _ : state)
    {
        field.play->update(dt);
        // Half a cell either side of the start: a step each frame, back and forth.
        field.play->updateMove(Vector2(cell / 2.0f, 0.0f));
        benchmark::DoNotOptimize(field.play->getViews().data());
        if (++frame == framesPerRound)
        {
            state.PauseTiming();
            frame = 0;
            field.sendOff(++round);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_Engine_ShuffleFrame)->Unit(benchmark::kNanosecond);

void BM_Bare_ShuffleFrame(benchmark::State& state)
{
    std::array<float, sliding> value{};
    std::array<float, sliding> target{};
    std::array<float, sliding> fadeLeft{};
    std::array<float, sliding> opacity{};
    std::array<int, std::size_t(side) * side> board{};
    board.fill(-1);
    int draggedX = 10;
    float mouseStart = 0.0f;
    int frame = 0;
    int round = 0;
    auto sendOff = [&] {
        for (int i = 0; i < sliding; ++i)
            target[i] = round % 2 ? float(i / side) : float(side - 1 - i / side);
        fadeLeft.fill(1000000.0f);
    };
    sendOff();
    for (auto _ : state)
    {
        for (int i = 0; i < sliding; ++i)
        {
            const float step = 15.0f * dt;
            value[i] =
                value[i] < target[i] ? std::min(value[i] + step, target[i]) : std::max(value[i] - step, target[i]);
            fadeLeft[i] -= dt;
            opacity[i] = std::clamp(fadeLeft[i] / 1000000.0f, 0.0f, 1.0f);
        }
        const float d = cell / 2.0f - mouseStart;
        const int s = d > 0.0f ? 1 : -1;
        const int next = draggedX + s;
        if (std::fabs(d / cell) >= 0.5f && next >= 0 && next < side && board[10 * side + next] < 0)
        {
            board[10 * side + draggedX] = -1;
            draggedX = next;
            board[10 * side + draggedX] = sliding;
            mouseStart += float(s) * cell;
        }
        benchmark::DoNotOptimize(value.data());
        benchmark::DoNotOptimize(opacity.data());
        benchmark::DoNotOptimize(board.data());
        if (++frame == framesPerRound)
        {
            state.PauseTiming();
            frame = 0;
            ++round;
            sendOff();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_Bare_ShuffleFrame)->Unit(benchmark::kNanosecond);
}

int main(int argc, char** argv)
{
    return BaselineRatio::runInterleaved(argc, argv,
                                         {{"shuffle_frame", "BM_Engine_ShuffleFrame", "BM_Bare_ShuffleFrame"}}, 9);
}
