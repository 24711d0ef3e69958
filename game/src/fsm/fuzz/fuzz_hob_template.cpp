#include "fsm/fsm_location_explore_core_hob.h"
#include "fsm/hud/hud_events.h"
#include "fsm/location/empty.h"
#include "fsm/location/explore.h"
#include "fsm/location/location_events.h"
#include "fsm/splash.h"
#include "gamecore/explore.h"
#include "gamecore/explore_hob_link.h"
#include "gamecore/fuzz/memory_mount.h"
#include "gamecore/location_base.h"
#include "pc/main_loop.h"
#include "pc/program_services.h"
#include "spec/hud/hob.h"
#include "spec/location/location.h"
#include "spec/menu/menu_main.h"
#include "spec/root.h"

#include "engine/gui/renderable_widget.h"
#include "engine/gui/widget.h"
#include "fini/fsm.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string_view>

// The input is the hidden-object list's template "/hud/common/hob.tgui",
// served from memory in front of the sample data, read by the list of the
// running game's desk round on a reset. Whatever the file holds, the list
// keeps only whole entries inside its containers and the game goes on.
namespace
{
constexpr float frame = 0.05f;

struct Game
{
    Game()
    {
        static char pattern[] = "/tmp/fuzz_hob_template_XXXXXX";
        const std::filesystem::path folder = mkdtemp(pattern);
        std::atexit([] { std::filesystem::remove_all(pattern); });
        std::filesystem::create_directories(folder / "home");
        std::filesystem::create_directories(folder / "runtime");
        std::filesystem::permissions(folder / "runtime", std::filesystem::perms::owner_all);
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
        setenv("ORB_FRAME_PACING", "off", 1);
        setenv("XDG_DATA_HOME", (folder / "home").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (folder / "runtime").c_str(), 1);
        if (services.start({nullptr, {}, ORB_GAME_DATA_DIR, &FsmStates::Root::getStateDescriptor()}))
            std::abort();
        loop = new MainLoop(services.root());
        stepUntil([this] { return active<FsmStates::MenuStates::ActiveStates::Main>(); });
        fsm().postEvent(FsmStates::MenuStates::ActiveStates::Main::EventStartNewGame());
        stepUntil([this] { return active<FsmStates::LocationStates::Empty>() != nullptr; });
        fsm().postEvent(LocationEvents::GotoLocation("workshop", false, true));
        stepUntil([this] { return active<FsmStates::LocationStates::Empty>() && isIn("workshop"); });
        fsm().postEvent(LocationEvents::GotoSection("desk", false, true));
        stepUntil([this] {
            auto* explore = active<FsmStates::LocationStates::Explore>();
            return explore && dynamic_cast<FsmStates::LocationStates::ExploreCoreHob*>(explore->getCore());
        });
        loop->step(frame);
    }

    Fini::Fsm& fsm() const { return services.root()->getFsm(); }

    bool isIn(const char* location) const
    {
        auto* state = active<FsmStates::Location>();
        return state && state->getLocation() && state->getLocation()->getName() == location;
    }

    template <class S>
    S* active() const
    {
        return dynamic_cast<S*>(fsm().findActiveState(&S::getStateDescriptor()));
    }

    void stepUntil(const std::function<bool()>& condition)
    {
        for (int frames = 0; frames < 2000; ++frames)
        {
            if (active<FsmStates::Splash>())
                pressKey();
            loop->step(frame);
            if (condition())
                return;
        }
        std::abort();
    }

    static void pressKey()
    {
        for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP})
        {
            SDL_Event event{};
            event.type = type;
            event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.key.keysym.scancode = SDL_SCANCODE_SPACE;
            event.key.keysym.sym = SDLK_SPACE;
            SDL_PushEvent(&event);
        }
    }

    ProgramServices services;
    MainLoop* loop = nullptr;
};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Game game;
    const FuzzSupport::MemoryMount mount(
        {{"hud/common/hob.tgui", std::string_view(reinterpret_cast<const char*>(data), size)}});
    game.fsm().processEvent(HudEvents::ResetHob());

    auto* hob = game.active<FsmStates::HudStates::Hob>();
    auto* explore = game.active<FsmStates::LocationStates::Explore>();
    if (!hob || !explore || !explore->getExploreSection())
        std::abort();
    const Gamecore::Sections::ExploreHobLink* link = explore->getExploreSection()->getHobLink();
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
    if (hob->getImages()->getNumChildren() != children)
        std::abort();
    game.loop->step(frame);
    return 0;
}
