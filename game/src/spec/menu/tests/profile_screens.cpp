/*
 * Sets up profile stores and opens the profile screens for tests in a running game. Stores are
 * rewritten through the game's own serializer and flushed, then checked through a second store
 * opened on the same folder. Screens are entered by a transition from the main menu state, so that
 * state must be active first. Failed lookups and failed entries throw, which lets the callers take
 * references without null checks.
 */
#include "game/src/spec/menu/tests/profile_screens.h"

#include "game/src/fsm/profile_store.h"
#include "game/src/fsm/tests/dialog_steps.h"
#include "game/src/spec/menu/menu_main.h"
#include "game/testing/harness_steps.h"

#include "engine/internals/engine/gui/button.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/widget.h"
#include "game/src/localization/string_base.h"
#include "engine/internals/serialize/serializer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace ProfileScreens
{
using FsmStates::MenuStates::ActiveStates::Main;

std::unique_ptr<GameHarness> startInMainMenu(const TemporaryFolder& home)
{
    auto game = std::make_unique<GameHarness>(GameHarness::Options{.dataHome = home.path()});
    if (!Harness::reachMainMenu(*game))
        throw std::runtime_error("the main menu did not show");
    return game;
}

void storeProfiles(GameHarness& game, const std::vector<std::string>& names, std::optional<std::uint32_t> current)
{
    Serializer& store = game.root().getSerializer();
    // Index 0 is deleted until the count reaches zero, so no index has to follow the shrinking
    // list.
    while (store.getNumProfiles() > 0)
        store.deleteProfile(0);
    for (const std::string& name : names)
        store.addProfile(name);
    // Without a given index no switch is made, and the current profile is whatever the store has
    // after the additions.
    if (current)
        store.switchToProfile(*current);
    // The new store must be on disk before the settings are loaded again. A failed flush ends this
    // function here, so the settings are then not reloaded.
    ASSERT_TRUE(store.flush());
    game.root().loadSettings();
}

StoredProfiles storedProfiles(const GameHarness& game)
{
    const Serializer& live = game.root().getSerializer();
    // A separate store object reads the files, so changes that the live one holds only in memory
    // do not show up in the result.
    const std::unique_ptr<Serializer> store =
        openProfileStore(live.getFilePath().parent_path(), std::int32_t(game.root().getConfig().autoBackupsQuantity_));
    StoredProfiles stored;
    for (std::uint32_t i = 0; i < store->getNumProfiles(); ++i)
        stored.names.push_back(store->getProfileName(i));
    stored.current = store->getCurrentProfileIndex();
    return stored;
}

std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path)
{
    // Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty vector,
    // the same as an empty file.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

namespace
{
template <class S>
S& enterFromMainMenu(GameHarness& game)
{
    Main* main = Harness::active<Main>(game);
    if (!main)
        throw std::runtime_error("the main menu does not show");
    game.root().getFsm().transit(*main, &S::getStateDescriptor());
    // The active state is looked up after the transition, so a refused or redirected entry throws
    // instead of returning a wrong screen.
    S* screen = Harness::active<S>(game);
    if (!screen)
        throw std::runtime_error("the screen did not open");
    // The screen's first frame lays its widgets out.
    game.step(Harness::frame);
    return *screen;
}
}

SelectProfile& openSelectProfile(GameHarness& game)
{
    return enterFromMainMenu<SelectProfile>(game);
}

CreateProfile& openCreateProfile(GameHarness& game, const CreateProfile::Parameters& parameters)
{
    // The parameters must be set before the transition, since the screen is created during it.
    game.root().getFsm().setParameters(parameters);
    return enterFromMainMenu<CreateProfile>(game);
}

Gui::Widget& widget(const Gui::GuiManager& gui, const char* id)
{
    Gui::Widget* found = gui.getRootWidget().findWidget(CrcString(id), false);
    if (!found)
        throw std::runtime_error(std::string("no widget ") + id);
    return *found;
}

Gui::Button& button(const Gui::GuiManager& gui, const char* id)
{
    // A missing id has already thrown in widget(), so null here means a widget of another class.
    auto* found = dynamic_cast<Gui::Button*>(&widget(gui, id));
    if (!found)
        throw std::runtime_error(std::string("not a button: ") + id);
    return *found;
}

void click(GameHarness& game, const Gui::GuiManager& gui, const char* id)
{
    Harness::click(game, widget(gui, id));
}

std::string shownDialog(const GameHarness& game)
{
    return DialogSteps::shownSystemDialog(game);
}

std::string dialogOf(const char* kind, const char* textId)
{
    return std::string(kind) + ": " + StringBase::instance()->getString(CrcString(textId));
}
}
