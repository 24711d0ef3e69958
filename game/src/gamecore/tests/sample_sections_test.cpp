// The sample game's sections as the game builds them: every section the
// location files list, built on this thread, its view built and torn down on
// the resource system's loader thread, its objects' scripts compiled there.
// A logged error or a picture that fell back to the default fails the test.
// The render world comes from data_test_world.cpp in the same program.
#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/snd/music_playlist.h"

#include <tinyxml.h>
#include "game/src/gamecore/tests/sample_locations.h"
#include "game/src/gamecore/tests/test_model.h"
#include "game/src/helpers/tests/logged_errors.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/physfs_ext/physfs_ext.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
using Gamecore::Section;
using Gamecore::Sections::Explore;
using Gamecore::Sections::ExploreObject;
using Gamecore::Sections::ExploreObjectState;

// What the sample data promises of each section.
struct Expected
{
    std::set<std::string> objects;
    Section::Rect rect;
    int contentMode;
    // A point of the section's scene and the object picked there.
    unsigned pickX, pickY;
    const char* picked;
    // More points of the section that pick the same object.
    std::vector<std::array<unsigned, 2>> alsoPickedAt = {};
};

const std::map<std::string, Expected> expectedSections{
    {"yard",
     {{"gate", "rope", "to_shed_lock", "to_well", "to_workshop"},
      {0, 0, 1024, 768},
      Section::CM_Location,
      780,
      430,
      "gate"}},
    // The whole hook takes clicks: its eye, its shaft, the bottom of its bow and its barb.
    {"well",
     {{"hook"},
      {312, 184, 712, 584},
      Section::CM_Inset,
      196,
      288,
      "hook",
      {{217, 212}, {217, 240}, {199, 300}, {178, 256}}}},
    {"workshop",
     {{"cabinet", "stool", "to_attic", "to_cellar", "to_desk", "to_mirror", "to_spare_parts_box", "to_wall_safe",
       "to_yard"},
      {0, 0, 1024, 768},
      Section::CM_Location,
      510,
      400,
      "cabinet"}},
    // The emptied box of spare parts holds nothing more to take.
    {"pz01_spare_parts_box_inset", {{}, {312, 234, 712, 534}, Section::CM_Inset, 200, 150, "nothing"}},
    // The desk's pieces wait unseen until a round starts; the cloth lies over the coin.
    {"desk",
     {{"cloth", "tools-hammer", "tools-pliers", "tools-screwdriver", "tools-ruler", "trinkets-spectacles-0",
       "trinkets-spectacles-1", "trinkets-button", "trinkets-coin", "trinkets-thimble"},
      {0, 0, 1024, 768},
      Section::CM_FullScreen,
      130,
      150,
      "nothing"}},
    // The ether hall: its slots are empty until a symbol stops; beside the
    // door to the other side an arrow leads on into the drift.
    {"hall",
     {{"symbols_path_1", "symbols_path_2", "smb_01", "smb_02", "smb_03", "smb_04", "smb_slot_01", "smb_slot_02",
       "smb_slot_03", "smb_slot_04", "to_drift", "to_other_side", "to_workshop"},
      {0, 0, 1024, 768},
      Section::CM_Location,
      948,
      640,
      "to_other_side"}},
    {"drift",
     {{"garbage-00", "garbage-01", "searchable-00", "searchable-01", "to_workshop"},
      {0, 0, 1024, 768},
      Section::CM_Location,
      50,
      648,
      "to_workshop"}},
    {"attic",
     {{"beam", "shard", "to_drafting_table", "to_notice_board", "to_safe", "to_torn_sketch", "to_workshop"},
      {0, 0, 1024, 768},
      Section::CM_Location,
      620,
      128,
      "beam"}},
    {"cellar",
     {{"pipe", "to_coil", "to_control_unit", "to_fusebox", "to_assembly_door", "to_lab", "to_office_door",
       "to_teleport", "to_workshop"},
      {0, 0, 1024, 768},
      Section::CM_Location,
      670,
      350,
      "to_fusebox"}},
    // Velto's laboratory behind the cellar.
    {"main_room",
     {{"control_panel_fx", "nest_lamp", "note", "tap", "to_address", "to_boltbar", "to_cellar", "to_crypto", "to_gears",
       "to_hatch", "to_lock", "to_music_box", "to_pigeon_catch", "to_pigeons_nest", "to_pipes", "to_pole",
       "to_telephone", "to_xray"},
      {0, 0, 1024, 768},
      Section::CM_Location,
      230,
      340,
      "to_pigeons_nest"}},
    // The opened music box with Velto's note: a picture only.
    {"music_box_explore", {{}, {0, 0, 1024, 768}, Section::CM_FullScreen, 500, 400, "nothing"}},
    // The opened assembly-room door: a picture only.
    {"inset_assembler", {{}, {312, 234, 712, 534}, Section::CM_Inset, 200, 150, "nothing"}},
    // The cover plate hides the shard until the levers are up.
    {"fusebox",
     {{"fuse1", "fuse2", "fuse3", "panel", "shard"}, {0, 0, 1024, 768}, Section::CM_FullScreen, 280, 260, "fuse1"}},
};

// Every picture drawn under node (masks included) is its own, not the
// manager's checkerboard.
void expectOwnPictures(const SceneNode& node, const std::string& where)
{
    if (const auto* object = dynamic_cast<const SceneObject2d*>(&node); object && object->getTexture())
    {
        EXPECT_TRUE(object->getTexture()->getTextureResource().getCore())
            << where << ": " << object->getTexture()->getTextureResource().getName().text << " did not load";
    }
    for (const SceneNode& child : node.getChildren())
        expectOwnPictures(child, where);
}

// The states whose part of the object's script begins with "---<name>".
std::set<std::string> scriptedStates(const ExploreObject& object)
{
    std::set<std::string> states;
    if (!object.getScriptPath())
        return states;
    const std::unique_ptr<char[]> text = PhysFsExt::stringFromFile(object.getScriptPath()->c_str());
    EXPECT_TRUE(text) << *object.getScriptPath();
    object.forEachState([&](ExploreObjectState& state) {
        if (text && std::string(text.get()).find("\n---" + state.getName() + "\n") != std::string::npos)
            states.insert(state.getName());
    });
    return states;
}

void checkBuiltView(Explore& section)
{
    SCOPED_TRACE(section.getName());
    const auto expected = expectedSections.find(section.getName());
    ASSERT_NE(expected, expectedSections.end()) << "a section the test does not know";
    EXPECT_EQ(section.getContentMode(), expected->second.contentMode);
    EXPECT_EQ(section.getRect(), expected->second.rect);

    std::set<std::string> objects;
    section.forEachObject([&](ExploreObject& object) {
        objects.insert(object.getName());
        EXPECT_TRUE(object.hasView()) << object.getName();
        EXPECT_TRUE(object.getCurrentState()) << object.getName();
        const std::set<std::string> scripted = scriptedStates(object);
        object.forEachState([&](ExploreObjectState& state) {
            const std::string where = object.getName() + "." + state.getName();
            ASSERT_TRUE(state.hasView()) << where;
            EXPECT_EQ(state.getLuaState() != nullptr, scripted.contains(state.getName())) << where;
        });
    });
    EXPECT_EQ(objects, expected->second.objects);
    expectOwnPictures(section.getScene()->getWorld(), section.getName());

    const ExploreObject* picked = section.pickObject(expected->second.pickX, expected->second.pickY);
    EXPECT_EQ(picked ? picked->getName() : "nothing", expected->second.picked);
    for (const auto& [x, y] : expected->second.alsoPickedAt)
    {
        const ExploreObject* also = section.pickObject(x, y);
        EXPECT_EQ(also ? also->getName() : "nothing", expected->second.picked) << x << "," << y;
    }
}

TEST(SampleSections, TheLocationFilesListTheFivePlacesAndTheEtherWorld)
{
    EXPECT_EQ(GamecoreTest::findLocationFiles(),
              (std::vector<std::string>{"/scenes/13_main_room_3.loc", "/scenes/attic.loc",
                                        "/scenes/ether_world/drift.loc", "/scenes/ether_world/hall.loc",
                                        "/scenes/lower/cellar.loc", "/scenes/workshop.loc", "/scenes/yard.loc"}));
}

TEST(SampleSections, EverySectionBuildsItsViewOnTheLoaderThreadWithoutAnError)
{
    LogCapture& log = LogCapture::instance();
    for (const std::string& file : GamecoreTest::findLocationFiles())
    {
        SCOPED_TRACE(file);
        log.clear();
        {
            GamecoreTest::TestModel world(file);
            const std::vector<Explore*> sections = GamecoreTest::addSectionsFromLocationFile(*world.location);
            EXPECT_TRUE(world.location->getMainSection());
            EXPECT_FALSE(world.location->getNeighbours().empty());
            ASSERT_TRUE(world.location->getMusicPlaylist());
            EXPECT_TRUE(world.location->getMusicPlaylist()->getTrack(0));
            for (Explore* section : sections)
            {
                world.location->updateSectionPriority(*section, 0);
                ASSERT_TRUE(GamecoreTest::pumpUntil([&] { return section->isViewInited() && section->isLoaded(); }))
                    << section->getName() << " never loaded";
                // Ready now: the scene updates and the objects enter their first states.
                section->updateSection(0.0f);
                checkBuiltView(*section);

                world.location->unloadSection(*section, false);
                EXPECT_TRUE(GamecoreTest::pumpUntil([&] { return !section->isViewInited(); }))
                    << section->getName() << " kept its view";
                section->forEachObject([](ExploreObject& object) { EXPECT_FALSE(object.hasView()); });
            }
            world.location->clear();
        }
        for (const std::string& error : loggedErrors(log))
            ADD_FAILURE() << error;
    }
}

// Only the collectors edition finds the cellar's nook.
TEST(SampleSections, TheCellarsNookBelongsToTheCollectorsEdition)
{
    for (const int edition : {0, 1, 2, 4})
    {
        const std::unique_ptr<TiXmlDocument> document =
            Gamecore::LocationBase::loadLocationXml("/scenes/lower/cellar.loc", edition);
        ASSERT_TRUE(document) << edition;
        std::set<std::string> names;
        for (const TiXmlElement* section = document->RootElement()->FirstChildElement("sections")->FirstChildElement();
             section; section = section->NextSiblingElement())
            names.insert(section->Attribute("name"));
        EXPECT_EQ(names.contains("nook"), edition == 1) << edition;
        EXPECT_TRUE(names.contains("fusebox")) << edition;
    }
}

// The cabinet's animation set fades the locked door out once and ends, so the
// open cabinet shows.
TEST(SampleSections, TheCabinetOpensThroughItsAnimationSet)
{
    LogCapture& log = LogCapture::instance();
    log.clear();
    GamecoreTest::TestModel world("/scenes/workshop.loc");
    GamecoreTest::addSectionsFromLocationFile(*world.location);
    Explore& workshop = *world.location->getMainSection()->getExplore();
    world.location->updateSectionPriority(workshop, 0);
    ASSERT_TRUE(GamecoreTest::pumpUntil([&] { return workshop.isViewInited() && workshop.isLoaded(); }));
    workshop.updateSection(0.0f);

    ExploreObject& cabinet = *workshop.getObject("cabinet");
    ASSERT_TRUE(cabinet.gotoState("open"));
    EXPECT_TRUE(cabinet.isChangingState());
    float elapsed = 0.0f;
    for (; cabinet.isChangingState() && elapsed < 5.0f; elapsed += 0.1f)
        workshop.updateSection(0.1f);
    EXPECT_FALSE(cabinet.isChangingState());
    EXPECT_GE(elapsed, 0.6f) << "the door's fade lasts 0.6 seconds";
    EXPECT_TRUE(cabinet.findState("open")->getRoot()->isEnabled());
    EXPECT_FALSE(cabinet.findState("locked")->getRoot()->isEnabled());

    world.location->unloadSection(workshop, false);
    EXPECT_TRUE(GamecoreTest::pumpUntil([&] { return !workshop.isViewInited(); }));
    world.location->clear();
    for (const std::string& error : loggedErrors(log))
        ADD_FAILURE() << error;
}

// The yard's idle script and the gate's settings, read from the files.
TEST(SampleSections, TheYardReadsItsIdleScriptAndTheGatesStates)
{
    GamecoreTest::TestModel world("/scenes/yard.loc");
    GamecoreTest::addSectionsFromLocationFile(*world.location);
    auto* yard = world.location->getMainSection()->getExplore();
    ASSERT_TRUE(yard);
    ASSERT_TRUE(yard->getIdleScript());
    EXPECT_EQ(yard->getIdleScript()->src, "/scenes/yard/idle.lua#onIdle");
    EXPECT_EQ(yard->getIdleScript()->time, 20.0f);

    ExploreObject* gate = yard->getObject("yard.gate");
    ASSERT_TRUE(gate);
    EXPECT_EQ(gate->getCurrentState()->getName(), "closed");
    EXPECT_TRUE(gate->findTransfer("closed", "open"));
    EXPECT_EQ(gate->getGroups(), std::vector<std::string>{"doors"});
    ASSERT_TRUE(gate->findState("closed")->getTooltip());
    EXPECT_EQ(*gate->findState("closed")->getTooltip(), "tooltips/gate_closed");

    ExploreObjectState* toWell = yard->getObject("to_well")->findState("active");
    ASSERT_TRUE(toWell->getLocatorPosition());
    EXPECT_EQ(toWell->getLocatorPosition()->x, 260.0f);
    const std::string* src = yard->getObject("to_workshop")->findVariable("src");
    ASSERT_TRUE(src);
    EXPECT_EQ(*src, "/scenes/workshop.loc");
    world.location->clear();
}
}
