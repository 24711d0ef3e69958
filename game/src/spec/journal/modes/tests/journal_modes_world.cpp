/*
 * Builds a small journal world for the mode tests. The suite set-up mounts the sample data, starts
 * the string base and installs a localizer, and the tear-down undoes these steps in reverse.
 * JournalTest then writes four generated map files into a temporary folder that takes precedence
 * over the sample data, and only after that creates a TestHost, whose model finds those files.
 */
#include "game/src/spec/journal/modes/tests/journal_modes_world.h"

#include "game/src/spec/gamecore/location.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/texture_man.h"
#include "game/src/helpers/tests/logged_errors.h"
#include "game/src/localization/localizer_string_base.h"
#include "game/src/localization/string_base.h"

#include <physfs.h>
#include <tinyxml.h>

#include <filesystem>
#include <fstream>

namespace JournalModesTest
{
namespace
{
// The using-declaration makes loadSpecXml public here, so that placePlayer() can call it from
// outside the class.
struct PlacedLocation : Gamecore::Location
{
    using Gamecore::Location::loadSpecXml;
    using Gamecore::Location::Location;
};

MapMarkerSubtypeConfig look(const std::string& stem, int pivotX, int pivotY)
{
    const std::string base = "/journal/markers/" + stem;
    return {base + "_normal.png", base + "_hover.png", base + "_clicked.png", base + "_mask.png", pivotX, pivotY};
}
}

TestHost::TestHost()
{
    config_.markerSubtypes[Gamecore::MMT_Story] = {look("story_scroll", 16, 16)};
    config_.markerSubtypes[Gamecore::MMT_Goal] = {look("goal_pin", 16, 29), look("goal_star", 16, 16)};
    model_ = std::make_unique<Gamecore::SpecModel>("/game_mainmenu", 0);
}

TestHost::~TestHost() = default;

void TestHost::processModeEvent(const Fini::Event& event)
{
    // This is the implementation's typeid name, mangled under GCC and Clang, so compare it with
    // another typeid name and not with a plain class name.
    const std::string name = typeid(event).name();
    processed.push_back(name);
    if (onProcessed)
        onProcessed(name);
}

void TestHost::placePlayer(const std::string& map, const std::string& mapLocation)
{
    // The name is "place_0" until the model finds a location so called, and "place_1" from then
    // on.
    const std::string name = "place_" + std::to_string(model_->findLocation("place_0") ? 1 : 0);
    auto location = std::make_unique<PlacedLocation>("/game_mainmenu/" + name + ".loc", *model_);
    // Both strings enter the XML unescaped, so they must hold no quotes or markup characters.
    TiXmlDocument top;
    top.Parse(("<location map=\"" + map + "\" map_location=\"" + mapLocation + "\"/>").c_str());
    location->loadSpecXml(*top.RootElement());
    model_->addLocation(std::move(location));
    model_->setCurrentLocationName(name);
}

OverlayFolder::OverlayFolder()
{
    // The last argument 0 puts the folder at the front of the search path, while the suite mounts
    // the sample data at the end with 1.
    EXPECT_NE(PHYSFS_mount(folder_.path().c_str(), nullptr, 0), 0);
}

OverlayFolder::~OverlayFolder()
{
    // Runs before folder_ is destroyed, so the folder still exists when it is unmounted.
    PHYSFS_unmount(folder_.path().c_str());
}

void OverlayFolder::write(const std::string& path, std::string_view text) const
{
    // The path must be relative, since operator/ drops the folder when its right side is absolute.
    const std::filesystem::path file = folder_.path() / path;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

void ModesTest::SetUpTestSuite()
{
    PHYSFS_mount(ORB_GAME_DATA_DIR "/resources", nullptr, 1);
    StringBase::initialize();
    Gui::GuiManager::setDefaultLocalizer(new LocalizerStringBase());
}

void ModesTest::TearDownTestSuite()
{
    Gui::GuiManager::setDefaultLocalizer(new Gui::LocalizerDefault());
    StringBase::shutdown();
    PHYSFS_unmount(ORB_GAME_DATA_DIR "/resources");
}

ModesTest::ModesTest()
{
    TextureMan::instance()->setAsyncLoading(false);
    // This base constructor runs before JournalTest's, so errors() also reports what that set-up
    // logs.
    log_.clear();
}

std::vector<std::string> ModesTest::errors()
{
    return loggedErrors(LogCapture::instance());
}

JournalTest::JournalTest(std::string_view house)
{
    static const char* const files[] = {"maps/01_present_days.xml", "maps/02_city_lab.xml", "maps/03_grand_hotel.xml",
                                        "maps/04_brackenmoore_tower.xml"};
    // The id picks both the file name here and the sample inside mapFile(), so the two tables must
    // keep the same order.
    for (int id = 0; id < 4; ++id)
        overlay_.write(files[id], mapFile(id, id == 0 ? house : ""));
    host_ = std::make_unique<TestHost>();
}

std::string mapFile(int mapId, std::string_view markers)
{
    struct Sample
    {
        const char* folder;
        std::vector<const char*> places;
    };
    static const Sample samples[] = {{"01_present_days", {"yard", "attic"}},
                                     {"02_city_lab", {"hall", "drift"}},
                                     {"03_grand_hotel", {"lobby"}},
                                     {"04_brackenmoore_tower", {"tower_top"}}};
    const Sample& sample = samples[mapId];
    const std::string folder = sample.folder;
    std::string text = "<map><background src=\"" + folder + "/background.png\" x=\"212\" y=\"100\"/>";
    text += "<mask src=\"" + folder + "/mask.png\"/><locations>";
    // Place 0 lands at 242,290 and place 1 at 452,140. The arithmetic is unsigned, so a third
    // place would wrap below zero in y: keep to two for each map.
    for (std::size_t i = 0; i < sample.places.size(); ++i)
        text += std::string("<location name=\"") + sample.places[i] + "\" tip=\"journal_map/present_days/yard\" x=\"" +
                std::to_string(242 + 210 * i) + "\" y=\"" + std::to_string(290 - 150 * i) + "\"/>";
    return text.append("</locations><markers>").append(markers).append("</markers></map>");
}
}
