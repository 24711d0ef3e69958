// Any bytes as the drawing completion's configuration, then as its saved
// record in either archive form; then a reset, a skip and a round trip of
// the record. A record is fitted to the configuration as the model's base
// does after a load: the reset that follows one that does not fit must leave
// one that does.
#include "gamecore/fuzz/game_fuzz_setup.h"
#include "gamecore/tests/test_model.h"
#include "spec/minigames/13_drawing_completion/gamecore/gamecore_pz13.h"

#include "serialize/serialize_archive_bin_vec_loading.h"
#include "serialize/serialize_archive_xml_loading.h"
#include "serialize/tests/stored_archive.h"
#include "tinyxml_ext/tinyxml_ext_exceptions.h"

#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

using Gamecore::Puzzles::DrawingCompletion::Model;

namespace
{
const std::string configPath = "/fuzz/config.xml";

// A game of the prelude alone; the configuration file is missing, so the
// first input is read over the cleared values.
Model& puzzle()
{
    static GamecoreTest::TestModel* game = [] {
        FuzzSupport::setUpGameSystems();
        static const FuzzSupport::MemoryMount templates(FuzzSupport::withScriptTemplates({}, ""));
        return new GamecoreTest::TestModel();
    }();
    static Model* model = new Model(game->model, configPath);
    return *model;
}

void fit(Model& model)
{
    if (model.fitsConfig())
        return;
    model.reset();
    if (!model.fitsConfig())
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
    fit(model);

    TiXmlDocument document;
    document.Parse(std::string(reinterpret_cast<const char*>(data), size).c_str());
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
        fit(model);
    }
}

bool same(const Model::LineDesc& a, const Model::LineDesc& b)
{
    return std::memcmp(&a.length, &b.length, sizeof a.length) == 0 &&
           std::memcmp(&a.angle, &b.angle, sizeof a.angle) == 0 && a.startPoint == b.startPoint &&
           a.lineIndex == b.lineIndex;
}

void roundTrip(Model& model, SerializeTest::ArchiveForm form)
{
    const std::vector<Model::LineDesc> lines = model.getLines();
    const Vector3 knee = model.rulerKneePosition_;
    const float angle = model.rulerAngle_;
    SerializeTest::StoredArchive stored(form);
    stored.save(model);
    model.rulerKneePosition_ = Vector3();
    stored.load(model);
    if (model.getLines().size() != lines.size() || !(model.rulerKneePosition_ == knee) || model.rulerAngle_ != angle)
        __builtin_trap();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!same(model.getLines()[i], lines[i]))
            __builtin_trap();
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Model& model = puzzle();
    model.getConfig().loadConfigFromText(std::string_view(reinterpret_cast<const char*>(data), size), configPath,
                                         true);
    readRecord(model, data, size);

    model.reset();
    model.skip();
    if (!model.isSolved() || !model.fitsConfig())
        __builtin_trap();
    roundTrip(model, SerializeTest::ArchiveForm::Binary);
    roundTrip(model, SerializeTest::ArchiveForm::Xml);
    return 0;
}
