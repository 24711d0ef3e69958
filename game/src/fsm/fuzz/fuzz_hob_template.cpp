/*
 * Drives one headless game, kept for the whole process, to the workshop's desk section and then
 * rebuilds its hidden-object list from each input. The constructor steps the game until the
 * explore state has its hidden-object core. Each call mounts the input as the template, sends the
 * reset, and compares the list's targets with the explore section's link and with the widget tree.
 * A broken rule aborts.
 */
#include "game/src/fsm/fsm_location_explore_core_hob.h"
#include "game/src/fsm/hud/hud_events.h"
#include "game/src/fsm/location/empty.h"
#include "game/src/fsm/location/explore.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_hob_link.h"
#include "game/src/gamecore/fuzz/memory_mount.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/spec/hud/hob.h"
#include "game/src/spec/location/location.h"
#include "game/src/spec/menu/menu_main.h"
#include "game/testing/program_run.h"

#include "engine/internals/engine/gui/renderable_widget.h"
#include "engine/internals/engine/gui/widget.h"
#include "fini/fsm.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string_view>

// The input is the hidden-object list's template "/hud/common/hob.tgui",
// served from memory in front of the sample data, read by the list of the
// running game's desk round on a reset. Whatever the file holds, the list
// keeps only whole entries inside its containers and the game goes on.
namespace
{
struct Game
{
    Game()
    {
        // A true result means failure, here and for the menu click.
        if (run.startHeadless(ORB_GAME_DATA_DIR))
            std::abort();
        if (run.clickMenuButton("button_start_game"))
            std::abort();
        stepUntil([this] { return run.active<FsmStates::LocationStates::Empty>() != nullptr; });
        run.postEvent(LocationEvents::GotoLocation("workshop", false, true));
        // Empty was already active before the move, so the location's name is what proves the
        // arrival.
        stepUntil([this] { return run.active<FsmStates::LocationStates::Empty>() && isIn("workshop"); });
        run.postEvent(LocationEvents::GotoSection("desk", false, true));
        stepUntil([this] {
            auto* explore = run.active<FsmStates::LocationStates::Explore>();
            return explore && dynamic_cast<FsmStates::LocationStates::ExploreCoreHob*>(explore->getCore());
        });
        run.frame();
    }

    bool isIn(const char* location) const
    {
        auto* state = run.active<FsmStates::Location>();
        return state && state->getLocation() && state->getLocation()->getName() == location;
    }

    void stepUntil(const std::function<bool()>& condition)
    {
        if (!run.stepUntil(condition))
            std::abort();
    }

    // Declared before run, so the folders exist when the program is constructed and outlast it on
    // destruction.
    ScopedUserFolders home{"fuzz_hob_template"};
    ProgramRun run;
};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Game game;
    // Lives for this call only, like the input bytes it is given.
    const FuzzSupport::MemoryMount mount(
        {{"hud/common/hob.tgui", std::string_view(reinterpret_cast<const char*>(data), size)}});
    // Processed directly, not posted: the checks below run with no frame in between.
    game.run.root().getFsm().processEvent(HudEvents::ResetHob());

    auto* hob = game.run.active<FsmStates::HudStates::Hob>();
    auto* explore = game.run.active<FsmStates::LocationStates::Explore>();
    if (!hob || !explore || !explore->getExploreSection())
        std::abort();
    const Gamecore::Sections::ExploreHobLink* link = explore->getExploreSection()->getHobLink();
    // Fewer targets than the link has are accepted, since a template may yield few whole entries;
    // more are not.
    if (!link || hob->getTargets().size() > link->getTargets().size())
        std::abort();
    std::size_t children = 0;
    for (const auto& target : hob->getTargets())
        for (const Gui::Widget* widget : {target.active_, target.inactive_, target.overlapped_})
        {
            if (!widget || widget->getParent() != hob->getImages())
                std::abort();
            ++children;
        }
    // Three widgets per target: 4 targets require exactly 12 children, so a 13th would be left
    // over from an incomplete entry.
    if (hob->getImages()->getNumChildren() != children)
        std::abort();
    game.run.frame();
    return 0;
}
