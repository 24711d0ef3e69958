/*
 * Tests the device-independent part of RenderSystem: the order of a frame, closing windows,
 * changes of display mode, the queue of deferred resources and how meshes use it, and a few
 * checked calls. A test adds windows, stages or resources, runs update() or
 * finalizeDeferredResources(), and compares the journal with the expected lines. Finalising
 * belongs to the main thread, while queuing may happen on others, and several tests start threads
 * to cover that split. The quit flag and the log capture are shared by the whole process, so they
 * are reset where a test depends on them.
 */
#include "engine/internals/engine/platform_mesh.h"
#include "engine/internals/engine/tests/recording_render_system.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The initialiser runs before main(), which registers the environment before the tests start.
// GoogleTest owns the object and deletes it, so nothing here may.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new RenderSystemTestEnvironment);

class ActivityJournal : public InputHandler
{
public:
    ActivityJournal(std::vector<std::string>& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
    void onActiveChanged(RenderWnd&, bool active) override
    {
        // A false value is written as "update" because the frame test uses the loss of focus as
        // the visible mark of a window's update.
        journal_.push_back(name_ + (active ? " active" : " update"));
    }

private:
    std::vector<std::string>& journal_;
    std::string name_;
};

// Keeps no number: each finalize() adds a line with the name, so a resource finalised twice
// appears twice and the order among resources can be read as well.
class CountingResource : public DeferredResource
{
public:
    CountingResource(std::vector<std::string>& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
    void finalize() override { journal_.push_back(name_); }

private:
    std::vector<std::string>& journal_;
    std::string name_;
};

class RenderSystemTest : public ::testing::Test
{
protected:
    // The flag lives in a process-wide object and closing the only window sets it. Without the
    // reset on both sides, one test's result would carry over into the next.
    void SetUp() override { MainLoopState::instance().quit_ = false; }
    void TearDown() override { MainLoopState::instance().quit_ = false; }

    // No test deletes the window after handing it over. The returned pointer is for use while the
    // window is still registered, which ends with the update after closeWindow().
    RecordingWindow* addWindow(const std::string& name)
    {
        auto* window = new RecordingWindow(journal_, name);
        renderSystem_.addWindow(window);
        return window;
    }

    // Declared before the render system, which takes a reference to it and is destroyed first, so
    // the journal is there for as long as the system can write.
    std::vector<std::string> journal_;
    RecordingRenderSystem renderSystem_{journal_};
};

// Render-to-texture stages first, then every window's update, then every
// window's stages between its before and after steps.
TEST_F(RenderSystemTest, FrameRunsStagesAndWindowsInOrder)
{
    RecordingWindow* a = addWindow("A");
    RecordingWindow* b = addWindow("B");
    ActivityJournal aHandler(journal_, "A");
    ActivityJournal bHandler(journal_, "B");
    a->add(aHandler);
    b->add(bHandler);
    a->addRenderStage(std::make_shared<JournalStage>(journal_, "A stage 1"));
    a->addRenderStage(std::make_shared<JournalStage>(journal_, "A stage 2"));
    b->addRenderStage(std::make_shared<JournalStage>(journal_, "B stage 1"));
    renderSystem_.addFrameRenderStage(std::make_shared<JournalFrameStage>(journal_, "to texture"));
    a->setActive(false); // each window's update reports the loss of focus
    b->setActive(false);

    renderSystem_.update(1.0f);

    // setActive() itself leaves no line, as the journal opens with "begin scene". Window A is
    // finished completely before B starts, but both updates come ahead of either window's drawing.
    const std::vector<std::string> expected = {"begin scene", "to texture", "end scene", "A update", "B update",
                                               "A before",    "A stage 1",  "A stage 2", "A after",  "B before",
                                               "B stage 1",   "B after",    "frame end"};
    EXPECT_EQ(journal_, expected);
    EXPECT_FALSE(MainLoopState::instance().quit_);
}

TEST_F(RenderSystemTest, WithoutWindowsTheFrameStillFinalisesAndRendersToTextures)
{
    CountingResource resource(journal_, "finalised");
    renderSystem_.addDeferredResource(&resource);
    renderSystem_.addFrameRenderStage(std::make_shared<JournalFrameStage>(journal_, "to texture"));

    renderSystem_.update(0.016f);

    const std::vector<std::string> expected = {"finalised", "begin scene", "to texture", "end scene", "frame end"};
    EXPECT_EQ(journal_, expected);
    // Having no windows from the start does not end the main loop; closing the last one does, as
    // the next test shows.
    EXPECT_FALSE(MainLoopState::instance().quit_);
}

TEST_F(RenderSystemTest, ClosingTheOnlyWindowEndsTheMainLoopAfterTheFrame)
{
    RecordingWindow* window = addWindow("A");
    renderSystem_.closeWindow(window);
    // Closing again before the update must do no harm. The window is only marked at this point and
    // is still counted, and the update then removes it once.
    renderSystem_.closeWindow(window);
    EXPECT_EQ(renderSystem_.getWindowCount(), 1u);

    renderSystem_.update(0.016f);

    EXPECT_EQ(renderSystem_.getWindowCount(), 0u);
    EXPECT_TRUE(MainLoopState::instance().quit_);
}

TEST_F(RenderSystemTest, ModeRequestsApplyAtTheEndOfTheFrame)
{
    struct Case
    {
        const char* name;
        bool closeWindowFirst;
        std::vector<std::string> requests; // "full" or "windowed", in order
        std::vector<std::string> applied;
    };
    // Asking for full screen and then windowed in one frame leaves just "windowed 1024x768", so a
    // new request replaces the waiting one instead of queuing behind it. That size is also the
    // default of RecordingWindow.
    const Case cases[] = {
        {"full screen", false, {"full"}, {"fullscreen 1920x1080"}},
        {"windowed", false, {"windowed"}, {"windowed 1024x768"}},
        {"the later request wins", false, {"full", "windowed"}, {"windowed 1024x768"}},
        {"a closed window's request is dropped", true, {"full"}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::string> journal;
        // Each case has its own journal and render system, so a request left over from one case
        // cannot reach the next.
        RecordingRenderSystem renderSystem(journal);
        auto* window = new RecordingWindow(journal, "A");
        renderSystem.addWindow(window);
        // The second window stays open, so that closing A in the last case is not the closing of
        // the only window.
        renderSystem.addWindow(new RecordingWindow(journal, "B"));
        for (const std::string& request : c.requests)
            request == "full" ? renderSystem.requestFullscreenMode(window, 1920, 1080)
                              : renderSystem.requestWindowedMode();
        // Closed after the request was made, so the waiting request already names a window that is
        // about to go.
        if (c.closeWindowFirst)
            renderSystem.closeWindow(window);
        renderSystem.update(0.0f);
        std::vector<std::string> applied;
        for (const std::string& line : journal)
            if (line.starts_with("fullscreen") || line.starts_with("windowed"))
                applied.push_back(line);
        EXPECT_EQ(applied, c.applied);
        // A second frame without new requests must not change the mode again: applying a request
        // uses it up.
        journal.clear();
        renderSystem.update(0.0f);
        EXPECT_EQ(
            std::count_if(journal.begin(), journal.end(),
                          [](const std::string& l) { return l.starts_with("full") || l.starts_with("windowed"); }),
            0);
    }
}

TEST_F(RenderSystemTest, ResourceQueuedTwiceIsFinalisedOnceAtItsLastPosition)
{
    CountingResource first(journal_, "first");
    CountingResource second(journal_, "second");
    renderSystem_.addDeferredResource(&first);
    renderSystem_.addDeferredResource(&second);
    renderSystem_.addDeferredResource(&first);

    // A limit far above what two journal writes take, so that time does not decide how many are
    // finalised.
    renderSystem_.finalizeDeferredResources(1000.0f);

    EXPECT_EQ(journal_, (std::vector<std::string>{"second", "first"}));
    EXPECT_EQ(renderSystem_.getDeferredResourceCount(), 0u);
}

TEST_F(RenderSystemTest, ZeroTimeLimitFinalisesExactlyOneResource)
{
    CountingResource a(journal_, "a");
    CountingResource b(journal_, "b");
    CountingResource c(journal_, "c");
    for (CountingResource* resource : {&a, &b, &c})
        renderSystem_.addDeferredResource(resource);

    // The limit cannot stop the first resource, so even a limit of zero makes progress on each
    // call: a is done, and b and c stay for later.
    const float spent = renderSystem_.finalizeDeferredResources(0.0f);

    EXPECT_EQ(journal_, std::vector<std::string>{"a"});
    // A very short step may measure as zero, so the check is not for a positive time.
    EXPECT_GE(spent, 0.0f);
    EXPECT_EQ(renderSystem_.getDeferredResourceCount(), 2u);
}

TEST_F(RenderSystemTest, DestroyedResourceLeavesTheQueue)
{
    {
        // Dies at the end of this block while still queued. If the queue kept its pointer, the
        // call below would reach a destroyed object.
        CountingResource gone(journal_, "gone");
        renderSystem_.addDeferredResource(&gone);
    }
    CountingResource kept(journal_, "kept");
    renderSystem_.addDeferredResource(&kept);
    renderSystem_.finalizeDeferredResources(1000.0f);
    EXPECT_EQ(journal_, std::vector<std::string>{"kept"});
}

// Loader threads queue while the main thread finalises: each resource is
// finalised exactly once.
TEST_F(RenderSystemTest, ResourcesQueuedFromOtherThreadsAreEachFinalisedOnce)
{
    // Default-constructible, so the vector can build the objects in place. The atomic makes them
    // impossible to copy or move, so the vector is sized once and their addresses stay valid for
    // the queue.
    struct Counted : DeferredResource
    {
        std::atomic<int> finalised{0};
        void finalize() override { ++finalised; }
    };
    constexpr int threads = 4;
    constexpr int perThread = 200;
    constexpr std::ptrdiff_t total = std::ptrdiff_t(threads) * perThread;
    std::vector<Counted> resources(total);
    std::vector<std::thread> loaders;
    loaders.reserve(threads);
    for (int t = 0; t < threads; ++t)
        loaders.emplace_back([&, t] {
            // Each thread has its own range: thread 1 queues resources 200 to 399. No resource is
            // queued twice, so a count of 2 could come only from the queue.
            for (int i = 0; i < perThread; ++i)
                renderSystem_.addDeferredResource(&resources[t * perThread + i]);
        });
    auto finalisedCount = [&] {
        return std::count_if(resources.begin(), resources.end(), [](const Counted& r) { return r.finalised > 0; });
    };
    // Runs while the loaders are still adding, and the small limit makes it return often, so
    // adding and finalising interleave. It ends when all 800 are done, so a lost resource would
    // keep it from ending.
    while (finalisedCount() < total)
        renderSystem_.finalizeDeferredResources(0.001f);
    // Even with all resources finalised, a loader may still be returning from its last call. A
    // std::thread must also be joined before it is destroyed, or the program terminates.
    for (std::thread& loader : loaders)
        loader.join();
    EXPECT_TRUE(std::all_of(resources.begin(), resources.end(), [](const Counted& r) { return r.finalised == 1; }));
    EXPECT_EQ(renderSystem_.getDeferredResourceCount(), 0u);
}

// A platform mesh that notes, as it goes, whether the render system still
// had it queued for its deferred upload.
class QueueWitnessMesh final : public PlatformMesh
{
public:
    // The result goes into a variable of the test, because the mesh no longer exists when it is
    // read.
    QueueWitnessMesh(const RenderSystem& renderSystem, std::optional<std::size_t>& queuedAtDeath)
        : renderSystem_(renderSystem), queuedAtDeath_(queuedAtDeath)
    {
    }
    ~QueueWitnessMesh() override { queuedAtDeath_ = renderSystem_.getDeferredResourceCount(); }

    void renderImpl(Mesh&) override {}
    void updateVertexBufferImpl(Mesh&) override {}
    void updateIndexBufferImpl(Mesh&) override {}

private:
    const RenderSystem& renderSystem_;
    std::optional<std::size_t>& queuedAtDeath_;
};

// Views are torn down on loader threads while the main thread finalises the
// queue: a mesh whose upload waits there leaves the queue before any of it
// goes, or the main thread would call into a half-destroyed mesh.
TEST_F(RenderSystemTest, AMeshLeavesTheQueueBeforeItsPlatformMeshGoes)
{
    // The three types are tried separately because each has its own destruction to run. The first
    // two lambdas name Mesh* as their result, since they would otherwise return the derived
    // pointer type and not convert to this function pointer; the third already returns Mesh*.
    const struct
    {
        const char* name;
        Mesh* (*make)(PlatformMesh*);
    } cases[] = {
        {"static", [](PlatformMesh* platform) -> Mesh* { return new StaticMesh(platform, PT_TriangleList); }},
        {"dynamic", [](PlatformMesh* platform) -> Mesh* { return new DynamicMesh(platform, PT_TriangleList); }},
        {"plain", [](PlatformMesh* platform) { return new Mesh(platform, PT_TriangleList); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::optional<std::size_t> queuedAtDeath;
        boost::intrusive_ptr<Mesh> mesh = c.make(new QueueWitnessMesh(renderSystem_, queuedAtDeath));
        // Written off the main thread: the upload waits in the queue.
        std::thread([&] {
            mesh->lockVertices().setNumVertices(3);
            mesh->unlockVertices();
        }).join();
        // Stops the test if nothing is waiting, as a queue that was empty all along would make the
        // final comparison pass without proving anything.
        ASSERT_EQ(renderSystem_.getDeferredResourceCount(), 1u);
        // Drops the only reference, so the mesh and its platform mesh are destroyed right here on
        // the main thread.
        mesh.reset();
        // An empty optional is not equal to 0, so this also fails if the platform mesh was never
        // destroyed.
        EXPECT_EQ(queuedAtDeath, 0u);
    }
}

// A platform mesh that notes, at each upload, whether the mesh's vertex and
// index locks were free: an upload takes them in the writers' order, so it
// must not run while its writer still holds either.
class LockWitnessMesh final : public PlatformMesh
{
public:
    explicit LockWitnessMesh(std::vector<std::string>& seen) : seen_(seen) {}

    void renderImpl(Mesh&) override {}
    void updateVertexBufferImpl(Mesh& mesh) override { note("vertices", mesh); }
    void updateIndexBufferImpl(Mesh& mesh) override { note("indices", mesh); }

private:
    // Tries the vertex lock and then the index lock, and gives back at once what it got, so both
    // are left as found. With both available during a vertex upload, the line is "vertices free
    // free".
    void note(const char* what, Mesh& mesh)
    {
        std::string line = what;
        for (std::shared_mutex* lock : {&mesh.getVertexMutex(), &mesh.getIndexMutex()})
        {
            const bool free = lock->try_lock();
            if (free)
                lock->unlock();
            line += free ? " free" : " held";
        }
        seen_.push_back(line);
    }

    std::vector<std::string>& seen_;
};

TEST_F(RenderSystemTest, AWriterOfBothHalvesUploadsEachWithNeitherLockHeld)
{
    std::vector<std::string> seen;
    boost::intrusive_ptr<Mesh> mesh = new DynamicMesh(new LockWitnessMesh(seen), PT_TriangleList);
    mesh->lockVertices().setNumVertices(3);
    const uint32_t indices[] = {0, 1, 2};
    mesh->lockIndices().setIndices(indices, 3);
    // Both halves are released by one call. Uploading the vertices before the index lock is let go
    // would show as "vertices free held".
    mesh->unlockVerticesAndIndices();
    EXPECT_EQ(seen, (std::vector<std::string>{"vertices free free", "indices free free"}));
    EXPECT_EQ(renderSystem_.getDeferredResourceCount(), 0u) << "uploaded at once on the main thread";
}

TEST_F(RenderSystemTest, FinalisingOffTheMainThreadIsAFailedCheck)
{
    LogCapture::instance().clear();
    // Another thread makes canResourcesBeUploaded() answer false. The log then holds the text of
    // the failed condition, which is what the count looks for.
    std::thread([this] { renderSystem_.finalizeDeferredResources(1.0f); }).join();
    EXPECT_EQ(LogCapture::instance().count("this->canResourcesBeUploaded()"), 1u);
}

TEST_F(RenderSystemTest, FormatSupportIsWhatTheDeviceAnsweredWhenCached)
{
    // Has to come before the questions below, which are answered from what queryFormatSupport()
    // returned during this call.
    renderSystem_.cacheFormatSupport();
    EXPECT_TRUE(renderSystem_.isFormatSupported(TU_Default, TF_A8));
    EXPECT_TRUE(renderSystem_.isFormatSupported(TU_RenderTarget, TF_X8R8G8B8));
    EXPECT_FALSE(renderSystem_.isFormatSupported(TU_RenderTarget, TF_A8R8G8B8));
}

TEST_F(RenderSystemTest, WindowIndexOutOfRangeIsAFailedCheck)
{
    addWindow("A");
    LogCapture::instance().clear();
    // With one window the valid index is 0, so 1 is the first value out of range. The call logs
    // the failed condition and still returns, with null.
    EXPECT_EQ(renderSystem_.getWindow(1), nullptr);
    EXPECT_EQ(LogCapture::instance().count("index < renderWnds_.size()"), 1u);
}
}
