// Locations read from their files in a game folder of the virtual file
// system: edition blocks, sections of every kind, neighbours, priorities,
// saved state and reloading.
#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/minigame.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/puzzle_desc.h"
#include "game/src/gamecore/script_context.h"
#include "game/src/gamecore/tests/test_puzzle.h"
#include "game/src/gamecore/tests/test_script_context.h"
#include "game/src/helpers/tests/logged_errors.h"

#include "game/src/gamecore/tests/pump_until.h"
#include "engine/externals/rs/resource_system.h"
#include "engine/externals/rs/tests/rs_test_support.h"
#include "engine/externals/rs/tests/virtual_folder.h"
#include "engine/externals/rs/thread_groups_scope.h"
#include "engine/internals/serialize/serializer_binary.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext_exceptions.h"

#include <physfs.h>
#include <tinyxml.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Gamecore::LocationBase;
using Gamecore::Section;
using Strings = std::vector<std::string>;

// The name has to match in three places: here, in the minigame type that the section test asks
// for, and in the folder under /minigames whose config.xml the fixture writes.
const Gamecore::PuzzleDesc<GamecoreTest::TestPuzzleModel> testPuzzle("location_test_puzzle");

const char* const puzzleConfig =
    "<config><scripts><on_enter src=''/><on_exit src=''/><on_finish src=''/><on_help src=''/></scripts>"
    "<skip allow_after_seconds='10'/><after_solved_idle_time value='1'/><extra_resource_dependencies/>"
    "<dial value='3'/></config>";

// A section with a door of two states, free to change without a view.
std::string mainWithDoor(const std::string& name)
{
    // The '|' separates the state names, and a freshly loaded door stands in "shut", the first of
    // them. The tests rely on that when they tell a restored door from an untouched one.
    return "<main_explore name='" + name + "'><object name='door'><state name='shut|open'/></object></main_explore>";
}

// The neighbours are names separated by single spaces. An empty string leaves the whole neighbours
// element out, and two spaces in a row would give a neighbour with an empty name.
std::string locationFile(const std::string& neighbours, const std::string& sections)
{
    std::string text = "<location>";
    if (!neighbours.empty())
    {
        text += "<neighbours>";
        for (std::size_t start = 0; start < neighbours.size();)
        {
            // The last name has no space after it, so find gives npos and min turns that into the
            // end of the string. For "a c" the first pass takes 0 to 1, "a", and the second takes
            // 2 to 3, "c"; start then becomes 4 and the loop ends.
            const std::size_t end = std::min(neighbours.find(' ', start), neighbours.size());
            text += "<location name='" + neighbours.substr(start, end - start) + "'/>";
            start = end + 1;
        }
        text += "</neighbours>";
    }
    return text + "<sections>" + sections + "</sections></location>";
}

// Each test gets a fresh resource system, a virtual folder with the files a model needs, and as
// many models as it asks for. Derived fixtures write their own location files after this
// constructor has run.
class LocationTest : public ::testing::Test
{
protected:
    LocationTest()
    {
        Rs::ResourceSystem::initialize(0);
        folder_.write(Gamecore::ScriptContext::preludePath, "function helper() end\n");
        folder_.write("/game/game_config.xml", "<game_config><start_location src='a.loc'/></game_config>");
        folder_.write("/minigames/location_test_puzzle/config.xml", puzzleConfig);
        folder_.write("/inventory/inventory.xml", "<inventory/>");
        folder_.write("/inventory/combinations.xml", "<combinations/>");
        // The test mini-game's configuration reads its own folder's file.
        folder_.write("/minigames/test_puzzle/config.xml", puzzleConfig);
        // The prelude and the configuration files are already written at this point, so the
        // context finds them.
        context_.initDependencyParser();
        // The log is one instance shared by all tests, so whatever earlier tests or this setup
        // left in it is dropped.
        log_.clear();
    }

    ~LocationTest() override
    {
        // Members are destroyed only after this body, so without the explicit clear the models
        // would still be alive when the resource system shuts down.
        models_.clear();
        Rs::ResourceSystem::shutdown();
    }

    // Several models may live side by side, for instance one that saves and one that restores.
    // They are held by pointer, so a reference returned earlier stays valid when the vector grows.
    Gamecore::Model& makeModel(int edition = 0)
    {
        models_.push_back(std::make_unique<Gamecore::Model>("/game", edition));
        // The tests load the locations themselves.
        models_.back()->stopLoadLocations(true);
        models_.back()->initialize(context_);
        // Messages of the initialization do not count as errors of the test. This also drops what
        // the test logged before, so errors have to be checked before the next model is made.
        log_.clear();
        return *models_.back();
    }

    // The model's location of the file, added when the folder scan missed it.
    static LocationBase& location(Gamecore::Model& model, const std::string& path)
    {
        // Looking it up first keeps one location for each path: a second call with the same model
        // and path gives the same object, which the model owns.
        if (LocationBase* found = model.findLocation(path))
            return *found;
        return model.addLocation(std::make_unique<LocationBase>(path, model));
    }

    // Nothing is checked on the way, so the location must be loaded and its main section must have
    // an object called "door".
    static Gamecore::Sections::ExploreObject& door(const LocationBase& location)
    {
        return *location.getMainSection()->getExplore()->getObject("door");
    }

    Strings errors() const { return loggedErrors(log_); }

    RsTest::VirtualFolder folder_;
    LogCapture& log_ = LogCapture::instance();
    GamecoreTest::TestScriptContext context_;
    // Declared after the context, which the models are initialized with.
    std::vector<std::unique_ptr<Gamecore::Model>> models_;
};

// The children of the root element that survive the cutting.
Strings survivors(const TiXmlDocument& document)
{
    // Only elements are listed, in document order. Comments, such as edition markers left in the
    // text, do not show up.
    Strings names;
    for (const TiXmlElement* child = document.RootElement()->FirstChildElement(); child;
         child = child->NextSiblingElement())
        names.emplace_back(child->Value());
    return names;
}

TEST_F(LocationTest, EditionBlocksOfOtherEditionsAreCutBeforeParsing)
{
    // Each block is cut even where it would not parse, and a block of the
    // same edition may appear twice.
    folder_.write("/game/editions.loc", "<location>"
                                        "<!--orig-begin--><orig/><!--orig-end-->"
                                        "<!--ce-begin--><ce/><broken<!--ce-end-->"
                                        "<!--free-begin--><free/><!--free-end-->"
                                        "<!--scr-begin--><scr/><!--scr-end-->"
                                        "<all/>"
                                        "<!--ce-begin--><ce2/><!--ce-end-->"
                                        "</location>");
    // Edition 0 keeps the orig block, 2 the free one and 4 the scr one. Edition 3 owns no block in
    // this file, so only the element outside the blocks remains.
    const struct
    {
        int edition;
        Strings kept;
    } cases[] = {
        {0, {"orig", "all"}},
        {2, {"free", "all"}},
        {4, {"scr", "all"}},
        {3, {"all"}},
    };
    for (const auto& c : cases)
    {
        const auto document = LocationBase::loadLocationXml("/game/editions.loc", c.edition);
        ASSERT_TRUE(document) << c.edition;
        EXPECT_EQ(survivors(*document), c.kept) << c.edition;
    }
    // The collectors' own block does not parse: the whole file fails.
    EXPECT_FALSE(LocationBase::loadLocationXml("/game/editions.loc", 1));
    // Exactly one error also shows that the four loads above reported nothing, although the text
    // they cut contains the broken tag.
    EXPECT_EQ(errors().size(), 1u);
    EXPECT_TRUE(errors().at(0).starts_with("Error while parsing xml file '/game/editions.loc'"));

    folder_.write("/game/collectors.loc", "<location><!--orig-begin--><orig/><!--orig-end-->"
                                          "<!--ce-begin--><ce/><!--ce-end--></location>");
    // With a block that parses, edition 1 keeps its own content and loses the orig block. The
    // failure above therefore came from the broken tag and not from the edition.
    const auto collectors = LocationBase::loadLocationXml("/game/collectors.loc", 1);
    ASSERT_TRUE(collectors);
    EXPECT_EQ(survivors(*collectors), Strings{"ce"});
}

TEST_F(LocationTest, AnUnclosedBlockOrAMissingFileLeavesTheLocationNotLoaded)
{
    // The marker stands after the closing root tag and has no end marker. For edition 0 it opens a
    // block to be cut, and the search for its end fails the whole file, although the location
    // before it is complete.
    folder_.write("/game/a.loc", locationFile("", mainWithDoor("a")) + "<!--ce-begin-->");
    folder_.write("/game/b.loc", locationFile("", mainWithDoor("b")) + "<!--ce-begin-->");
    Gamecore::Model& model = makeModel(0);

    LocationBase& a = location(model, "/game/a.loc");
    a.loadFromXmlFile();
    EXPECT_FALSE(a.isLoaded());
    EXPECT_FALSE(a.getSection("a"));
    // The failure is logged and leaves the location empty, but it does not throw, unlike an
    // unknown section kind. It is checked here because making the next model clears the log.
    EXPECT_EQ(errors(), Strings{"/game/a.loc : Can't find ending define '<!--ce-end-->'"});

    // The collectors' own unclosed block is only a comment.
    Gamecore::Model& collectors = makeModel(1);
    LocationBase& b = location(collectors, "/game/b.loc");
    b.loadFromXmlFile();
    EXPECT_TRUE(b.isLoaded());

    // This location belongs to the first model, whose reference is still valid after the second
    // was made. The list below holds one error because the log was cleared in between.
    LocationBase& missing = location(model, "/game/gone.loc");
    missing.loadFromXmlFile();
    EXPECT_FALSE(missing.isLoaded());
    EXPECT_EQ(errors(), Strings{"/game/gone.loc : Can't find location xml file '/game/gone.loc'"});
}

TEST_F(LocationTest, SectionsOfEveryKindWithSrcDuplicatesAndASecondMain)
{
    // A section's src is relative to the game folder, so "a/main.xml" in the location file means
    // this path.
    folder_.write("/game/a/main.xml", mainWithDoor("a"));
    // The root tag is deliberately not 'explore', so this file is refused and the section has to
    // do with the element that refers to it.
    folder_.write("/game/a/side.xml", "<other name='elsewhere'/>");
    folder_.write("/game/a.loc", locationFile("b", R"(
        <main_explore name="ignored" src="a/main.xml"/>
        <explore name="side" src="a/side.xml" content_mode="inset"><inset_rect x="1" y="2" width="3" height="4"/></explore>
        <minigame name="safe" type="location_test_puzzle"/>
        <main_explore name="second"/>
        <explore name="side"/>)"));
    Gamecore::Model& model = makeModel();
    LocationBase& a = location(model, "/game/a.loc");
    a.loadFromXmlFile();
    ASSERT_TRUE(a.isLoaded());
    // The exact list also fixes the order, which is that of the elements: the refused src of the
    // second, the extra main section of the fourth and the repeated name of the fifth. None of the
    // three stops the load.
    EXPECT_EQ(errors(),
              (Strings{"/game/a.loc : a/side.xml : Can't find root tag 'explore'",
                       "/game/a.loc : Gamecore::LocationBase::loadConfig: main explore section is already set",
                       "/game/a.loc : Gamecore::Explore: trying to add a section with the same name 'side'"}));

    // The main section comes from its own file, under that file's name.
    ASSERT_EQ(a.getMainSection(), a.getSection("a"));
    EXPECT_EQ(a.getMainSection()->getContentMode(), Section::CM_Location);
    EXPECT_TRUE(a.getMainSection()->getExplore()->getObject("door"));
    EXPECT_FALSE(a.getSection("ignored"));
    // The refused second main section is not kept as an ordinary section either.
    EXPECT_FALSE(a.getSection("second"));
    // Built from the referring element, whose content mode it keeps.
    ASSERT_TRUE(a.getSection("side"));
    EXPECT_EQ(a.getSection("side")->getContentMode(), Section::CM_Inset);
    ASSERT_TRUE(a.getSection("safe"));
    EXPECT_TRUE(a.getSection("safe")->getMinigame());
    // The name is kept as the file writes it, though no location "b" exists.
    EXPECT_EQ(a.getNeighbours(), Strings{"b"});
    EXPECT_FALSE(a.getMusicPlaylist());
}

TEST_F(LocationTest, AnUnknownSectionKindOrMinigameAbortsTheLoad)
{
    const struct
    {
        const char* section;
        const char* error;
    } cases[] = {
        {"<cutscene name='x'/>", "Unknown section type 'cutscene'"},
        {"<minigame name='x' type='nothing'/>", "Unknown minigame type 'nothing'"},
    };
    for (const auto& c : cases)
    {
        // The good main section comes first, so it has already been read when the bad one aborts
        // the load. That gives the check for leftovers something to find.
        folder_.write("/game/a.loc", locationFile("", mainWithDoor("a") + c.section));
        Gamecore::Model& model = makeModel();
        LocationBase& a = location(model, "/game/a.loc");
        // Here the error is logged and also thrown, so a caller that loads such a file has to
        // expect an exception.
        EXPECT_THROW(a.loadFromXmlFile(), TiXmlExt::Exception) << c.section;
        EXPECT_FALSE(a.isLoaded());
        EXPECT_EQ(errors(), Strings{std::string("/game/a.loc : ") + c.error});
        // Nothing of the failed load is left to meet a second attempt.
        EXPECT_FALSE(a.getSection("a"));
        log_.clear();
        EXPECT_THROW(a.loadFromXmlFile(), TiXmlExt::Exception);
        // The second attempt has to give the same single error. A main section left over from the
        // first would add a complaint about a main section that is already set.
        EXPECT_EQ(errors(), Strings{std::string("/game/a.loc : ") + c.error});
    }
}

// Four loaded locations: a names b, b names a and c, c names b, and d names none. The player
// stands in a, so c can be reached only through b.
class NeighbourTest : public LocationTest
{
protected:
    NeighbourTest()
    {
        folder_.write("/game/a.loc", locationFile("b", mainWithDoor("a")));
        folder_.write("/game/b.loc", locationFile("a c", mainWithDoor("b") + "<explore name='side'/>"));
        folder_.write("/game/c.loc", locationFile("b", mainWithDoor("c")));
        folder_.write("/game/d.loc", locationFile("", mainWithDoor("d")));
        Gamecore::Model& model = makeModel();
        for (const char* path : {"/game/a.loc", "/game/b.loc", "/game/c.loc", "/game/d.loc"})
        {
            LocationBase& loaded = location(model, path);
            std::lock_guard lock(loaded.getLoadLock());
            // The state is read under the load lock, so a location that is already loaded is not
            // loaded a second time.
            if (!loaded.isLoaded())
                loaded.loadFromXmlFile();
        }
        model.setCurrentLocationName("a");
    }

    Gamecore::Model& model() { return *models_.front(); }
    // Takes the short name, where the door's locations are given as full paths. The result is not
    // checked, so the name must be one of the four.
    LocationBase& at(const char* name) { return *model().findLocation(name); }
    static void leadTo(const LocationBase& from, Strings locations)
    {
        // The list belongs to the door's current state and replaces what that state had; an empty
        // list takes the way away again.
        door(from).getCurrentState()->setLocations(std::move(locations));
    }
    // Each section's priority, or "-" without a resource group.
    static std::string priorities(const LocationBase& location)
    {
        // Sections come in the order of forEachSection, each followed by a space, so the expected
        // strings end in one: "b=8 side=- " is a main section with priority 8 and a side section
        // without a group.
        std::string out;
        location.forEachSection([&](const Section& section) {
            out += section.getName() + "=" +
                   (section.getResourceGroup() ? std::to_string(section.getResourceGroup()->priority_) : "-") + " ";
        });
        return out;
    }
};

TEST_F(NeighbourTest, ANeighboursNeighbourCountsOnlyWhileTheNeighbourIsReachable)
{
    EXPECT_TRUE(at("a").hasNeighbour(at("b"), 1));
    EXPECT_FALSE(at("a").hasNeighbour(at("c"), 1));
    // Distance alone is not enough: b names c, but no door state in a leads to b yet. The name "b"
    // does not occur in "/game/c.loc", so a has no direct match either.
    EXPECT_FALSE(at("a").hasNeighbour(at("c"), 2));
    leadTo(at("a"), {"/game/b.loc"});
    EXPECT_TRUE(at("a").hasNeighbour(at("c"), 2));
    // The way through b does not shorten the distance: c still counts only from 2 on.
    EXPECT_FALSE(at("a").hasNeighbour(at("c"), 1));
    // A name counts wherever it appears in the other's path.
    EXPECT_TRUE(at("b").hasNeighbour(at("d"), 1)) << "'a' is part of '/game/'";
}

TEST_F(NeighbourTest, PrioritiesOfTheNeighboursFollowWhereThePlayerCanGo)
{
    model().updateSectionsPriorities();
    EXPECT_EQ(priorities(at("a")), "a=0 ");
    // Not reachable: only the neighbour's main section loads.
    EXPECT_EQ(priorities(at("b")), "b=8 side=- ");
    // At the default distance c gets no group at all, since it is a neighbour of b and not of a.
    EXPECT_EQ(priorities(at("c")), "c=- ");

    // Once a leads to b, the side section of b gets a group too, with the same 8 as the main
    // section.
    leadTo(at("a"), {"/game/b.loc"});
    model().updateSectionsPriorities();
    EXPECT_EQ(priorities(at("b")), "b=8 side=8 ");
    leadTo(at("b"), {});
    // A section that the door of b leads to changes from 8 to 6, while the main section stays at
    // 8. The door of a still leads to b here.
    door(at("b")).getCurrentState()->setSections({"side"});
    model().updateSectionsPriorities();
    EXPECT_EQ(priorities(at("b")), "b=8 side=6 ");

    // At distance 2 the way from a through b counts, so c gets its first group. It depends on the
    // door of a still leading to b.
    model().setLocationNeighboursToLoadMaxDistance(2);
    model().updateSectionsPriorities();
    EXPECT_EQ(priorities(at("c")), "c=8 ");
    EXPECT_EQ(errors(), Strings{});
    for (const char* name : {"a", "b", "c", "d"})
        at(name).clear();
}

// A section's record of one value, where a section holds more.
class CutShortSection : public Serializable
{
public:
    // Writes one bool and nothing more, so a real section that reads this record runs out of data.
    void serialize(SerializeArchive& arc) override
    {
        bool firstEntryDone = true;
        arc % firstEntryDone;
    }
};

class LocationSaveTest : public LocationTest
{
protected:
    LocationSaveTest() : store_(scratch_ / "profiles.bin", 0)
    {
        // The store was constructed from its path before this body ran; the folder is there before
        // the first profile is added.
        std::filesystem::create_directories(scratch_);
        // Saving and restoring go through the current profile, so one is chosen before any test
        // uses the store.
        store_.switchToProfile(*store_.addProfile("Guest"));
        folder_.write("/game/a.loc", locationFile("", mainWithDoor("a") + "<explore name='side'/>"));
    }
    ~LocationSaveTest() override { std::filesystem::remove_all(scratch_); }

    // Always loads, without asking whether the location is loaded already, so call it once for
    // each model. The lock is released on return, and a test may take it again.
    LocationBase& loaded(Gamecore::Model& model)
    {
        LocationBase& a = location(model, "/game/a.loc");
        const std::lock_guard lock(a.getLoadLock());
        a.loadFromXmlFile();
        return a;
    }

    // Must stay declared before the store, whose initializer uses it. The process id keeps test
    // processes that run at the same time out of each other's folder.
    const std::filesystem::path scratch_ =
        std::filesystem::temp_directory_path() / ("location_test_" + std::to_string(::getpid()));
    SerializerBinary store_;
};

TEST_F(LocationSaveTest, ANotLoadedLocationKeepsItsOldArchiveAndAPendingOneIsAppliedAtTheEndOfTheLoad)
{
    LocationBase& first = loaded(makeModel());
    door(first).gotoState("open", true);
    first.save(store_);

    // Not loaded: nothing written over the door's saved state.
    Gamecore::Model& second = makeModel();
    // This location has no door to save. If it wrote an empty record, the "open" saved just above
    // would be lost and the checks below would find "shut".
    location(second, "/game/a.loc").save(store_);

    Gamecore::Model& third = makeModel();
    LocationBase& waiting = location(third, "/game/a.loc");
    // There is nothing to restore into yet, so the record waits and the load applies it once the
    // sections exist.
    waiting.receiveLoadArchive(store_);
    EXPECT_FALSE(waiting.isLoaded());
    {
        const std::lock_guard lock(waiting.getLoadLock());
        waiting.loadFromXmlFile();
    }
    EXPECT_EQ(door(waiting).getCurrentState()->getName(), "open");

    // A loaded location restores at once, and only once.
    LocationBase& ready = loaded(makeModel());
    ready.receiveLoadArchive(store_);
    EXPECT_EQ(door(ready).getCurrentState()->getName(), "open");
    door(ready).gotoState("shut", true);
    // If the archive had been kept after its first use, this reload would open the door again.
    ready.reload();
    EXPECT_EQ(door(ready).getCurrentState()->getName(), "shut");
    EXPECT_EQ(errors(), Strings{});
}

TEST_F(LocationSaveTest, ARecordThatDoesNotReadMarksTheSavedGameDamagedAndIsNotTakenAgain)
{
    struct Case
    {
        const char* name;
        bool loadedFirst; // the record arrives at a loaded location, else at the end of its load
    };
    for (const Case c : {Case{"at the end of the load", false}, Case{"at a loaded location", true}})
    {
        SCOPED_TRACE(c.name);
        // The main section's record, of one value where it holds more.
        {
            // The record is written by hand in the layout a location reads: the number of
            // sections, then for each its name and its data. The key "a" is the location's name,
            // and the inner block releases the archive before anything reads it.
            const SerializeArchivePtr arc = store_.getSaveArchive("a", LocationBase::archiveVersion);
            std::uint32_t sections = 1;
            std::string name = "a";
            CutShortSection section;
            *arc % sections % name % section;
        }
        Gamecore::Model& model = makeModel();
        LocationBase& a = location(model, "/game/a.loc");
        if (c.loadedFirst)
        {
            // Finds the same location as above by its path, so this loads the one that a refers
            // to.
            loaded(model);
            // With the sections already there, the record is read at once and the exception comes
            // out of this call. The location stays loaded, whereas a failure during a load empties
            // it.
            EXPECT_THROW(a.receiveLoadArchive(store_), TiXmlExt::Exception);
            EXPECT_TRUE(a.isLoaded());
        }
        else
        {
            EXPECT_TRUE(a.receiveLoadArchive(store_)) << "it waits for the load";
            const std::lock_guard lock(a.getLoadLock());
            EXPECT_THROW(a.loadFromXmlFile(), TiXmlExt::Exception);
            EXPECT_FALSE(a.isLoaded());
            EXPECT_EQ(a.getSection("a"), nullptr) << "nothing of the failed load is left";
        }
        // Both ways have to mark the model, wherever the exception came out.
        EXPECT_TRUE(model.isSavedArchiveDamaged());
        if (!c.loadedFirst)
        {
            // The inner guard above has released the lock by now, so it can be taken again for the
            // second load.
            const std::lock_guard lock(a.getLoadLock());
            a.loadFromXmlFile();
            EXPECT_TRUE(a.isLoaded()) << "a later load starts afresh, without the record";
        }
        EXPECT_EQ(door(a).getCurrentState()->getName(), "shut");
    }
}

TEST_F(LocationSaveTest, ASavedSectionThatIsGoneIsSkippedWithAWarning)
{
    loaded(makeModel()).save(store_);
    // The saved record still holds "side", but the file read from now on does not.
    folder_.write("/game/a.loc", locationFile("", mainWithDoor("a")));
    LocationBase& fewer = loaded(makeModel());
    // The door is moved away from its saved state first, so finding it "shut" again proves that
    // its record was applied although another section's was skipped.
    door(fewer).gotoState("open", true);
    fewer.receiveLoadArchive(store_);
    EXPECT_EQ(door(fewer).getCurrentState()->getName(), "shut");
    EXPECT_TRUE(log_.contains("could not load section 'side' - no such section found"));
}

TEST_F(LocationSaveTest, AReloadWaitsForTheLoadLockAndReadsTheFileAgain)
{
    LocationBase& a = loaded(makeModel());
    Section* before = a.getSection("side");
    // Until this is unlocked, use only EXPECT and not ASSERT. An early return would destroy the
    // future first, and its destructor waits for a reload that is itself waiting for this lock.
    std::unique_lock held(a.getLoadLock());
    folder_.write("/game/a.loc", locationFile("x", mainWithDoor("a")));
    std::future<void> reload = std::async(std::launch::async, [&] { a.reload(); });
    // A timeout means the reload is still blocked. One that did not take the lock would normally
    // be done within the 50 ms.
    EXPECT_EQ(reload.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    // Nothing was cleared behind the holder's back.
    EXPECT_EQ(a.getSection("side"), before);
    EXPECT_TRUE(a.isLoaded());
    held.unlock();
    // Waits for the other thread to finish, so the checks below do not race with it, and passes on
    // an exception the reload may have thrown.
    reload.get();
    EXPECT_TRUE(a.isLoaded());
    EXPECT_FALSE(a.getSection("side"));
    EXPECT_EQ(a.getNeighbours(), Strings{"x"});
}

// The loader threads' and the main thread's resource work, run here until none is left.
bool settleResources()
{
    Rs::ResourceSystem& system = Rs::ResourceSystem::instance();
    // The limit turns work that never settles into a false result instead of a hanging test.
    // Loader work runs first, so the main thread's part can finish it in the same pass.
    for (int pass = 0; pass < 1000 && !system.isIdle(); ++pass)
    {
        system.processLoaderIteration();
        system.processMainThreadIterations();
    }
    return system.isIdle();
}

// A reload builds the sections' views again on the loader threads while the
// old views go: a picture the new view binds to must not be unloaded under it.
TEST_F(LocationSaveTest, AReloadKeepsTheResourcesOfTheSectionsTheFileStillHasAndUnloadsTheOthers)
{
    RsTest::ScriptedMan pictures;
    LocationBase& a = loaded(makeModel());
    Rs::ResourceSystem& system = Rs::ResourceSystem::instance();
    // Gives the section a new group and loads one picture under that group's mask. This ties the
    // picture to the section, so the fate of the section decides whether it is unloaded.
    const auto pictureOf = [&](const char* section, const char* name) -> RsTest::ScriptedResource& {
        Section& owner = *a.getSection(section);
        owner.setResourceGroup(system.createGroup());
        RsTest::ScriptedResource& picture = pictures.request(name);
        const Rs::ThreadGroupsScope scope(owner.getResourceGroup()->mask_);
        pictures.loadResourceAsync(picture);
        return picture;
    };
    RsTest::ScriptedResource& kept = pictureOf("a", "/kept.png");
    RsTest::ScriptedResource& lost = pictureOf("side", "/lost.png");
    ASSERT_TRUE(settleResources());
    ASSERT_TRUE(kept.isLoaded() && lost.isLoaded());
    // Copied as a value, because the section and its group are looked up anew after the reload.
    const std::uint64_t keptMask = a.getSection("a")->getResourceGroup()->mask_;
    // Drops the entries of the first loads, so the journal shows only what the reload causes.
    pictures.clearJournal();

    folder_.write("/game/a.loc", locationFile("", mainWithDoor("a")));
    // Only "a" is left in the file. Its group has to be carried over to the section read anew,
    // while the group of "side" goes.
    a.reload();
    EXPECT_TRUE(kept.isLoaded()) << "no unload of the kept section's picture is even planned";
    ASSERT_TRUE(a.getSection("a")->getResourceGroup());
    EXPECT_EQ(a.getSection("a")->getResourceGroup()->mask_, keptMask);
    EXPECT_FALSE(a.getSection("side"));
    ASSERT_TRUE(settleResources());
    // The whole journal is compared, so unloading the kept picture and loading it again would fail
    // here, even though it ends up loaded.
    EXPECT_EQ(pictures.journal(), Strings{"unload /lost.png"});
    EXPECT_TRUE(kept.isLoaded());
    EXPECT_EQ(errors(), Strings{});
}

// A model that tells, from another thread, whether a section's view lock is
// free each time it makes a section's resource, as recomputed priorities do.
class ViewLockProbeModel : public Gamecore::Model
{
public:
    ViewLockProbeModel()
        : Model("/game", 0,
                [](const std::string& path, Model& model) { return std::make_unique<LocationBase>(path, model); })
    {
    }

    Rs::Resource* createResource(const CrcString& name) override
    {
        // The attempt runs on another thread because trying a lock from the thread that may hold
        // it does not tell whether others could take it. Waiting for the result keeps the answers
        // in order, and the vector is touched by the calling thread only.
        if (probed)
            freeWhileCreating.push_back(std::async(std::launch::async, [this] {
                                            // A plain lock would hang if the caller held the view
                                            // lock, since the caller is waiting for this very
                                            // result. Trying gives false instead.
                                            const std::unique_lock lock(probed->getViewLock(), std::try_to_lock);
                                            return lock.owns_lock();
                                        }).get());
        return Model::createResource(name);
    }

    // Null until the test sets it, so resources made while the model is being set up leave no
    // answer.
    const Section* probed = nullptr;
    std::vector<bool> freeWhileCreating;
};

// A loader thread takes a section's view lock while it holds a resource's
// loading mutex: a state change lets the view lock go before it reaches the
// resource system.
TEST_F(LocationTest, AStateChangeRecomputesThePrioritiesAfterLettingTheViewLockGo)
{
    folder_.write("/game/a.loc", locationFile("", mainWithDoor("a") + "<explore name='side'/>"));
    ViewLockProbeModel model;
    model.stopLoadLocations(true);
    model.initialize(context_);
    LocationBase& a = location(model, "/game/a.loc");
    {
        const std::lock_guard lock(a.getLoadLock());
        a.loadFromXmlFile();
    }
    model.setCurrentLocationName("a");
    // Set on the state the door is not in yet, so "side" becomes reachable only through the change
    // below.
    door(a).findState("open")->setSections({"side"});
    model.probed = a.getMainSection();

    ASSERT_TRUE(door(a).gotoState("open"));
    // Two resources are made during the change, and the view lock is free both times. An empty
    // vector would fail as well, so the test also notices if the priorities are not recomputed.
    EXPECT_EQ(model.freeWhileCreating, (std::vector<bool>{true, true}));
    a.clear();
}

// The sample game as it ships, loading behind the player: the neighbour
// distance its configuration gives machines with 512 MB or more, goto
// hotspots leading from location to location, and the priorities recomputed
// on the main thread while the loading thread fills the locations in.
class SampleGameLoadingTest : public ::testing::Test
{
protected:
    // Resolves a hotspot's location the way the game's context does: the
    // object's "src" variable, a path under the game folder.
    class SampleScriptContext : public GamecoreTest::TestScriptContext
    {
    public:
        // Replaces a call with the variable's value in quotes: with src set to
        // "/scenes/attic.loc", the argument getObjectVar(this, "src") becomes "/scenes/attic.loc".
        // Without an object, with other text or with an unknown variable, the argument stays as it
        // is.
        void preprocessDependentArg(std::string& argument, const std::string& /*scriptPath*/,
                                    const Gamecore::Sections::ExploreObject* object) override
        {
            const std::string call = "getObjectVar(this, \"";
            // The call text ends with the opening quote, so the search starts behind it and finds
            // the closing one.
            const std::size_t closing = argument.find('"', call.size());
            if (!object || !argument.starts_with(call) || closing == std::string::npos)
                return;
            if (const std::string* value = object->findVariable(argument.substr(call.size(), closing - call.size())))
                argument = "\"" + *value + "\"";
        }
        std::string resolveLocationPath(const std::string& locationName) override
        {
            // "attic" becomes "/scenes/attic.loc", while a path that begins with a slash is taken
            // as it is.
            return locationName.starts_with("/") ? locationName : "/scenes/" + locationName + ".loc";
        }
    };

    SampleGameLoadingTest()
    {
        // PhysFS is set up once for the process and may already be running; the destructor only
        // takes the mounted folder out again.
        if (!PHYSFS_isInit())
            PHYSFS_init(nullptr);
        PHYSFS_mount(sampleData_.c_str(), nullptr, 1);
        Rs::ResourceSystem::initialize(0);
        context_.initDependencyParser();
        log_.clear();
    }

    ~SampleGameLoadingTest() override
    {
        // The models are local to the test body, so they are gone before this shutdown.
        Rs::ResourceSystem::shutdown();
        PHYSFS_unmount(sampleData_.c_str());
    }

    // The distance of the configuration's policy for the most memory.
    static unsigned shippedNeighbourDistance()
    {
        TiXmlDocument config((std::string(ORB_TEST_DATA_DIR) + "/../../../data/resources/config.xml").c_str());
        EXPECT_TRUE(config.LoadFile());
        unsigned distance = 1;
        // Starts below zero, so even a policy without a memory value, read as 0, is considered. Of
        // two policies with equal memory the first wins; memory 128 with distance 1 and then 512
        // with distance 2 give 2.
        int mostMemory = -1;
        // The handle carries a null through the chain, so a configuration without one of these
        // elements gives no policies and the distance stays 1.
        const TiXmlElement* policies = TiXmlHandle(&config)
                                           .FirstChildElement("config")
                                           .FirstChildElement("locations")
                                           .FirstChildElement("neighbours_to_load")
                                           .ToElement();
        for (const TiXmlElement* policy = policies ? policies->FirstChildElement("policy") : nullptr; policy;
             policy = policy->NextSiblingElement("policy"))
        {
            int memory = 0;
            int maxDistance = 0;
            policy->QueryIntAttribute("memory", &memory);
            policy->QueryIntAttribute("max_distance", &maxDistance);
            if (memory > mostMemory)
            {
                mostMemory = memory;
                distance = static_cast<unsigned>(maxDistance);
            }
        }
        return distance;
    }

    const std::string sampleData_ = std::string(ORB_TEST_DATA_DIR) + "/../../../data/resources";
    LogCapture& log_ = LogCapture::instance();
    SampleScriptContext context_;
};

// The player continues in the workshop and walks into the cellar, which
// loads at once while the thread loads the attic; every frame recomputes the
// priorities, and with hot reloads a location's file changes as well.
TEST_F(SampleGameLoadingTest, PrioritiesAndReloadsOnTheMainThreadMeetTheLoadingThreadSafely)
{
    const unsigned distance = shippedNeighbourDistance();
    // The last check needs distance 2, as the cellar is reached only through the yard, so a
    // changed configuration stops the test here.
    ASSERT_EQ(distance, 2u);
    for (const bool hotReloads : {false, true})
    {
        SCOPED_TRACE(hotReloads ? "with hot reloads" : "priorities only");
        Gamecore::Model model("/scenes", 0);
        // Distance and current location are set before initialize, so they already hold when
        // loading begins. Unlike in the tests above, loading is not stopped here.
        model.setLocationNeighboursToLoadMaxDistance(distance);
        model.setCurrentLocationName("workshop");
        model.initialize(context_);
        ASSERT_TRUE(model.getLocation("cellar"));
        int frame = 0;
        // One frame of the main thread; it returns true once the model has no location loading.
        const auto frameUntilLoaded = [&] {
            model.updateSectionsPriorities();
            // Odd frames take the attic and even ones the yard. The counter runs on through both
            // waits, and only a location that is already loaded is reloaded, so the loading
            // thread's first load is left to it.
            LocationBase& changed = *model.findLocation(++frame % 2 ? "attic" : "yard");
            if (hotReloads && changed.isLoaded())
                changed.reload();
            return !model.isLoadingLocations();
        };
        ASSERT_TRUE(GamecoreTest::pumpUntil(frameUntilLoaded));
        // The first wait ends when the thread has nothing left to do, which need not mean that
        // every location is loaded. This asks for the rest, and the assertion after the second
        // wait checks it.
        model.loadLocations();
        ASSERT_TRUE(GamecoreTest::pumpUntil(frameUntilLoaded));
        ASSERT_TRUE(model.areAllLocationsLoaded());

        // The workshop leads to the attic, whose neighbour is the workshop
        // only; the yard leads back to the workshop and so on to the cellar:
        // at distance 2 every main view gets a priority.
        model.updateSectionsPriorities();
        for (const char* name : {"attic", "cellar", "yard"})
        {
            const Section* main = model.findLocation(name)->getMainSection();
            ASSERT_TRUE(main && main->getResourceGroup()) << name;
        }
        // The log is not cleared between the two passes, so this list covers everything since the
        // fixture was set up.
        EXPECT_EQ(loggedErrors(log_), Strings{});
    }
}
}
