#include "game/src/spec/minigames/10_jigsaw/gamecore/gamecore_pz10.h"
#include "game/src/spec/minigames/fuzz/minigame_config_fuzz.h"

#include "engine/internals/serialize/serialize_archive_bin_vec_loading.h"
#include "engine/internals/serialize/serialize_archive_bin_vec_saving.h"
#include "engine/internals/serialize/serialize_archive_xml_loading.h"
#include "engine/internals/serialize/serialize_archive_xml_saving.h"
#include "engine/internals/serialize/serialize_utils.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext_exceptions.h"

#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using Gamecore::Puzzles::Jigsaw::Model;

namespace
{
// The record saved and read back in both forms; a record that fits keeps fitting.
void roundTrip(Model& model)
{
    SerializeUtils::Bytes bytes;
    std::uint32_t used = 0;
    {
        SerializeArchiveBinVecSaving saving(bytes, 1024, used);
        saving % model;
    }
    SerializeArchiveBinVecLoading loading(bytes.data(), used);
    loading % model;

    TiXmlElement element("archive");
    SerializeArchiveXmlSaving xmlSaving(&element);
    xmlSaving % model;
    SerializeArchiveXmlLoading xmlLoading(&element);
    xmlLoading % model;
    if (!model.fitsConfig())
        std::abort();
}

// What the jigsaw's play asks of a record: the batches and their locks.
void play(Model& model)
{
    model.isSolved();
    for (int piece = 0; piece < static_cast<int>(model.getNumPieces()); ++piece)
    {
        if (!model.isPieceLocked(piece))
            model.canPieceBeLocked(piece);
    }
    model.countPossibleAttachments();
}
}

// The bytes up to the first zero byte go through every mini-game's run; the
// bytes after it, if any, are a saved record read over that configuration and
// played with. Then the game is dealt afresh and skipped.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Model* model = new Model(MinigameFuzz::gameModel(), MinigameFuzz::configPath);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = bytes.find('\0');
    MinigameFuzz::exercise(*model, bytes.substr(0, cut));
    if (cut != std::string_view::npos)
    {
        const std::string_view record = bytes.substr(cut + 1);
        try
        {
            SerializeArchiveBinVecLoading loading(reinterpret_cast<const std::uint8_t*>(record.data()), record.size());
            loading % *model;
        }
        catch (const TiXmlExt::Exception&)
        {
        }
        play(*model);
        roundTrip(*model);
    }
    model->reset();
    model->randomize();
    play(*model);
    model->skip();
    play(*model);
    roundTrip(*model);
    return 0;
}
