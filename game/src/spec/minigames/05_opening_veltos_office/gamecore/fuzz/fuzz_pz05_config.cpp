#include "spec/minigames/05_opening_veltos_office/gamecore/gamecore_pz05.h"
#include "spec/minigames/fuzz/minigame_fuzz.h"

#include <cstdlib>

namespace
{
using Gamecore::Puzzles::OpeningVeltosOffice::Model;

// Every slot pushed and the cursor across the row.
void play(Gamecore::PuzzleModel& puzzle)
{
    auto& model = static_cast<Model&>(puzzle);
    const auto count = static_cast<std::int32_t>(model.getConfig().getSlotCount());
    const auto& rect = model.getConfig().getLockpick().moveRectHorz;
    for (const float x : {float(rect.left_) - 1.0f, float(rect.left_), float(rect.right_), float(rect.right_) + 1.0f})
    {
        const std::optional<std::int32_t> slot = model.getConfig().slotUnderCursor(x);
        if (slot && (*slot < 0 || *slot >= count))
            std::abort();
    }
    if (model.solvedShift() < 0)
        std::abort();
    for (std::int32_t slot = 0; slot < count; ++slot)
        model.pushToTop(slot);
    if (!model.fitsConfig())
        std::abort();
}

void checkSkipped(Gamecore::PuzzleModel& model)
{
    if (!model.isSolved())
        std::abort();
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Model* model = new Model(MinigameFuzz::game(), std::string("/fuzz/config.xml"));
    MinigameFuzz::run(*model, "/fuzz/config.xml", data, size, {play, checkSkipped});
    return 0;
}
