// Writes seeds for the saved-game fuzzer from real records: the product
// model in a few states (one with a played journal), its record in either archive form, and the archive
// of its loaded location, joined as the fuzzer splits its input; one
// record cut short, and one location archive cut short.
#include "game/src/fsm/journal_mode_type.h"
#include "game/src/gamecore/fuzz/game_fuzz_setup.h"
#include "game/src/gamecore/fuzz/saved_game_fuzz_game.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/variable_val.h"

#include "engine/internals/serialize/serialize_archive_bin_vec_saving.h"
#include "engine/internals/serialize/serialize_archive_xml_saving.h"
#include "engine/internals/serialize/serialize_utils.h"
#include "game/src/spec/ether/gamecore/ether.h"
#include "game/src/spec/ether/gamecore/ether_hob.h"
#include "game/src/spec/gamecore/spec_model.h"
#include "game/src/spec/journal/gamecore/journal.h"

#include <tinyxml.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace
{
// Runs the object's serialize into a growable buffer and returns just the part that was filled.
// The object is taken by non-const reference because the same serialize method serves every kind
// of archive.
template <class Object>
std::string binaryOf(Object& object)
{
    SerializeUtils::Bytes bytes;
    std::uint32_t used = 0;
    {
        // The archive has its own block, so whatever it does on destruction is done before the
        // buffer is read.
        SerializeArchiveBinVecSaving saving(bytes, 256, used);
        object.serialize(saving);
    }
    // The length comes from used, not from the buffer's size, which may be larger than what was
    // written.
    return std::string(reinterpret_cast<const char*>(bytes.data()), used);
}

template <class Object>
std::string xmlOf(Object& object)
{
    TiXmlDocument document;
    auto* root = new TiXmlElement("archive");
    // The document now owns root and deletes it, so root must not be deleted here.
    document.LinkEndChild(root);
    {
        SerializeArchiveXmlSaving saving(root);
        object.serialize(saving);
    }
    TiXmlPrinter printer;
    document.Accept(&printer);
    // The text belongs to the printer; returning a std::string copies it before the printer is
    // destroyed.
    return printer.CStr();
}

// The first byte b gives the record (size - 1) * b / 255 bytes; the record
// is padded at its end until some b gives it exactly its length.
std::string join(std::string record, const std::string& location)
{
    // Takes the smallest byte that fits: a record of 10 bytes with a location of 10 gives 128, as
    // 20 * 128 / 255 is 10. Padding is needed only when the two together exceed 255 bytes and the
    // split skips lengths. A record of 3 with a location of 507 can be split at 2 or 4 but not 3;
    // one space makes it 4 of 511, and byte 2 gives 511 * 2 / 255 = 4.
    for (;; record.push_back(' '))
        for (unsigned split = 0; split < 256; ++split)
            if ((record.size() + location.size()) * split / 255 == record.size())
                return std::string(1, char(split)).append(record).append(location);
}

void write(const std::filesystem::path& file, const std::string& bytes)
{
    // Binary mode keeps newline bytes as they are, and the temporary stream closes the file at the
    // end of the statement. A file from an earlier run is replaced.
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    FuzzSupport::setUpGameSystems();
    // The mounts are named objects so that they last until main returns, beyond every model made
    // in the loop.
    const FuzzSupport::MemoryMount game(FuzzSupport::savedGameFiles(), "/fuzz");
    const FuzzSupport::MemoryMount ether(FuzzSupport::savedGameEtherFiles(), "/scenes/ether_world");
    const FuzzSupport::MemoryMount maps(FuzzSupport::savedGameMapFiles(), "/maps");
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);

    // Each entry pairs the start of the output file names with a function that brings a new model
    // into that state.
    const std::pair<const char*, std::function<void(Gamecore::SpecModel&)>> states[] = {
        {"fresh", [](Gamecore::SpecModel&) {}},
        {"played",
         [](Gamecore::SpecModel& model) {
             // The current location becomes "b", while the location archive written beside this
             // record is still that of "a".
             model.setCurrentLocationName("b");
             model.setCurrentSectionName("close");
             model.setPreviousSectionName("side");
             model.setVariable("door_open", Gamecore::VariableVal(true));
             model.setVariable("coins", Gamecore::VariableVal(3.0f));
             model.setVariable("note", Gamecore::VariableVal("under the stairs"));
             model.setHintBottleEnabled(true);
             model.setHintProgress(0.5f);
             model.setScreenEffect(2);
             model.setLastDialogAnswer(1);
         }},
        {"ether",
         [](Gamecore::SpecModel& model) {
             // The hunt spreads its symbols in its location.
             model.setCurrentLocationName("a");
             // Location "a" has to be current before this update, because "a" is the location
             // archived below.
             model.getEther().update(0.1f);
             model.setHudSidesEnabled(true);
             model.setHintBottleInterference(true);
             for (const char* text : {"velto_hello", "velto_mirror"})
             {
                 Gamecore::VeltoMessage message;
                 message.emotion = "animations/velto/happy.animset";
                 message.textId = CrcString(text);
                 message.sound = "sound/voice/velto_hello";
                 message.script = "/fuzz/after_message.lua";
                 model.getVeltoMessages().push_back(message);
             }
         }},
        {"journal",
         [](Gamecore::SpecModel& model) {
             // The cast to a reference throws std::bad_cast if the model's journal is of another
             // class, so a wrong type can't pass unnoticed.
             auto& journal = dynamic_cast<Gamecore::Journal&>(model.getJournal());
             Gamecore::Map& map = journal.getMap(Gamecore::MID_CityLab);
             map.setEnabled(true);
             map.addKnownLocation("hall");
             map.addMarker("goal_a");
             map.addMarker("note");
             map.addMarker("goal_b");
             journal.pushNewGoal(Gamecore::MID_CityLab, "goal_b");
             journal.setCurrentMode(JMT_Story);
             journal.setCurrentGoalIndex(1);
             journal.setJournalUpdateVfxRequested(true);
             journal.setJournalUpdateVfxPos(Vector2(300.0f, 200.0f));
             journal.onCloseTutorial(JT_MapSummary);
             journal.setUnreadMaps(true);
         }},
    };
    for (const auto& [name, play] : states)
    {
        // A new model for every state keeps one state's changes out of the next one's seeds.
        Gamecore::SpecModel model("/fuzz", 0);
        Gamecore::LocationBase* location = model.getLocation("a");
        if (!location)
            return 1;
        play(model);
        // Archived after play has run, so what play changed in the location is included. Both
        // record forms below are joined with these same bytes.
        const std::string locationArchive = binaryOf(*location);
        write(folder / (std::string(name) + "_binary.bin"), join(binaryOf(model), locationArchive));
        write(folder / (std::string(name) + "_xml.bin"), join(xmlOf(model), locationArchive));
        if (std::string(name) == "ether")
        {
            const std::string record = binaryOf(model);
            // A record of 900 bytes is cut to 600. The cut comes before the join, so the first
            // byte matches the shortened record and the location archive still starts in the right
            // place.
            write(folder / "ether_binary_cut.bin", join(record.substr(0, record.size() * 2 / 3), locationArchive));
            // Here the record stays whole and the location archive ends early; the split is worked
            // out from the shortened total.
            write(folder / "ether_location_cut.bin",
                  join(record, locationArchive.substr(0, locationArchive.size() * 2 / 3)));
        }
    }
    return 0;
}
