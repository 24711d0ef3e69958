// Sections: what the base reads from a section element, and the view its
// resource builds and tears down on the resource system's real loader thread
// as the location requests and unloads it.
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/section.h"
#include "game/src/gamecore/section_resource.h"
#include "game/src/gamecore/tests/pump_until.h"
#include "game/src/gamecore/tests/test_model.h"
#include "game/src/helpers/tests/data_test_world.h"
#include "game/src/helpers/tests/logged_errors.h"
#include "game/src/helpers/tests/mounted_scratch.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/tests/image_encoders.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/externals/rs/resource_system.h"
#include "engine/externals/rs/typed/resource_name.h"
#include "engine/internals/sound/sound_man.h"
#include "engine/internals/sound_al/sound_system_al.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
using Gamecore::Section;
using GamecoreTest::pumpUntil;

// No such file is written to the scratch folder: the tests parse their elements from strings, and
// this path only gives the folder that a section's relative paths start from, so
// "scripts/enter.lua" becomes "/scratch/sec/scripts/enter.lua".
const char* const SectionFile = "/scratch/sec/hall.loc";

// An uncompressed 32-bit TGA of one grey.
std::string tga(std::uint16_t width, std::uint16_t height, std::uint8_t grey)
{
    // The product repeats the grey in all four bytes, alpha included: 0x40 gives 0x40404040. It
    // can't overflow, as 0xFF gives 0xFFFFFFFF.
    const std::uint32_t argb = 0x01010101u * grey;
    const std::vector<std::uint8_t> file = TestImages::encodeArgbTga(width, height, [&](int, int) { return argb; });
    return std::string(file.begin(), file.end());
}

std::unique_ptr<TiXmlDocument> parse(const std::string& xml)
{
    // The caller owns the document and must keep it while it uses RootElement(), which points into
    // it. ASSERT_TRUE can't be used in a function that returns a value, so a parse failure is
    // recorded and the test goes on.
    auto document = std::make_unique<TiXmlDocument>();
    EXPECT_TRUE(TiXmlExt::parseDocument(*document, xml)) << xml;
    return document;
}

// What a section kind saw of its own life; it may be destroyed on the loader
// thread, so everything is atomic.
struct Probe
{
    // Raised as the last step of initScene, after the hook, so a view still held in
    // duringInitScene isn't counted yet.
    std::atomic<int> initScenes{0};
    std::atomic<int> deinitScenes{0};
    std::atomic<int> updates{0};
    std::atomic<int> destroyed{0};
    std::atomic<bool> initOnMainThread{false};
    std::atomic<bool> rootWasWorld{false};
    // Runs on the loader thread inside initScene when set.
    std::function<void()> duringInitScene;
};

// A section that reports its life to a Probe it doesn't own, so the probe must be declared before
// the model that holds the section. The base gets false for its content modes, and the name comes
// straight from the element, which therefore needs a "name" attribute.
class ProbeSection : public Section
{
public:
    ProbeSection(const TiXmlElement& element, Gamecore::LocationBase& location, Probe& probe)
        : Section(element, location, false, element.Attribute("name"), SectionFile), probe_(probe)
    {
    }
    ~ProbeSection() override { ++probe_.destroyed; }

protected:
    void initScene(SceneNode& root) override
    {
        // The flags are stored before the hook and the count, so a test that sees the view ready
        // reads values of the same run.
        probe_.initOnMainThread = std::this_thread::get_id() == mainThread;
        probe_.rootWasWorld = &root == &getScene()->getWorld();
        if (probe_.duringInitScene)
            probe_.duringInitScene();
        ++probe_.initScenes;
    }
    void deinitScene() override { ++probe_.deinitScenes; }
    void update(float /*dt*/) override { ++probe_.updates; }

public:
    // Not atomic: it is written in SetUpTestSuite before a section exists, and only read
    // afterwards.
    static inline std::thread::id mainThread;

private:
    Probe& probe_;
};

class SectionTest : public ::testing::Test
{
protected:
    // SectionReadTest inherits this, so it runs again for the parameterised suite. Suites run one
    // after another, and each deletes its scratch folder before the next one makes its own, so the
    // one static pointer is enough.
    static void SetUpTestSuite()
    {
        ProbeSection::mainThread = std::this_thread::get_id();
        scratch_ = new MountedScratch;
        scratch_->write("sec/back.tga", tga(64, 48, 0x40));
        scratch_->write("sec/lamp.tga", tga(16, 16, 0x7F));
        scratch_->write("sec/extra.tga", tga(8, 8, 0x10));
        // The texture names are relative to the scene's folder: the view test finds them as
        // "/scratch/sec/back.tga" and "/scratch/sec/lamp.tga".
        scratch_->write("sec/hall.scn", R"(<scene>
  <object2d name="back"><texture src="back.tga"/></object2d>
  <object2d name="lamp"><texture src="lamp.tga"/><position x="10" y="10" z="1"/></object2d>
</scene>)");
        // One call for each way a path can be treated: "pic.tga" is resolved against the script's
        // folder, "sound/door" against "/", the section and the location must stay out of the
        // pack, and the include leads to a second script.
        scratch_->write("sec/scripts/enter.lua", R"(showPicture("pic.tga")
playSfx("sound/door")
gotoSection("cellar")
gotoLocation("far")
include("helper.lua")
)");
        scratch_->write("sec/scripts/helper.lua", R"(showPicture("/pictures/helper.png"))");
        // The call sits inside a function that nothing calls, so its animation set is found only
        // if the script is parsed for dependencies, not merely run.
        scratch_->write("sec/scripts/first.lua", R"(function onFirst() playTopmostAnimset(1, 2, "bow.animset") end)");
    }
    static void TearDownTestSuite()
    {
        // Textures the views asked for may still be on the loader thread, some
        // with their groups already released: let all work end before their
        // files go, or it fails in the next suite.
        pumpUntil([] { return Rs::ResourceSystem::instance().isIdle(); });
        delete scratch_;
    }

    // The log is shared by the whole process; without this, errors of an earlier test would show
    // up in the lists compared here.
    void SetUp() override { LogCapture::instance().clear(); }

    // A view section of the location: two textured scenes and an extra file.
    ProbeSection& addHall(GamecoreTest::TestModel& test, Probe& probe, const std::string& name = "hall",
                          bool isMain = true)
    {
        // The document dies when this function returns, so the section has to take all it needs
        // from the element while it is constructed.
        const auto document = parse(R"(<main_explore name=")" + name + R"(">
  <scenes><scene src="hall.scn"/></scenes>
  <extra_resource_dependencies><file src="/scratch/sec/extra.tga"/></extra_resource_dependencies>
</main_explore>)");
        auto section = std::make_unique<ProbeSection>(*document->RootElement(), *test.location, probe);
        // The location owns the section from here on. The reference is to the section the location
        // kept, which is an earlier one when the new section is refused for its name or for being
        // a second main section. The cast holds because the tests add nothing but ProbeSections.
        return static_cast<ProbeSection&>(test.location->addSection(std::move(section), isMain));
    }

    static Rs::Resource& texture(const char* path)
    {
        // The name is normalized before it is hashed, so that the lookup meets the resource the
        // views use. A path nobody asked for gets a new, unloaded resource instead of null.
        return *TextureMan::instance()->findOrCreateResource(CrcString(normalizeResourceName(path)));
    }

    static inline MountedScratch* scratch_ = nullptr;
};

// One section element with what the base must read from it.
struct ReadCase
{
    const char* name;
    bool contentModesAllowed;
    const char* xml;
    int mode;
    // Edges, not a size: left, top, right, bottom. An inset at 100, 50 of 300 by 200 is {100, 50,
    // 400, 250}.
    Section::Rect rect;
    const char* error; // the one error logged, or null
};

// Found by gtest through the argument's namespace; without it a failing case would be printed as
// raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

const Section::Rect fullScreen{0, 0, 1024, 768};

// The corner is clamped to the screen before the size is added, then the far edges are clamped.
// With x=-10 and width=200 the left edge becomes 0 and the right one 200, not 190; with y=700 and
// height=200 the bottom 900 becomes 768. With x=2000 both edges end at 1024, which leaves an inset
// of no width. A missing or incomplete inset_rect is reported, but the mode stays inset and the
// rectangle stays the whole screen.
const ReadCase readCases[] = {
    {"MainSectionIgnoresContentMode", false, R"(<s name="s" content_mode="inset"/>)", Section::CM_Location, fullScreen,
     nullptr},
    {"WithoutContentModeFullScreen", true, R"(<s name="s"/>)", Section::CM_FullScreen, fullScreen, nullptr},
    {"LocationMode", true, R"(<s name="s" content_mode="location"/>)", Section::CM_Location, fullScreen, nullptr},
    {"FullScreenMode", true, R"(<s name="s" content_mode="fullscreen"/>)", Section::CM_FullScreen, fullScreen, nullptr},
    {"WrongCaseReportedStaysFullScreen", true, R"(<s name="s" content_mode="Inset"/>)", Section::CM_FullScreen,
     fullScreen, "Can't recognize section content mode 'Inset' while loading section 's'"},
    {"InsetClampedToScreen",
     true,
     R"(<s name="s" content_mode="inset"><inset_rect x="-10" y="700" width="200" height="200"/></s>)",
     Section::CM_Inset,
     {0, 700, 200, 768},
     nullptr},
    {"InsetBeyondRightEdge",
     true,
     R"(<s name="s" content_mode="inset"><inset_rect x="2000" y="-5" width="10" height="10"/></s>)",
     Section::CM_Inset,
     {1024, 0, 1024, 10},
     nullptr},
    {"InsetInside",
     true,
     R"(<s name="s" content_mode="inset"><inset_rect x="100" y="50" width="300" height="200"/></s>)",
     Section::CM_Inset,
     {100, 50, 400, 250},
     nullptr},
    {"InsetWithoutRectKeepsTheScreen", true, R"(<s name="s" content_mode="inset"/>)", Section::CM_Inset, fullScreen,
     "Error while parsing base section 'given' in file '/scratch/sec/hall.loc'"},
    {"InsetRectMissingHeight", true, R"(<s name="s" content_mode="inset"><inset_rect x="1" y="2" width="3"/></s>)",
     Section::CM_Inset, fullScreen, "Error while parsing base section 'given' in file '/scratch/sec/hall.loc'"},
};

class SectionReadTest : public SectionTest, public ::testing::WithParamInterface<ReadCase>
{
};

TEST_P(SectionReadTest, ContentModeAndRectangle)
{
    const ReadCase& c = GetParam();
    GamecoreTest::TestModel test;
    const auto document = parse(c.xml);
    // The name passed in differs from the element's "s" on purpose of telling them apart: the
    // content mode message quotes the attribute, the parsing error quotes this argument.
    const Section section(*document->RootElement(), *test.location, c.contentModesAllowed, "given", SectionFile);
    EXPECT_EQ(section.getContentMode(), c.mode);
    EXPECT_EQ(section.getRect(), c.rect);
    const std::vector<std::string> errors = loggedErrors(LogCapture::instance());
    // A case with an error checks only that its message came once; a case without one accepts no
    // error at all.
    if (c.error)
        EXPECT_EQ(LogCapture::instance().count(c.error), 1u) << ::testing::PrintToString(errors);
    else
        EXPECT_EQ(errors, std::vector<std::string>{});
}

// The case names become parts of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, SectionReadTest, ::testing::ValuesIn(readCases),
                         [](const ::testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

// The paths come back as written, not resolved against the section's file. Of the extra files, the
// sound is recognized by its extension in any case and keeps its spelling, while the text file and
// the element that isn't a "file" are skipped without an error.
TEST_F(SectionTest, ReadsTheCommonChildren)
{
    GamecoreTest::TestModel test;
    const auto document = parse(R"(<s name="s" content_mode="inset">
  <inset_rect x="0" y="0" width="10" height="10"/>
  <inset_gui_path src="insets/frame.gui"/>
  <inset_back_scene_path src="insets/back.scn"/>
  <hint_unavailable_message id="no_hint_here"/>
  <extra_resource_dependencies>
    <file src="sounds/Bell.OGG"/><file src="notes.txt"/><other src="x.png"/>
  </extra_resource_dependencies>
</s>)");
    Section section(*document->RootElement(), *test.location, true, "s", SectionFile);
    EXPECT_EQ(section.getInsetGuiPath(), "insets/frame.gui");
    EXPECT_EQ(section.getInsetBackScenePath(), "insets/back.scn");
    ASSERT_TRUE(section.getHintUnavailableMessage());
    EXPECT_EQ(section.getHintUnavailableMessage()->text, "no_hint_here");
    section.getResourcePack().normalize();
    EXPECT_EQ(section.getResourcePack().getSounds(), std::vector<std::string>{"sounds/Bell.OGG"});
    EXPECT_TRUE(section.getResourcePack().getTextures().empty());
    EXPECT_FALSE(section.getOnEnterScript());
    EXPECT_EQ(loggedErrors(LogCapture::instance()), std::vector<std::string>{});
}

// Each script path is made absolute and keeps its "#onFirst" suffix. The path of the missing
// script is still returned, although its absence is logged.
TEST_F(SectionTest, ScriptsResolvedAndTheirResourcesPackedButNotSectionsOrLocations)
{
    GamecoreTest::TestModel test;
    const auto document = parse(R"(<s name="s">
  <scripts>
    <on_first_enter src="scripts/first.lua#onFirst"/>
    <on_enter src="scripts/enter.lua"/>
    <on_exit src="/scratch/sec/scripts/missing.lua"/>
  </scripts>
</s>)");
    Section section(*document->RootElement(), *test.location, true, "s", SectionFile);
    EXPECT_EQ(section.getOnFirstEnterScript(), "/scratch/sec/scripts/first.lua#onFirst");
    EXPECT_EQ(section.getOnEnterScript(), "/scratch/sec/scripts/enter.lua");
    EXPECT_EQ(section.getOnExitScript(), "/scratch/sec/scripts/missing.lua");

    Helpers::ResourcePack& pack = section.getResourcePack();
    pack.normalize();
    // The helper's picture comes first although the script shows its own picture earlier: the
    // expected list is in alphabetical order, not in the order of calls.
    EXPECT_EQ(pack.getTextures(), (std::vector<std::string>{"/pictures/helper.png", "/scratch/sec/scripts/pic.tga"}));
    EXPECT_EQ(pack.getSounds(), std::vector<std::string>{"/sound/door"});
    EXPECT_EQ(pack.getAnimationSets(), std::vector<std::string>{"/scratch/sec/scripts/bow.animset"});
    EXPECT_TRUE(pack.getSections().empty());
    EXPECT_TRUE(pack.getLocations().empty());
    // Only the missing script is reported.
    for (const std::string& error : loggedErrors(LogCapture::instance()))
        EXPECT_NE(error.find("missing.lua"), std::string::npos) << error;
}

// Follows one section through request, loading, updates, unloading and a second request. The view
// being ready and the group being loaded are two separate moments, and the test waits for each.
TEST_F(SectionTest, ViewBuiltOnTheLoaderThreadReadyOnceItsTexturesLoadedAndTornDown)
{
    // Probes outlive the model, which tears the sections down.
    Probe probe;
    GamecoreTest::TestModel test;
    ProbeSection& section = addHall(test, probe);

    test.location->updateSectionPriority(section, 0);
    ASSERT_TRUE(section.getResourceGroup());
    // The mask is copied because the section gives its group up on unloading, while the textures'
    // masks are compared with it.
    const std::uint64_t group = section.getResourceGroup()->mask_;
    EXPECT_EQ(Rs::ResourceSystem::instance().getGroupsPriority(group), 0u);
    ASSERT_NE(section.getResource(), nullptr);
    // The resource is named after the location's path and the section, joined by a colon.
    EXPECT_EQ(section.getResource()->getName().text, "/test/place.loc:hall");

    ASSERT_TRUE(pumpUntil([&] { return section.isViewInited(); }));
    EXPECT_FALSE(probe.initOnMainThread);
    EXPECT_TRUE(probe.rootWasWorld);
    SceneNode* environment = section.getScene()->getWorld().findNode(CrcString("hall_environment"));
    ASSERT_NE(environment, nullptr);
    EXPECT_NE(environment->findNode(CrcString("back")), nullptr);
    EXPECT_NE(environment->findNode(CrcString("lamp")), nullptr);
    EXPECT_EQ(section.getScene()->getWidth(), 1024u);

    // Updated by the model only once every resource of its group has loaded.
    ASSERT_TRUE(pumpUntil([&] {
        test.model.update(0.01f);
        return probe.updates > 0;
    }));
    EXPECT_TRUE(section.isLoaded());
    // The first two textures come from the scene and the third only from the extra dependencies;
    // all three must carry the group's bit, or the section could count as loaded too early.
    for (const char* path : {"/scratch/sec/back.tga", "/scratch/sec/lamp.tga", "/scratch/sec/extra.tga"})
    {
        EXPECT_TRUE(texture(path).isLoaded()) << path;
        EXPECT_NE(texture(path).getGroupMask() & group, 0u) << path;
    }

    // With false the section itself stays in the location. Its group is gone when the call
    // returns, but the view is torn down later, so that has to be waited for.
    test.location->unloadSection(section, false);
    EXPECT_FALSE(section.getResourceGroup());
    ASSERT_TRUE(pumpUntil([&] { return !section.isViewInited(); }));
    EXPECT_EQ(probe.deinitScenes, 1);
    ASSERT_TRUE(pumpUntil([&] { return !texture("/scratch/sec/back.tga").isLoaded(); }));
    // Without a view, updateSection must not reach update(), so the count taken here has to stay
    // the same.
    const int updates = probe.updates;
    section.updateSection(0.01f);
    EXPECT_EQ(probe.updates, updates);

    // Requested again, built again.
    test.location->updateSectionPriority(section, 3);
    ASSERT_TRUE(pumpUntil([&] { return section.isViewInited(); }));
    // Two builds and no destruction: the second view belongs to the same section object.
    EXPECT_EQ(probe.initScenes, 2);
    EXPECT_EQ(probe.destroyed, 0);
    EXPECT_EQ(loggedErrors(LogCapture::instance()), std::vector<std::string>{});
}

// The sound system of the test world taken away for a while, as a program
// that runs sections without sound has none.
class WithoutSound
{
public:
    WithoutSound() { SoundSystemAL::shutdown(); }
    // The sound system has to be back before its manager is asked for, and the manager's
    // asynchronous loading is switched off again for the tests that follow.
    ~WithoutSound()
    {
        SoundSystemAL::initialize();
        SoundMan::instance()->setAsyncLoading(false);
    }
    WithoutSound(const WithoutSound&) = delete;
    WithoutSound& operator=(const WithoutSound&) = delete;
};

TEST_F(SectionTest, ViewWithSoundsBuiltWithoutASoundManagerLogsTheSoundsAndGoesOn)
{
    // Probes outlive the model, which tears the sections down.
    Probe probe;
    // Declared before the model, so it is destroyed after it: the sections are torn down while
    // there is still no sound system.
    const WithoutSound noSound;
    GamecoreTest::TestModel test;
    const auto document = parse(R"(<main_explore name="loud">
  <scenes><scene src="hall.scn"/></scenes>
  <extra_resource_dependencies><file src="/scratch/sec/bell.ogg"/></extra_resource_dependencies>
</main_explore>)");
    Section& section = test.location->addSection(
        std::make_unique<ProbeSection>(*document->RootElement(), *test.location, probe), true);

    test.location->updateSectionPriority(section, 0);
    ASSERT_TRUE(pumpUntil([&] { return section.isViewInited(); }));
    EXPECT_EQ(probe.initScenes, 1);
    // Exactly one error: the scene and its textures are not affected by the sound that can't be
    // loaded.
    EXPECT_EQ(loggedErrors(LogCapture::instance()),
              std::vector<std::string>{"ResourcePack: no sound manager, sound '/scratch/sec/bell.ogg' not loaded"});
}

// A latch inside initScene holds the loader thread, which makes the order certain: one section is
// dropped in the middle of its build, the other while its request still waits behind it.
TEST_F(SectionTest, SectionDestroyedWhileViewsAreBuiltIsDestroyedOnceAndAQueuedOneNeverGetsAView)
{
    // Probes and the latch outlive the model, which tears the sections down.
    Probe busy;
    Probe queued;
    // The loader thread stays in busy's initScene until the main thread lets it go.
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool release = false;
    GamecoreTest::TestModel test;
    // Set before the section is requested, since the loader thread reads it without a lock. The
    // wait gives the mutex up, so the main thread can see "entered" and the helper can set
    // "release".
    busy.duringInitScene = [&] {
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
    };
    ProbeSection& busySection = addHall(test, busy, "busy");
    ProbeSection& queuedSection = addHall(test, queued, "queued", false);

    test.location->updateSectionPriority(busySection, 0);
    {
        std::unique_lock lock(mutex);
        // The time limit turns a view that never starts into a failure instead of a hang.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return entered; }));
    }
    // The loader thread is still held in the first view, so this request can't have been started
    // when the section is dropped on the next line.
    test.location->updateSectionPriority(queuedSection, 1);
    test.location->unloadSection(queuedSection, true);
    EXPECT_EQ(test.location->getSection("queued"), nullptr);

    // Dropping busy waits for its view; a helper lets the view go on.
    std::thread releaser([&] {
        std::lock_guard lock(mutex);
        release = true;
        changed.notify_all();
    });
    test.location->unloadSection(busySection, true);
    releaser.join();
    EXPECT_EQ(test.location->getSection("busy"), nullptr);

    // Destruction may end on the loader thread, so it is waited for, not expected at once.
    ASSERT_TRUE(pumpUntil([&] { return busy.destroyed > 0 && queued.destroyed > 0; }));
    EXPECT_EQ(busy.initScenes, 1);
    EXPECT_EQ(busy.deinitScenes, 1);
    EXPECT_EQ(queued.initScenes, 0);
    EXPECT_EQ(queued.deinitScenes, 0);
    // Nothing else lets them go.
    ASSERT_TRUE(pumpUntil([] { return Rs::ResourceSystem::instance().areGroupsLoaded(~std::uint64_t(0)); }));
    EXPECT_EQ(busy.destroyed, 1);
    EXPECT_EQ(queued.destroyed, 1);
}

// The section was never requested, so no loader work can refer to it, and the count is checked
// without pumping.
TEST_F(SectionTest, SectionWithoutResourceDestroyedAtOnce)
{
    // Probes outlive the model, which tears the sections down.
    Probe probe;
    GamecoreTest::TestModel test;
    ProbeSection& section = addHall(test, probe);
    EXPECT_EQ(test.location->getMainSection(), &section);
    test.location->unloadSection(section, true);
    EXPECT_EQ(probe.destroyed, 1);
    EXPECT_EQ(test.location->getSection("hall"), nullptr);
}

// The teardown must be over when the model's destructor returns, as the counts are read right
// after the inner scope.
TEST_F(SectionTest, ModelDestroyedWithAViewTearsItDownOnceAndDestroysTheSection)
{
    Probe probe;
    // Stands for a loader thread that lets its reference go only later.
    boost::intrusive_ptr<Rs::Resource> lateReference;
    {
        GamecoreTest::TestModel test;
        ProbeSection& section = addHall(test, probe);
        test.location->updateSectionPriority(section, 0);
        ASSERT_TRUE(pumpUntil([&] { return section.isViewInited(); }));
        // Keeps the resource alive past the model and its section. Letting it go at the end must
        // not touch the destroyed section or count a second destruction.
        lateReference = section.getResource();
    }
    EXPECT_EQ(probe.initScenes, 1);
    EXPECT_EQ(probe.deinitScenes, 1);
    EXPECT_EQ(probe.destroyed, 1);
    lateReference.reset();
    EXPECT_EQ(probe.destroyed, 1);
}

TEST_F(SectionTest, ResourceOfAnUnknownSectionDoesNothing)
{
    GamecoreTest::TestModel test;
    // A known location without that section, an unknown location, and a name that can't be split.
    // Each still gets a resource that finishes loading, so nothing waits on it forever.
    for (const char* name : {"/test/place.loc:nothing", "/test/elsewhere.loc:hall", "no colon"})
    {
        const boost::intrusive_ptr<Rs::Resource> resource = test.model.findOrCreateResource(CrcString(name));
        EXPECT_EQ(static_cast<Gamecore::SectionResource&>(*resource).getSection(), nullptr) << name;
        test.model.loadResourceAsync(*resource);
        ASSERT_TRUE(pumpUntil([&] { return resource->isLoaded(); })) << name;
    }
}

TEST_F(SectionTest, PrioritiesOfTheCurrentLocationAndUnloadedOthers)
{
    // Probes outlive the model, which tears the sections down.
    Probe probes[5];
    GamecoreTest::TestModel test;
    ProbeSection& main = addHall(test, probes[0], "main");
    ProbeSection& near = addHall(test, probes[1], "near", false);
    ProbeSection& far = addHall(test, probes[2], "far", false);
    Gamecore::LocationBase& other =
        test.model.addLocation(std::make_unique<Gamecore::LocationBase>("/test/sub/other.loc", test.model));
    other.setLoaded(true);
    const auto document = parse(R"(<explore name="x"/>)");
    Section& otherSection =
        other.addSection(std::make_unique<ProbeSection>(*document->RootElement(), other, probes[3]), true);
    // Gives the other location's section a group first, so that the loop below can show it being
    // taken away.
    other.updateSectionPriority(otherSection, 2);
    ASSERT_TRUE(otherSection.getResourceGroup());

    const auto priorities = [&] {
        std::vector<std::uint32_t> out;
        for (const Section* section : {&main, &near, &far})
            out.push_back(section->getResourceGroup() ? section->getResourceGroup()->priority_ : 99u);
        return out;
    };
    // One section gets 0 and the others 7. The preferred name wins over the current one, and a
    // name that isn't found falls back to the main section: "near" with the preferred "gone" gives
    // {0, 7, 7}, not {7, 0, 7}.
    const struct
    {
        std::optional<std::string> currentSection;
        std::optional<std::string> preferred;
        std::vector<std::uint32_t> expected;
    } cases[] = {
        {std::nullopt, std::nullopt, {0, 7, 7}}, {"near", std::nullopt, {7, 0, 7}},
        {"near", std::string("far"), {7, 7, 0}}, {"near", std::string("gone"), {0, 7, 7}},
        {"gone", std::nullopt, {0, 7, 7}},
    };
    for (const auto& c : cases)
    {
        // The model keeps the name between the cases, so a case without one has to reset it.
        if (c.currentSection)
            test.model.setCurrentSectionName(*c.currentSection);
        else
            test.model.resetCurrentSectionName();
        test.model.updateSectionsPriorities(c.preferred);
        EXPECT_EQ(priorities(), c.expected) << c.currentSection.value_or("-") << " " << c.preferred.value_or("-");
        for (const Section* section : {&main, &near, &far})
            EXPECT_EQ(Rs::ResourceSystem::instance().getGroupsPriority(section->getResourceGroup()->mask_),
                      section->getResourceGroup()->priority_);
        // The other location's section lost its group and stays.
        EXPECT_FALSE(otherSection.getResourceGroup());
        EXPECT_EQ(other.getSection("x"), &otherSection);
    }

    // Without a current location nothing changes.
    test.model.setCurrentLocationName("/test/nowhere.loc");
    LogCapture::instance().clear();
    test.location->updateSectionsPriorities();
    EXPECT_EQ(loggedErrors(LogCapture::instance()),
              std::vector<std::string>{"Can't update sections' priorities, because current location is not set"});
    EXPECT_TRUE(main.getResourceGroup());
}

TEST_F(SectionTest, WithoutFreeGroupsTheRequestGoesOnWithoutOne)
{
    // Probes outlive the model, which tears the sections down.
    Probe probe;
    GamecoreTest::TestModel test;
    ProbeSection& section = addHall(test, probe);
    Rs::ResourceSystem& system = Rs::ResourceSystem::instance();
    std::vector<Rs::Group> taken;
    // Takes groups until the system has none left, whatever their number.
    while (const std::optional<Rs::Group> group = system.createGroup())
        taken.push_back(*group);

    test.location->updateSectionPriority(section, 0);
    EXPECT_NE(LogCapture::instance().count("Can't aquire resource group. Not enough resource groups!!!"), 0u);
    EXPECT_FALSE(section.getResourceGroup());
    // Expected rather than asserted: an assertion would leave the test before the groups are given
    // back. The view is built without a group, but the section doesn't count as loaded.
    EXPECT_TRUE(pumpUntil([&] { return section.isViewInited(); }));
    EXPECT_FALSE(section.isLoaded());

    // The resource system is shared with the other tests, which would find no free group
    // otherwise.
    for (const Rs::Group& group : taken)
        system.releaseGroup(group);
}

// A refused section is destroyed inside addSection, and the caller gets the one that was kept. The
// third section has a name of its own and is refused only because there already is a main section;
// each refusal logs one error.
TEST_F(SectionTest, TwoSectionsOfOneNameAndTwoMainSectionsKeepTheFirst)
{
    // Probes outlive the model, which tears the sections down.
    Probe probes[3];
    GamecoreTest::TestModel test;
    ProbeSection& first = addHall(test, probes[0], "main");
    EXPECT_EQ(&addHall(test, probes[1], "main", false), &first);
    EXPECT_EQ(probes[1].destroyed, 1);
    EXPECT_EQ(&addHall(test, probes[2], "second", true), &first);
    EXPECT_EQ(probes[2].destroyed, 1);
    EXPECT_EQ(test.location->getMainSection(), &first);
    EXPECT_EQ(loggedErrors(LogCapture::instance()).size(), 2u);
}
}
