// Random bytes as a game folder's game_config.xml, read with the folder scan.
#include "game/src/gamecore/fuzz/game_fuzz_setup.h"
#include "game/src/gamecore/model.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::setUpGameSystems();
    const std::string_view location = "<location><sections/></location>";
    // The mount copies the bytes, and it is declared before the model so that its files outlast
    // it. The location files lie zero, one and two folders deep.
    const FuzzSupport::MemoryMount mount({{"game_config.xml", {reinterpret_cast<const char*>(data), size}},
                                          {"yard.loc", location},
                                          {"lower/cellar.loc", location},
                                          {"lower/deeper/vault.loc", location}},
                                         "/fuzz");
    const Gamecore::Model model("/fuzz", 0);
    // The first three names match mounted files, one at each depth; the last has no file, so an
    // unknown name is looked up too.
    for (const char* name : {"yard", "cellar", "vault", "missing"})
        model.getLoadingGui(name);
    model.forEachLocation([](Gamecore::LocationBase&) {});
    return 0;
}
