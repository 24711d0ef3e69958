// The coil played in a fixture section of the running game.
#include "game/src/spec/minigames/14_turning_on_velto_coil/fsm/fsm_pz14.h"
#include "game/src/spec/minigames/14_turning_on_velto_coil/gamecore/gamecore_pz14.h"

#include "game/src/fsm/game_events.h"
#include "game/src/fsm/location/puzzles/tests/attic_safe.h"
#include "game/src/fsm/location/puzzles/tests/fixture_play.h"
#include "game/src/fsm/location/tests/location_play.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "game/src/gamecore/section.h"
#include "game/src/snd/sound_player.h"
#include "game/src/spec/root.h"
#include "game/src/spec/spec_fsm_config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TurningOnVeltoCoilTests
{
using namespace FsmStates::LocationStates::Puzzles::TurningOnVeltoCoil;
using Gamecore::Puzzles::TurningOnVeltoCoil::Model;
using LocationPlay::active;
using LocationPlay::frame;
using MinigameTest::HudProbe;
using Strings = std::vector<std::string>;

// The fixture's on_finish.lua raises an error with this text, so counting it in the log tells how
// often the script ran.
const char* const finishMark = "coil on_finish ran";
// The state file keeps its sound paths to itself, so these two repeat them and must stay equal to
// them.
const char* const diodSound = "/sound/sfx/minigames/pz14_turning_on_velto_coil/sfx_diod";
const char* const dropSound = "/sound/sfx/minigames/pz14_turning_on_velto_coil/sfx_connector_drop";
const std::string selfText = "ShowReactiveTooltip game/minigames/turning_on_velto_coil/reactives/try_connect_to_self";
const std::string usedText = "ShowReactiveTooltip game/minigames/turning_on_velto_coil/reactives/try_connect_to_used";
const std::string closedText =
    "ShowReactiveTooltip game/minigames/turning_on_velto_coil/reactives/try_connect_to_closed";
const std::string lampsText = "ShowReactiveTooltip game/minigames/turning_on_velto_coil/reactives/try_drop_on_lamps";

// One contact's XML. The mask is 20 by 20 with its pivot in the middle, and the single lamp sits
// 30 less in y than the contact. links is raw XML holding the links the contact starts with.
std::string contact(unsigned id, int x, int y, bool canConnect, const std::string& links = "")
{
    return "<contact id='" + std::to_string(id) + "'><can_connect value='" + (canConnect ? "1" : "0") +
           "'/><mask src='/scenes/attic/attic_back.png' width='20' height='20' x='0' y='0'/><pivot x='10' y='10'/>"
           "<position x='" +
           std::to_string(x) + "' y='" + std::to_string(y) +
           "' z='6'/><lights><light>"
           "<pivot x='4' y='4'/><position x='" +
           std::to_string(x) + "' y='" + std::to_string(y - 30) + "' z='5'/></light></lights><connections>" + links +
           "</connections></contact>";
}

// One wire's XML: the start cleat, the place where its free plug rests, and the contact it hangs
// from. skip is raw XML, empty for a wire that a skip leaves alone.
std::string wire(int x, int y, int restX, int restY, unsigned parent, const std::string& skip = "")
{
    return "<wire><start_cleat_position x='" + std::to_string(x) + "' y='" + std::to_string(y) +
           "' z='6.9'/><start_cleat_pivot x='4' y='4'/><end_cleat_position x='" + std::to_string(restX) + "' y='" +
           std::to_string(restY) + "' z='6.9'/><end_cleat_pivot x='12' y='12'/><parent_contact id='" +
           std::to_string(parent) + "'/>" + skip + "</wire>";
}

// The source 0; contact 8, fed by the first wire, which hangs from it and is
// plugged into the source on entry; 8 feeds 9. Socket 5 feeds contact 6; the
// second wire hangs from 8 with its plug free, and belongs in 5. The third
// wire hangs from the source; socket 7 is free. unsolvable: one more
// contact that nothing can reach.
std::string coilConfig(bool unsolvable = false)
{
    // The order of the contacts fixes their indices, which some tests use directly: 0, 8, 5, 6, 7,
    // 9 and then 11 are indices 0 to 6, so index 1 is contact 8 and index 3 is contact 6.
    return "<config><scripts><on_enter src=''/><on_exit src=''/><on_finish src='on_finish.lua'/><on_help src=''/>"
           "</scripts><skip allow_after_seconds='10'/><after_solved_idle_time value='0.5'/>"
           // Loaded with the section, so the lamps' sound plays from the first frame.
           "<extra_resource_dependencies><dir src='/sound/sfx/minigames/pz14_turning_on_velto_coil'/>"
           "</extra_resource_dependencies>"
           "<contacts green_texture='/scenes/attic/shard.png' red_texture='/scenes/attic/shard.png'>" +
           contact(0, 200, 300, false) + contact(8, 300, 300, false, "<connection id='9'/>") +
           contact(5, 300, 380, true, "<connection id='6'/>") + contact(6, 420, 380, false) +
           contact(7, 270, 365, true) + contact(9, 340, 320, false) + (unsolvable ? contact(11, 700, 600, false) : "") +
           "</contacts><wires end_cleat_texture='/scenes/attic/shard.png' wire_texture='/scenes/attic/beam.png' "
           "mask_texture='/scenes/attic/attic_back.png' mask_width='24' mask_height='24' mask_x='0' mask_y='0'>" +
           wire(230, 300, 240, 320, 8) + wire(300, 340, 330, 340, 8, "<skip_connection id='5'/>") +
           wire(250, 340, 240, 350, 0) +
           "</wires><hints><contact id='8' connected_to='9'/>"
           "<contact id='8' connected_to='5'/></hints></config>";
}

// The drop point on the lamps, (290, 335), lies 5 in from this position on both axes, half the
// picture's size.
const std::string coilScene = "<scene><object2d name='lamps'><texture src='/scenes/attic/attic_back.png'/>"
                              "<position x='285' y='330' z='5'/><size width='10' height='10'/></object2d></scene>";

// The sounds last for seconds so that they are still playing when a test looks for them. Their
// keys drop the leading slash of the game's path and add the file extension.
MinigameTest::FixtureMinigame fixture(bool unsolvable)
{
    return {"turning_on_velto_coil",
            coilConfig(unsolvable),
            coilScene,
            {{"minigames/fixture/on_finish.lua", std::string("error(\"") + finishMark + "\")\n"},
             {std::string(diodSound).substr(1) + ".ogg", MinigameTest::secondsLongSound()},
             {std::string(dropSound).substr(1) + ".ogg", MinigameTest::secondsLongSound()}}};
}

// Built on first use and then shared by the tests that ask for it, so nothing may change it.
const MinigameTest::FixtureMinigameData& coilData()
{
    static const MinigameTest::FixtureMinigameData data(fixture(false));
    return data;
}

// With contact 11 out of reach the coil is never solved, so a test can plug socket 5 again and
// again without the game moving on.
const MinigameTest::FixtureMinigameData& unsolvableCoilData()
{
    static const MinigameTest::FixtureMinigameData data(fixture(true));
    return data;
}

using MinigameTest::Point;

// Each point is within the second wire's reach from its start cleat at (300, 340). Contact 9 is
// the furthest: 40 across and 20 up is 44.7, and 45.3 with the 6.9 of depth between the cleat and
// a carried plug, against a reach of 46.
const Point socket5{300, 380};
const Point socket7{270, 365};
const Point contact8{300, 300};
const Point contact9{340, 320};
const Point lamps{290, 335};
const Point emptySpace{330, 360};
// The same place as the second wire's end cleat in the configuration.
const Point secondPlugRest{330, 340};

// Adds to the shared fixture a view of links and power by contact id, and a way to carry the
// second plug as a player does.
class TurningOnVeltoCoilTest : public MinigameTest::FixturePlay<Puzzle, Model>
{
protected:
    void start(const std::function<void(Model&)>& setUp = {},
               const MinigameTest::FixtureMinigameData& data = coilData())
    {
        FixturePlay::start(data, setUp);
    }

    // Only usable after start, and only where the puzzle got a scene to build a board in.
    CoilBoard& board() const { return *puzzle().board(); }

    // The id of the latest drop still heard, -1 for none: ids grow with each sound started.
    int latestDrop() const
    {
        const SoundPlayer& player = game_->root();
        int latest = -1;
        for (int id : player.getSfxIds())
            if (player.getSfxName(id) == dropSound)
                latest = id;
        return latest;
    }

    // Plug 1 picked up where it stands and put down at the point.
    void carrySecondPlug(Point to)
    {
        const Vector3 plug = board().getWireEndCleatPosition(1);
        click({int(plug.x), int(plug.y)});
        // A failed ASSERT leaves this helper only, and the calling test goes on, so callers check
        // the outcome themselves.
        ASSERT_NE(active<WireDragging>(*game_), nullptr);
        click(to);
    }

    // Takes and answers ids, though the model is asked by index. An id missing from the
    // configuration is not handled, and the order is the model's, which the tests compare too.
    std::vector<std::uint32_t> links(std::uint32_t id) const
    {
        const std::size_t index = *model().getConfig().findContactIndex(id);
        std::vector<std::uint32_t> ids;
        for (std::size_t i = 0; i < model().getConnectionsCount(index); ++i)
            ids.push_back(model().getConnection(index, i));
        return ids;
    }

    bool powered(std::uint32_t id) const { return model().isPowerOn(*model().getConfig().findContactIndex(id)); }
};

TEST_F(TurningOnVeltoCoilTest, EnteringPlugsTheFirstWireIntoTheSourceOnce)
{
    start();
    EXPECT_EQ(model().getWireConnection(0), 0u);
    EXPECT_EQ(links(0), (std::vector<std::uint32_t>{8}));
    // 9 comes from the configuration and 0 was added when the first wire was plugged in, hence the
    // order.
    EXPECT_EQ(links(8), (std::vector<std::uint32_t>{9, 0}));
    EXPECT_TRUE(powered(8));
    EXPECT_TRUE(powered(9));
    EXPECT_FALSE(powered(6));
    // A plugged wire takes the contact's depth, 6, and not the 6.9 of a resting plug.
    EXPECT_EQ(board().getWireEndCleatPosition(0), Vector3(200, 300, 6));
    // The lamp effects need contacts 33, 58 and 27, which this coil lacks.
    EXPECT_TRUE(game_->log().contains("contact 33 has no lamp to burn"));

    // Built again, as on the next entry: the plug is already there.
    Gamecore::Section& section = *puzzle().getSection();
    {
        // The second board is built on the live scene, so the section's view lock is held for as
        // long as that board exists.
        const std::lock_guard lock(section.getViewLock());
        CoilBoard again(*section.getScene(), model());
    }
    EXPECT_EQ(links(0), (std::vector<std::uint32_t>{8}));
    EXPECT_EQ(links(8), (std::vector<std::uint32_t>{9, 0}));

    // Plugged elsewhere since, it leaves that contact's links behind.
    model().removeConnection(0, 8);
    // The first argument is an index and the second an id: this takes source 0 out of contact 8.
    // The two lines after it link 7 and 8 to each other, as a drop would.
    model().removeConnection(1, 0);
    model().addConnection(*model().getConfig().findContactIndex(7), 8);
    model().addConnection(1, 7);
    model().connectWire(0, 7u);
    {
        const std::lock_guard lock(section.getViewLock());
        CoilBoard again(*section.getScene(), model());
    }
    // Building the board has taken both halves of the link between 7 and 8 away and put the wire
    // back into the source, without doubling the link there.
    EXPECT_EQ(links(7), std::vector<std::uint32_t>{});
    EXPECT_EQ(links(8), (std::vector<std::uint32_t>{9, 0}));
    EXPECT_EQ(links(0), (std::vector<std::uint32_t>{8}));
    EXPECT_EQ(model().getWireConnection(0), 0u);
}

// The second plug, from its rest or from socket 5, let go over each kind of place.
TEST_F(TurningOnVeltoCoilTest, Drops)
{
    start({}, unsolvableCoilData());
    // pluggedInto is the wire's connection after the release, stillCarried whether the plug stays
    // in hand, and text the message shown, if there is one. From a socket, a refusal must restore
    // the old connection, so 5 is expected there.
    const struct
    {
        const char* name;
        bool fromSocket;
        Point target;
        std::optional<std::uint32_t> pluggedInto;
        bool stillCarried;
        std::string text;
    } cases[] = {
        {"a free socket", false, socket5, 5u, false, ""},
        {"a socket another plug sits in", false, socket7, std::nullopt, false, usedText},
        {"a socket another plug sits in, from a socket", true, socket7, 5u, false, usedText},
        {"its own parent", false, contact8, std::nullopt, false, selfText},
        {"its own parent, from a socket", true, contact8, 5u, false, selfText},
        {"a contact that takes no plug", false, contact9, std::nullopt, true, closedText},
        {"the lamps", false, lamps, std::nullopt, true, lampsText},
        {"empty board", false, emptySpace, std::nullopt, false, ""},
    };
    // Makes socket 7 occupied. Only the connection is set, with no links, so no power comes from
    // it.
    model().connectWire(2, 7u);
    board().moveWire(2, Vector3(270, 365, 6));
    int dropBeforeLastRelease = -1;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.fromSocket)
        {
            // The plug has to sit in socket 5 before the drop under test; otherwise it is put back
            // at its rest, on the board and in the model alike.
            carrySecondPlug(socket5);
            ASSERT_EQ(model().getWireConnection(1), 5u);
        }
        else
        {
            board().moveWire(1, Vector3(float(secondPlugRest.x), float(secondPlugRest.y), 6.9f));
            model().setWirePosition(1, board().getWireEndCleatPosition(1));
        }
        frames();
        const Vector3 grabbed = board().getWireEndCleatPosition(1);
        // Cleared after the setup, so only messages from the drop under test are counted.
        HudProbe::seen().clear();
        dropBeforeLastRelease = latestDrop();
        carrySecondPlug(c.target);
        frames();
        EXPECT_EQ(model().getWireConnection(1), c.pluggedInto);
        EXPECT_EQ(active<WireDragging>(*game_) != nullptr, c.stillCarried);
        EXPECT_EQ(HudProbe::timesSeen(c.text), c.text.empty() ? 0u : 1u);
        // Plugged in: linked both ways and powered through; else no link stays.
        EXPECT_EQ(powered(6), c.pluggedInto == 5u);
        // Contact 5 always has its configured link to 6; a plugged wire adds its parent 8, which
        // makes two.
        EXPECT_EQ(links(5).size(), c.pluggedInto == 5u ? 2u : 1u);
        if (!c.text.empty() && !c.stillCarried)
        {
            // Carried plugs move at depth 0.
            EXPECT_EQ(board().getWireEndCleatPosition(1).x, grabbed.x) << "snapped back";
            EXPECT_EQ(board().getWireEndCleatPosition(1).y, grabbed.y) << "snapped back";
        }
        if (c.stillCarried)
        {
            // A refusal that keeps the plug in hand needs another release before the next case can
            // begin.
            click(emptySpace);
            frames();
        }
        if (model().getWireConnection(1))
        {
            // Lifts the plug out again so that the next case does not inherit the connection.
            carrySecondPlug(emptySpace);
            frames();
        }
        ASSERT_EQ(active<WireDragging>(*game_), nullptr);
    }
    EXPECT_EQ(model().getWirePosition(1), Vector3(float(emptySpace.x), float(emptySpace.y), 6.9f));
    // The drops before it are still heard: the last release, on the empty board, started one of its own.
    EXPECT_GT(latestDrop(), dropBeforeLastRelease);
}

// Grabbed on its own parent contact, a refused drop there snaps back onto
// the parent; the forced drop lets it go there rather than snapping back for ever.
TEST_F(TurningOnVeltoCoilTest, AForcedDropOnTheParentLetsThePlugGo)
{
    // The stored position puts the free plug on contact 8 before play begins, so the place it is
    // grabbed from is its own parent.
    start([](Model& entered) { entered.setWirePosition(1, Vector3(300, 300, 6.9f)); });
    carrySecondPlug(contact8);
    frames();
    // Once and not twice: the forced drop lands on contact 8 as well but skips the message.
    EXPECT_EQ(HudProbe::timesSeen(selfText), 1u);
    EXPECT_EQ(active<WireDragging>(*game_), nullptr);
    EXPECT_EQ(model().getWireConnection(1), std::nullopt);
    EXPECT_EQ(links(8), (std::vector<std::uint32_t>{9, 0}));
}

TEST_F(TurningOnVeltoCoilTest, PluggingInFadesTheLampsGreenWithAClickEach)
{
    start();
    // A lamp needs about twenty frames to change, so thirty let it settle, both here and after the
    // plug goes in.
    frames(30);
    // Index 3 is contact 6, which has no plug of its own and gets its power through socket 5.
    const CoilBoard::LampPair& lamp = board().contacts()[3].lamps.front();
    EXPECT_TRUE(lamp.red->isVisible());
    carrySecondPlug(socket5);
    frames(30);
    EXPECT_TRUE(lamp.green->isVisible());
    EXPECT_FALSE(lamp.red->isVisible());
    EXPECT_EQ(lamp.green->getAlphaBase(), 1.0f);
    // Several lamps may fill in the same frame, so at least one playing sound is asked for and not
    // an exact number.
    EXPECT_GE(MinigameTest::timesPlaying(*game_, diodSound), 1u);
    EXPECT_TRUE(model().isSolved());
    // Enough frames for the configured 0.5 of solved idle time to run out and Solved to follow.
    frames(40);
    EXPECT_NE(active<Solved>(*game_), nullptr);
    EXPECT_EQ(game_->log().count(finishMark), 1u);
}

// The hint points at the first contact still missing a link, then flies on
// to where that link should go; with every pair linked it has nothing to say.
TEST_F(TurningOnVeltoCoilTest, TheHintFliesToAContactAndOnAlongTheLinkItLacks)
{
    start();
    Harness::post(*game_, HudEvents::HintRequested());
    frames();
    // Hint 0, from 8 to 9, is met by the configuration's own link, so hint 1, from 8 to 5, is
    // shown at contact 8.
    EXPECT_EQ(HudProbe::hintsSeen(), (Strings{"PlayHintVfx 1 at 300,300", "NotifyHintUsed"}));
    const float flight = static_cast<FsmStates::Root&>(game_->root()).getSpecConfig().hintsVfx_.moveTime;
    HudProbe::seen().clear();
    // The frames of one flight rounded up, with two to spare for the second leg to be posted.
    frames(int(std::ceil(flight / frame)) + 2);
    // The second leg carries no hint index, so it reports 0, and it ends at contact 5.
    EXPECT_EQ(HudProbe::hintsSeen(), Strings{"PlayHintVfx 0 at 300,380"});

    Harness::post(*game_, GameEvents::SkipMinigame());
    // Few enough frames that the solved idle time is still running.
    frames(3);
    ASSERT_NE(active<SolvedIdle>(*game_), nullptr);
    EXPECT_EQ(model().getWirePosition(1), Vector3(300, 380, 6.9f));
    EXPECT_EQ(model().getWireConnection(1), std::nullopt) << "a skip plugs nothing in";
    HudProbe::seen().clear();
    game_->root().getFsm().processEvent(HudEvents::HintRequested());
    frames();
    // After the skip no hinted link is missing, so the request falls through to the base, which
    // reports that there is no hint.
    EXPECT_EQ(HudProbe::hintsSeen(), Strings{"NotifyHintUnavailable"});
    frames(40);
    EXPECT_NE(active<Solved>(*game_), nullptr);
    EXPECT_EQ(game_->log().count(finishMark), 1u);
}
}
