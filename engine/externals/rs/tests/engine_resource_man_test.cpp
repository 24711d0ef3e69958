/*
 * Exercises a resource manager through a small text resource whose core is the file's content, so
 * comparing strings shows which file, or the default core, a resource ended up with. The fixture
 * creates the manager after the base set-up and shuts it down before the base tear-down. Tests
 * write files to a virtual folder, request resources by name and drain the queue before they look
 * at queued loads. Handles bound to a resource count the changes they are told of, also while
 * other threads bind or release them.
 */
#include "engine/externals/rs/tests/rs_test_support.h"
#include "engine/externals/rs/tests/virtual_folder.h"

#include "engine/externals/rs/typed/engine_resource_man.h"
#include "engine/externals/rs/typed/extension_resource_loader_factory.h"
#include "engine/externals/rs/typed/one_step_resource_loader.h"

#include "engine/internals/physfs_ext/physfs_ext.h"

#include <boost/intrusive_ptr.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace RsTest;

namespace
{
struct TextCore
{
    std::string text;
};

class TextResource : public EngineResource<TextResource, TextCore>
{
public:
    using EngineResource::EngineResource;
};

// Reads the whole file as the core's text; an empty file does not load.
class TextLoader : public OneStepResourceLoader<TextResource, TextCore>
{
public:
    using OneStepResourceLoader::OneStepResourceLoader;

protected:
    std::unique_ptr<TextCore> load() override
    {
        const std::unique_ptr<char[]> text = PhysFsExt::stringFromFile(getPath().c_str());
        // A null result and a text whose first character is the terminator both fail the load by
        // returning no core.
        if (!text || !*text.get())
            return nullptr;
        return std::make_unique<TextCore>(TextCore{text.get()});
    }
};

class TextMan : public EngineResourceMan<TextMan, TextResource, TextCore>
{
    // The constructor is private, so the base template needs this friendship to create the
    // manager.
    friend class EngineResourceMan<TextMan, TextResource, TextCore>;

    TextMan()
    {
        setDefaultResourceCore(std::make_unique<TextCore>(TextCore{"default"}));
        // The order counts: with both /a.jpg and /a.png present, the .jpg factory is asked first
        // and its file wins.
        addLoaderFactory(std::make_unique<ExtensionResourceLoaderFactory<TextLoader>>(".jpg"));
        addLoaderFactory(std::make_unique<ExtensionResourceLoaderFactory<TextLoader>>(".png"));
    }
};

class CountingInst : public Rs::ResourceInst
{
public:
    void onResourceReloaded() override { ++reloads; }
    int reloads = 0;
};

class EngineResourceManTest : public SystemTest
{
protected:
    void SetUp() override
    {
        SystemTest::SetUp();
        TextMan::initialize();
    }

    void TearDown() override
    {
        // A test may already have shut the manager down; a second shutdown must not follow.
        if (TextMan::instance())
            TextMan::shutdown();
        SystemTest::TearDown();
    }

    static TextMan& textMan() { return *TextMan::instance(); }
    // Reads the core being shown, which is the default one while the resource has none of its own;
    // getCore() would be null then.
    static std::string currentText(const TextResource& resource) { return resource.getCurrentCore()->text; }

    VirtualFolder files_;
};
}

TEST_F(EngineResourceManTest, NamesThatNormaliseAlikeShareOneResourceReadByTheFirstFactory)
{
    files_.write("/a.png", "from png");
    files_.write("/a.jpg", "from jpeg");
    files_.write("/b.png", "only png");
    textMan().setAsyncLoading(false);

    const boost::intrusive_ptr<TextResource> a = textMan().loadResource("A.png");
    // Case, the leading "./" and the extension all drop out of the name, so "A.png" and "./a.jpg"
    // both become "/a" and give the same object.
    EXPECT_EQ(textMan().loadResource("./a.jpg"), a);
    EXPECT_EQ(a->getName().text, "/a");
    EXPECT_EQ(currentText(*a), "from jpeg");
    EXPECT_EQ(currentText(*textMan().loadResource("B")), "only png");
}

TEST_F(EngineResourceManTest, AResourceThatCannotLoadShowsTheDefaultCore)
{
    files_.write("/empty.png", "");
    for (const char* name : {"/missing", "/empty"})
    {
        SCOPED_TRACE(name);
        LogCapture::instance().clear();
        const boost::intrusive_ptr<TextResource> resource = textMan().loadResource(name);
        // The default core shows from the start, before the queued load has run and failed.
        EXPECT_EQ(resource->getCurrentCore(), textMan().getDefaultResourceCore());
        drain();
        // Loaded means that the load has ended, not that it found content: a failed one counts
        // too.
        EXPECT_TRUE(resource->isLoaded());
        EXPECT_EQ(currentText(*resource), "default");
        EXPECT_EQ(LogCapture::instance().messagesAtLevel(LogLevel::Critical),
                  (std::vector<std::string>{"Resource '" + std::string(name) + "' load failed -"}));
    }
}

TEST_F(EngineResourceManTest, SynchronousLoadsHappenOnlyOnTheManagersThread)
{
    files_.write("/here.png", "here");
    files_.write("/there.png", "there");
    textMan().setAsyncLoading(false);

    EXPECT_TRUE(textMan().loadResource("/here")->isLoaded());

    boost::intrusive_ptr<TextResource> there;
    // Synchronous loading is still on here, yet a request from another thread is only queued. The
    // join comes first so that the pointer is written before it is read.
    std::thread([&] { there = textMan().loadResource("/there"); }).join();
    EXPECT_FALSE(there->isLoaded());
    drain();
    EXPECT_EQ(currentText(*there), "there");

    textMan().setAsyncLoading(true);
    files_.write("/later.png", "later");
    const boost::intrusive_ptr<TextResource> later = textMan().loadResource("/later");
    EXPECT_FALSE(later->isLoaded());
    drain();
    EXPECT_TRUE(later->isLoaded());
}

TEST_F(EngineResourceManTest, HandlesHearEveryChangeOfContent)
{
    files_.write("/sign.png", "open");
    const boost::intrusive_ptr<TextResource> sign = textMan().loadResource("/sign");
    CountingInst inst;
    inst.bind(*sign);
    drain();
    EXPECT_EQ(currentText(*sign), "open");
    // The handle was bound before the drain, so it hears the load itself: one change.
    EXPECT_EQ(inst.reloads, 1);

    // A file change reloads it: unloaded, then loaded again.
    files_.write("/sign.png", "closed");
    sign->resourceChanged("/sign.png");
    drain();
    EXPECT_EQ(currentText(*sign), "closed");
    // The unload and the new load are told separately, so the count goes from 1 to 3.
    EXPECT_EQ(inst.reloads, 3);

    // Requested outside any group scope, the resource belongs to the static group and goes with
    // it.
    system().unloadGroups(system().getStaticGroupMask());
    drain();
    EXPECT_FALSE(sign->isLoaded());
    EXPECT_EQ(sign->getCore(), nullptr);
    EXPECT_EQ(currentText(*sign), "default");
    EXPECT_EQ(inst.reloads, 4);

    inst.release();
    EXPECT_EQ(inst.getResource(), nullptr);
    // A released handle is off the resource's list, so telling the handles again leaves its count
    // at 4.
    sign->notifyInstancesReloaded();
    EXPECT_EQ(inst.reloads, 4);
}

TEST_F(EngineResourceManTest, ANewDefaultCoreReplacesTheOldWhereItIsShown)
{
    files_.write("/real.png", "real");
    const boost::intrusive_ptr<TextResource> real = textMan().loadResource("/real");
    const boost::intrusive_ptr<TextResource> missing = textMan().loadResource("/missing");
    drain();
    CountingInst inst;
    // Bound after the load has failed, so the one reload counted below comes from the new default
    // core alone.
    inst.bind(*missing);

    textMan().setDefaultResourceCore(std::make_unique<TextCore>(TextCore{"better default"}));
    EXPECT_EQ(currentText(*missing), "better default");
    EXPECT_EQ(currentText(*real), "real");
    EXPECT_EQ(inst.reloads, 1);
}

TEST_F(EngineResourceManTest, ShuttingTheManagerDownUnloadsItsResourcesFirst)
{
    files_.write("/kept.png", "kept");
    const boost::intrusive_ptr<TextResource> kept = textMan().loadResource("/kept");
    drain();
    CountingInst inst;
    inst.bind(*kept);

    TextMan::shutdown();
    // Our pointer and the handle keep the resource object alive past its manager; it merely loses
    // its core, and the handle hears that once.
    EXPECT_FALSE(kept->isLoaded());
    EXPECT_EQ(kept->getCore(), nullptr);
    EXPECT_EQ(inst.reloads, 1);
    EXPECT_EQ(kept->referenceCount(), 2); // ours and the handle's

    LogCapture::instance().clear();
    EXPECT_EQ(TextMan::instance(), nullptr);
    EXPECT_TRUE(LogCapture::instance().contains("debug check (resourceMan_) failed"));
}

// Tells the other handle to let go of the resource when it is told itself.
class ReleasingInst : public Rs::ResourceInst
{
public:
    void onResourceReloaded() override
    {
        // Counted before the other handle is released, so this handle's own call is recorded
        // whatever the release does.
        ++reloads;
        if (other != nullptr)
            other->release();
    }
    Rs::ResourceInst* other = nullptr;
    int reloads = 0;
};

TEST_F(EngineResourceManTest, AHandleReleasedDuringANotificationIsNotTold)
{
    files_.write("/sign.png", "open");
    const boost::intrusive_ptr<TextResource> sign = textMan().loadResource("/sign");
    drain();
    ReleasingInst first;
    CountingInst second;
    CountingInst third;
    first.bind(*sign);
    second.bind(*sign);
    third.bind(*sign);
    // The first handle is told before the second, so it releases the second ahead of its turn. The
    // third shows that the walk goes on past the gap.
    first.other = &second;

    sign->notifyInstancesReloaded();
    EXPECT_EQ(first.reloads, 1);
    EXPECT_EQ(second.reloads, 0);
    EXPECT_EQ(third.reloads, 1);
    EXPECT_EQ(second.getResource(), nullptr);
}

TEST_F(EngineResourceManTest, HandlesBoundOnOtherThreadsWhileTheMainThreadTellsThem)
{
    files_.write("/sign.png", "open");
    const boost::intrusive_ptr<TextResource> sign = textMan().loadResource("/sign");
    drain();
    CountingInst watcher;
    watcher.bind(*sign);

    // The handles outlive the notifications; only their binding races.
    std::vector<CountingInst> handles(50);
    std::atomic<bool> done{false};
    std::thread binder([&] {
        for (int round = 0; round < 40; ++round)
            for (CountingInst& inst : handles)
            {
                inst.bind(*sign);
                // Even rounds leave the handles bound, so the odd round after them binds a bound
                // handle again and then releases it. The last round is 39, an odd one, so all of
                // them end up released.
                if (round % 2 == 1)
                    inst.release();
            }
        done = true;
    });
    int notifications = 0;
    while (!done)
    {
        sign->notifyInstancesReloaded();
        ++notifications;
    }
    binder.join();
    // The watcher stays bound throughout, so it must have heard each notification exactly once,
    // however the list changed around it.
    EXPECT_EQ(watcher.reloads, notifications);
}

// Watches whether its release returned while it was still being told.
class SlowInst : public Rs::ResourceInst
{
public:
    void onResourceReloaded() override
    {
        entered = true;
        // Give a releasing thread time to get through, were it not held back.
        std::unique_lock lock(mutex);
        // The wait gives up the mutex, so markReleased() can get in. It yields true if the release
        // returned within 200 ms and false on a timeout, which is the result the test wants.
        releasedWhileTold = changed.wait_for(lock, std::chrono::milliseconds(200), [&] { return released; });
    }
    void markReleased()
    {
        const std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    // Atomic because the releasing thread polls it without taking the mutex.
    std::atomic<bool> entered{false};
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    bool releasedWhileTold = false;
};

TEST_F(EngineResourceManTest, AHandleReleasedOnAnotherThreadWaitsForItsNotification)
{
    files_.write("/sign.png", "open");
    const boost::intrusive_ptr<TextResource> sign = textMan().loadResource("/sign");
    drain();
    SlowInst inst;
    inst.bind(*sign);

    std::thread releaser([&] {
        // Releasing before the callback has begun would prove nothing, so the thread spins until
        // the handle is being told.
        while (!inst.entered)
            std::this_thread::yield();
        inst.release();
        // Set only once release() has returned; a release that waits for the notification gets
        // here after the 200 ms are over.
        inst.markReleased();
    });
    sign->notifyInstancesReloaded();
    releaser.join();
    EXPECT_FALSE(inst.releasedWhileTold);
    EXPECT_EQ(inst.getResource(), nullptr);
}
