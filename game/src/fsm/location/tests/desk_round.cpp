/*
 * Brings a running game to the workshop's desk with its hidden-object round going, and gives tests
 * the means to look at it and click in it. enter must come first, since the other helpers reach
 * through the current location to its desk section. Points are found by trying a grid of screen
 * positions against the section's own picking, and click turns such a point into mouse input for
 * the game.
 */
#include "game/src/fsm/location/tests/desk_round.h"

#include "game/src/fsm/fsm_location_explore_core_hob.h"
#include "game/src/fsm/location/empty.h"
#include "game/src/fsm/location/explore.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/spec/hud/hob.h"

#include "engine/internals/engine/gui/renderable_widget.h"

#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_hob_link.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/location_base.h"

#include <gtest/gtest.h>

#include <mutex>

namespace DeskRound
{
namespace
{
// Tried points lie at 2, 6, 10 and so on, up to 1022 across and 766 down: 256 by 192 of them.
// Something narrower than the step can fall between them and count as not found.
constexpr int gridStep = 4;

template <class Match>
std::optional<std::pair<int, int>> findPoint(Gamecore::Sections::Explore& section, Match match)
{
    // Held over the whole scan and let go on return, so the caller must not rely on it afterwards.
    const std::lock_guard lock(section.getViewLock());
    for (int y = gridStep / 2; y < 768; y += gridStep)
        for (int x = gridStep / 2; x < 1024; x += gridStep)
            if (match(section.pickObject(static_cast<unsigned>(x), static_cast<unsigned>(y))))
                return std::make_pair(x, y);
    return std::nullopt;
}
}

void enter(GameHarness& game)
{
    using LocationPlay::active;
    // The journey is skipped when the game is already in the workshop, but the wait below runs
    // either way.
    if (LocationPlay::location(game).getLocation()->getName() != "workshop")
        Harness::post(game, LocationEvents::GotoLocation("workshop", true, false));
    // The desk belongs to the workshop, so the section change is posted only after the arrival. A
    // failed ASSERT returns from this function alone; callers have to ask for fatal failures
    // themselves.
    ASSERT_TRUE(LocationPlay::stepUntil(game, [&] {
        return active<FsmStates::LocationStates::Empty>(game) && LocationPlay::settled(game) &&
               LocationPlay::location(game).getLocation()->getName() == "workshop";
    }));
    Harness::post(game, LocationEvents::GotoSection("desk", false, false));
    ASSERT_TRUE(LocationPlay::stepUntil(game, [&] {
        // core gives null while no Explore state is active, and the cast keeps it null, so the
        // wait covers that time too.
        return dynamic_cast<FsmStates::LocationStates::ExploreCoreHob*>(core(game)) && LocationPlay::settled(game);
    })) << "the desk's round runs";
}

FsmStates::LocationStates::ExploreCore* core(GameHarness& game)
{
    auto* explore = LocationPlay::active<FsmStates::LocationStates::Explore>(game);
    return explore ? explore->getCore() : nullptr;
}

Gamecore::Sections::Explore& desk(GameHarness& game)
{
    return *LocationPlay::location(game).getLocation()->getSection("desk")->getExplore();
}

Gamecore::Sections::ExploreHobLink& link(GameHarness& game)
{
    return *desk(game).getHobLink();
}

std::optional<std::pair<int, int>> pointOf(Gamecore::Sections::Explore& section,
                                           const Gamecore::Sections::ExploreObject& object)
{
    // Objects are told apart by address, not by name.
    return findPoint(section, [&](const Gamecore::Sections::ExploreObject* picked) { return picked == &object; });
}

std::optional<std::pair<int, int>> emptyPoint(Gamecore::Sections::Explore& section)
{
    return findPoint(section, [](const Gamecore::Sections::ExploreObject* picked) { return picked == nullptr; });
}

void click(GameHarness& game, const Gamecore::Sections::ExploreObject& object)
{
    const auto point = pointOf(desk(game), object);
    ASSERT_TRUE(point) << object.getName() << " can be clicked";
    // The move gets a frame of its own before the button goes down. Press and release are only
    // queued: they take effect when the caller steps the game.
    game.pushMouseMove(point->first, point->second);
    game.step(LocationPlay::frame);
    game.pushButton(true, SDL_BUTTON_LEFT, point->first, point->second);
    game.pushButton(false, SDL_BUTTON_LEFT, point->first, point->second);
}

std::string entryLook(GameHarness& game, const Gamecore::Sections::ExploreHobLinkObject& target)
{
    const auto* hob = LocationPlay::active<FsmStates::HudStates::Hob>(game);
    if (!hob)
        return "(no entry)";
    for (const FsmStates::HudStates::HobBase::Target& entry : hob->getTargets())
    {
        if (entry.object_ != &target)
            continue;
        std::string shown;
        // An entry with active and overlapped both visible gives "active+overlapped". One with no
        // visible widget gives an empty string, which is not the same as "(no entry)".
        for (const auto& [widget, name] :
             {std::pair{entry.active_, "active"}, std::pair{entry.overlapped_, "overlapped"},
              std::pair{entry.inactive_, "inactive"}})
            if (widget->isVisible())
                shown += shown.empty() ? name : std::string("+") + name;
        return shown;
    }
    return "(no entry)";
}
}
