// The model: the game folder it reads, locations loaded on demand, its
// switches and its record.

#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/section.h"
#include "game/src/helpers/tests/mounted_scratch.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/logger/testing/temporary_folder.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serializer_binary.h"
#include "engine/internals/serialize/serializer_xml.h"
#include "engine/internals/serialize/tests/stored_archive.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext_exceptions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Gamecore::Model;
using SerializeTest::ArchiveForm;

// The sections element is needed: a bare location element fails to load, as a later test shows.
const char* const EmptyLocation = "<location><sections/></location>";

class ModelTest : public ::testing::Test
{
protected:
    // The log capture is one object shared by all tests, so entries of an earlier test must go
    // first.
    void SetUp() override { LogCapture::instance().clear(); }

    // What is written here as game/yard.loc is seen by the model as /scratch/game/yard.loc.
    MountedScratch scratch_;
};

// Names come in the order the model visits its locations and are not sorted here, so comparing the
// list checks the order too.
std::vector<std::string> locationNames(const Model& model)
{
    std::vector<std::string> names;
    model.forEachLocation([&](Gamecore::LocationBase& location) { names.push_back(location.getName()); });
    return names;
}

TEST_F(ModelTest, ReadsTheConfigScansOneLevelOfSubfoldersAndGroupsLocations)
{
    // The yard is listed in both groups on purpose, and the two loading_gui paths differ in kind:
    // one is relative, the other starts with a slash.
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
    // Three of these five files become locations: notes.txt has another extension, and vault.loc
    // lies two folders down, below the one level that is scanned.
    scratch_.write("game/yard.loc", EmptyLocation);
    scratch_.write("game/attic.loc", EmptyLocation);
    scratch_.write("game/notes.txt", "not a location");
    scratch_.write("game/lower/cellar.loc", EmptyLocation);
    scratch_.write("game/lower/deeper/vault.loc", EmptyLocation);

    const Model model("/scratch/game", 0);

    EXPECT_FALSE(model.isPlayable());
    EXPECT_TRUE(model.isPauseable());
    EXPECT_EQ(model.getStartLocation(), "yard.loc");
    // The current location starts as the start location, held by name: yard.loc becomes yard.
    EXPECT_EQ(model.getCurrentLocationName(), "yard");
    EXPECT_EQ(locationNames(model), (std::vector<std::string>{"attic", "cellar", "yard"}));
    EXPECT_EQ(model.findLocation("/scratch/game/lower/cellar.loc")->getPath(), "/scratch/game/lower/cellar.loc");
    // A name is its file's stem, whatever folder and last extension it has.
    for (const char* name : {"cellar", "cellar.loc", "lower/cellar.loc", "../cellar.loc", "cellar.txt"})
        EXPECT_NE(model.findLocation(name), nullptr) << name;
    // Only the last extension is dropped, so cellar.loc.loc gives cellar.loc, which no location
    // has. A trailing slash leaves no name, a leading dot stays part of it, and a folder's name is
    // not a location's.
    for (const char* name : {"cellar/", ".cellar", "cellar.loc.loc", "lower", ""})
        EXPECT_EQ(model.findLocation(name), nullptr) << name;
    // The relative path is joined to the game folder, and the path with a leading slash is kept as
    // it is. For the yard, listed twice, the first group wins.
    EXPECT_EQ(model.getLoadingGui("yard"), "/scratch/game/loading/one.gui");
    EXPECT_EQ(model.getLoadingGui("cellar"), "/scratch/game/loading/one.gui");
    EXPECT_EQ(model.getLoadingGui("attic.loc"), "/loading/two.gui");
    // The vault was never found by the scan and is in no group, so it has no loading screen.
    EXPECT_EQ(model.getLoadingGui("vault"), std::nullopt);
    EXPECT_EQ(LogCapture::instance().count("Location '/scratch/game/yard.loc' already present in resource groups"), 1u);
}

TEST_F(ModelTest, BrokenConfigLeavesTheModelWithoutLocations)
{
    // The first text never closes its root and fails in the parser. The other two are well formed
    // but lack something required: the start location, or the contents of a group.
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
        // A good location lies beside each broken config, so an empty list comes from the config
        // and not from an empty folder.
        scratch_.write("broken/a.loc", EmptyLocation);
        // Construction itself must not throw: the failure shows in the log and in the empty list.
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
    // No sections element, so the file is found by the scan but throws once it is loaded.
    scratch_.write("fail/broken.loc", "<location/>");
    Model model("/scratch/fail", 0);

    // A successful load on demand leaves the failed flag alone, which ties the flag below to the
    // broken file.
    Gamecore::LocationBase* good = model.getLocation("good");
    ASSERT_NE(good, nullptr);
    EXPECT_TRUE(good->isLoaded());
    EXPECT_FALSE(model.isLoadingFailed());

    // The variable starts null, so the null check alone could not tell a returned null from an
    // exception; the no-throw check does.
    Gamecore::LocationBase* broken = nullptr;
    EXPECT_NO_THROW(broken = model.getLocation("/scratch/fail/broken.loc"));
    EXPECT_EQ(broken, nullptr);
    EXPECT_TRUE(model.isLoadingFailed());
    // The location stays listed after the failure and can still be found, but it does not count as
    // loaded.
    EXPECT_FALSE(model.findLocation("broken")->isLoaded());
    // An unknown name also gives null, with a log entry of its own.
    EXPECT_EQ(model.getLocation("missing"), nullptr);
    EXPECT_TRUE(LogCapture::instance().contains("Location not found: missing"));
}

TEST_F(ModelTest, SwitchesCheckTheirValues)
{
    scratch_.write("sw/game_config.xml", R"(<game_config><start_location src="a.loc"/></game_config>)");
    Model model("/scratch/sw", 0);

    // The log is not cleared within this test, so the lower bound must be seen to hold before -0.5
    // breaks it.
    model.setHintProgress(0.5f);
    EXPECT_FALSE(LogCapture::instance().hasFailedCheck("progress >= 0.0f"));
    model.setHintProgress(1.5f);
    EXPECT_TRUE(LogCapture::instance().hasFailedCheck("progress <= 1.0f"));
    model.setHintProgress(-0.5f);
    EXPECT_TRUE(LogCapture::instance().hasFailedCheck("progress >= 0.0f"));

    // Lowering at zero leaves zero and does not go negative; then up twice and down once gives 1.
    model.lowerPauseCount();
    EXPECT_EQ(model.getPauseCount(), 0);
    model.raisePauseCount();
    model.raisePauseCount();
    model.lowerPauseCount();
    EXPECT_EQ(model.getPauseCount(), 1);

    model.setLocationNeighboursToLoadMaxDistance(0);
    EXPECT_TRUE(LogCapture::instance().hasFailedCheck("maxDistance >= 1"));

    // Checks are looked up by the text of their condition, so this string must follow the
    // condition in the model when that changes.
    const std::string pendingCheck = "!scriptedPuzzleCallbackObject_ || (*scriptedPuzzleCallbackObject_ == fullPath)";
    model.startScriptedPuzzle("a.b.lever", "progress", 0.25f);
    // Starting again for the object that is already pending is allowed, even with another speed.
    model.startScriptedPuzzle("a.b.lever", "progress", 0.5f);
    EXPECT_FALSE(LogCapture::instance().hasFailedCheck(pendingCheck));
    // Another object while one is pending fails the check but still takes over, with its own
    // variable name.
    model.startScriptedPuzzle("a.b.wheel", "turns", 1.0f);
    EXPECT_TRUE(LogCapture::instance().hasFailedCheck(pendingCheck));
    EXPECT_EQ(model.getScriptedPuzzleCallbackObject(), "a.b.wheel");
    EXPECT_EQ(model.getScriptedPuzzleProgressVarName(), "turns");
    // Ending clears the object, and the fill speed reads as zero afterwards.
    model.endScriptedPuzzle();
    EXPECT_EQ(model.getScriptedPuzzleCallbackObject(), std::nullopt);
    EXPECT_FLOAT_EQ(model.getScriptedPuzzleProgressFillSpeed(), 0.0f);
    EXPECT_TRUE(LogCapture::instance().hasFailedCheck("scriptedPuzzleCallbackObject_"));
}

TEST_F(ModelTest, ExploreObjectPathsOfOneTwoAndThreeComponents)
{
    scratch_.write("paths/game_config.xml", R"(<game_config><start_location src="a.loc"/></game_config>)");
    // A door stands in both hall and cellar, a lamp only in the cellar and a gate only in location
    // b, so each result shows where the search went.
    scratch_.write("paths/a.loc", R"(<location><sections>
  <main_explore name="hall"><object name="door"><state name="shut|open"/></object></main_explore>
  <explore name="cellar"><object name="door"><state name="shut"/></object><object name="lamp"><state name="off"/></object></explore>
</sections></location>)");
    scratch_.write("paths/b.loc", R"(<location><sections>
  <main_explore name="yard"><object name="gate"><state name="closed"/></object></main_explore>
</sections></location>)");
    Model model("/scratch/paths", 0);
    // Turns a result into location.section.object, or none for null, so that one comparison checks
    // both that an object was found and that it is the right one.
    const auto where = [](const Gamecore::Sections::ExploreObject* object) {
        return object ? object->getSection().getLocation().getName() + "." + object->getSection().getName() + "." +
                            object->getName()
                      : std::string("none");
    };

    // One component is looked up in the current section, two are section and object in the current
    // location, and three name the location as well. With no current section the first kind cannot
    // be resolved.
    EXPECT_EQ(where(model.getExploreObjectByPath("door")), "none");
    EXPECT_TRUE(LogCapture::instance().contains("We don't have current section, so short path 'door' is not valid"));
    model.setCurrentSectionName("hall");
    EXPECT_EQ(where(model.getExploreObjectByPath("door")), "a.hall.door");
    EXPECT_EQ(where(model.getExploreObjectByPath("cellar.lamp")), "a.cellar.lamp");
    // The gate exists in location b, but a two-part path does not leave the current location.
    EXPECT_EQ(where(model.getExploreObjectByPath("cellar.gate")), "none");
    // Nothing so far needed location b; the full path on the next line loads it on demand.
    EXPECT_FALSE(model.findLocation("b")->isLoaded());
    const Gamecore::Sections::ExploreObject* gate = model.getExploreObjectByPath("b.yard.gate");
    EXPECT_EQ(where(gate), "b.yard.gate");

    // A context object stands for the player's place.
    EXPECT_EQ(where(model.getExploreObjectByPath("gate", gate)), "b.yard.gate");
    // With the gate as context the search is in the yard, which has no door, although the current
    // section is still the hall.
    EXPECT_EQ(where(model.getExploreObjectByPath("door", gate)), "none");
    // A full path names its place completely, so the context makes no difference.
    EXPECT_EQ(where(model.getExploreObjectByPath("a.cellar.door", gate)), "a.cellar.door");
    EXPECT_EQ(where(model.getExploreObjectByPath("nowhere.yard.gate")), "none");

    // A name without a location behind it is accepted here and only shows when a path needs the
    // current location. The log is cleared afterwards, so the message must come from the lookup.
    model.setCurrentLocationName("gone");
    LogCapture::instance().clear();
    EXPECT_EQ(where(model.getExploreObjectByPath("hall.door")), "none");
    EXPECT_TRUE(LogCapture::instance().contains("Current location 'gone' is invalid"));
    // A full path still works because it does not use the current location.
    EXPECT_EQ(where(model.getExploreObjectByPath("a.hall.door")), "a.hall.door");
}

TEST_F(ModelTest, WorldHintTargetChecksTheObjectAndItsState)
{
    scratch_.write("hint/game_config.xml", R"(<game_config><start_location src="a.loc"/></game_config>)");
    // The door starts in shut, the first of its two states, and the draught has no state at all.
    scratch_.write("hint/a.loc", R"(<location><sections><main_explore name="hall">
  <object name="door"><state name="shut|open"/></object><object name="draught"/>
</main_explore></sections></location>)");
    Model model("/scratch/hint", 0);
    // The failing cases go one step further each time: no such object, an object without a current
    // state, and a current state with another name.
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
        // Both the log and the target are cleared, so no case can pass on what the one before it
        // left.
        LogCapture::instance().clear();
        model.resetWorldHintTarget();
        model.setWorldHintTarget(c.object, c.state);
        if (c.failedCheck)
            EXPECT_TRUE(LogCapture::instance().hasFailedCheck(c.failedCheck)) << c.object << " " << c.state;
        else
        {
            // This text is searched for instead of one condition, so any failed check that logs it
            // counts against the good case.
            EXPECT_FALSE(LogCapture::instance().contains("!!! debug check")) << c.object;
            ASSERT_TRUE(model.getWorldHintTarget());
            EXPECT_EQ(model.getWorldHintTarget()->getObjectPath(), c.object);
        }
    }
}

// Every field of the model's record away from its default. The loading-failed
// flag stays false: a record with it set is refused (below).
void fillRecord(Model& model)
{
    // Raised twice so that the record has to carry the number 2 and not merely whether the game is
    // paused.
    model.raisePauseCount();
    model.raisePauseCount();
    model.setHudEnabled(false);
    model.setHintBottleEnabled(true);
    model.setHintAutoRefill(true);
    model.setForcedHintRefill(true);
    model.setHintProgress(0.75f);
    // A target is accepted only if the object exists and is in that state, so the model must be
    // built over a folder whose location a has a shut door.
    model.setWorldHintTarget("a.hall.door", "shut");
    Gamecore::Inventory& inventory = model.getInventory();
    inventory.setEnabled(true);
    // Leaves two slots: one rope, and two shards stacked in one. The key is added and removed, so
    // it takes no slot but is still remembered as once added.
    inventory.addItem("rope");
    inventory.addItem("lens_shard");
    inventory.addItem("lens_shard");
    inventory.addItem("key");
    inventory.removeItem("key", true);
    inventory.setFirstVisibleSlot(1);
    inventory.setAutoHide(true);
    inventory.addItemFlyReaction("rope", "shine");
    model.setScreenEffect(3);
    // The path is cut down to the name workshop. No such location is needed for the name to be
    // stored.
    model.setCurrentLocationName("/x/workshop.loc");
    model.setCurrentSectionName("desk");
    model.setPreviousSectionName("workshop");
    // One variable of each kind: number, string and boolean.
    model.setVariable("count", Gamecore::VariableVal(7.0f));
    model.setVariable("name", Gamecore::VariableVal(std::string("velto")));
    model.setVariable("seen", Gamecore::VariableVal(true));
    // The first message has every optional value and the second has none, so the record must keep
    // absent values absent.
    model.pushMessage(Gamecore::MessageBoxData("message_with_picture", "messages/found", "after.lua",
                                               "/pictures/map.png", Vector2(64.0f, 32.0f), Vector2(0.5f, 1.0f), true,
                                               true));
    model.pushMessage(Gamecore::MessageBoxData("confirmation", "messages/sure", std::nullopt, std::nullopt,
                                               std::nullopt, std::nullopt, false, false));
    model.setLastDialogAnswer(2);
    // The journal has a tutorial of its own, apart from the model's. Both are switched off and
    // then given a step, so the record must hold an active step in a disabled tutorial.
    model.getJournal().setEnabled(true);
    model.getJournal().getTutorial().setEnabled(false);
    model.getJournal().getTutorial().activateJournalInfo(10, 20, "tutorial/journal", "close.lua", Vector2(1.0f, 2.0f));
    model.getTutorial().setEnabled(false);
    model.getTutorial().activate(300, 200, "tutorial/door", "door_closed.lua", Vector2(0.25f, 0.75f), true);
    model.getCutscene().setName("intro");
    // The full path is needed: the current location is workshop by now, which does not exist.
    model.setTutorialObject(model.getExploreObjectByPath("a.hall.door"));
    model.setInputLocked(true);
    model.startScriptedPuzzle("a.b.lever", "progress", 0.5f);
}

// Takes one message off the queue to reach the second, so it works once per model, and a model
// must be saved before it is checked here.
void expectFilledRecord(Model& model)
{
    EXPECT_FALSE(model.isLoadingFailed());
    EXPECT_EQ(model.getPauseCount(), 2);
    EXPECT_FALSE(model.isHudEnabled());
    EXPECT_TRUE(model.isHintBottleEnabled());
    EXPECT_TRUE(model.isHintAutoRefill());
    EXPECT_TRUE(model.isForcedHintRefill());
    EXPECT_FLOAT_EQ(model.getHintProgress(), 0.75f);
    ASSERT_TRUE(model.getWorldHintTarget());
    EXPECT_EQ(model.getWorldHintTarget()->getObjectPath(), "a.hall.door");
    EXPECT_EQ(model.getWorldHintTarget()->getStateName(), "shut");

    const Gamecore::Inventory& inventory = model.getInventory();
    EXPECT_TRUE(inventory.isEnabled());
    // Stops here on a wrong count, because the slots are read by index below.
    ASSERT_EQ(inventory.getSlotCount(), 2u);
    EXPECT_EQ(inventory.getActiveItemName(0), "rope");
    // A single item reports no count; only the stacked shards report one, which is 2.
    EXPECT_EQ(inventory.getActiveItemCount(0), std::nullopt);
    EXPECT_EQ(inventory.getActiveItemName(1), "lens_shard");
    EXPECT_EQ(inventory.getActiveItemCount(1), 2u);
    EXPECT_TRUE(inventory.wasItemEverAdded("key"));
    EXPECT_EQ(inventory.getFirstVisibleSlot(), 1);
    EXPECT_TRUE(inventory.isAutoHide());
    ASSERT_EQ(inventory.getItemFlyReactionCount(), 1u);
    std::string item;
    std::string reaction;
    inventory.getItemFlyReaction(0, item, reaction);
    EXPECT_EQ(item + " " + reaction, "rope shine");

    EXPECT_EQ(model.getScreenEffect(), 3u);
    EXPECT_EQ(model.getCurrentLocationName(), "workshop");
    EXPECT_EQ(model.getCurrentSectionName(), "desk");
    EXPECT_EQ(model.getPreviousSectionName(), "workshop");
    // The value set before loading is gone, so loading replaces the variables and does not merge
    // them.
    EXPECT_EQ(model.getVariable("stale"), std::nullopt);
    ASSERT_TRUE(model.getVariable("count") && model.getVariable("name") && model.getVariable("seen"));
    EXPECT_FLOAT_EQ(model.getVariable("count")->getNumber(), 7.0f);
    EXPECT_EQ(model.getVariable("name")->getString(), "velto");
    EXPECT_TRUE(model.getVariable("seen")->getBool());

    // Two and not three: the message queued before loading was dropped as well.
    ASSERT_EQ(model.getMessageCount(), 2u);
    const Gamecore::MessageBoxData& first = model.getFirstMessage();
    EXPECT_EQ(first.getKind(), "message_with_picture");
    EXPECT_EQ(first.getTextId(), "messages/found");
    EXPECT_EQ(first.getScript(), "after.lua");
    EXPECT_EQ(first.getPicture(), "/pictures/map.png");
    // Both optional values are dereferenced next, so the test must stop if either is empty.
    ASSERT_TRUE(first.getPictureSize() && first.getPicturePivot());
    EXPECT_EQ(*first.getPictureSize(), Vector2(64.0f, 32.0f));
    EXPECT_EQ(*first.getPicturePivot(), Vector2(0.5f, 1.0f));
    EXPECT_TRUE(first.isAnsweredByHandler());
    EXPECT_TRUE(first.isRemovedOnOpen());
    model.popMessage();
    const Gamecore::MessageBoxData& second = model.getFirstMessage();
    EXPECT_EQ(second.getKind(), "confirmation");
    EXPECT_EQ(second.getScript(), std::nullopt);
    EXPECT_EQ(second.getPicture(), std::nullopt);
    EXPECT_EQ(second.getPictureSize(), std::nullopt);
    EXPECT_FALSE(second.isAnsweredByHandler());

    EXPECT_EQ(model.getLastDialogAnswer(), 2);
    EXPECT_TRUE(model.getJournal().isEnabled());
    const Gamecore::Tutorial& journalTutorial = model.getJournal().getTutorial();
    EXPECT_FALSE(journalTutorial.isEnabled());
    ASSERT_TRUE(journalTutorial.getActive());
    // This flag sets a journal step apart from an ordinary one, which is checked below to have it
    // off.
    EXPECT_TRUE(journalTutorial.getActive()->journalButtonAllowed_);
    EXPECT_EQ(journalTutorial.getActive()->closeScript_, "close.lua");

    const Gamecore::Tutorial& tutorial = model.getTutorial();
    EXPECT_FALSE(tutorial.isEnabled());
    ASSERT_TRUE(tutorial.getActive());
    const Gamecore::Tutorial::Active& step = *tutorial.getActive();
    EXPECT_EQ(step.kind_, Gamecore::Tutorial::Active::Information);
    EXPECT_EQ(step.x_, 300u);
    EXPECT_EQ(step.y_, 200u);
    EXPECT_EQ(step.anchor_, Vector2(0.25f, 0.75f));
    EXPECT_TRUE(step.arrowHidden_);
    // The step holds its text id as a CrcString, so the expected name is converted before
    // comparing.
    EXPECT_EQ(step.textId_, CrcString("tutorial/door"));
    EXPECT_EQ(step.closeScript_, "door_closed.lua");
    EXPECT_FALSE(step.journalButtonAllowed_);
    EXPECT_FALSE(step.hintButtonAllowed_);

    EXPECT_EQ(model.getCutscene().getName(), "intro");
    EXPECT_EQ(model.getTutorialObject(), "a.hall.door");
    EXPECT_TRUE(model.isInputLocked());
    EXPECT_EQ(model.getScriptedPuzzleCallbackObject(), "a.b.lever");
    EXPECT_EQ(model.getScriptedPuzzleProgressVarName(), "progress");
    EXPECT_FLOAT_EQ(model.getScriptedPuzzleProgressFillSpeed(), 0.5f);
}

class ModelRecordTest : public ModelTest
{
protected:
    void SetUp() override
    {
        // The base set-up clears the shared log and would be skipped without this call.
        ModelTest::SetUp();
        scratch_.write("rec/game_config.xml", R"(<game_config><start_location src="a.loc"/></game_config>)");
        // Filling the record looks up a.hall.door and its state shut, so this location has to
        // provide both.
        scratch_.write("rec/a.loc", R"(<location><sections>
  <main_explore name="hall"><object name="door"><state name="shut|open"/></object></main_explore>
</sections></location>)");
    }

    // A model whose record was loaded over a few stale values.
    void loadInto(Model& model, const std::function<void(Model&)>& load)
    {
        // Neither value is part of the expected record; the variable and the message must both
        // have vanished after loading.
        model.setVariable("stale", Gamecore::VariableVal(true));
        model.pushMessage(Gamecore::MessageBoxData("message", "messages/stale", std::nullopt, std::nullopt,
                                                   std::nullopt, std::nullopt, false, false));
        load(model);
    }
};

class ModelRecordFormTest : public ModelRecordTest, public ::testing::WithParamInterface<ArchiveForm>
{
};

TEST_P(ModelRecordFormTest, RecordComesBackInTheSameState)
{
    // The saved model is destroyed before the second is made, so everything the second shows came
    // through the stored archive.
    SerializeTest::StoredArchive stored(GetParam());
    {
        Model saved("/scratch/rec", 0);
        fillRecord(saved);
        stored.save(saved);
    }
    Model loaded("/scratch/rec", 0);
    loadInto(loaded, [&](Model& model) { stored.load(model); });
    expectFilledRecord(loaded);
}

// The binary layout as the game wrote it, read field by field and written
// again byte for byte.
TEST_F(ModelRecordTest, AWrittenRecordReadsFieldByFieldAndIsWrittenIdentically)
{
    // Opened as binary, since newline translation would change the bytes on some platforms.
    std::ifstream file(std::string(ORB_TEST_DATA_DIR) + "/tests/golden/model_record.bin", std::ios::binary);
    const SerializeUtils::Bytes written{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // A file that could not be opened gives no bytes, and the test stops here.
    ASSERT_FALSE(written.empty());

    Model loaded("/scratch/rec", 0);
    loadInto(loaded, [&](Model& model) {
        SerializeArchiveBinVecLoading arc(written);
        arc % model;
    });
    // Saved before the record is checked, because that check removes a message and the bytes would
    // then differ.
    SerializeTest::StoredArchive again(ArchiveForm::Binary);
    again.save(loaded);
    EXPECT_EQ(again.savedBytes(), written);
    expectFilledRecord(loaded);
}

TEST_P(ModelRecordFormTest, RecordSavedAfterLoadingFailedIsRefused)
{
    SerializeTest::StoredArchive stored(GetParam());
    {
        Model saved("/scratch/rec", 0);
        saved.markLoadingFailed();
        // A second change beside the flag: if the pause count arrived in the loading model, the
        // refusal would have come too late.
        saved.raisePauseCount();
        stored.save(saved);
    }
    Model loaded("/scratch/rec", 0);
    // Both forms refuse the record with the same exception type, and the pause count is still 0
    // afterwards.
    EXPECT_THROW(stored.load(loaded), TiXmlExt::Exception);
    EXPECT_EQ(loaded.getPauseCount(), 0);
}

// Each test runs once for each form and carries the form's name, so a failure shows which one
// broke.
INSTANTIATE_TEST_SUITE_P(Forms, ModelRecordFormTest, ::testing::Values(ArchiveForm::Binary, ArchiveForm::Xml),
                         [](const auto& info) { return SerializeTest::archiveFormName(info.param); });

// Chooses the serializer the save tests run on.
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
        // Both locations have a section of the same name, so one helper can read and set the flag
        // in either.
        const std::string location = "<location><sections><explore name='side'/></sections></location>";
        scratch_.write("save/game_config.xml", R"(<game_config><start_location src="a.loc"/></game_config>)");
        scratch_.write("save/a.loc", location);
        scratch_.write("save/b.loc", location);
        const std::filesystem::path file = folder_ / "profiles.dat";
        if (GetParam() == Store::Binary)
            store_ = std::make_unique<SerializerBinary>(file, 0);
        else
            store_ = std::make_unique<SerializerXml>(file, 0);
        // Done before a test asks for any archive, so saves and loads work on this new profile.
        store_->switchToProfile(*store_->addProfile("player"));
    }

    // Asking loads the location if it was not loaded yet, so a check that a location is still
    // unloaded has to come before this call.
    static bool firstEntryDone(Model& model, const std::string& location)
    {
        return model.getLocation(location)->getSection("side")->isFirstEntryDone();
    }

    // The model's own record goes under the name game, and its loaded locations go into separate
    // archives under their own names.
    void save(Model& model)
    {
        *store_->getSaveArchive("game", 1) % model;
        model.saveLocations(*store_);
    }

    // Members are destroyed in reverse order, so the store goes before the folder that holds its
    // file.
    TemporaryFolder folder_;
    std::unique_ptr<Serializer> store_;
};

TEST_P(ModelSaveTest, LocationsAreRestoredAtOnceWhenLoadedOrElseWhenTheyLoad)
{
    {
        Model saved("/scratch/save", 0);
        // Getting the location loads it, so both are loaded when the model is saved and both get
        // an archive.
        for (const char* name : {"a", "b"})
            saved.getLocation(name)->getSection("side")->setFirstEntryDone(true);
        saved.setHudEnabled(false);
        save(saved);
    }
    Model loaded("/scratch/save", 0);
    // This also loads location a before any archive is read; b stays unloaded, which gives the two
    // cases compared below.
    EXPECT_FALSE(firstEntryDone(loaded, "a"));
    *store_->getLoadArchive("game") % loaded;
    // Location a is already loaded and takes its state at once, while b has to take its state when
    // it loads.
    loaded.loadLocationArchives(*store_);

    EXPECT_FALSE(loaded.isHudEnabled());
    EXPECT_TRUE(firstEntryDone(loaded, "a"));
    // Must stand before the next line, which loads b and with it the stored flag.
    EXPECT_FALSE(loaded.findLocation("b")->isLoaded());
    EXPECT_TRUE(firstEntryDone(loaded, "b"));
}

// A location not loaded when the game is saved keeps what an earlier save
// stored for it.
TEST_P(ModelSaveTest, LocationNotLoadedKeepsItsEarlierArchive)
{
    {
        Model first("/scratch/save", 0);
        // Only b is loaded in this model, so the first save stores b and not a.
        first.getLocation("b")->getSection("side")->setFirstEntryDone(true);
        save(first);
    }
    {
        // Starts without reading the store, so this model knows nothing of the flag saved for b.
        Model second("/scratch/save", 0);
        second.getLocation("a")->getSection("side")->setFirstEntryDone(true);
        ASSERT_FALSE(second.findLocation("b")->isLoaded());
        // Writes an archive for a and must leave the one for b from the first save as it was.
        save(second);
    }
    Model loaded("/scratch/save", 0);
    *store_->getLoadArchive("game") % loaded;
    loaded.loadLocationArchives(*store_);
    // The two flags come from different saves: a from the second and b from the first.
    EXPECT_TRUE(firstEntryDone(loaded, "a"));
    EXPECT_TRUE(firstEntryDone(loaded, "b"));

    // Removes the archives of the locations only; the model's record under game stays.
    loaded.deleteLocationArchives(*store_);
    for (const char* name : {"a", "b"})
        EXPECT_FALSE(store_->getLoadArchive(name)) << name;
    EXPECT_TRUE(store_->getLoadArchive("game"));
}

// The lambda gives each run a readable name in place of an index.
INSTANTIATE_TEST_SUITE_P(Stores, ModelSaveTest, ::testing::Values(Store::Binary, Store::Xml),
                         [](const auto& info) { return info.param == Store::Binary ? "Binary" : "Xml"; });
}
