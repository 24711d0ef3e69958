/*
 * Checks sound instances from loading to the return of their source, against a real OpenAL source
 * wherever one is held. The fixture writes short mono clips, loads them by name and creates
 * instances on a sound thread of its own. The tests then drive the core instance and compare its
 * answers with the gain and offset that OpenAL reports, and with the count of pooled sources, 32
 * when none is in use. Sounds that end, and a changed thread gain, are seen only after the sound
 * system is updated, so those tests call update themselves. The last test sets up its own system,
 * without a device.
 */
#include "engine/internals/sound/tests/sound_test_world.h"

#include "engine/internals/sound/sound.h"
#include "engine/internals/sound/sound_thread.h"
#include "engine/internals/sound_al/sound_al.h"
#include "engine/internals/sound_al/sound_inst_al.h"

#include <AL/al.h>

#include <chrono>
#include <thread>

namespace
{
// Adds a sound thread to the sound world, for the instances to be created on. An instance is given
// a reference to it, so each test's instances must be gone before TearDown, as locals of the test
// body are.
class SoundInstTest : public SoundWorld
{
protected:
    void SetUp() override
    {
        SoundWorld::SetUp();
        thread_ = std::make_unique<SoundThread>();
    }
    void TearDown() override
    {
        // The thread goes before the world it was created in, the reverse of SetUp.
        thread_.reset();
        SoundWorld::TearDown();
    }

    std::unique_ptr<SoundInst> load(const std::string& name, double seconds)
    {
        write("/sounds/" + name + ".ogg", OggTestClips::toneFile(440, seconds, 1, 22050));
        return SoundMan::instance()->loadResource("sounds/" + name)->createInst(*thread_);
    }

    // A core instance of another class makes the reference cast throw, which fails the test at
    // once.
    static SoundInstAL& al(SoundInst& inst) { return dynamic_cast<SoundInstAL&>(inst.getCoreInst()); }
    // Only for an instance that holds a source. The -1 is no valid gain, so a query that fails
    // cannot pass for a real answer.
    static float sourceGain(SoundInst& inst)
    {
        ALfloat gain = -1;
        alGetSourcef(*al(inst).getSource(), AL_GAIN, &gain);
        return gain;
    }
    static float sourceOffset(SoundInst& inst)
    {
        ALfloat offset = -1;
        alGetSourcef(*al(inst).getSource(), AL_SEC_OFFSET, &offset);
        return offset;
    }

    // Updates the sound system until the instance gives its source back.
    static bool waitUntilIdle(SoundCoreInst& inst, std::chrono::milliseconds limit)
    {
        // The limit only bounds a sound that never ends; the state is read again at the end, so
        // running out of time answers false.
        const auto end = std::chrono::steady_clock::now() + limit;
        while (inst.hasSource() && std::chrono::steady_clock::now() < end)
        {
            SoundSystem::instance().update();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return !inst.hasSource();
    }

    std::unique_ptr<SoundThread> thread_;
};

TEST_F(SoundInstTest, NamesAreNormalisedAndLoadedFromTheOggFile)
{
    write("/sounds/ui/click.ogg", OggTestClips::toneFile(880, 0.1, 1, 22050));
    // Backslashes, capitals, the leading dot and the extension all differ from the file written
    // above, and the name still has to lead to it.
    boost::intrusive_ptr<Sound> sound = SoundMan::instance()->loadResource(".\\Sounds\\UI\\Click.WAV");
    EXPECT_EQ(sound->getName().text, "/sounds/ui/click");
    ASSERT_NE(dynamic_cast<SoundAL*>(&sound->getResourceCore()), nullptr);
    EXPECT_NEAR(sound->getResourceCore().getLength(), 0.1, 0.01);
    EXPECT_EQ(sound->getResourceCore().getName().text, "/sounds/ui/click");
}

TEST_F(SoundInstTest, MissingOrBrokenSoundsPlayTheDefaultAfterAFailedCheck)
{
    // Begins with the Ogg page mark but holds no whole page, so this file is found and then fails
    // to decode.
    write("/sounds/broken.ogg", "OggS but nothing more");
    for (const char* name : {"sounds/missing", "sounds/broken"})
    {
        // Cleared for each name, or the failed check of the first sound would also satisfy the
        // second.
        log().clear();
        boost::intrusive_ptr<Sound> sound = SoundMan::instance()->loadResource(name);
        EXPECT_EQ(&sound->getResourceCore(), SoundMan::instance()->getDefaultResourceCore()) << name;
        std::unique_ptr<SoundInst> inst = sound->createInst(*thread_);
        // The text has to match the checked condition character for character.
        EXPECT_TRUE(log().hasFailedCheck("(&getResourceCore() != SoundMan::instance()->getDefaultResourceCore()) || "
                                         "!SoundSystem::instance().isAvailable()"))
            << name;
        inst->getCoreInst().play();
        EXPECT_TRUE(inst->getCoreInst().hasSource()) << name;
    }
}

TEST_F(SoundInstTest, RewoundIdleInstanceStartsAtThatPosition)
{
    std::unique_ptr<SoundInst> inst = load("two", 2.0);
    // The position is a fraction of the length: 0.5 of 2 seconds puts the source at 1.0 s.
    inst->getCoreInst().rewind(0.5f);
    inst->getCoreInst().play();
    // Pausing at once holds the offset still while it is read; the tolerance covers what plays in
    // between.
    inst->getCoreInst().pause();
    EXPECT_NEAR(sourceOffset(*inst), 1.0, 0.05);

    log().clear();
    inst->getCoreInst().rewind(1.5f);
    EXPECT_TRUE(log().hasFailedCheck("position >= 0.f && position <= 1.f"));
}

TEST_F(SoundInstTest, StoppingAPausedInstancePlaysItAgainFromTheStart)
{
    std::unique_ptr<SoundInst> inst = load("two", 2.0);
    SoundCoreInst& core = inst->getCoreInst();
    core.rewind(0.5f);
    core.play();
    core.pause();
    EXPECT_TRUE(core.isPaused());
    // A paused instance keeps its source, so one of the 32 is still out; stop is what returns it.
    EXPECT_EQ(system().pooledSourceCount(), 31u);
    core.stop();
    EXPECT_FALSE(core.hasSource());
    EXPECT_EQ(core.getPosition(), 0.0f);
    EXPECT_EQ(system().pooledSourceCount(), 32u);
    core.play();
    core.pause();
    // Near 0 and not 1.0 s: stop has also dropped the earlier rewind.
    EXPECT_NEAR(sourceOffset(*inst), 0.0, 0.05);
}

TEST_F(SoundInstTest, GainIsTheThreadGainTimesTheClampedVolume)
{
    std::unique_ptr<SoundInst> inst = load("two", 2.0);
    SoundCoreInst& core = inst->getCoreInst();
    thread_->setVolume(0.8f);
    core.play();
    struct Case
    {
        float set, stored;
    };
    // Values beyond either end of the range and one inside it: with the thread at 0.8 the source
    // gets 0.8, 0 and 0.4. No update runs in between, so setVolume itself has to reach the source.
    for (const Case c : {Case{1.5f, 1.0f}, Case{-1.0f, 0.0f}, Case{0.5f, 0.5f}})
    {
        core.setVolume(c.set);
        EXPECT_EQ(core.getVolume(), c.stored);
        EXPECT_FLOAT_EQ(sourceGain(*inst), 0.8f * c.stored);
    }
    // The thread's mute reaches the source at the next update.
    thread_->setMuted(true);
    SoundSystem::instance().update();
    EXPECT_FLOAT_EQ(sourceGain(*inst), 0.0f);
}

TEST_F(SoundInstTest, EndedSoundsGiveTheirSourceBackLoopedOnesKeepIt)
{
    std::unique_ptr<SoundInst> once = load("short", 0.05);
    std::unique_ptr<SoundInst> looped = load("short", 0.05);
    // Both clips last 0.05 s, so only the looping can keep this one playing while the test waits
    // for the other to end.
    looped->getCoreInst().setLooped(true);
    once->getCoreInst().play();
    looped->getCoreInst().play();
    EXPECT_EQ(system().playingInstanceCount(), 2u);

    EXPECT_TRUE(waitUntilIdle(once->getCoreInst(), std::chrono::seconds(5)));
    EXPECT_EQ(system().playingInstanceCount(), 1u);
    EXPECT_TRUE(looped->getCoreInst().hasSource());
    looped->getCoreInst().stop();
    SoundSystem::instance().update();
    EXPECT_EQ(system().playingInstanceCount(), 0u);
    EXPECT_EQ(system().pooledSourceCount(), 32u);
}

TEST_F(SoundInstTest, WithThePoolEmptyPlayDoesNothing)
{
    std::unique_ptr<SoundInst> inst = load("two", 2.0);
    std::vector<std::uint32_t> taken;
    // Takes sources until the pool answers with none, leaving nothing for play to acquire.
    while (std::optional<std::uint32_t> source = system().acquireSource())
        taken.push_back(*source);
    inst->getCoreInst().play();
    EXPECT_FALSE(inst->getCoreInst().hasSource());
    // The test took these sources itself, so no instance would hand them back.
    for (std::uint32_t source : taken)
        system().releaseSource(source);
}

TEST_F(SoundInstTest, ReloadingReplacesAPlayingInstanceByAnIdleOne)
{
    std::unique_ptr<SoundInst> inst = load("two", 2.0);
    inst->getCoreInst().play();
    ASSERT_TRUE(inst->getCoreInst().hasSource());
    // Taking the core away while the instance plays must leave it on the default core, idle, with
    // its source back in the pool.
    inst->getSound().setCore(nullptr);
    EXPECT_EQ(&inst->getCoreInst().getCore(), SoundMan::instance()->getDefaultResourceCore());
    EXPECT_FALSE(inst->getCoreInst().hasSource());
    EXPECT_EQ(system().pooledSourceCount(), 32u);
}

// Stands outside the fixture because it needs a sound system whose opener gives it no device. It
// therefore starts the systems by hand and shuts them down in reverse order.
TEST(SoundWithoutDevice, InstancesAreSilentAndAnswerFalse)
{
    GlobalConfig::initialize(false, true);
    Rs::ResourceSystem::initialize(1);
    SoundSystemAL::initialize(std::make_unique<RefusingOpener>(true));
    {
        SoundThread thread;
        LogCapture::instance().clear();
        std::unique_ptr<SoundInst> inst = SoundMan::instance()->loadResource("anything")->createInst(thread);
        // The same condition fails for a missing sound when there is a device. Here its second
        // half holds, so a machine without sound does not log a failure for each instance.
        EXPECT_FALSE(LogCapture::instance().hasFailedCheck(
            "(&getResourceCore() != SoundMan::instance()->getDefaultResourceCore()) || "
            "!SoundSystem::instance().isAvailable()"));
        SoundCoreInst& core = inst->getCoreInst();
        core.setLooped(true);
        core.play();
        // Still false after setLooped(true): without a device the instance does not keep the
        // setting.
        EXPECT_FALSE(core.isLooped());
        EXPECT_FALSE(core.hasSource());
        EXPECT_FALSE(core.isPaused());
    }
    SoundSystemAL::shutdown();
    Rs::ResourceSystem::shutdown();
    GlobalConfig::shutdown();
}
}
