#include "game/src/spec/minigames/13_drawing_completion/gamecore/gamecore_pz13.h"
#include "game/src/spec/minigames/fuzz/minigame_config_fuzz.h"

// After the common run the model holds what its own record gave back; a
// skip from there must draw every line, and nothing it holds may fall outside
// the configuration.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using Gamecore::Puzzles::DrawingCompletion::Model;
    static Model* model = new Model(MinigameFuzz::gameModel(), MinigameFuzz::configPath);
    MinigameFuzz::exercise(*model, std::string_view(reinterpret_cast<const char*>(data), size));
    if (!model->fitsConfig())
        __builtin_trap();
    model->skip();
    if (!model->isSolved() || !model->fitsConfig())
        __builtin_trap();
    return 0;
}
