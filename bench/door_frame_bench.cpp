// One frame of the assembly-room door: two rows of 15 items slide toward the
// centre after a pair and four pipes of two segments slide open. Beside it, a
// plain loop moves the same 30 places and 8 segment places by the same steps.
//
// BM_Engine_DoorFrame is the engine, BM_Bare_DoorFrame its baseline.
// Repetitions run interleaved in random order; the last line gives the ratio
// of the medians:
//   ratio door_frame wall <x> cpu <y>
#include "bench/baseline_ratio.h"
#include "game/src/spec/minigames/06_assembly_room_door/fsm/doors_controller.h"
#include "game/src/spec/minigames/06_assembly_room_door/fsm/pipe_slide.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

namespace
{
using FsmStates::LocationStates::Puzzles::AssemblyRoomDoor::DoorItem;
using FsmStates::LocationStates::Puzzles::AssemblyRoomDoor::DoorsController;
using FsmStates::LocationStates::Puzzles::AssemblyRoomDoor::PipeSlide;

constexpr int rowLength = 16;
constexpr int pipeCount = 4;
constexpr float dt = 1.0f / 60.0f;
// Far enough that neither the rows nor the pipes arrive while measured.
constexpr float farAway = 1.0e6f;

// The scene's side: every item's place, by its view key.
struct Places : DoorsController::Listener
{
    void onItemChanged(const DoorItem& item) override { places[item.viewKey_] = item.position_; }
    void onSound(DoorsController::Sound) override {}

    std::vector<Vector3> places = std::vector<Vector3>(std::size_t(2) * rowLength);
};

void BM_Engine_DoorFrame(benchmark::State& state)
{
    Places scene;
    DoorsController doors(scene, farAway, 60.0f);
    for (int r = 0; r < 2; ++r)
    {
        DoorsController::Row row;
        for (int h = 0; h < rowLength; ++h)
        {
            DoorItem item;
            item.itemId_ = 1;
            item.onLeftDoor_ = r == 0;
            item.viewKey_ = std::size_t(r) * rowLength + h;
            item.position_ = Vector3(float(h) * 40.0f, float(r) * 100.0f, 1.0f);
            row.push_back(item);
        }
        doors.addRow(row);
    }
    doors.onItemClicked(0);
    doors.onItemClicked(rowLength);
    std::vector<PipeSlide> pipes;
    for (int p = 0; p < pipeCount; ++p)
    {
        PipeSlide& pipe = pipes.emplace_back(120.0f, 0.4f, p % 2 ? 1.0f : -1.0f);
        pipe.addSegment(Vector3(float(p) * 10.0f, 0.0f, 2.0f), farAway);
        pipe.addSegment(Vector3(float(p) * 10.0f + 50.0f, 0.0f, 2.0f), farAway);
    }
    for (auto _ : state)
    {
        doors.update(dt);
        for (PipeSlide& pipe : pipes)
            pipe.update(dt);
        benchmark::DoNotOptimize(scene.places.data());
        benchmark::DoNotOptimize(pipes.data());
    }
}
BENCHMARK(BM_Engine_DoorFrame)->Unit(benchmark::kNanosecond);

void BM_Bare_DoorFrame(benchmark::State& state)
{
    constexpr int items = 2 * (rowLength - 1);
    std::array<float, items> start{};
    std::array<Vector3, items> places{};
    for (int i = 0; i < items; ++i)
        start[i] = float(i) * 40.0f;
    std::array<float, std::size_t(2) * pipeCount> segmentStart{};
    std::array<Vector3, std::size_t(2) * pipeCount> segments{};
    float distanceLeft = farAway;
    float pipeTime = 0.0f;
    for (auto _ : state)
    {
        distanceLeft -= dt * 60.0f;
        const float slid = farAway - distanceLeft;
        for (int i = 0; i < items; ++i)
            places[i] = Vector3(start[i] + (i < rowLength - 1 ? slid : -slid), 0.0f, 1.0f);
        pipeTime += dt;
        for (int s = 0; s < 2 * pipeCount; s += 2)
            segments[s] = Vector3(segmentStart[s] + pipeTime / farAway * 120.0f, 0.0f, 2.0f);
        benchmark::DoNotOptimize(places.data());
        benchmark::DoNotOptimize(segments.data());
    }
}
BENCHMARK(BM_Bare_DoorFrame)->Unit(benchmark::kNanosecond);
}

int main(int argc, char** argv)
{
    return BaselineRatio::runInterleaved(argc, argv, {{"door_frame", "BM_Engine_DoorFrame", "BM_Bare_DoorFrame"}}, 9);
}
