/*
 * Turns arbitrary bytes into profile names, stores them, and checks that the profile list of a
 * running game agrees with the store. One static game serves every input, so a run starts by
 * emptying the store and ends by going back from SelectProfile to Main, where the next run's
 * transit begins. The checks go by the store's own count and not by the number of lines, so a name
 * the store does not take is no failure. A disagreement aborts.
 */
#include "game/src/spec/menu/fuzz/main_menu_game.h"
#include "game/src/spec/menu/menu_select_profile.h"
#include "game/src/spec/menu/profile_name.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/label.h"
#include "engine/internals/physfs_ext/physfs_ext.h"
#include "engine/internals/serialize/serializer.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// The input's lines are the names a profiles file holds, any bytes. The
// running game's list of profiles shows them; each is read back as typed
// text would be: converted, trimmed and looked up in the store.
namespace
{
using FsmStates::MenuStates::ActiveStates::Main;
using FsmStates::MenuStates::ActiveStates::SelectProfile;

// Stops after most names and drops the rest of the input. With room for three, "a\n\nb\n" gives
// "a", "" and "b": an empty line in the middle counts, while the final newline adds no name.
std::vector<std::string> lines(std::string_view bytes, std::size_t most)
{
    std::vector<std::string> found;
    while (found.size() < most && !bytes.empty())
    {
        const std::size_t end = bytes.find('\n');
        found.emplace_back(bytes.substr(0, end));
        // Without a newline end is npos, and end + 1 would wrap to 0: the same text would be found
        // again until most is reached.
        bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
    }
    return found;
}

const Gui::Label* label(const SelectProfile& screen, std::uint32_t slot)
{
    char id[32];
    // Slots count from 0, widget ids from 1 with at least two digits: slot 0 is label_profile_01,
    // slot 9 is label_profile_10.
    std::snprintf(id, sizeof(id), "label_profile_%02u", slot + 1);
    return dynamic_cast<const Gui::Label*>(screen.getGuiManager().getRootWidget().findWidget(CrcString(id), false));
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static MainMenuGame game("fuzz_profile_names");
    Serializer& store = game.run.root().getSerializer();
    while (store.getNumProfiles() > 0)
        store.deleteProfile(0);
    const std::vector<std::string> names =
        lines(std::string_view(reinterpret_cast<const char*>(data), size), game.run.root().getConfig().maxProfiles_);
    for (const std::string& name : names)
        store.addProfile(name);
    if (store.getNumProfiles() > 0)
        store.switchToProfile(0);

    Fini::Fsm& fsm = game.run.root().getFsm();
    fsm.transit(*game.run.active<Main>(), &SelectProfile::getStateDescriptor());
    const SelectProfile* screen = game.run.active<SelectProfile>();
    if (!screen)
        std::abort();
    game.run.frame();
    for (std::uint32_t i = 0; i < store.getNumProfiles(); ++i)
    {
        const Gui::Label* shown = label(*screen, i);
        if (!shown || shown->getText() != PhysFsExt::utf8ToWString(store.getProfileName(i).c_str()))
            std::abort();
    }

    for (const std::string& name : names)
    {
        // What the player would type to find this profile again.
        const std::string typed = FsmStates::MenuStates::profileNameFromText(PhysFsExt::utf8ToWString(name.c_str()));
        if (FsmStates::MenuStates::profileNameFromText(PhysFsExt::utf8ToWString(typed.c_str())) != typed)
            std::abort();
        // Finding nothing is allowed here; only an index outside the store is an error.
        const std::optional<std::uint32_t> index = store.findProfile(typed);
        if (index && *index >= store.getNumProfiles())
            std::abort();
    }

    fsm.transit(*game.run.active<SelectProfile>(), &Main::getStateDescriptor());
    if (!game.run.active<Main>())
        std::abort();
    return 0;
}
