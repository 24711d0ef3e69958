/*
 * Supplies a small mini-game that play scripts can click, drag and solve, along with the data
 * folder that holds its configuration and cheat scripts. Pressing the slider arms a drag, moves
 * place it, and its release notes where it lies; far enough right, that release also marks the
 * model solved and sends the board on to SolvedIdle. Notes go as text into one journal shared by
 * all boards, so a test clears it before a run and compares it afterwards.
 */
#include "game/testing/player/tests/minigame_board.h"

#include "game/src/fsm/location/puzzles/puzzle_desc_base.h"
#include "game/src/fsm/location/puzzles/tests/fixture_minigame.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"
#include "fini/state_registration.h"
#include "game/src/gamecore/puzzle_desc.h"
#include "game/src/gamecore/section.h"
#include "engine/internals/math/vector3.h"
#include "engine/internals/serialize/serialize_archive.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace PlayerTest
{
namespace
{
// The model's registration stands first because the next one takes it, and objects of one source
// file are built in the order they are defined. BoardConfig::folderName and boardData() use the
// same name; change the three together.
const Gamecore::PuzzleDesc<BoardModel> modelRegistration("player_board");
const FsmStates::LocationStates::PuzzleDesc<Board> stateRegistration(modelRegistration);
const Fini::StateRegistration<Board> boardRegistration;
const Fini::StateRegistration<Init> initRegistration;
const Fini::StateRegistration<Active> activeRegistration;
const Fini::StateRegistration<SolvedIdle> solvedIdleRegistration;
const Fini::StateRegistration<Solved> solvedRegistration;

constexpr float sliderSize = 60.0f;

// Long enough for a wait to see the pause after solving.
constexpr const char* boardConfig = R"(<?xml version="1.0" encoding="utf-8"?>
<config>
  <scripts><on_enter src=""/><on_exit src=""/><on_finish src=""/><on_help src=""/></scripts>
  <skip allow_after_seconds="6"/>
  <after_solved_idle_time value="2"/>
  <extra_resource_dependencies/>
</config>
)";

constexpr const char* cheatWords = R"(<?xml version="1.0" encoding="utf-8"?>
<cheats>
  <cheat word="toattic" script="cheats.lua#toAttic"/>
  <cheat word="tofixture" script="cheats.lua#toFixture"/>
</cheats>
)";

// The functions carry the names that follow the # in the cheat list. toFixture names a section
// alone, so toattic has to come first.
constexpr const char* cheatScripts = R"(function toAttic()
    gotoLocation("attic")
end

function toFixture()
    gotoSection("fixture")
end
)";

// Takes the left and top edges, so a middle lies half a size further: the first peg, at 100,100
// and 80 wide, has its middle at 140,140. The caller holds the section's view lock.
SceneObject2d& addSquare(Scene2d& scene, const char* name, float left, float top, float size, std::uint32_t argb)
{
    SceneObject2d& square = *scene.createObject2d(CrcString(name));
    scene.getWorld().attachChild(square);
    square.setTexture(TextureMan::instance()->loadResource("/common/white")->createInst().get());
    square.setSize(size, size);
    square.setColor(argb);
    square.setPosition(Vector3(left, top, 0.0f));
    return square;
}
}

const std::filesystem::path& boardData()
{
    static const MinigameTest::FixtureMinigameData data(
        {"player_board", boardConfig, "", {{"cheats/cheats.xml", cheatWords}, {"cheats/cheats.lua", cheatScripts}}});
    static const std::filesystem::path folder = data.options().dataFolder;
    return folder;
}

BoardConfig::BoardConfig(Gamecore::PuzzleModel& model, const std::optional<std::string>& path) : PuzzleConfig(model)
{
    loadConfig(path ? *path : defaultPath(folderName), false);
}

BoardModel::BoardModel(Gamecore::Model& owner, const std::optional<std::string>& configPath)
    : PuzzleModel(owner), config_(*this, configPath)
{
    reset();
}

void BoardModel::serializeImpl(SerializeArchive& arc)
{
    arc % solved_;
}

std::vector<std::string>& Board::journal()
{
    static std::vector<std::string> notes;
    return notes;
}

Board::Board()
{
    Gamecore::Section& section = *getSection();
    const std::lock_guard lock(section.getViewLock());
    Scene2d& scene = *section.getScene();
    // The order gives the numbers in labels, which go by address since both squares have the same
    // name: the red one is peg#1, the green one peg#2.
    pegs_ = {&addSquare(scene, "peg", 100.0f, 100.0f, 80.0f, 0xffff0000),
             &addSquare(scene, "peg", 300.0f, 100.0f, 80.0f, 0xff00ff00)};
    // Over the second peg's middle, drawn and picked before it.
    addSquare(scene, "cap", 325.0f, 125.0f, 30.0f, 0xff0000ff);
    slider_ = &addSquare(scene, "slider", 100.0f, 400.0f, sliderSize, 0xffffff00);
}

void Board::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Board, MinigameEvents::Obj2dPress, MinigameEvents::Obj2dClick, LocationEvents::MouseEvent>(desc);
}

std::string Board::labelOf(const SceneObject2d* object) const
{
    if (!object)
        return "nothing";
    for (std::size_t n = 0; n < pegs_.size(); ++n)
        if (pegs_[n] == object)
            return "peg#" + std::to_string(n + 1);
    return object->getName().text;
}

SceneObject2d* Board::objectAt(int x, int y) const
{
    const std::lock_guard lock(getSection()->getViewLock());
    // A negative coordinate is turned away before the cast, which would make -1 a huge unsigned
    // number.
    return x < 0 || y < 0 ? nullptr : getSection()->getScene()->pickObject2dAt(unsigned(x), unsigned(y));
}

Fini::Result Board::react(const MinigameEvents::Obj2dPress& event)
{
    sliding_ = event.object == slider_;
    return Fini::Result::handled();
}

Fini::Result Board::react(const MinigameEvents::Obj2dClick& event)
{
    if (event.object != slider_)
        journal().push_back("click " + labelOf(event.object));
    return Fini::Result::handled();
}

Fini::Result Board::react(const LocationEvents::MouseEvent& event)
{
    using Kind = FsmEvents::MouseEvent;
    if (event.kind == Kind::Move && sliding_)
    {
        // Half the size is taken off so that the middle follows the pointer: at 830 the left edge
        // would be 800 and is held at 700. Only the right side has a limit.
        const float x = std::min(float(event.x) - sliderSize / 2.0f, sliderMostX);
        const std::lock_guard lock(getSection()->getViewLock());
        slider_->setPosition(Vector3(x, float(event.y) - sliderSize / 2.0f, 0.0f));
    }
    else if (event.kind == Kind::Move && !getPressedObject())
    {
        // Each object once as the pointer comes over it.
        const std::string over = labelOf(objectAt(event.x, event.y));
        // Empty ground is not noted but still replaces lastOver_, so coming back to the same
        // object notes it again.
        if (over != lastOver_ && over != "nothing")
            journal().push_back("over " + over);
        lastOver_ = over;
    }
    else if (event.kind == Kind::RightRelease)
        journal().push_back("right-click " + labelOf(objectAt(event.x, event.y)));
    else if (event.kind == Kind::LeftRelease && sliding_)
    {
        sliding_ = false;
        const Vector3& at = slider_->getPosition();
        journal().push_back("dropped slider at " + std::to_string(std::lround(at.x)) + "," +
                            std::to_string(std::lround(at.y)));
        // Judged by the left edge, not the middle: a drop at 640,380 solves the board, one at
        // 300,400 leaves it in play.
        if (at.x >= sliderSolvesAtX)
        {
            // The model is solved before the event is posted, so the state that follows finds it
            // so.
            static_cast<BoardModel&>(*getModel()).solve();
            postEvent(Active::EventGoToSolvedIdleState());
        }
    }
    // The base gets the event too, whichever branch ran above.
    return MinigameBase::react(event);
}

Init::Init() : StateImpl(Active::getStateDescriptor(), SolvedIdle::getStateDescriptor(), Solved::getStateDescriptor())
{
}

// Solved is no target here: a solved board first passes through SolvedIdle, which leads on to it.
Active::Active() : StateImpl(Init::getStateDescriptor(), SolvedIdle::getStateDescriptor()) {}

SolvedIdle::SolvedIdle() : StateImpl(Solved::getStateDescriptor(), "") {}
}
