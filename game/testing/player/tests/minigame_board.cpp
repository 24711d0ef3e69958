#include "testing/player/tests/minigame_board.h"

#include "fsm/location/puzzles/puzzle_desc_base.h"

#include "engine/scene2d.h"
#include "engine/scene_node.h"
#include "engine/scene_object2d.h"
#include "engine/texture.h"
#include "engine/texture_inst.h"
#include "engine/texture_man.h"
#include "fini/state_registration.h"
#include "gamecore/puzzle_desc.h"
#include "gamecore/section.h"
#include "math/vector3.h"
#include "serialize/serialize_archive.h"

#include "logger/testing/temporary_folder.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>

namespace PlayerTest
{
namespace
{
const Gamecore::PuzzleDesc<BoardModel> modelRegistration("player_board");
const FsmStates::LocationStates::PuzzleDesc<Board> stateRegistration(modelRegistration);
const Fini::StateRegistration<Board> boardRegistration;
const Fini::StateRegistration<Active> activeRegistration;
const Fini::StateRegistration<Solved> solvedRegistration;

constexpr float sliderSize = 60.0f;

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

std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void replaceIn(const std::filesystem::path& file, const std::string& from, const std::string& to)
{
    std::string text = readFile(file);
    const std::size_t at = text.find(from);
    if (at == std::string::npos)
        throw std::runtime_error(file.string() + " holds no '" + from + "'");
    text.replace(at, from.size(), to);
    std::ofstream(file) << text;
}

void buildBoardData(const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    fs::copy(fs::path(ORB_GAME_DATA_DIR) / "resources", folder / "resources", fs::copy_options::recursive);
    const fs::path resources = folder / "resources";
    replaceIn(resources / "scenes" / "attic.loc", "type=\"simple_safe\"", "type=\"player_board\"");
    fs::create_directories(resources / "minigames" / BoardConfig::folderName);
    std::ofstream(resources / "minigames" / BoardConfig::folderName / "config.xml")
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<config>\n"
           "  <scripts><on_enter src=\"\"/><on_exit src=\"\"/><on_finish src=\"\"/><on_help src=\"\"/></scripts>\n"
           "  <skip allow_after_seconds=\"6\"/>\n"
           "  <after_solved_idle_time value=\"0\"/>\n"
           "  <extra_resource_dependencies/>\n"
           "</config>\n";
    replaceIn(resources / "cheats" / "cheats.xml", "</cheats>",
              "  <cheat word=\"toattic\" script=\"cheats.lua#toAttic\"/>\n</cheats>");
    std::ofstream(resources / "cheats" / "cheats.lua", std::ios::app) << "\nfunction toAttic()\n"
                                                                         "    gotoLocation(\"attic\")\n"
                                                                         "end\n";
}
}

const std::filesystem::path& boardData()
{
    static const TemporaryFolder folder;
    static const bool built = (buildBoardData(folder.path()), true);
    static_cast<void>(built);
    return folder.path();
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
    pegs_ = {&addSquare(scene, "peg", 100.0f, 100.0f, 80.0f, 0xffff0000),
             &addSquare(scene, "peg", 300.0f, 100.0f, 80.0f, 0xff00ff00)};
    // Over the second peg's middle, drawn and picked before it.
    cap_ = &addSquare(scene, "cap", 325.0f, 125.0f, 30.0f, 0xff0000ff);
    slider_ = &addSquare(scene, "slider", 100.0f, 400.0f, sliderSize, 0xffffff00);
}

void Board::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Board, MinigameEvents::Obj2dPress, MinigameEvents::Obj2dClick, LocationEvents::MouseEvent>(
        desc);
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
        const float x = std::min(float(event.x) - sliderSize / 2.0f, sliderMostX);
        const std::lock_guard lock(getSection()->getViewLock());
        slider_->setPosition(Vector3(x, float(event.y) - sliderSize / 2.0f, 0.0f));
    }
    else if (event.kind == Kind::Move && !getPressedObject())
    {
        // Each object once as the pointer comes over it.
        const std::string over = labelOf(objectAt(event.x, event.y));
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
        if (at.x >= sliderSolvesAtX)
            boardModel().solve();
    }
    return MinigameBase::react(event);
}

void Active::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Active, FsmEvents::Update, EventSolved>(desc);
}

Fini::Result Active::react(const FsmEvents::Update&)
{
    if (ancestor<Board>().getModel()->isSolved())
        postEvent(EventSolved());
    return Fini::Result::unhandled();
}

Fini::Result Active::react(const EventSolved&)
{
    return transit<Solved>();
}

void Solved::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Solved, FsmEvents::Update>(desc);
}

Fini::Result Solved::react(const FsmEvents::Update& event)
{
    Gamecore::PuzzleModel& model = *ancestor<Board>().getModel();
    left_ -= event.dt;
    if (left_ <= 0.0f && !model.isFinished())
        model.finish();
    return Fini::Result::unhandled();
}
}
