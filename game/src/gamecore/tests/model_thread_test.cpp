// The loading thread against the main thread: the order it loads in, its
// limit, stopping it and forbidding it.

#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/tests/pump_until.h"
#include "game/src/gamecore/tests/test_script_context.h"
#include "game/src/helpers/tests/mounted_scratch.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/logger/testing/temporary_folder.h"
#include "engine/internals/serialize/serializer_binary.h"

#include <gtest/gtest.h>
#include <physfs.h>
#include <tinyxml.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Gamecore::Model;
using GamecoreTest::pumpUntil;

std::string locationFile(const std::vector<std::string>& neighbours)
{
    std::string text = "<location><neighbours>";
    for (const std::string& name : neighbours)
        text += "<location name=\"" + name + "\"/>";
    return text + "</neighbours><sections/></location>";
}

std::vector<std::string> loadedNames(const Model& model)
{
    std::vector<std::string> names;
    model.forEachLocation([&](Gamecore::LocationBase& location) {
        if (location.isLoaded())
            names.push_back(location.getName());
    });
    return names;
}

class ModelThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LogCapture::instance().clear();
        context_.initDependencyParser();
    }

    // The game "/scratch/<folder>" starting in its first location.
    void writeGame(const std::string& folder, const std::vector<std::pair<std::string, std::vector<std::string>>>& map)
    {
        scratch_.write(folder + "/game_config.xml",
                       "<game_config><start_location src=\"" + map.front().first + ".loc\"/></game_config>");
        for (const auto& [name, neighbours] : map)
            scratch_.write((folder + "/").append(name).append(".loc"), locationFile(neighbours));
    }

    // Polls the flags the loading thread writes while it runs.
    static bool waitForLoading(const Model& model)
    {
        return pumpUntil([&] { return !model.isLoadingLocations(); });
    }

    MountedScratch scratch_;
    GamecoreTest::TestScriptContext context_;
};

TEST_F(ModelThreadTest, LoadsOutwardFromThePlayerWithinItsLimitThenEverything)
{
    // Name order alone would take y after m; the neighbour x comes first.
    writeGame("out", {{"m", {"x"}}, {"a", {}}, {"b", {}}, {"x", {"m", "y"}}, {"y", {"x"}}});
    Model model("/scratch/out", 0);

    model.initialize(context_);
    ASSERT_TRUE(waitForLoading(model));
    EXPECT_EQ(loadedNames(model), (std::vector<std::string>{"m", "x"}));
    EXPECT_FALSE(model.areAllLocationsLoaded());

    model.loadLocations();
    ASSERT_TRUE(waitForLoading(model));
    EXPECT_EQ(loadedNames(model), (std::vector<std::string>{"a", "b", "m", "x", "y"}));
    EXPECT_TRUE(model.areAllLocationsLoaded());
    EXPECT_TRUE(LogCapture::instance().contains("*** GAME MODEL COMPLETELY LOADED ***"));
    EXPECT_FALSE(model.isLoadingFailed());
}

TEST_F(ModelThreadTest, ASavedGamesLocationsAllTakeTheirArchivesBeforeTheThreadEnds)
{
    writeGame("saved", {{"m", {"x"}}, {"a", {}}, {"b", {}}, {"x", {"m"}}});
    const TemporaryFolder folder;
    SerializerBinary store(folder.path() / "profiles.bin", 0);
    store.switchToProfile(*store.addProfile("player"));
    {
        Model played("/scratch/saved", 0);
        played.forEachLocation([](Gamecore::LocationBase& location) {
            const std::lock_guard lock(location.getLoadLock());
            location.loadFromXmlFile();
        });
        played.saveLocations(store);
    }
    Model model("/scratch/saved", 0);
    model.loadLocationArchives(store);
    model.initialize(context_);
    model.finishLoadLocations();
    EXPECT_FALSE(model.isReadingSavedArchives());
    EXPECT_EQ(loadedNames(model), (std::vector<std::string>{"a", "b", "m", "x"})) << "past the limit of two";
    EXPECT_FALSE(model.isSavedArchiveDamaged());
}

TEST_F(ModelThreadTest, StopEndsTheThreadAfterTheLocationItIsLoading)
{
    std::vector<std::pair<std::string, std::vector<std::string>>> chain;
    for (int i = 0; i < 12; ++i)
    {
        char name[8];
        std::snprintf(name, sizeof(name), "l%02d", i);
        char next[8];
        std::snprintf(next, sizeof(next), "l%02d", i + 1);
        chain.push_back({name, {next}});
    }
    writeGame("chain", chain);
    Model model("/scratch/chain", 0);
    model.initialize(context_);
    ASSERT_TRUE(waitForLoading(model));

    // The thread waits at l05 while the stop is requested: once l04 is in, it
    // is a moment from blocking on l05's lock.
    Gamecore::LocationBase& held = *model.findLocation("l05");
    std::unique_lock lock(held.getLoadLock());
    model.loadLocations();
    ASSERT_TRUE(pumpUntil([&] { return model.findLocation("l04")->isLoaded(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::thread stopper([&] { model.stopLoadLocations(false); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    lock.unlock();
    stopper.join();

    EXPECT_FALSE(model.isLoadingLocations());
    EXPECT_FALSE(model.areAllLocationsLoaded());
    EXPECT_TRUE(LogCapture::instance().contains("*** STOPPED GAME LOADING ***"));
    EXPECT_TRUE(held.isLoaded());
    EXPECT_FALSE(model.findLocation("l06")->isLoaded());
    EXPECT_FALSE(model.findLocation("l11")->isLoaded());

    // Not forbidden: loading goes on when asked.
    model.loadLocations();
    ASSERT_TRUE(waitForLoading(model));
    EXPECT_TRUE(model.areAllLocationsLoaded());
}

TEST_F(ModelThreadTest, ForbiddenLoadingStartsNoThread)
{
    writeGame("forbid", {{"m", {"x"}}, {"x", {"y"}}, {"y", {}}});
    Model model("/scratch/forbid", 0);
    model.initialize(context_);
    model.stopLoadLocations(true);
    EXPECT_FALSE(model.isLoadingLocations());
    const std::vector<std::string> before = loadedNames(model);

    model.loadLocations();
    EXPECT_FALSE(model.isLoadingLocations());
    EXPECT_TRUE(LogCapture::instance().contains(
        "Gamecore::Model::loadLocations() - can't start loading locations because it is forbidden now (exiting game?"));
    EXPECT_EQ(loadedNames(model), before);
    EXPECT_FALSE(model.areAllLocationsLoaded());
}

// The main thread asks for locations the thread may be loading at the same
// moment: each is loaded by whichever gets there first.
TEST_F(ModelThreadTest, LocationsAskedForWhileTheThreadLoadsAreLoaded)
{
    writeGame("both", {{"m", {"x"}}, {"x", {"y"}}, {"y", {"z"}}, {"z", {}}});
    Model model("/scratch/both", 0);
    model.initialize(context_);
    ASSERT_TRUE(waitForLoading(model));
    model.loadLocations();
    for (const char* name : {"z", "y", "x"})
        EXPECT_NE(model.getLocation(name), nullptr);
    ASSERT_TRUE(waitForLoading(model));
    EXPECT_EQ(loadedNames(model), (std::vector<std::string>{"m", "x", "y", "z"}));
    EXPECT_TRUE(model.areAllLocationsLoaded());
    EXPECT_FALSE(model.isLoadingFailed());
}

// A location that does not load is tried once by the thread: its error is
// logged once, the others load and the thread ends. Only a load that throws
// marks the game's loading as failed.
struct UnloadableCase
{
    const char* name;
    const char* text; // nullptr: the file is gone after the folder scan
    const char* error;
    bool throws;
};

class UnloadableLocationTest : public ModelThreadTest, public ::testing::WithParamInterface<UnloadableCase>
{
};

TEST_P(UnloadableLocationTest, IsTriedOnceAndTheRestLoads)
{
    const UnloadableCase& tried = GetParam();
    writeGame("bad", {{"m", {"broken", "x"}}, {"x", {"broken"}}, {"z", {"broken"}}});
    scratch_.write("bad/broken.loc", tried.text ? tried.text : locationFile({}));
    Model model("/scratch/bad", 0);
    if (!tried.text)
        std::filesystem::remove(std::filesystem::path(PHYSFS_getRealDir("/scratch/bad/broken.loc")) / "bad/broken.loc");

    model.initialize(context_);
    ASSERT_TRUE(waitForLoading(model));
    // Each run goes on with what is left, as after any failed load.
    for (int run = 0; run < 3 && !model.areAllLocationsLoaded(); ++run)
    {
        model.loadLocations();
        ASSERT_TRUE(waitForLoading(model)) << "the thread keeps taking the broken location";
    }

    EXPECT_TRUE(model.areAllLocationsLoaded());
    EXPECT_EQ(loadedNames(model), (std::vector<std::string>{"m", "x", "z"}));
    EXPECT_EQ(LogCapture::instance().count(tried.error), 1u);
    EXPECT_EQ(model.isLoadingFailed(), tried.throws);
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnloadableLocationTest,
    ::testing::Values(UnloadableCase{"missing", nullptr, "Can't find location xml file", false},
                      UnloadableCase{"damaged", "<location><sections>", "Error while parsing xml file", false},
                      UnloadableCase{"no_root", "<place/>", "Can't find root tag 'location'", false},
                      UnloadableCase{"throwing", "<location><sections><bogus name='s'/></sections></location>",
                                     "Unknown section type 'bogus'", true}),
    [](const ::testing::TestParamInfo<UnloadableCase>& info) { return std::string(info.param.name); });

// Counts the loads of its locations; the first load waits in its last step,
// with the location not yet loaded, until the test opens the gate.
class GatedModel : public Model
{
public:
    explicit GatedModel(const std::string& rootPath)
        : Model(rootPath, 0, [this](const std::string& path, Model& model) {
              return std::make_unique<GatedLocation>(path, model, *this);
          })
    {
    }

    bool waitUntilFirstLoadWaits()
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return loads_ > 0; });
    }
    void openGate()
    {
        const std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    int loads() const
    {
        const std::lock_guard lock(mutex_);
        return loads_;
    }

private:
    class GatedLocation : public Gamecore::LocationBase
    {
    public:
        GatedLocation(const std::string& path, Model& model, GatedModel& gate) : LocationBase(path, model), gate_(gate)
        {
        }

    protected:
        void loadSpecXml(const TiXmlElement& /*root*/) override
        {
            std::unique_lock lock(gate_.mutex_);
            ++gate_.loads_;
            gate_.changed_.notify_all();
            gate_.changed_.wait(lock, [&] { return gate_.open_; });
        }

    private:
        GatedModel& gate_;
    };

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int loads_ = 0;
    bool open_ = false;
};

// The main thread asks for the location the thread is loading: it waits for
// the load lock and then finds the location loaded, so its sections are made
// once.
TEST_F(ModelThreadTest, ALocationAskedForDuringItsLoadIsLoadedOnce)
{
    scratch_.write("once/game_config.xml", "<game_config><start_location src=\"m.loc\"/></game_config>");
    scratch_.write("once/m.loc", "<location><sections><main_explore name=\"hall\"><object name=\"door\">"
                                 "<state name=\"shut\"/></object></main_explore><explore name=\"side\"/>"
                                 "</sections></location>");
    GatedModel model("/scratch/once");
    model.initialize(context_);
    ASSERT_TRUE(model.waitUntilFirstLoadWaits());
    EXPECT_FALSE(model.findLocation("m")->isLoaded());

    // Opened once this thread waits for the lock, past the check before it.
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        model.openGate();
    });
    Gamecore::LocationBase* asked = model.getLocation("m");
    opener.join();
    ASSERT_TRUE(waitForLoading(model));

    ASSERT_NE(asked, nullptr);
    EXPECT_TRUE(asked->isLoaded());
    EXPECT_EQ(model.loads(), 1);
    EXPECT_FALSE(LogCapture::instance().contains("trying to add a section with the same name"));
    EXPECT_TRUE(asked->getSection("hall") && asked->getSection("side"));
}
}
