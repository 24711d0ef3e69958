// Saving and loading the product model's record with a full ether state (30
// symbols spread on their threads, a drifting round of 20 objects on their
// rails) and 16 of Velto's messages waiting, in either archive form. The
// baselines write and read the very values of that record, in its order, as
// one plain archive of the same form: what the record costs beyond its bytes
// is the objects' nesting and the model's own steps.
//
// Pairs (the last lines give the ratio of the medians):
//   ratio saving_binary / loading_binary / saving_xml / loading_xml wall <x> cpu <y>
#include "bench/baseline_ratio.h"
#include "bench/bench_game_folder.h"
#include "bench/recorded_values.h"

#include "engine/internals/serialize/serialize_archive_bin_vec_loading.h"
#include "engine/internals/serialize/serialize_archive_bin_vec_saving.h"
#include "engine/internals/serialize/serialize_archive_xml_loading.h"
#include "engine/internals/serialize/serialize_archive_xml_saving.h"
#include "game/src/spec/ether/gamecore/ether.h"
#include "game/src/spec/ether/gamecore/ether_hob.h"
#include "game/src/spec/gamecore/spec_model.h"

#include <benchmark/benchmark.h>
#include <physfs.h>
#include <tinyxml.h>

#include <string>

namespace
{
// The symbol count is also written as a literal in the ether configuration below, so the two must
// change together. The searchable and garbage counts are inserted into their configuration, but
// their sum, 12 + 8 = 20, must still equal the literal num_visible there.
constexpr int symbolCount = 30;
constexpr int searchableCount = 12;
constexpr int garbageCount = 8;
constexpr int messageCount = 16;

// The generated game: a symbol location and a drift, the ether's two
// configurations in front of the sample data's.
struct Game : BenchGameFolder
{
    // The order matters: the files are written, then mounted, then the model is built on them,
    // then it is filled, and only at the end is its record taken.
    Game() : BenchGameFolder("spec_saving")
    {
        put("game_config.xml", R"(<game_config><start_location src="hall.loc"/></game_config>)");
        put("hall.loc", "<location><sections><explore name='hall'/></sections></location>");
        put("drift.loc", "<location><sections><explore name='drift'/></sections></location>");
        // The numbers fit one another: ids 0 to 29 are 30 symbols, with 30 slots to hide in and
        // all 30 visible at once, which is the count that ready checks for.
        put("front/scenes/ether_world/config.xml",
            "<ether><symbol_locations><location name=\"/bench/hall.loc\" symbol_id_min=\"0\" symbol_id_max=\"29\""
            " num_symbol_hide_slots=\"30\"/></symbol_locations><symbols quantity=\"30\""
            " animation_full_cycle_time=\"20\" num_visible=\"30\" min_distance_from_each_other=\"0\""
            " min_reappear_time=\"2\" active_time=\"6\" max_deactivation_delay=\"1\" active_animset=\"\""
            " start_center_progress=\"0.4\" end_center_progress=\"0.6\" active_progress=\"0.5\""
            " center_fade_min_alpha=\"0.3\" found_fade_out_speed=\"1\"/><path num_threads=\"2\" min_alpha=\"0.25\""
            " strength_flash_speed=\"2\" strength_fade_back_speed=\"1\" strength_flash_addition=\"0.3\"/>"
            "<hurry interval=\"60\" delay_after_active_symbol=\"5\" script=\"\"/><almost_solved"
            " symbols_threshold=\"1\" delay=\"2\" script=\"\"/><on_finish script=\"\" delay=\"1\"/></ether>");
        put("front/scenes/ether_world/config_hob.xml",
            "<ether_hob><hob_location name=\"/bench/drift.loc\"/><rails offscreen_length=\"60\" start_scale=\"1.1\""
            " end_scale=\"0.8\" fade_out_start=\"0.85\"><left start_y=\"250\" start_x=\"0\" end_y=\"120\""
            " end_x=\"1000\"/><right start_y=\"650\" start_x=\"0\" end_y=\"560\" end_x=\"1000\"/></rails>"
            "<objects num_visible=\"20\" min_visible_searchable=\"1\" min_distance_from_each_other=\"0\""
            " min_reappear_time=\"1\" new_object_delay_min=\"0\" new_object_delay_max=\"0\" min_z=\"-3\" max_z=\"-2\""
            " far_scale_mul=\"0.7\" speed_min=\"0.08\" speed_max=\"0.12\" final_speed_mul=\"2\""
            " speed_mul_speed=\"0.5\" min_mouse_distance_for_slowdown=\"40\" slowdown_mul=\"0.3\""
            " slowdown_mul_speed=\"2\"><searchable quantity=\"" +
                std::to_string(searchableCount) + "\"/><garbage quantity=\"" + std::to_string(garbageCount) +
                "\"/></objects><hint extra_time=\"0.5\">"
                "<zone bottom=\"576\" right=\"768\" top=\"192\" left=\"256\"/></hint></ether_hob>");
        // The folder is mounted twice: whole at /bench, for names such as /bench/hall.loc, and its
        // front part at the root, so that scenes/ether_world/config.xml resolves there. The 0 puts
        // each mount ahead of those already in the search path.
        PHYSFS_mount(folder.c_str(), "/bench", 0);
        PHYSFS_mount((folder / "front").c_str(), "/", 0);
        model = std::make_unique<Gamecore::SpecModel>("/bench", 0);
        Gamecore::SpecModel& spec = static_cast<Gamecore::SpecModel&>(*model);
        // The hunt spreads its symbols in its loaded location; the round
        // fills its rails when refreshed.
        spec.getLocation("hall");
        spec.setCurrentLocationName("hall");
        // A step of zero lets the ether do its update without any time passing.
        spec.getEther().update(0.0f);
        spec.getEtherHob().refreshObjectsArray();
        spec.setHudSidesEnabled(true);
        for (int i = 0; i < messageCount; ++i)
        {
            // Text id and sound differ from message to message (velto_message_0 to
            // velto_message_15), while the emotion and the script are the same in all of them.
            Gamecore::VeltoMessage message;
            message.emotion = "animations/velto/happy.animset";
            message.textId = CrcString(("velto_message_" + std::to_string(i)).c_str());
            message.sound = "sound/voice/velto_message_" + std::to_string(i);
            message.script = "/bench/after_message.lua";
            spec.getVeltoMessages().push_back(message);
        }
        // Compares the filled model with the expected 30 symbols and 20 objects. A smaller record
        // would time other work, so the benchmarks skip themselves when this is false.
        ready = spec.getEther().getSymbols().size() == symbolCount &&
                spec.getEtherHob().getObjects().size() == searchableCount + garbageCount;
        // Comes last, so that the recorded values include the symbols, the objects and the
        // messages. The recorder goes through the same serialize call as the real archives, which
        // gives the baselines the same values in the same order.
        RecordedValues::Recorder recorder(values);
        model->serialize(recorder);
    }

    bool ready = false;
    // The record's values in order.
    RecordedValues::Values values;
};

// Built on first use. In the benchmarks that is the readiness check ahead of the timed loop, so
// the setup is never part of a measurement.
Game& game()
{
    // Left to the process's end, like the resource system it registered with.
    static Game* const instance = new Game;
    return *instance;
}

// Returns true when the caller must return at once: SkipWithError only marks the run as failed and
// does not leave the benchmark function. The four benchmark templates call it before anything
// else.
bool skippedUnlessReady(benchmark::State& state)
{
    if (game().ready)
        return false;
    state.SkipWithError("the ether did not fill");
    return true;
}

// The two archive forms: each saves into a buffer of its own and loads from
// what it saved.
struct BinaryForm
{
    // Resetting used makes each save start again at the front of the buffer, which is kept between
    // saves. The archive receives used along with the buffer, and load passes it on as the length
    // of the data, so a load needs a save before it.
    template <class Write>
    void save(Write&& write)
    {
        used = 0;
        SerializeArchiveBinVecSaving saving(bytes, 4096, used);
        write(saving);
    }
    // A new loading archive on each call starts from the first byte, so one save can be loaded any
    // number of times.
    template <class Read>
    void load(Read&& read)
    {
        SerializeArchiveBinVecLoading loading(bytes.data(), used);
        read(loading);
    }

    SerializeUtils::Bytes bytes;
    std::uint32_t used = 0;
};

// The archive stays a TinyXML tree in memory. No text is printed or parsed, so the timings cover
// building and walking the tree only.
struct XmlForm
{
    template <class Write>
    void save(Write&& write)
    {
        // Drops the tree of the previous save. Without this the old archive element would stay
        // first in the document, and RootElement in load would return it instead of the new one.
        document.Clear();
        auto* root = new TiXmlElement("archive");
        // The document owns the element from here on and frees it with the next Clear or with its
        // own end.
        document.LinkEndChild(root);
        SerializeArchiveXmlSaving saving(root);
        write(saving);
    }
    template <class Read>
    void load(Read&& read)
    {
        SerializeArchiveXmlLoading loading(document.RootElement());
        read(loading);
    }

    TiXmlDocument document;
};

// Serves for saving and for loading: serialize is one call for both, and the archive passed in
// decides the direction.
const auto writeModel = [](SerializeArchive& arc) { game().model->serialize(arc); };
const auto writePlain = [](SerializeArchive& arc) { RecordedValues::pass(arc, game().values); };

// The form lives outside the loop, so repeated saves work on the same buffer or document, in the
// baseline as well.
template <class Form>
void BM_Engine_Saving(benchmark::State& state)
{
    if (skippedUnlessReady(state))
        return;
    Form form;
    for (auto _ : state)
        form.save(writeModel);
}

template <class Form>
void BM_Bare_Saving(benchmark::State& state)
{
    if (skippedUnlessReady(state))
        return;
    Form form;
    for (auto _ : state)
        form.save(writePlain);
}

// The one save happens before the timing. Every iteration then reads that same record back into
// the shared model it came from.
template <class Form>
void BM_Engine_Loading(benchmark::State& state)
{
    if (skippedUnlessReady(state))
        return;
    Form form;
    form.save(writeModel);
    for (auto _ : state)
        form.load(writeModel);
}

template <class Form>
void BM_Bare_Loading(benchmark::State& state)
{
    if (skippedUnlessReady(state))
        return;
    Form form;
    form.save(writePlain);
    // A copy as the target: it already has the right number of values in the right order, and the
    // shared recorded values are not written to by the loads.
    RecordedValues::Values read = game().values;
    for (auto _ : state)
    {
        form.load([&](SerializeArchive& arc) { RecordedValues::pass(arc, read); });
        benchmark::DoNotOptimize(read.data());
    }
}

// Plain functions around the templates give each pair a simple name, which main uses to match an
// engine benchmark with its baseline.
void BM_Engine_SavingBinary(benchmark::State& state)
{
    BM_Engine_Saving<BinaryForm>(state);
}
void BM_Bare_SavingBinary(benchmark::State& state)
{
    BM_Bare_Saving<BinaryForm>(state);
}
void BM_Engine_LoadingBinary(benchmark::State& state)
{
    BM_Engine_Loading<BinaryForm>(state);
}
void BM_Bare_LoadingBinary(benchmark::State& state)
{
    BM_Bare_Loading<BinaryForm>(state);
}
void BM_Engine_SavingXml(benchmark::State& state)
{
    BM_Engine_Saving<XmlForm>(state);
}
void BM_Bare_SavingXml(benchmark::State& state)
{
    BM_Bare_Saving<XmlForm>(state);
}
void BM_Engine_LoadingXml(benchmark::State& state)
{
    BM_Engine_Loading<XmlForm>(state);
}
void BM_Bare_LoadingXml(benchmark::State& state)
{
    BM_Bare_Loading<XmlForm>(state);
}
BENCHMARK(BM_Engine_SavingBinary)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bare_SavingBinary)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Engine_LoadingBinary)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bare_LoadingBinary)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Engine_SavingXml)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bare_SavingXml)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Engine_LoadingXml)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bare_LoadingXml)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    // The status is kept rather than returned directly, because the folder has to be removed after
    // the last benchmark.
    const int result =
        BaselineRatio::runInterleaved(argc, argv,
                                      {{"saving_binary", "BM_Engine_SavingBinary", "BM_Bare_SavingBinary"},
                                       {"loading_binary", "BM_Engine_LoadingBinary", "BM_Bare_LoadingBinary"},
                                       {"saving_xml", "BM_Engine_SavingXml", "BM_Bare_SavingXml"},
                                       {"loading_xml", "BM_Engine_LoadingXml", "BM_Bare_LoadingXml"}},
                                      5);
    // The game is never destroyed, so no destructor would do this; the removal has to be called by
    // hand.
    game().removeFolder();
    return result;
}
