// Random bytes as the spare-parts box's configuration, then as its saved
// record in either archive form; then the box is reset, skipped and saved and
// loaded again. Whatever was read, the box never names a pair that is not
// configured.
#include "game/src/spec/minigames/01_spare_parts_box/gamecore/gamecore_pz01.h"

#include "game/src/spec/minigames/fuzz/minigame_config_fuzz.h"

#include "engine/internals/serialize/serialize_archive_bin_vec_loading.h"
#include "engine/internals/serialize/serialize_archive_xml_loading.h"
#include "engine/internals/serialize/tests/stored_archive.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext_exceptions.h"

#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using Gamecore::Puzzles::SparePartsBox::Model;
using Gamecore::Puzzles::SparePartsBox::PairConfig;

namespace
{
std::int32_t pairCount(Model& model)
{
    return std::int32_t(model.getConfig().getPairs().size());
}

void trapUnlessPairsNamed(Model& model)
{
    const std::int32_t count = pairCount(model);
    for (const PairConfig& pair : model.getConfig().getPairs())
        for (const auto* list : {&pair.firstCoveringPairs, &pair.secondCoveringPairs})
            for (const std::int32_t index : *list)
                if (index < 0 || index >= count)
                    __builtin_trap();
}

// A record that did not fit, read or left by a failed read, has been reset.
void trapUnlessFitted(Model& model)
{
    if (model.getLastOpenPair() < -1 || model.getLastOpenPair() >= pairCount(model))
        __builtin_trap();
}

void readRecord(Model& model, const std::uint8_t* data, std::size_t size)
{
    try
    {
        SerializeArchiveBinVecLoading binary(data, size);
        binary % model;
    }
    catch (const TiXmlExt::Exception&)
    {
    }
    trapUnlessFitted(model);
    TiXmlDocument document;
    TiXmlExt::parseDocument(document, std::string_view(reinterpret_cast<const char*>(data), size));
    if (TiXmlElement* root = document.RootElement())
    {
        try
        {
            SerializeArchiveXmlLoading xml(root);
            xml % model;
        }
        catch (const TiXmlExt::Exception&)
        {
        }
        trapUnlessFitted(model);
    }
}

// A solved box saved and loaded over a fresh one comes back as saved. Under a
// configuration that did not load, the record read is only kept aside.
void roundTrip(Model& model)
{
    model.setFirstClickShown();
    for (const auto form : {SerializeTest::ArchiveForm::Binary, SerializeTest::ArchiveForm::Xml})
    {
        SerializeTest::StoredArchive stored(form);
        stored.save(model);
        model.reset();
        stored.load(model);
        const bool asSaved =
            model.getLastOpenPair() == -1 && model.isSolved() && model.isFirstClickShown() && model.fitsConfig();
        if (model.getConfig().isLoaded() && !asSaved)
            __builtin_trap();
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // One box for every input, so each configuration is read over the last one
    // as a reload is.
    static Model& model = *new Model(MinigameFuzz::gameModel(), MinigameFuzz::configPath);
    model.getConfig().loadConfigFromText(std::string_view(reinterpret_cast<const char*>(data), size),
                                         MinigameFuzz::configPath, true);
    trapUnlessPairsNamed(model);
    trapUnlessFitted(model);

    readRecord(model, data, size);

    model.reset();
    if (model.getLastOpenPair() != pairCount(model) - 1 || model.isFirstClickShown() ||
        model.isSolved() != (pairCount(model) == 0))
        __builtin_trap();

    model.skip();
    if (!model.isSolved())
        __builtin_trap();
    roundTrip(model);
    return 0;
}
