// The model: the game folder it reads, locations loaded on demand, its
// switches and its record.

#include "gamecore/explore.h"
#include "gamecore/explore_object.h"
#include "gamecore/location_base.h"
#include "gamecore/model.h"
#include "gamecore/section.h"
#include "helpers/tests/mounted_scratch.h"
#include "logger/testing/log_capture.h"
#include "logger/testing/temporary_folder.h"
#include "serialize/serialize_archive.h"
#include "serialize/serializer_binary.h"
#include "serialize/serializer_xml.h"
#include "serialize/tests/stored_archive.h"
#include "tinyxml_ext/tinyxml_ext_exceptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using Gamecore::Model;
using SerializeTest::ArchiveForm;

const char* const EmptyLocation = "<location><sections/></location>";

class ModelTest : public ::testing::Test
{
protected:
    void SetUp() override { LogCapture::instance().clear(); }

    MountedScratch scratch_;
};

std::vector<std::string> locationNames(const Model& model)
{
    std::vector<std::string> names;
    model.forEachLocation([&](Gamecore::LocationBase& location) { names.push_back(location.getName()); });
    return names;
}

TEST_F(ModelTest, ReadsTheConfigScansOneLevelOfSubfoldersAndGroupsLocations)
{
    scratch_.write("game/game_config.xml", R"(<game_config playable="0">
  <start_location src="yard.loc"/>
  <pauseable/>
  <resources_groups>
    <group loading_gui="loading/one.gui"><locations>
      <location src="yard.loc"/><location src="lower/cellar.loc"/>
    </locations></group>
    <group loading_gui="/loading/two.gui"><locations>
      <location src="attic.loc"/><location src="yard.loc"/>
    </locations></group>
  </resources_groups>
</game_config>)");
    scratch_.write("game/yard.loc", EmptyLocation);
    scratch_.write("game/attic.loc", EmptyLocation);
    scratch_.write("game/notes.txt", "not a location");
    scratch_.write("game/lower/cellar.loc", EmptyLocation);
    scratch_.write("game/lower/deeper/vault.loc", EmptyLocation);

    const Model model("/scratch/game", 0);

    EXPECT_FALSE(model.isPlayable());
    EXPECT_TRUE(model.isPauseable());
    EXPECT_EQ(model.getStartLocation(), "yard.loc");
    EXPECT_EQ(model.getCurrentLocationName(), "yard");
    EXPECT_EQ(locationNames(model), (std::vector<std::string>{"attic", "cellar", "yard"}));
    EXPECT_EQ(model.findLocation("/scratch/game/lower/cellar.loc")->getPath(), "/scratch/game/lower/cellar.loc");
    EXPECT_EQ(model.getLoadingGui("yard"), "/scratch/game/loading/one.gui");
    EXPECT_EQ(model.getLoadingGui("cellar"), "/scratch/game/loading/one.gui");
    EXPECT_EQ(model.getLoadingGui("attic.loc"), "/loading/two.gui");
    EXPECT_EQ(model.getLoadingGui("vault"), std::nullopt);
    EXPECT_EQ(LogCapture::instance().count("Location '/scratch/game/yard.loc' already present in resource groups"), 1u);
}

TEST_F(ModelTest, BrokenConfigLeavesTheModelWithoutLocations)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<game_config><start_location src=\"a.loc\"/>", "Can't parse xml"},
        {"<game_config/>", "Error while reading xml"},
        {"<game_config><start_location src=\"a.loc\"/><resources_groups><group/></resources_groups></game_config>",
         "Error while reading xml"},
    };
    for (const auto& [text, message] : cases)
    {
        SCOPED_TRACE(text);
        LogCapture::instance().clear();
        scratch_.write("broken/game_config.xml", text);
        scratch_.write("broken/a.loc", EmptyLocation);
        const Model model("/scratch/broken", 0);
        EXPECT_TRUE(locationNames(model).empty());
        EXPECT_TRUE(LogCapture::instance().contains("Game init from '/scratch/broken/game_config.xml'"));
        EXPECT_TRUE(LogCapture::instance().contains(message));
    }
}

// A location whose file throws while it loads on the main thread is not
// passed on: it is logged and loading counts as failed.
TEST_F(ModelTest, LocationFailingToLoadOnDemandIsNoneAndMarksLoadingFailed)
{
    scratch_.write("fail/game_config.xml", R"(<game_config><start_location src="good.loc"/></game_config>)");
    scratch_.write("fail/good.loc", EmptyLocation);
    scratch_.write("fail/broken.loc", "<location/>");
    Model model("/scratch/fail", 0);

    Gamecore::LocationBase* good = model.getLocation("good");
    ASSERT_NE(good, nullptr);
    EXPECT_TRUE(good->isLoaded());
    EXPECT_FALSE(model.isLoadingFailed());

    Gamecore::LocationBase* broken = nullptr;
    EXPECT_NO_THROW(broken = model.getLocation("/scratch/fail/broken.loc"));
    EXPECT_EQ(broken, nullptr);
    EXPECT_TRUE(model.isLoadingFailed());
    EXPECT_FALSE(model.findLocation("broken")->isLoaded());
    EXPECT_EQ(model.getLocation("missing"), nullptr);
    EXPECT_TRUE(LogCapture::instance().contains("Location not found: missing"));
}

TEST_F(ModelTest, SwitchesCheckTheirValues)
{
    scratch_.write("sw/game_config.xml", R"(<game_config><start_location src="a.loc"/></game_config>)");
    Model model("/scratch/sw", 0);

    model.setHintProgress(0.5f);
    EXPECT_FALSE(LogCapture::instance().hasFailedCheck("progress >= 0.0f"));
    model.setHintProgress(1.5f);
    EXPECT_TRUE(LogCapture::instance().hasFailedCheck("progress <= 1.0f"));
    model.setHintProgress(-0.5f);
    EXPECT_TRUE(LogCapture::instance().hasFailedCheck("progress >= 0.0f"));

    model.lowerPauseCount();
    EXPECT_EQ(model.getPauseCount(), 0);
    model.raisePauseCount();
    model.raisePauseCount();
    model.lowerPauseCount();
    EXPECT_EQ(model.getPauseCount(), 1);

    model.setLocationNeighboursToLoadMaxDistance(0);
    EXPECT_TRUE(LogCapture::instance().hasFailedCheck("maxDistance >= 1"));

    const std::string pendingCheck = "!scriptedPuzzleCallbackObject_ || (*scriptedPuzzleCallbackObject_ == fullPath)";
    model.startScriptedPuzzle("a.b.lever", "progress", 0.25f);
    model.startScriptedPuzzle("a.b.lever", "progress", 0.5f);
    EXPECT_FALSE(LogCapture::instance().hasFailedCheck(pendingCheck));
    model.startScriptedPuzzle("a.b.wheel", "turns", 1.0f);
    EXPECT_TRUE(LogCapture::instance().hasFailedCheck(pendingCheck));
    EXPECT_EQ(model.getScriptedPuzzleCallbackObject(), "a.b.wheel");
    EXPECT_EQ(model.getScriptedPuzzleProgressVarName(), "turns");
    model.endScriptedPuzzle();
    EXPECT_EQ(model.getScriptedPuzzleCallbackObject(), std::nullopt);
    EXPECT_FLOAT_EQ(model.getScriptedPuzzleProgressFillSpeed(), 0.0f);
    EXPECT_TRUE(LogCapture::instance().hasFailedCheck("scriptedPuzzleCallbackObject_"));
}

TEST_F(ModelTest, ExploreObjectPathsOfOneTwoAndThreeComponents)
{
    scratch_.write("paths/game_config.xml", R"(<game_config><start_location src="a.loc"/></game_config>)");
    scratch_.write("paths/a.loc", R"(<location><sections>
  <main_explore name="hall"><object name="door"><state name="shut|open"/></object></main_explore>
  <explore name="cellar"><object name="door"><state name="shut"/></object><object name="lamp"><state name="off"/></object></explore>
</sections></location>)");
    scratch_.write("paths/b.loc", R"(<location><sections>
  <main_explore name="yard"><object name="gate"><state name="closed"/></object></main_explore>
</sections></location>)");
    Model model("/scratch/paths", 0);
    const auto where = [](const Gamecore::Sections::ExploreObject* object) {
        return object ? object->getSection().getLocation().getName() + "." + object->getSection().getName() + "." +
                            object->getName()
                      : std::string("none");
    };

    EXPECT_EQ(where(model.getExploreObjectByPath("door")), "none");
    EXPECT_TRUE(LogCapture::instance().contains("We don't have current section, so short path 'door' is not valid"));
    model.setCurrentSectionName("hall");
    EXPECT_EQ(where(model.getExploreObjectByPath("door")), "a.hall.door");
    EXPECT_EQ(where(model.getExploreObjectByPath("cellar.lamp")), "a.cellar.lamp");
    EXPECT_EQ(where(model.getExploreObjectByPath("cellar.gate")), "none");
    EXPECT_FALSE(model.findLocation("b")->isLoaded());
    const Gamecore::Sections::ExploreObject* gate = model.getExploreObjectByPath("b.yard.gate");
    EXPECT_EQ(where(gate), "b.yard.gate");

    // A context object stands for the player's place.
    EXPECT_EQ(where(model.getExploreObjectByPath("gate", gate)), "b.yard.gate");
    EXPECT_EQ(where(model.getExploreObjectByPath("door", gate)), "none");
    EXPECT_EQ(where(model.getExploreObjectByPath("a.cellar.door", gate)), "a.cellar.door");
    EXPECT_EQ(where(model.getExploreObjectByPath("nowhere.yard.gate")), "none");

    model.setCurrentLocationName("gone");
    LogCapture::instance().clear();
    EXPECT_EQ(where(model.getExploreObjectByPath("hall.door")), "none");
    EXPECT_TRUE(LogCapture::instance().contains("Current location 'gone' is invalid"));
    EXPECT_EQ(where(model.getExploreObjectByPath("a.hall.door")), "a.hall.door");
}

TEST_F(ModelTest, WorldHintTargetChecksTheObjectAndItsState)
{
    scratch_.write("hint/game_config.xml", R"(<game_config><start_location src="a.loc"/></game_config>)");
    scratch_.write("hint/a.loc", R"(<location><sections><main_explore name="hall">
  <object name="door"><state name="shut|open"/></object><object name="draught"/>
</main_explore></sections></location>)");
    Model model("/scratch/hint", 0);
    const struct
    {
        const char* object;
        const char* state;
        const char* failedCheck; // none: the target is set
    } cases[] = {
        {"a.hall.door", "shut", nullptr},
        {"a.hall.window", "shut", "getExploreObjectByPath(objectFullPath, NULL)"},
        {"a.hall.draught", "shut", "getExploreObjectByPath(objectFullPath, NULL)->getCurrentState()"},
        {"a.hall.door", "open",
         "getExploreObjectByPath(objectFullPath, NULL)->getCurrentState()->getName() == stateName"},
    };
    for (const auto& c : cases)
    {
        LogCapture::instance().clear();
        model.resetWorldHintTarget();
        model.setWorldHintTarget(c.object, c.state);
        if (c.failedCheck)
            EXPECT_TRUE(LogCapture::instance().hasFailedCheck(c.failedCheck)) << c.object << " " << c.state;
        else
        {
            EXPECT_FALSE(LogCapture::instance().contains("!!! debug check")) << c.object;
            ASSERT_TRUE(model.getWorldHintTarget());
            EXPECT_EQ(model.getWorldHintTarget()->getObjectPath(), c.object);
        }
    }
}

class ModelRecordTest : public ModelTest, public ::testing::WithParamInterface<ArchiveForm>
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        scratch_.write("rec/game_config.xml", R"(<game_config><start_location src="a.loc"/></game_config>)");
    }
};

TEST_P(ModelRecordTest, RecordComesBackInTheSameState)
{
    SerializeTest::StoredArchive stored(GetParam());
    {
        Model saved("/scratch/rec", 0);
        saved.raisePauseCount();
        saved.setHudEnabled(false);
        saved.setHintBottleEnabled(true);
        saved.setForcedHintRefill(true);
        saved.setHintProgress(0.75f);
        saved.setScreenEffect(3);
        saved.setCurrentLocationName("/x/workshop.loc");
        saved.setCurrentSectionName("desk");
        saved.setPreviousSectionName("workshop");
        saved.setVariable("count", Gamecore::VariableVal(7.0f));
        saved.setVariable("name", Gamecore::VariableVal(std::string("velto")));
        saved.setLastDialogAnswer(2);
        saved.setInputLocked(true);
        saved.startScriptedPuzzle("a.b.lever", "progress", 0.5f);
        stored.save(saved);
    }
    Model loaded("/scratch/rec", 0);
    loaded.setVariable("stale", Gamecore::VariableVal(true));
    stored.load(loaded);

    EXPECT_EQ(loaded.getPauseCount(), 1);
    EXPECT_FALSE(loaded.isHudEnabled());
    EXPECT_TRUE(loaded.isHintBottleEnabled());
    EXPECT_FALSE(loaded.isHintAutoRefill());
    EXPECT_TRUE(loaded.isForcedHintRefill());
    EXPECT_FLOAT_EQ(loaded.getHintProgress(), 0.75f);
    EXPECT_EQ(loaded.getScreenEffect(), 3u);
    EXPECT_EQ(loaded.getCurrentLocationName(), "workshop");
    EXPECT_EQ(loaded.getCurrentSectionName(), "desk");
    EXPECT_EQ(loaded.getPreviousSectionName(), "workshop");
    EXPECT_EQ(loaded.getVariable("stale"), std::nullopt);
    ASSERT_TRUE(loaded.getVariable("count"));
    EXPECT_FLOAT_EQ(loaded.getVariable("count")->getNumber(), 7.0f);
    EXPECT_EQ(loaded.getVariable("name")->getString(), "velto");
    EXPECT_EQ(loaded.getLastDialogAnswer(), 2);
    EXPECT_TRUE(loaded.isInputLocked());
    EXPECT_EQ(loaded.getScriptedPuzzleCallbackObject(), "a.b.lever");
    EXPECT_EQ(loaded.getScriptedPuzzleProgressVarName(), "progress");
    EXPECT_FLOAT_EQ(loaded.getScriptedPuzzleProgressFillSpeed(), 0.5f);
}

TEST_P(ModelRecordTest, RecordSavedAfterLoadingFailedIsRefused)
{
    SerializeTest::StoredArchive stored(GetParam());
    {
        Model saved("/scratch/rec", 0);
        saved.markLoadingFailed();
        saved.raisePauseCount();
        stored.save(saved);
    }
    Model loaded("/scratch/rec", 0);
    EXPECT_THROW(stored.load(loaded), TiXmlExt::Exception);
    EXPECT_EQ(loaded.getPauseCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Forms, ModelRecordTest, ::testing::Values(ArchiveForm::Binary, ArchiveForm::Xml),
                         [](const auto& info) { return SerializeTest::archiveFormName(info.param); });

enum class Store
{
    Binary,
    Xml
};

class ModelSaveTest : public ModelTest, public ::testing::WithParamInterface<Store>
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        const std::string location = "<location><sections><explore name='side'/></sections></location>";
        scratch_.write("save/game_config.xml", R"(<game_config><start_location src="a.loc"/></game_config>)");
        scratch_.write("save/a.loc", location);
        scratch_.write("save/b.loc", location);
        const std::filesystem::path file = folder_ / "profiles.dat";
        if (GetParam() == Store::Binary)
            store_ = std::make_unique<SerializerBinary>(file, 0);
        else
            store_ = std::make_unique<SerializerXml>(file, 0);
        store_->switchToProfile(*store_->addProfile("player"));
    }

    static bool firstEntryDone(Model& model, const std::string& location)
    {
        return model.getLocation(location)->getSection("side")->isFirstEntryDone();
    }

    void save(Model& model)
    {
        *store_->getSaveArchive("game", 1) % model;
        model.saveLocations(*store_);
    }

    TemporaryFolder folder_;
    std::unique_ptr<Serializer> store_;
};

TEST_P(ModelSaveTest, LocationsAreRestoredAtOnceWhenLoadedOrElseWhenTheyLoad)
{
    {
        Model saved("/scratch/save", 0);
        for (const char* name : {"a", "b"})
            saved.getLocation(name)->getSection("side")->setFirstEntryDone(true);
        saved.setHudEnabled(false);
        save(saved);
    }
    Model loaded("/scratch/save", 0);
    EXPECT_FALSE(firstEntryDone(loaded, "a"));
    *store_->getLoadArchive("game") % loaded;
    loaded.loadLocationArchives(*store_);

    EXPECT_FALSE(loaded.isHudEnabled());
    EXPECT_TRUE(firstEntryDone(loaded, "a"));
    EXPECT_FALSE(loaded.findLocation("b")->isLoaded());
    EXPECT_TRUE(firstEntryDone(loaded, "b"));
}

// A location not loaded when the game is saved keeps what an earlier save
// stored for it.
TEST_P(ModelSaveTest, LocationNotLoadedKeepsItsEarlierArchive)
{
    {
        Model first("/scratch/save", 0);
        first.getLocation("b")->getSection("side")->setFirstEntryDone(true);
        save(first);
    }
    {
        Model second("/scratch/save", 0);
        second.getLocation("a")->getSection("side")->setFirstEntryDone(true);
        ASSERT_FALSE(second.findLocation("b")->isLoaded());
        save(second);
    }
    Model loaded("/scratch/save", 0);
    *store_->getLoadArchive("game") % loaded;
    loaded.loadLocationArchives(*store_);
    EXPECT_TRUE(firstEntryDone(loaded, "a"));
    EXPECT_TRUE(firstEntryDone(loaded, "b"));

    loaded.deleteLocationArchives(*store_);
    for (const char* name : {"a", "b"})
        EXPECT_FALSE(store_->getLoadArchive(name)) << name;
    EXPECT_TRUE(store_->getLoadArchive("game"));
}

INSTANTIATE_TEST_SUITE_P(Stores, ModelSaveTest, ::testing::Values(Store::Binary, Store::Xml),
                         [](const auto& info) { return info.param == Store::Binary ? "Binary" : "Xml"; });
}
