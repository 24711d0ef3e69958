/*
 * Takes one location through its whole life in a game that exists only in memory. Each input gets
 * its own mount, script context and model, while the global systems, the puzzle description and
 * its configuration text are kept between inputs. The model must be initialized with the context
 * before the location is looked up, and the saved bytes are read back into the same location
 * object that wrote them.
 */
#include "game/src/gamecore/fuzz/game_fuzz_setup.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/puzzle_desc.h"
#include "game/src/gamecore/tests/test_puzzle.h"
#include "game/src/gamecore/tests/test_script_context.h"

#include "engine/internals/serialize/serialize_archive_bin_vec_loading.h"
#include "engine/internals/serialize/serialize_archive_bin_vec_saving.h"
#include "engine/internals/serialize/serialize_utils.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext_exceptions.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>

namespace
{
const Gamecore::PuzzleDesc<GamecoreTest::TestPuzzleModel> fuzzPuzzle("fuzz_puzzle");

const std::string_view puzzleConfig =
    "<config><scripts><on_enter src=''/><on_exit src=''/><on_finish src=''/><on_help src=''/></scripts>"
    "<skip allow_after_seconds='1'/><after_solved_idle_time value='1'/><extra_resource_dependencies/>"
    "<dial value='3'/></config>";
}

// The first byte chooses the edition (its value modulo 5). The rest is the
// location file "/game/place.loc"; after a zero byte the file
// "/game/place/section.xml" that its sections may name through src; after a
// second one the script every object and script template runs
// ("/game/object.lua"). The location loads, saves its sections, loads them
// back, answers about its neighbours and is cleared.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::setUpGameSystems();
    // Checked first, since data[0] and size - 1 below need at least one byte.
    if (size == 0)
        return 0;

    // A first byte of 7 gives edition 2.
    const int edition = data[0] % 5;
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    // "a", zero byte, "b" gives the parts "a", "b" and an empty one; text after a third zero byte
    // is dropped.
    const std::array<std::string_view, 3> parts = FuzzSupport::splitAtZeroBytes<3>(input);
    const FuzzSupport::MemoryMount mount(FuzzSupport::withScriptTemplates(
        {
            {"game/game_config.xml", "<game_config><start_location src='place.loc'/></game_config>"},
            {"game/place.loc", parts[0]},
            {"game/place/section.xml", parts[1]},
            {"game/object.lua", parts[2]},
            {"inventory/inventory.xml", "<inventory/>"},
            {"inventory/combinations.xml", "<combinations/>"},
            {"minigames/fuzz_puzzle/config.xml", puzzleConfig},
            {"minigames/test_puzzle/config.xml", puzzleConfig},
        },
        parts[2]));

    {
        // Declared before the model and so destroyed after it.
        GamecoreTest::TestScriptContext context;
        context.initDependencyParser();
        Gamecore::Model model("/game", edition);
        model.stopLoadLocations(true);
        model.initialize(context);
        // place.loc is in every mount, whatever its text, so a null result is a failure of the
        // lookup and not of the input.
        Gamecore::LocationBase* location = model.findLocation("place");
        if (!location)
            std::abort();
        {
            // The inner block holds the load lock for the load alone; it is released before the
            // location is used.
            const std::lock_guard lock(location->getLoadLock());
            try
            {
                location->loadFromXmlFile();
            }
            catch (const TiXmlExt::Exception&)
            {
            }
        }
        // A load that threw may leave the location unloaded; then the round trip is skipped, but
        // clear() still runs.
        if (location->isLoaded())
        {
            location->hasNeighbour(*location, 2);
            location->canLeadTo(location->getPath());
            SerializeUtils::Bytes bytes;
            std::uint32_t used = 0;
            {
                // The block ends the saving archive before bytes and used are read.
                SerializeArchiveBinVecSaving saving(bytes, 256, used);
                location->serialize(saving);
            }
            SerializeArchiveBinVecLoading loading(bytes.data(), used);
            // No handler surrounds this, so saved state that throws on reading back stops the
            // fuzzer.
            location->serialize(loading);
        }
        location->clear();
    }
    return 0;
}
