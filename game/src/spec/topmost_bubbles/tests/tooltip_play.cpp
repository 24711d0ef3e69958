/*
 * Gives the tooltip tests their access to the sample yard: typed views of the running root and its
 * config, points on named objects, and mouse input aimed at them. Object names become logical
 * screen points, which are turned into window coordinates just before an event is queued. Lookups
 * in the yard throw when something is missing, so callers need no null checks. Sounds are told
 * apart by id: take the newest id first, act, then ask for those after it.
 */
#include "game/src/spec/topmost_bubbles/tests/tooltip_play.h"

#include "game/src/fsm/fsm_location_explore_core.h"
#include "game/src/fsm/location/main_explore.h"
#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/localization/string_base.h"
#include "game/testing/player/point_finder.h"

#include "engine/internals/engine/render_wnd.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace TooltipPlay
{
// The cast is to a reference, so a root of another type throws std::bad_cast.
FsmStates::Root& root(const GameHarness& game)
{
    return dynamic_cast<FsmStates::Root&>(game.root());
}

SpecFsmConfig& config(const GameHarness& game)
{
    return root(game).getSpecConfig();
}

// A main view that is active but has no core yet counts as not showing, and both cases throw.
static Gamecore::Sections::Explore& yard(const GameHarness& game)
{
    const auto* explore = Harness::active<FsmStates::LocationStates::MainExplore>(game);
    if (!explore || !explore->getCore())
        throw std::runtime_error("the yard's main view does not show");
    return explore->getCore()->getSection();
}

Gamecore::Sections::ExploreObject& yardObject(const GameHarness& game, const char* name)
{
    Gamecore::Sections::ExploreObject* object = yard(game).getObject(name);
    if (!object)
        throw std::runtime_error(std::string("the yard has no ") + name);
    return *object;
}

// The point found is relative to the section, so the section's corner is added: (100, 200) in a
// section at (0, 40) becomes (100, 240).
LayoutPoint pointOn(const GameHarness& game, const char* name)
{
    Gamecore::Sections::Explore& section = yard(game);
    const std::optional<Player::SectionPoint> point = Player::findPoint(section, yardObject(game, name));
    if (!point)
        throw std::runtime_error(std::string("no point picks the yard's ") + name);
    return {section.getRect().left + point->x, section.getRect().top + point->y};
}

// Coordinates must not be negative, as they are converted to unsigned before the transform. The
// move is only queued; a later step delivers it.
void moveTo(GameHarness& game, LayoutPoint point)
{
    const auto [x, y] = game.window().transformToWindowSpace(std::uint32_t(point.x), std::uint32_t(point.y));
    game.pushMouseMove(int(x), int(y));
}

void press(GameHarness& game, bool down, LayoutPoint at)
{
    const auto [x, y] = game.window().transformToWindowSpace(std::uint32_t(at.x), std::uint32_t(at.y));
    game.pushButton(down, SDL_BUTTON_LEFT, int(x), int(y));
}

bool openGate(GameHarness& game)
{
    // A gate between two states has no stable state and so counts as not open yet.
    const auto isOpen = [&] {
        const auto* state = yardObject(game, "gate").getCurrentStateIfStable();
        return state && state->getName() == "open";
    };
    // An open gate is left alone, so calling this again does not click it a second time.
    if (isOpen())
        return true;
    const LayoutPoint closed = pointOn(game, "gate");
    Harness::clickAt(game, closed.x, closed.y);
    return LocationPlay::stepUntil(game, isOpen);
}

std::string textOf(const char* id)
{
    return StringBase::instance()->getString(CrcString(id));
}

// Relies on the root listing its newest sound last.
int newestSound(const GameHarness& game)
{
    const std::vector<int> held = game.root().getSfxIds();
    return held.empty() ? -1 : held.back();
}

std::vector<std::string> soundsAfter(const GameHarness& game, int id)
{
    std::vector<std::string> names;
    for (const int held : game.root().getSfxIds())
        if (held > id)
            names.push_back(game.root().getSfxName(held).value_or("(ended at once)"));
    return names;
}

int pixelsNear(const GameHarness::Frame& picture, std::uint32_t rgb, int left, int top, int right, int bottom)
{
    int count = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, int(picture.height)); ++y)
        for (int x = std::max(left, 0); x < std::min(right, int(picture.width)); ++x)
        {
            const std::uint32_t pixel = picture.pixel(std::uint32_t(x), std::uint32_t(y));
            bool near = true;
            // The three low bytes are compared one by one and the top byte is ignored. A
            // difference of 24 still counts, so 0x98 is near 0x80 but 0x99 is not, and one channel
            // too far off rules the pixel out.
            for (int shift : {0, 8, 16})
                near = near && std::abs(int((pixel >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) <= 24;
            count += near ? 1 : 0;
        }
    return count;
}
}
