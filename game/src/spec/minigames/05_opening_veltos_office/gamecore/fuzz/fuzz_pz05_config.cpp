/*
 * Feeds arbitrary bytes as input to one long-lived lock model and aborts as soon as a rule of the
 * lock is broken. Each input goes through the shared exercise, after which the lock is played,
 * skipped and played again, so the same checks meet both what the input left and a solved lock.
 */
#include "game/src/spec/minigames/05_opening_veltos_office/gamecore/gamecore_pz05.h"
#include "game/src/spec/minigames/fuzz/minigame_config_fuzz.h"

#include <cstdlib>
#include <string_view>

namespace
{
using Gamecore::Puzzles::OpeningVeltosOffice::Model;

// Every slot pushed and the cursor across the row.
void play(Model& model)
{
    const auto count = static_cast<std::int32_t>(model.getConfig().getSlotCount());
    const auto& rect = model.getConfig().getLockpick().moveRectHorz;
    // The edges themselves and one pixel beyond them, where the slot has to be held to the outer
    // ones.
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
}

// The shared round, then play on what it left; a skipped lock is solved.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Built on the first input and never deleted, so one model serves them all.
    static Model* model = new Model(MinigameFuzz::gameModel(), MinigameFuzz::configPath);
    MinigameFuzz::exercise(*model, std::string_view(reinterpret_cast<const char*>(data), size));
    play(*model);
    model->skip();
    if (!model->isSolved())
        std::abort();
    play(*model);
    return 0;
}
