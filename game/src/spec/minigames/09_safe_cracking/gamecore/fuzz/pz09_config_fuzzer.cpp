#include "game/src/spec/minigames/09_safe_cracking/gamecore/gamecore_pz09.h"
#include "game/src/spec/minigames/09_safe_cracking/gamecore/gamecore_pz09_hint_search.h"
#include "game/src/spec/minigames/fuzz/minigame_config_fuzz.h"

#include "engine/internals/serialize/serialize_archive_xml_loading.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using Gamecore::Puzzles::SafeCracking::Model;

// Besides what every mini-game's fuzzer does, the bytes as a record in the
// XML form: whatever a load leaves must be a safe whose disks the hint
// search can read and whose skip solves it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Model* safe = new Model(MinigameFuzz::gameModel(), MinigameFuzz::configPath);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    MinigameFuzz::exercise(*safe, bytes);

    TiXmlDocument document;
    if (TiXmlExt::parseDocument(document, bytes) && document.RootElement())
    {
        try
        {
            SerializeArchiveXmlLoading record(document.RootElement());
            record % *safe;
        }
        catch (const TiXmlExt::Exception&)
        {
        }
    }
    if (!safe->fitsConfig())
        std::abort();
    Gamecore::Puzzles::SafeCracking::HintSearch(*safe).find();
    safe->skip();
    if (!safe->isSolved())
        std::abort();
    return 0;
}
