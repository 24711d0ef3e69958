#include "game/src/fsm/fsm_location_hint_search.h"
#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_hob_link.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/fuzz/game_fuzz_setup.h"
#include "game/src/gamecore/tests/test_model.h"

#include "engine/internals/serialize/serialize_archive_bin_vec_loading.h"
#include "engine/internals/serialize/serialize_archive_bin_vec_saving.h"
#include "engine/internals/serialize/serialize_utils.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <tinyxml.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The input is a section element's text; after a zero byte the object
// script every object of it may name ("object.lua", also serving as each
// script template and as the stage scripts of a hob child); after a second
// one the file the include elements name
// ("include.xml"). The section is built, searched for a hint, saved, loaded
// back and destroyed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::setUpGameSystems();

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::array<std::string_view, 3> parts = FuzzSupport::splitAtZeroBytes<3>(input);
    const FuzzSupport::MemoryMount mount(
        FuzzSupport::withScriptTemplates({{"fuzz/object.lua", parts[1]}, {"fuzz/include.xml", parts[2]}}, parts[1]));

    TiXmlDocument document;
    TiXmlExt::parseDocument(document, parts[0]);
    if (const TiXmlElement* root = document.RootElement())
    {
        GamecoreTest::TestModel world("/fuzz/place.loc");
        Gamecore::Section& section = world.location->addSection(
            std::make_unique<Gamecore::Sections::Explore>(*root, *world.location, true, "section", "/fuzz/section.xml"),
            false);
        Gamecore::Sections::Explore& explore = *section.getExplore();
        explore.hasObjectLeadingToSection("well");
        explore.hasObjectLeadingToLocation("/fuzz/place.loc");
        // Round "r" of a hob child, its first two stages; no stage script
        // runs before the save.
        if (Gamecore::Sections::ExploreHobLink* link = explore.getHobLink())
        {
            link->initHobRound("r", 1);
            link->initHobRound("r", 0);
            link->hasUnfoundTarget(false);
            link->findAllTargets();
        }

        // Hint priorities and connected locations come from the input.
        FsmStates::LocationStates::HintSearch hintSearch(world.model, explore);
        hintSearch.findCandidates(hintSearch.takeSavedState());

        SerializeUtils::Bytes bytes;
        std::uint32_t used = 0;
        {
            SerializeArchiveBinVecSaving saving(bytes, 256, used);
            explore.serialize(saving);
        }
        SerializeArchiveBinVecLoading loading(bytes.data(), used);
        explore.serialize(loading);
        world.location->clear();
    }
    return 0;
}
