/*
 * Checks the OpenAL sound system from start-up to decoded clips. SoundWorld gives each fixture
 * test a mounted folder, a captured log and, unless the flag is cleared, a running system; clips
 * are encoded or read as bytes and passed to loadFromOgg, or written to the folder and opened by
 * name. Results are read back from OpenAL, from the pool count and from the log, so most checks
 * pair a returned value with the message it must leave. The log gathers across calls, so tests
 * clear it just before the step whose messages they count.
 */
#include "engine/internals/sound/tests/sound_test_world.h"

#include "engine/internals/sound/dummy_sound_core.h"
#include "engine/internals/sound/sound.h"
#include "engine/internals/sound/sound_stream.h"
#include "engine/internals/sound_al/ogg_memory_reader.h"
#include "engine/internals/sound_al/ogg_whole_decoder.h"
#include "engine/internals/sound_al/sound_al.h"

#include <AL/al.h>

#include <cstdio>
#include <set>

namespace
{
// Leaves the start to the test body, which can then pass its own device opener. TearDown shuts the
// system down only if one exists, so a test may also end without one.
class SoundSystemStart : public SoundWorld
{
protected:
    // Set in the constructor because SetUp, which reads the flag, runs after construction.
    SoundSystemStart() { startSystem_ = false; }
};

TEST_F(SoundSystemStart, WithoutAnyDeviceEverySoundIsTheSilentDefault)
{
    // With true the opener returns null both for a named device and for the default one, so
    // start-up runs out of devices.
    startSoundSystem(std::make_unique<RefusingOpener>(true));

    // The instance exists even without a device; it only reports itself as unavailable, which is
    // why the calls below can still be made on it.
    EXPECT_FALSE(SoundSystem::instance().isAvailable());
    EXPECT_TRUE(log().contains("SoundSystemAL: can't open software device. Trying hardware"));
    EXPECT_TRUE(log().contains("SoundSystemAL: can't open any device"));
    EXPECT_EQ(system().pooledSourceCount(), 0u);
    // The file is really there, so the null stream comes from the missing device and not from a
    // missing file.
    write("/music/theme.ogg", OggTestClips::toneFile(440, 0.2));
    EXPECT_EQ(SoundSystem::instance().createStream("music/theme", false), nullptr);
    const std::string clip = OggTestClips::toneFile(440, 0.2);
    EXPECT_EQ(system().loadFromOgg("x", reinterpret_cast<const std::uint8_t*>(clip.data()), clip.size()), nullptr);

    SoundCore* core = SoundMan::instance()->getDefaultResourceCore();
    // The cast gives null for any other core type, so this proves which implementation stands
    // behind the default name.
    ASSERT_NE(dynamic_cast<DummySoundCore*>(core), nullptr);
    EXPECT_EQ(core->getName().text, "default");
}

TEST_F(SoundSystemStart, FallsBackToTheDefaultDeviceAndPoolsSources)
{
    std::vector<std::string> requested;
    startSoundSystem(std::make_unique<RefusingOpener>(false, &requested));

    // The named device is asked for first; the null name of the second request is recorded as
    // "(default)".
    EXPECT_EQ(requested, (std::vector<std::string>{"Generic Software", "(default)"}));
    const std::vector<std::string> lines = log().lines();
    // Finds the first log line holding the text. The iterators point into one snapshot of the log,
    // so comparing two of them compares the order of the messages.
    const auto at = [&](const std::string& text) {
        return std::find_if(lines.begin(), lines.end(),
                            [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    // Both lines must be found before their order is compared: a missing second line would give
    // end(), and any found line is less than that.
    ASSERT_NE(at("can't open software device"), lines.end());
    ASSERT_NE(at("SoundSystemAL: device '"), lines.end());
    EXPECT_LT(at("can't open software device"), at("SoundSystemAL: device '"));
    EXPECT_TRUE(log().contains("OpenAL: 32 sources pooled"));
    EXPECT_TRUE(SoundSystem::instance().isAvailable());
    EXPECT_EQ(system().pooledSourceCount(), 32u);

    // The built-in clip replaced the silent core.
    SoundCore* core = SoundMan::instance()->getDefaultResourceCore();
    ASSERT_NE(dynamic_cast<SoundAL*>(core), nullptr);
    EXPECT_EQ(core->getName().text, "default");
    EXPECT_GT(core->getLength(), 0.3f);
    EXPECT_LT(core->getLength(), 1.5f);
    EXPECT_FALSE(log().hasFailedCheck("defaultSound"));
}

TEST_F(SoundSystemStart, InitialisingTwiceOrShuttingDownNothingIsAFailedCheck)
{
    startSoundSystem();
    // The second call must leave the running system in place, as the shutdown below still finds
    // one to take down.
    SoundSystemAL::initialize();
    EXPECT_TRUE(log().hasFailedCheck("!instance_"));
    SoundSystemAL::shutdown();
    EXPECT_FALSE(SoundSystem::exists());
    // Without this the failed check "!instance_" from above, whose text contains "instance_",
    // would remain in the log beside the one expected next.
    log().clear();
    SoundSystemAL::shutdown();
    EXPECT_TRUE(log().hasFailedCheck("instance_"));
}

using SourcePoolTest = SoundWorld;

TEST_F(SourcePoolTest, ASourceComesBackStoppedWithoutBufferLoopOrGain)
{
    const std::string clip = OggTestClips::toneFile(440, 0.5);
    std::unique_ptr<SoundAL> sound =
        system().loadFromOgg("tone", reinterpret_cast<const std::uint8_t*>(clip.data()), clip.size());
    ASSERT_NE(sound, nullptr);
    // The optional is read unchecked because the pool is still full here: 32 sources, and 31 after
    // this call.
    const std::uint32_t source = *system().acquireSource();
    EXPECT_EQ(system().pooledSourceCount(), 31u);
    // Buffer, loop and gain are all moved away from OpenAL's defaults (0, false, 1.0), so a
    // release that skips one of them shows up below.
    alSourcei(source, AL_BUFFER, ALint(sound->getBuffer()));
    alSourcei(source, AL_LOOPING, AL_TRUE);
    alSourcef(source, AL_GAIN, 0.25f);
    alSourcePlay(source);

    system().releaseSource(source);

    // Buffer, looping and gain begin at values that the checks reject, so a query that writes
    // nothing cannot pass for a reset source.
    ALint state = 0, buffer = -1, looping = -1;
    ALfloat gain = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    alGetSourcei(source, AL_BUFFER, &buffer);
    alGetSourcei(source, AL_LOOPING, &looping);
    alGetSourcef(source, AL_GAIN, &gain);
    // Both the initial and the stopped state are accepted; only a source that still sounds is
    // wrong.
    EXPECT_NE(state, AL_PLAYING);
    // OpenAL refuses to delete a buffer while a source holds it, so a returned source must let go
    // of the sound's buffer.
    EXPECT_EQ(buffer, 0);
    EXPECT_EQ(looping, AL_FALSE);
    EXPECT_FLOAT_EQ(gain, 1.0f);
    EXPECT_EQ(system().pooledSourceCount(), 32u);
}

TEST_F(SourcePoolTest, EmptyPoolGivesNothing)
{
    std::vector<std::uint32_t> taken;
    // An empty optional ends the loop, so running dry is an ordinary result and not an error.
    while (std::optional<std::uint32_t> source = system().acquireSource())
        taken.push_back(*source);
    EXPECT_EQ(taken.size(), 32u);
    // A set drops duplicates: 32 distinct names out of 32 taken means that no source was lent
    // twice.
    EXPECT_EQ(std::set<std::uint32_t>(taken.begin(), taken.end()).size(), 32u);
    for (std::uint32_t source : taken)
        system().releaseSource(source);
}

// Puts a reader at position 4 of 10 bytes, tries one seek and checks the result, the new position
// and what a read then delivers.
TEST(OggMemoryReader, SeeksStayInsideTheData)
{
    const std::uint8_t data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    struct Case
    {
        int origin;
        ogg_int64_t offset;
        int result;
        long positionAfter; // from position 4
    };
    // A refused seek returns -1 and leaves the position at 4. From there SEEK_CUR 5 reaches 9,
    // while SEEK_CUR 6 would reach 10 and is refused, as is SEEK_SET 10. The end position 10 is
    // reached by SEEK_END with offset 0. The last case uses 7, which is no valid origin.
    const Case cases[] = {
        {SEEK_SET, 0, 0, 0},  {SEEK_SET, 9, 0, 9},   {SEEK_SET, 10, -1, 4}, {SEEK_SET, -1, -1, 4},
        {SEEK_CUR, 5, 0, 9},  {SEEK_CUR, -4, 0, 0},  {SEEK_CUR, 6, -1, 4},  {SEEK_CUR, -5, -1, 4},
        {SEEK_END, 0, 0, 10}, {SEEK_END, -10, 0, 0}, {SEEK_END, 1, -1, 4},  {SEEK_END, -11, -1, 4},
        {7, 0, -1, 4},
    };
    for (const Case& c : cases)
    {
        // A new reader for each case keeps one seek from shifting the start of the next.
        OggMemoryReader reader(data, sizeof data);
        ASSERT_EQ(reader.seek(4, SEEK_SET), 0);
        EXPECT_EQ(reader.seek(c.offset, c.origin), c.result) << c.origin << " " << c.offset;
        EXPECT_EQ(reader.tell(), c.positionAfter) << c.origin << " " << c.offset;
        // Whatever happened, a read copies only bytes of the data.
        std::uint8_t out[16] = {};
        // Asks for 16 bytes where at most 10 are left, so the count must be cut to the rest: 1
        // byte from position 9, none from position 10.
        const std::size_t read = reader.read(out, 1, sizeof out);
        EXPECT_EQ(read, std::size_t(10 - c.positionAfter));
        // At position 10 nothing is read, and data[10] would lie outside the array.
        if (read)
        {
            EXPECT_EQ(out[0], data[c.positionAfter]);
        }
    }
}

// Reads five bytes as items of two and pins down what the return value counts.
TEST(OggMemoryReader, ReadsWholeItemsUpToTheEnd)
{
    const std::uint8_t data[5] = {1, 2, 3, 4, 5};
    OggMemoryReader reader(data, sizeof data);
    std::uint8_t out[8] = {};
    // The result counts bytes, not items as fread does: two items of two give 4. The next call
    // still delivers the single byte left, half an item, and the one after it gives 0.
    EXPECT_EQ(reader.read(out, 2, 2), 4u);
    EXPECT_EQ(reader.read(out, 2, 2), 1u);
    EXPECT_EQ(reader.read(out, 2, 2), 0u);
    reader.close();
    // Closing puts the position back to 0.
    EXPECT_EQ(reader.tell(), 0);
}

using LoadFromOgg = SoundWorld;

TEST_F(LoadFromOgg, DecodesMonoAndStereoWhole)
{
    struct Case
    {
        int channels;
        long rate;
        double seconds;
    };
    for (const Case c : {Case{1, 22050, 0.5}, Case{2, 44100, 0.25}})
    {
        const std::string clip = OggTestClips::toneFile(440, c.seconds, c.channels, c.rate);
        std::unique_ptr<SoundAL> sound =
            system().loadFromOgg("tone", reinterpret_cast<const std::uint8_t*>(clip.data()), clip.size());
        ASSERT_NE(sound, nullptr);
        ALint channels = 0, frequency = 0;
        alGetBufferi(sound->getBuffer(), AL_CHANNELS, &channels);
        alGetBufferi(sound->getBuffer(), AL_FREQUENCY, &frequency);
        // Channels and rate are asked of the OpenAL buffer, so they show what the device received
        // and not just what the decoder reported.
        EXPECT_EQ(channels, c.channels);
        EXPECT_EQ(frequency, c.rate);
        EXPECT_NEAR(sound->getLength(), c.seconds, 0.01);
    }
}

// More than two channels went into a stereo buffer: a quad clip lasted
// twice as long, 7.1 four times. Each count Vorbis orders now fills the
// device's layout of it (three and five padded into 5.1).
TEST_F(LoadFromOgg, EveryChannelCountVorbisOrdersLastsAsLongAsItsFile)
{
    struct Case
    {
        std::string what;
        std::string file;
        int channels;
        double seconds;
    };
    std::vector<Case> cases = {
        {"quad", testFile("quad.ogg"), 4, 0.4},
        {"5.1", testFile("surround51.ogg"), 6, 0.4},
        {"7.1", testFile("surround71.ogg"), 8, 0.4},
    };
    // Indexed by the channel count of the file; index 0 is a filler because the loop begins at 1.
    // Three channels give 6, as do five, while seven have a layout of their own and stay 7.
    const int alChannels[] = {0, 1, 2, 6, 4, 6, 6, 7, 8};
    for (int channels = 1; channels <= 8; ++channels)
        cases.push_back({std::to_string(channels) + " channels", OggTestClips::toneFile(440, 0.5, channels, 22050),
                         alChannels[channels], 0.5});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        log().clear();
        std::unique_ptr<SoundAL> sound =
            system().loadFromOgg("tone", reinterpret_cast<const std::uint8_t*>(c.file.data()), c.file.size());
        ASSERT_NE(sound, nullptr);
        ALint channels = 0;
        alGetBufferi(sound->getBuffer(), AL_CHANNELS, &channels);
        EXPECT_EQ(channels, c.channels);
        // Padding widens each frame but adds no frames, so a three-channel clip of 0.5 s must
        // still last 0.5 s in its six-channel buffer.
        EXPECT_FLOAT_EQ(sound->getLength(), float(c.seconds));
        // The refusals tested further down are logged at level 3, so an empty list means that
        // decoding raised no complaint.
        EXPECT_TRUE(log().messagesAtLevel(3).empty());
    }
}

TEST_F(LoadFromOgg, MoreChannelsThanVorbisOrdersAreRefusedByName)
{
    const std::string clip = testFile("nine.ogg");
    log().clear();
    EXPECT_EQ(system().loadFromOgg("nine", reinterpret_cast<const std::uint8_t*>(clip.data()), clip.size()), nullptr);
    // The two counts together say that there is one message at this level and that it is the one
    // naming the clip and its channels.
    EXPECT_EQ(log().messagesAtLevel(3).size(), 1u);
    EXPECT_EQ(log().count("Error while decoding ogg file 'nine': it has 9 channels, more than the 8 that are played"),
              1u);
}

TEST_F(LoadFromOgg, BrokenDataIsLoggedAndGivesNothing)
{
    const std::string clip = OggTestClips::toneFile(440, 4.0);
    // An audio page between two others cut out: the decoder meets a hole.
    std::vector<std::size_t> pages;
    // Walks the Ogg pages by their headers: 27 fixed bytes, of which byte 26 gives the number of
    // segments, then one length byte for each segment, then the body. Segments of 255, 255 and 40
    // bytes make a page of 27 + 3 + 550 = 580 bytes.
    for (std::size_t at = 0; at + 27 <= clip.size();)
    {
        pages.push_back(at);
        // The cast matters where char is signed: a length of 255 would otherwise count as -1 and
        // the walk would lose the page borders.
        const std::size_t segments = std::uint8_t(clip[at + 26]);
        std::size_t length = 27 + segments;
        for (std::size_t i = 0; i < segments; ++i)
            length += std::uint8_t(clip[at + 27 + i]);
        at += length;
    }
    // Keeps the cut clear of the header pages at the front. With five pages the one at index 3
    // goes, leaving index 2 before the gap and index 4 after it.
    ASSERT_GE(pages.size(), 5u);
    const std::size_t cut = pages.size() - 2;
    const std::string damaged = clip.substr(0, pages[cut]) + clip.substr(pages[cut + 1]);
    log().clear();
    EXPECT_EQ(system().loadFromOgg("bad", reinterpret_cast<const std::uint8_t*>(damaged.data()), damaged.size()),
              nullptr);
    EXPECT_EQ(log().count("Error while decoding ogg file 'bad'"), 1u);

    // Not Ogg at all: said in words too.
    const std::string text = "certainly not a sound";
    log().clear();
    EXPECT_EQ(system().loadFromOgg("text", reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), nullptr);
    // The decoder is also called directly; the count of 2 below is one message from each of the
    // two calls.
    EXPECT_EQ(decodeWholeOgg("text", reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), std::nullopt);
    EXPECT_EQ(log().count("Error while decoding ogg file 'text': it is no Ogg file"), 2u);
}

// An Ogg sound holding another codec, or video alone, was refused without a word.
TEST_F(LoadFromOgg, AnOggSoundWithoutVorbisIsRefusedNamingItsCodec)
{
    struct Case
    {
        std::string name;
        std::string bytes;
        std::string said;
    };
    // A stream's beginning page alone.
    const auto firstPage = [](const std::string& file) { return file.substr(0, file.find("OggS", 4)); };
    // The search for a page's end starts at offset 4 to step over the file's own first "OggS". In
    // "both" a lone Theora page precedes a whole Opus file, and the message names the codecs in
    // that order. In "cut" the Vorbis stream is recognised, but its remaining headers are absent.
    const Case cases[] = {
        {"opus", testFile("opus.ogg"), "it holds Opus, not Vorbis"},
        {"flac", testFile("flac.ogg"), "it holds FLAC, not Vorbis"},
        {"speex", testFile("speex.ogg"), "it holds Speex, not Vorbis"},
        {"theora", testFile("theora.ogg"), "it holds Theora video, not Vorbis"},
        {"both", firstPage(testFile("theora.ogg")) + testFile("opus.ogg"),
         "it holds Theora video and Opus, not Vorbis"},
        {"cut", firstPage(OggTestClips::toneFile(440, 0.1)), "its Vorbis headers are damaged"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        write("/sounds/" + c.name + ".ogg", c.bytes);
        log().clear();
        // A refused file still yields a sound: it is given the default core, so callers get a
        // usable object. Loading is synchronous in this fixture, so the log is complete on return.
        boost::intrusive_ptr<Sound> sound = SoundMan::instance()->loadResource("sounds/" + c.name);
        EXPECT_EQ(&sound->getResourceCore(), SoundMan::instance()->getDefaultResourceCore());
        // Comparing the whole list also rules out a second message for the same file.
        EXPECT_EQ(log().messagesAtLevel(3),
                  std::vector<std::string>{"Error while decoding ogg file '/sounds/" + c.name + "': " + c.said});
    }
}

// Opening walked every chained link and lost memory inside libvorbisfile
// when a later link's headers were cut off, with nothing logged.
TEST_F(LoadFromOgg, AChainedClipWithACutLinkIsLoggedAndGivesNothing)
{
    // The first link is intact, so the refusal shows that one cut link later in the chain is
    // enough to reject the clip.
    const std::string clip = OggTestClips::toneFile(440, 0.2) + OggTestClips::cutLink(OggTestClips::toneFile(660, 0.2));
    log().clear();
    EXPECT_EQ(system().loadFromOgg("chained", reinterpret_cast<const std::uint8_t*>(clip.data()), clip.size()),
              nullptr);
    EXPECT_EQ(log().count("Error while decoding ogg file 'chained'"), 1u);
}

// Decodes the bytes of a file without creating a sound; the result is empty when the decoder
// refuses them.
std::optional<DecodedPcm> decode(const std::string& file)
{
    return decodeWholeOgg("clip", reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
}

// libvorbisfile reports a hole at the join of two links; the decoding
// stopped there and refused the whole file.
TEST_F(LoadFromOgg, AChainedClipDecodesAllItsLinks)
{
    const std::string file = testFile("chained.ogg");
    // The second link begins with the second page that begins a stream.
    std::size_t second = 0;
    // Byte 5 of a page header holds its flags, and bit 2 marks the beginning of a stream.
    // Searching from 1 passes over the first page, and the loop ends at the first hit.
    for (std::size_t at = file.find("OggS", 1); at != std::string::npos && !second; at = file.find("OggS", at + 1))
        if (std::uint8_t(file[at + 5]) & 2)
            second = at;
    ASSERT_GT(second, 0u);
    // Each part is a complete Ogg file by itself, so decoding them separately gives the reference
    // for the joined decoding.
    const std::optional<DecodedPcm> first = decode(file.substr(0, second));
    const std::optional<DecodedPcm> then = decode(file.substr(second));
    ASSERT_TRUE(first && then);
    // 0.2 s and 0.1 s of 22,050 Hz mono.
    ASSERT_EQ(first->bytes.size(), 8820u);
    // Samples take two bytes: 0.1 s is 2205 samples or 4410 bytes, and 0.2 s is twice that.
    ASSERT_EQ(then->bytes.size(), 4410u);

    log().clear();
    const std::optional<DecodedPcm> whole = decode(file);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->channels, 1);
    EXPECT_EQ(whole->rate, 22050);
    std::vector<std::uint8_t> both = first->bytes;
    both.insert(both.end(), then->bytes.begin(), then->bytes.end());
    // Equal bytes mean that nothing was lost or added at the join. The 13,230 bytes are 6615
    // samples, the 0.3 s expected of the sound below.
    EXPECT_TRUE(whole->bytes == both);
    std::unique_ptr<SoundAL> sound =
        system().loadFromOgg("chained", reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
    ASSERT_NE(sound, nullptr);
    EXPECT_FLOAT_EQ(sound->getLength(), 0.3f);
    EXPECT_TRUE(log().messagesAtLevel(3).empty());
}

TEST_F(LoadFromOgg, AChainedClipWhoseLinksDifferIsRefusedByName)
{
    struct Case
    {
        const char* what;
        int channels;
        long rate;
    };
    // The first link is mono at 22,050 Hz; each case changes just one of the two properties, so
    // each is shown to matter alone.
    for (const Case c : {Case{"in channels", 2, 22050}, Case{"in rate", 1, 44100}})
    {
        SCOPED_TRACE(c.what);
        const std::string clip =
            OggTestClips::toneFile(440, 0.1, 1, 22050) +
            OggTestClips::encode(OggTestClips::tone(660, 0.1, c.channels, c.rate, 0.5), c.channels, c.rate, 8);
        log().clear();
        EXPECT_EQ(system().loadFromOgg("mixed", reinterpret_cast<const std::uint8_t*>(clip.data()), clip.size()),
                  nullptr);
        EXPECT_EQ(log().messagesAtLevel(3).size(), 1u);
        EXPECT_EQ(log().count("Error while decoding ogg file 'mixed': "
                              "SoundSystemAL::loadFromOgg(): its links differ in channels or rate"),
                  1u);
    }
}

TEST_F(LoadFromOgg, StreamNamesOpenTheLowerCaseOggFile)
{
    write("/music/theme.ogg", OggTestClips::toneFile(440, 0.2));
    // Letter case and extension both vary, yet each name must lead to the one file written above.
    for (const char* name : {"Music/Theme.WAV", "music/theme", "MUSIC/THEME.ogg"})
    {
        std::unique_ptr<SoundStream> stream = SoundSystem::instance().createStream(name, false);
        ASSERT_NE(stream, nullptr) << name;
        // The stream keeps the name as it was asked for, not the path that was opened.
        EXPECT_EQ(stream->getName(), name);
    }
    EXPECT_EQ(SoundSystem::instance().createStream("music/missing", false), nullptr);
}
}
