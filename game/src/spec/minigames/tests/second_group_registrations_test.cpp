// The second group's games as they register themselves before main: the
// model registration under its id, the state registration the location
// finds by it, the state tree in the order of the registrations with each
// region's initial child, the states entered with parameters and the
// reactive ids.
#include "game/src/fsm/location/puzzles/puzzle_desc_base.h"
#include "game/src/spec/location/location.h"
#include "game/src/spec/minigames/10_jigsaw/fsm/fsm_pz10.h"
#include "game/src/spec/minigames/10_jigsaw/fsm/fsm_pz10_drag_piece.h"
#include "game/src/spec/minigames/10_jigsaw/fsm/fsm_pz10_states.h"
#include "game/src/spec/minigames/10_jigsaw/gamecore/gamecore_pz10.h"
#include "game/src/spec/minigames/11_control_panel_junction/fsm/fsm_pz11.h"
#include "game/src/spec/minigames/11_control_panel_junction/fsm/fsm_pz11_states.h"
#include "game/src/spec/minigames/11_control_panel_junction/gamecore/gamecore_pz11.h"
#include "game/src/spec/minigames/13_drawing_completion/fsm/fsm_pz13.h"
#include "game/src/spec/minigames/13_drawing_completion/gamecore/gamecore_pz13.h"
#include "game/src/spec/minigames/14_turning_on_velto_coil/fsm/fsm_pz14.h"
#include "game/src/spec/minigames/14_turning_on_velto_coil/gamecore/gamecore_pz14.h"
#include "game/src/spec/minigames/16_getting_the_address/fsm/fsm_pz16.h"
#include "game/src/spec/minigames/16_getting_the_address/fsm/fsm_pz16_path_line_showing.h"
#include "game/src/spec/minigames/16_getting_the_address/fsm/fsm_pz16_play.h"
#include "game/src/spec/minigames/16_getting_the_address/gamecore/gamecore_pz16.h"

#include "fini/region_desc.h"
#include "fini/state_desc.h"
#include "game/src/gamecore/puzzle_desc_base.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
namespace Puzzles = FsmStates::LocationStates::Puzzles;
using States = std::vector<const Fini::StateDesc*>;

// The pack expands in the order written, and the result is compared with a region's order, so the
// order of the template arguments matters. Only addresses are kept: the descriptors must outlive
// the list.
template <class... S>
States descriptors()
{
    return {&S::getStateDescriptor()...};
}

// Reads region 0 only. A state without regions gives an empty list, which a row writes as `{}`.
States childrenOf(const Fini::StateDesc& state)
{
    States children;
    if (state.getNumRegions() == 0)
        return children;
    const Fini::RegionDesc& region = state.getRegion(0);
    for (unsigned n = 0; n < region.getNumStates(); ++n)
        children.push_back(region.getState(n));
    return children;
}

// Null stands for a state without regions, matching the nullptr that a row gives for an Active
// with no children.
const Fini::StateDesc* initialChildOf(const Fini::StateDesc& state)
{
    return state.getNumRegions() ? state.getRegion(0).getInitialState() : nullptr;
}

// The expected shape of one game's state tree. The rows fill it by position, so a field added or
// moved here must be added or moved in each row as well.
struct Registration
{
    // The key for the model registration lookup, and also the name of the generated test.
    const char* registryId;
    const Gamecore::PuzzleDescBase& modelRegistration;
    // The game's top state. The test expects it directly below Location.
    const Fini::StateDesc& puzzle;
    // Region 0 of the Puzzle in the order of registration, and its initial child.
    States puzzleRegion;
    const Fini::StateDesc* puzzleInitial;
    // Itself one of the states in puzzleRegion. It is named separately because its own children
    // are checked too.
    const Fini::StateDesc& active;
    States activeRegion;
    const Fini::StateDesc* activeInitial;
    // The states entered with parameters besides the Puzzle.
    States withParameters;
};

class SecondGroupRegistrations : public ::testing::TestWithParam<Registration>
{
};

// Checks go from the registry id to the model registration, from there to the state registration,
// and then down the tree: the Puzzle's place, its children, Active's children and the parameters.
TEST_P(SecondGroupRegistrations, MatchTheGamesTreeAndOrder)
{
    const Registration& game = GetParam();
    // Addresses are compared, so the lookup must give back the very object that registration()
    // returns, not an equal one.
    EXPECT_EQ(Gamecore::PuzzleDescBase::find(game.registryId), &game.modelRegistration);
    const FsmStates::LocationStates::PuzzleDescBase* states =
        FsmStates::LocationStates::PuzzleDescBase::find(game.modelRegistration);
    // Fatal, because the next line dereferences the result.
    ASSERT_NE(states, nullptr);
    EXPECT_EQ(&states->getModelDesc(), &game.modelRegistration);

    // Checked first because the region index below is read through it.
    ASSERT_TRUE(game.puzzle.getParent());
    EXPECT_EQ(game.puzzle.getParentDesc(), &FsmStates::Location::getStateDescriptor());
    // Regions count from zero, so the Puzzle lies in Location's second region.
    EXPECT_EQ(game.puzzle.getParent()->regionIndex, 1u);
    // Only the size is compared. Parameters extended by a field of the game's own would normally
    // differ here.
    EXPECT_EQ(game.puzzle.getParametersSize(), sizeof(Puzzles::MinigameBase::Parameters));

    // Comparing the vectors checks number, members and order at once. A missing state, an extra
    // one or two swapped ones all fail.
    EXPECT_EQ(childrenOf(game.puzzle), game.puzzleRegion);
    EXPECT_EQ(initialChildOf(game.puzzle), game.puzzleInitial);
    EXPECT_EQ(childrenOf(game.active), game.activeRegion);
    EXPECT_EQ(initialChildOf(game.active), game.activeInitial);

    // Both levels are gathered for the parameter check. For the jigsaw that is four states below
    // the Puzzle and two below Active, six in all, of which only DragPiece is expected to take
    // parameters.
    States all = childrenOf(game.puzzle);
    const States below = childrenOf(game.active);
    all.insert(all.end(), below.begin(), below.end());
    for (const Fini::StateDesc* state : all)
    {
        // A row lists only the states with parameters, and the rest are expected to have none. The
        // check thus fails both for parameters that are missing and for ones that are not listed.
        const bool expected =
            std::find(game.withParameters.begin(), game.withParameters.end(), state) != game.withParameters.end();
        EXPECT_EQ(state->getParametersSize() > 0, expected) << state->getTypeName();
    }
}

namespace Jigsaw = Puzzles::Jigsaw;
namespace Coil = Puzzles::TurningOnVeltoCoil;
namespace Drawing = Puzzles::DrawingCompletion;
namespace Gears = Puzzles::ControlPanelJunction;
namespace Address = Puzzles::GettingTheAddress;

// The language does not fix the order in which objects of different source files are initialised
// before main, so the lists follow the link order. That is why the coil has SolvedIdle before Init
// and the jigsaw has it last. Changing the order in which the files are linked can call for
// reordering these lists.
INSTANTIATE_TEST_SUITE_P(
    InLinkOrder, SecondGroupRegistrations,
    testing::Values(
        Registration{"jigsaw", Gamecore::Puzzles::Jigsaw::registration(), Jigsaw::Puzzle::getStateDescriptor(),
                     descriptors<Jigsaw::Active, Jigsaw::Init, Jigsaw::Solved, Jigsaw::SolvedIdle>(),
                     &Jigsaw::Init::getStateDescriptor(), Jigsaw::Active::getStateDescriptor(),
                     descriptors<Jigsaw::DragPiece, Jigsaw::Idle>(), &Jigsaw::Idle::getStateDescriptor(),
                     descriptors<Jigsaw::DragPiece>()},
        Registration{"turning_on_velto_coil", Gamecore::Puzzles::TurningOnVeltoCoil::registration(),
                     Coil::Puzzle::getStateDescriptor(),
                     descriptors<Coil::Active, Coil::SolvedIdle, Coil::Init, Coil::Solved>(),
                     &Coil::Init::getStateDescriptor(), Coil::Active::getStateDescriptor(),
                     descriptors<Coil::Idle, Coil::WireDragging>(), &Coil::Idle::getStateDescriptor(),
                     descriptors<Coil::WireDragging>()},
        // The drawing's play states are siblings of Active, which has none.
        Registration{"drawing_completion",
                     Gamecore::Puzzles::DrawingCompletion::registration(),
                     Drawing::Puzzle::getStateDescriptor(),
                     descriptors<Drawing::Active, Drawing::SolvedIdle, Drawing::Drawing, Drawing::Init,
                                 Drawing::PanelBoardMovement, Drawing::PanelBoardRulerRotation, Drawing::Solved>(),
                     &Drawing::Init::getStateDescriptor(),
                     Drawing::Active::getStateDescriptor(),
                     {},
                     nullptr,
                     {}},
        // The gear train plays in Active itself.
        Registration{"control_panel_junction",
                     Gamecore::Puzzles::ControlPanelJunction::registration(),
                     Gears::Puzzle::getStateDescriptor(),
                     descriptors<Gears::Active, Gears::Init, Gears::Solved, Gears::SolvedIdle>(),
                     &Gears::Init::getStateDescriptor(),
                     Gears::Active::getStateDescriptor(),
                     {},
                     nullptr,
                     {}},
        // Init is told whether a skip left the last slot to the device.
        Registration{"getting_the_address", Gamecore::Puzzles::GettingTheAddress::registration(),
                     Address::Puzzle::getStateDescriptor(),
                     descriptors<Address::Init, Address::Active, Address::SolvedIdle, Address::Solved>(),
                     &Address::Init::getStateDescriptor(), Address::Active::getStateDescriptor(),
                     descriptors<Address::FoilMovement, Address::FoilExchange, Address::Idle, Address::PathLineShowing,
                                 Address::WrongDate>(),
                     &Address::Idle::getStateDescriptor(),
                     descriptors<Address::Init, Address::FoilMovement, Address::FoilExchange>()}),
    [](const testing::TestParamInfo<Registration>& info) { return std::string(info.param.registryId); });

// The ids are written out in full instead of being built from parts, so a change to the registry
// id or to either name shows up here. The middle part is the same id the coil is registered under.
TEST(SecondGroupReactiveIds, TheCoilsTwoLieUnderItsRegistryId)
{
    EXPECT_EQ(Coil::tryConnectToSelf.text, "game/minigames/turning_on_velto_coil/reactives/try_connect_to_self");
    EXPECT_EQ(Coil::tryConnectToUsed.text, "game/minigames/turning_on_velto_coil/reactives/try_connect_to_used");
}
}
