#include "spec/minigames/09_safe_cracking/gamecore/gamecore_pz09.h"
#include "spec/minigames/09_safe_cracking/gamecore/gamecore_pz09_hint_search.h"

#include "gamecore/fuzz/game_fuzz_setup.h"
#include "gamecore/tests/test_model.h"

#include "serialize/serialize_archive_bin_vec_loading.h"
#include "serialize/serialize_archive_bin_vec_saving.h"
#include "serialize/serialize_archive_xml_loading.h"
#include "serialize/serialize_utils.h"
#include "tinyxml_ext/tinyxml_ext.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using Gamecore::Puzzles::SafeCracking::Model;

namespace
{
// The game the safes belong to, over the prelude its scripts read; never
// torn down, so that it outlives the exit handlers.
Gamecore::Model& game()
{
    FuzzSupport::setUpGameSystems();
    static const FuzzSupport::MemoryMount prelude(FuzzSupport::withScriptTemplates({}, ""));
    static GamecoreTest::TestModel* model = new GamecoreTest::TestModel();
    return model->model;
}

// What the location does with a saved section: a record that throws or does
// not fit is replaced by a fresh game.
void load(Model& safe, SerializeArchive& arc)
{
    try
    {
        arc % safe;
    }
    catch (const TiXmlExt::Exception&)
    {
        safe.reset();
        return;
    }
    if (!safe.fitsConfig())
        safe.reset();
    if (!safe.fitsConfig())
        std::abort();
    Gamecore::Puzzles::SafeCracking::HintSearch(safe).find();
}

SerializeUtils::Bytes save(Model& safe, std::uint32_t& used)
{
    SerializeUtils::Bytes bytes;
    used = 0;
    SerializeArchiveBinVecSaving arc(bytes, 256, used);
    arc % safe;
    bytes.resize(used);
    return bytes;
}
}

// Any bytes as the safe's configuration, then as its saved record in both
// forms; then the fresh game, the skip that must solve it and a record that
// must read back as it was written.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Model* safe = new Model(game(), std::string("/fuzz/config.xml"));
    static Model* copy = new Model(game(), std::string("/fuzz/config.xml"));
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    safe->getConfig().loadConfigFromText(text, "/fuzz/config.xml", true);

    SerializeArchiveBinVecLoading binary(data, size);
    load(*safe, binary);
    TiXmlDocument document;
    if (TiXmlExt::parseDocument(document, text) && document.RootElement())
    {
        SerializeArchiveXmlLoading xml(document.RootElement());
        load(*safe, xml);
    }

    safe->reset();
    safe->skip();
    if (!safe->isSolved())
        std::abort();

    std::uint32_t used = 0;
    const SerializeUtils::Bytes written = save(*safe, used);
    SerializeArchiveBinVecLoading readBack(written.data(), written.size());
    readBack % *copy;
    if (save(*copy, used) != written)
        std::abort();
    return 0;
}
